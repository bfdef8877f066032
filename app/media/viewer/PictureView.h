#pragma once

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

#include "core/async/Completion.h"
#include "core/base/MediaItem.h"
#include "media/editor/EditorTypes.h"

class CustomAppBar;
struct EditorInputs;
class MediaEntry;
class MediaPager;
class QAction;
class QNetworkAccessManager;
class QVBoxLayout;

// One composed item as sending hands it on: an edited picture with its edits burnt in.
struct ComposedMedia {
    MediaItem item;
    QString caption;
};

// What a PictureView is opened with.
struct PictureViewArgs {
    bool isViewOnly = false;
    QStringList imageFiles{};  // an empty text stands for an absent file
    QStringList imageUrls{};
    QList<MediaItem> mediaItems{};  // when not empty, shown instead of the files and addresses
    QList<QAction *> actions{};     // compose mode: appended to the header's actions
    std::optional<MediaSource> mediaSource{};
    bool default_close = false;
    // Who gets the composed media. Without one there is nowhere to send to, and compose
    // mode shows no send button.
    std::function<void(const QList<ComposedMedia> &)> recipient{};
};

// The full-window viewer of pictures and videos, one page each. View only: the current
// item is shared or saved to the picture album. Compose: each page has its caption, the
// pictures can be drawn on, written on and cropped, and more items come from the gallery or
// the camera.
class PictureView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PictureView)
public:
    explicit PictureView(PictureViewArgs args, QWidget *parent = nullptr);
    ~PictureView() override;

    // The panel page name the registration form and the profile editor open it under.
    static QString pageName() { return QStringLiteral("profile_view"); }

    // In a sheet the viewer asks for a picture's room; as a page it fills the window.
    QSize sizeHint() const override { return {760, 720}; }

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
    EditorTool tool() const { return m_tool; }
    QColor drawColor() const { return m_drawColor; }
    int strokeWidthPosition() const { return m_widthPosition; }
    bool isSending() const { return m_sending; }
    QWidget *bottomBar() const { return m_bottomBar; }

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

    // The editor.
    void _toggleDrawMode();
    void _undoStroke();
    // A new text without an index, else the current entry's text at index.
    void _openTextInput(std::optional<int> index = std::nullopt);
    void _deleteText(int index);
    void _cropCurrentImage();
    void _editCurrentVideo() {}  // no trimming on this desktop
    // The entry's picture with its edits burnt in, written off the UI thread; none when it
    // has no edits or was not laid out yet.
    void _flattenEntry(MediaEntry *entry, Completion<std::optional<QString>> done);
    void _addMore();
    void _openGallery();
    void _openCamera();
    void _reconcileGallerySelection(const QList<MediaItem> &items);
    void _onSendOrPost();

Q_SIGNALS:
    void currentChanged(int index);
    void savingChanged(bool saving);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    bool _currentIsVideo() const;
    bool _currentIsEditableImage() const;
    MediaSource _source() const { return m_args.mediaSource.value_or(MediaSource::gallery); }
    // The picker and the camera open where the viewer stands: its window route, else the
    // panel stack.
    bool onWindowNavigator() const;
    bool inSheet() const;
    QWidget *_buildPage(int index);
    EditorInputs inputsFor(const MediaEntry *entry);
    void setTool(EditorTool tool);
    void refreshEditorPages();
    void editorChanged();
    QWidget *_buildDrawToolbar();
    QWidget *buildCaptionBar(MediaEntry *entry);
    void setSending(bool sending);
    void sendFrom(qsizetype index, QList<ComposedMedia> composed);
    // The current item's file for sharing or saving, flattened when it has edits.
    void currentFileForExport(const QString &path, Completion<QString> done);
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
    EditorTool m_tool = EditorTool::none;
    QColor m_drawColor;
    int m_widthPosition = 1;
    bool m_headerInSheet = false;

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
