#pragma once

#include <QDialog>
#include <QUrl>

#include "core/async/Completion.h"

class QPlainTextEdit;
class QPushButton;

// Shares a text: shows it, copies it to the clipboard, or hands it with its subject to
// the user's mail program. Shares a file: opens it with its default application, saves a
// copy where the user chooses, or copies it (and a text going with it) to the clipboard.
class ShareSheetDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShareSheetDialog)
public:
    ShareSheetDialog(const QString &text, const QString &subject, QWidget *parent = nullptr);

    struct File {
        QString path;
        QString text{};  // goes with the file when it is copied
        // Offered to the system to open; a file whose kind the sharer does not vouch for
        // is only saved or copied.
        bool openable = true;
    };
    ShareSheetDialog(const File &file, QWidget *parent = nullptr);

    // The file-share dialog over context's window, centred where a share sheet is
    // anchored (anchor, in global coordinates, when given). done runs once it has closed;
    // null when there is no window to show it over.
    static ShareSheetDialog *openForFile(QWidget *context, const File &file,
                                         const QRect &anchor = {}, Completion<> done = {});

    QString text() const { return m_text; }
    QString subject() const { return m_subject; }
    QString file() const { return m_file; }
    static QUrl mailtoUrl(const QString &subject, const QString &body);

    // What Save a copy writes: the file at path into target, replacing it; false when
    // nothing was written.
    static bool copyFile(const QString &path, const QString &target);

private:
    void copy();
    void email();
    void openFile();
    void saveCopy();

    QString m_text;
    QString m_subject;
    QString m_file;
    bool m_openable = true;
    QPushButton *m_copy;
};
