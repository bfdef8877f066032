#pragma once

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <optional>

#include "core/async/Completion.h"
#include "core/base/MediaItem.h"

class CustomAppBar;
class MediaEntry;
class MediaPager;
class QAction;
class QNetworkAccessManager;
class QVBoxLayout;

// What a PictureView is opened with.
struct PictureViewArgs {
    bool isViewOnly = false;
    QStringList imageFiles{};  // an empty text stands for an absent file
    QStringList imageUrls{};
    QList<MediaItem> mediaItems{};  // when not empty, shown instead of the files and addresses
    QList<QAction *> actions{};     // compose mode: appended to the header's actions
    std::optional<MediaSource> mediaSource{};
    bool default_close = false;
};

// The full-window viewer of pictures and videos, one page each. View only: the current
// item is shared or saved to the picture album. Compose: each page has its caption.
class PictureView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PictureView)
public:
    explicit PictureView(PictureViewArgs args, QWidget *parent = nullptr);
    ~PictureView() override;

    // The panel page name the registration form and the profile editor open it under.
    static QString pageName() { return QStringLiteral("profile_view"); }

    bool isViewOnly() const { return m_args.isViewOnly; }
    int entryCount() const { return int(m_entries.size()); }
    int currentIndex() const { return m_currentIndex; }
    QList<MediaItem> items() const;
    MediaEntry *_currentEntry() const;
    QString title() const;
    bool isSaving() const { return m_saving; }
    MediaPager *pager() const;
    // The page shown for the current entry.
    QWidget *currentPage() const;

    static QList<MediaItem> _resolveItems(const PictureViewArgs &args);

    void _goToPage(int index);
    void _deleteEntry(int index);
    void _shareCurrent();
    void _downloadCurrent();
    // The address downloaded into the viewer's private temporary folder; none when the
    // reply was not 200 or the file could not be written. No sign-in headers go with it.
    void _downloadUrlToTemp(const QString &address, Completion<std::optional<QString>> done);
    // After sending: back to where the media came from.
    void _closeBackToChat();
    // The header's back: the panel page or the window route the viewer stands in closes.
    void back();

Q_SIGNALS:
    void currentChanged(int index);
    void savingChanged(bool saving);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool _currentIsVideo() const;
    QWidget *_buildPage(int index);
    void buildEmpty();
    void rebuildHeader();
    void rebuildPages();
    void rebuildBottomBar();
    void setSaving(bool saving);
    void finishSave(const QString &path);
    void placeOverlays();

    PictureViewArgs m_args;
    QList<MediaEntry *> m_entries;
    int m_currentIndex = 0;
    bool m_saving = false;
    bool m_sending = false;
    bool m_compressing = false;

    QVBoxLayout *m_column = nullptr;
    CustomAppBar *m_header = nullptr;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_bodyColumn = nullptr;
    QWidget *m_pageArea = nullptr;  // the single page or the pager
    QPointer<MediaPager> m_pager;
    QWidget *m_bottomBar = nullptr;
    QWidget *m_cover = nullptr;  // "Saving…" over the body
    QNetworkAccessManager *m_downloads = nullptr;
};
