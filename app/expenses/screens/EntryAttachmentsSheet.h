#pragma once

#include <QStringList>
#include <QWidget>

class AttachmentPages;
class QStackedWidget;

// The stored attachments of a saved entry, every address shown as a picture, with a button
// that saves the current one into the picture album "Tandiro".
class EntryAttachmentsSheet final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EntryAttachmentsSheet)
public:
    explicit EntryAttachmentsSheet(QStringList addresses, QWidget *parent = nullptr);

    // The saved copy's extension: png, jpg, jpeg, webp or gif by the address (cut at "?",
    // any case), else jpg.
    static QString _extensionOf(const QString &address);

    int index() const;
    bool downloading() const { return m_downloading; }
    AttachmentPages *pages() const { return m_pages; }
    // Saves the current page's picture; a second call while one runs does nothing.
    void _downloadCurrent();

    static constexpr const char *kAlbum = "Tandiro";

private:
    QWidget *_page(const QString &address);
    void setDownloading(bool downloading);

    QStringList m_addresses;
    AttachmentPages *m_pages;
    QStackedWidget *m_download;
    bool m_downloading = false;
};
