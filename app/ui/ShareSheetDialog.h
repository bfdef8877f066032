#pragma once

#include <QDialog>
#include <QUrl>

class QPlainTextEdit;
class QPushButton;

// Shares a text: shows it, copies it to the clipboard, or hands it with its subject to
// the user's mail program.
class ShareSheetDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShareSheetDialog)
public:
    ShareSheetDialog(const QString &text, const QString &subject, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    QString subject() const { return m_subject; }
    static QUrl mailtoUrl(const QString &subject, const QString &body);

private:
    void copy();
    void email();

    QString m_text;
    QString m_subject;
    QPushButton *m_copy;
};
