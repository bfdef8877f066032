#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QPointer>
#include <QPrintDialog>
#include <QWidget>

#include <optional>

class QLabel;
class QPdfDocument;
class QPdfView;
class QPushButton;
class QStackedWidget;

// One PDF held in memory under a title: shown in the app's own viewer, printed through
// the system print dialog, or saved and shared.
class PdfViewerScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PdfViewerScreen)
public:
    PdfViewerScreen(QByteArray bytes, QString title, QWidget *parent = nullptr);
    ~PdfViewerScreen() override;

    enum class State { loading, ready, error };
    State state() const { return m_state; }
    QString errorText() const { return m_error.value_or(QString()); }
    QPdfDocument *document() const { return m_document; }
    QString title() const { return m_title; }
    const QByteArray &bytes() const { return m_bytes; }
    // The print dialog while it is open.
    QPrintDialog *printDialog() const { return m_printDialog.data(); }

    // The title, a line break, "Shared from ", the application's name and ".".
    QString _shareText() const;

Q_SIGNALS:
    // Every page went to the printer (true), or printing failed (false).
    void printed(bool ok);

private:
    void _resolvePdf();
    void documentStatusChanged();
    void _buildBody();
    void _confirmPrint();
    void _handlePrint();
    void _print();
    void printPages(int page);
    void _openShareSheet();
    void _shareViaOther();
    void retry();
    void back();

    QByteArray m_bytes;
    QString m_title;
    QBuffer m_buffer;
    QPdfDocument *m_document;
    State m_state = State::loading;
    std::optional<QString> m_error;

    QStackedWidget *m_body = nullptr;
    QPdfView *m_view = nullptr;
    QLabel *m_errorLabel = nullptr;
    QPushButton *m_share = nullptr;
    QPushButton *m_printButton = nullptr;
    QPointer<QPrintDialog> m_printDialog;
};
