/*
 * Shows a list of pictures and videos a page at a time and lets the user draw on, write on, crop,
 * caption, share, save and send them. Edits live in the MediaEntry objects, while pages, header
 * and bottom bar are made anew from m_entries, m_currentIndex and m_tool, so those fields must be
 * set before the rebuild methods are called. Flattening and album copies run on pool threads and
 * downloads on the network manager, and their results come back through Completion callbacks. A
 * send walks the entries in order and hands the recipient one list at the end.
 */
#include "media/viewer/PictureView.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QPixmapCache>
#include <QSet>
#include <QTemporaryFile>
#include <QThreadPool>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <memory>

#include "components/ChatField.h"
#include "components/CustomAppBar.h"
#include "components/CustomBackButton.h"
#include "components/MaterialIcon.h"
#include "components/MonoRopeText.h"
#include "components/TapArea.h"
#include "components/TextEditingController.h"
#include "core/base/Notices.h"
#include "core/base/PrivateTemp.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/shell/PictureAlbum.h"
#include "core/theme/HexColor.h"
#include "core/theme/ThemeNotifier.h"
#include "engine/LogCategory.h"
#include "media/camera/CameraScreens.h"
#include "media/editor/EditorFlatten.h"
#include "media/gallery/library/GallerySelection.h"
#include "media/gallery/screens/GalleryScreens.h"
#include "media/viewer/DrawToolbar.h"
#include "media/viewer/EditableImagePage.h"
#include "media/viewer/ImageCropper.h"
#include "media/viewer/ImagePage.h"
#include "media/viewer/MediaEntry.h"
#include "media/viewer/MediaPager.h"
#include "media/viewer/PictureViewRules.h"
#include "media/viewer/TextInputOverlay.h"
#include "media/viewer/TextOverlayItem.h"
#include "media/viewer/ThumbnailStrip.h"
#include "media/viewer/VideoPage.h"
#include "ui/NavRoute.h"
#include "ui/Navigator.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/ShareSheetDialog.h"
#include "ui/Util.h"

TANDIRO_LOGGING_CATEGORY(lcPictureView, "tandiro.media.viewer")

namespace {

// Downloads for sharing and saving land here, out of reach of other users' processes,
// and go when the process ends.
QString viewerTempFolder() {
    return privatetemp::runFolder(QStringLiteral("media"));
}

// The album's copy reads and writes the whole file: on a worker, answered on the UI thread.
void saveToAlbum(const QString &path, bool video, QObject *context, Completion<bool> fn) {
    auto done = std::make_shared<Completion<bool>>(context, std::move(fn));
    QThreadPool::globalInstance()->start([path, video, done = std::move(done)]() mutable {
        const QString album = QStringLiteral("Tandiro");
        const bool saved =
            video ? PictureAlbum::saveVideo(path, album) : PictureAlbum::savePicture(path, album);
        // Posted to the application object, because the view may be gone by the time the copy is
        // done.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [done = std::move(done), saved] { (*done)(saved); },
            Qt::QueuedConnection);
    });
}

QColor viewerInk() {
    return appIsDark ? QColor(Qt::white) : QColor(Qt::black);
}

// A 20 x 20 header icon that runs an action.
QWidget *headerIcon(const QString &icon, const QString &name, std::function<void()> action,
                    const QColor &color = viewerInk()) {
    auto *tap = new TapArea(std::move(action));
    tap->setObjectName(name);
    auto *layout = new QHBoxLayout(tap);
    // The gap to the next icon lies inside this one's tap area.
    layout->setContentsMargins(0, 0, 20, 0);
    layout->addWidget(new MaterialIcon(icon, 20, color, tap));
    return tap;
}

// The round send button at the end of the caption.
class SendButton final : public TapArea {
public:
    explicit SendButton(std::function<void()> send) : TapArea(std::move(send)) {
        setObjectName(QStringLiteral("PictureViewSend"));
        setFixedSize(40, 40);
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *icon = new MaterialIcon(QStringLiteral("send"), 18, Qt::white, this);
        // The icon lets the mouse through, so a click on it lands on the button itself.
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(icon, 0, Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(appPrimaryColor));
        p.drawEllipse(rect());
    }
};

// Black at 50 % over the body with a white spinner and what is under way.
class ProgressCover final : public QWidget {
public:
    explicit ProgressCover(QWidget *parent) : QWidget(parent), m_spin(new QVariantAnimation(this)) {
        setObjectName(QStringLiteral("PictureViewCover"));
        m_spin->setStartValue(0.0);
        m_spin->setEndValue(360.0);
        m_spin->setDuration(1000);
        // Runs without end until conceal stops it; each value only asks for a repaint, and
        // paintEvent reads the angle from the animation.
        m_spin->setLoopCount(-1);
        connect(m_spin, &QVariantAnimation::valueChanged, this, [this] { update(); });
        hide();
    }
    void showText(const QString &text) {
        m_text = text;
        m_spin->start();
        show();
        // The bottom bar is raised whenever it is placed, so the cover has to come to the front
        // again when it is shown.
        raise();
    }
    void conceal() {
        m_spin->stop();
        hide();
    }
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), QColor(0, 0, 0, 128));
        const QPointF centre(width() / 2.0, height() / 2.0 - 16);
        p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arcs in sixteenths of a degree, counter-clockwise. At 90 the start is -1440,
        // so the minus makes it turn clockwise, and the 4320 span draws three quarters of the
        // circle.
        p.drawArc(QRectF(centre - QPointF(18, 18), QSizeF(36, 36)),
                  -int(m_spin->currentValue().toDouble() * 16), 270 * 16);
        QFont font = p.font();
        font.setPixelSize(14);
        p.setFont(font);
        p.drawText(QRectF(0, centre.y() + 18 + 12, width(), 24), Qt::AlignHCenter | Qt::AlignTop,
                   m_text);
    }

private:
    QVariantAnimation *m_spin;
    QString m_text;
};

}  // namespace

PictureView::PictureView(PictureViewArgs args, QWidget *parent)
    : QWidget(parent), m_args(std::move(args)), m_drawColor(EditorPalette::colors().at(2)) {
    setObjectName(QStringLiteral("PictureView"));
    for (const MediaItem &item : _resolveItems(m_args)) {
        // The view is the parent of its entries, so they go with it; one dropped earlier has to be
        // deleted by hand.
        m_entries << new MediaEntry(item, this);
    }
    m_currentIndex = PictureViewRules::startIndex(int(m_entries.size()));

    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    // An empty view gets a header and a line of text but no body, pages or cover, which is why
    // placeOverlays and refreshEditorPages test for null.
    if (m_entries.isEmpty()) {
        buildEmpty();
        return;
    }
    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("PictureViewBody"));
    m_bodyColumn = new QVBoxLayout(m_body);
    m_bodyColumn->setContentsMargins(0, 0, 0, 0);
    m_bodyColumn->setSpacing(0);
    rebuildHeader();
    // The header icons take the theme's ink when they are made.
    ThemeNotifier::followLater(this, [this] { rebuildHeader(); });
    m_column->addWidget(m_body, 1);
    // The bar and the cover lie in no layout, so the body's size changes are watched in
    // eventFilter to place them again.
    m_body->installEventFilter(this);
    rebuildPages();
    // Made after the first rebuildPages, which therefore runs once without a cover and has to test
    // for it.
    m_cover = new ProgressCover(m_body);
    placeOverlays();
}

PictureView::~PictureView() = default;

QList<MediaItem> PictureView::_resolveItems(const PictureViewArgs &args) {
    return PictureViewRules::resolveItems(args.mediaItems, args.imageFiles, args.imageUrls);
}

QList<MediaItem> PictureView::items() const {
    QList<MediaItem> list;
    for (const MediaEntry *entry : m_entries) {
        list << entry->item;
    }
    return list;
}

MediaEntry *PictureView::_currentEntry() const {
    // Null for an index out of range, as in an empty view; callers rely on this and test the
    // result.
    return m_currentIndex >= 0 && m_currentIndex < m_entries.size() ? m_entries.at(m_currentIndex)
                                                                    : nullptr;
}

bool PictureView::_currentIsVideo() const {
    const MediaEntry *entry = _currentEntry();
    return entry != nullptr && entry->item.kind == MediaKind::video;
}

bool PictureView::_currentIsEditableImage() const {
    const MediaEntry *entry = _currentEntry();
    // A picture known only by its address does not count: cropping and flattening both work from a
    // file path.
    return entry != nullptr && entry->item.isImage() && entry->item.file &&
           !entry->item.file->isEmpty();
}

QString PictureView::title() const {
    return PictureViewRules::title(m_args.isViewOnly, int(m_entries.size()), m_currentIndex);
}

MediaPager *PictureView::pager() const {
    return m_pager.data();
}

QWidget *PictureView::currentPage() const {
    // Asking the pager may build the page. During a slide this is still the page being left, since
    // the pager changes its index at the end, while _goToPage sets m_currentIndex at the start.
    if (m_pager) {
        return m_pager->pageAt(m_pager->currentIndex());
    }
    return m_pageArea;
}

void PictureView::buildEmpty() {
    auto *back = new CustomBackButton({.onTap =
                                           [this] {
                                               // With a known media source this button leaves by
                                               // the same road as a finished send, while the bar's
                                               // own onBack calls back().
                                               if (m_args.mediaSource) {
                                                   _closeBackToChat();
                                               } else {
                                                   // Nothing to go back to otherwise.
                                                   this->back();
                                               }
                                           },
                                       .color = QStringLiteral("#FFFFFF")});
    m_header = new CustomAppBar(back, {.onBack = [this] { this->back(); }}, this);
    m_header->setStyleSheet(QStringLiteral("background: black;"));
    m_column->addWidget(m_header);
    auto *text = new MonoRopeText(QStringLiteral("No media available"), 16,
                                  {.color = QStringLiteral("#FFFFFF"), .fontWeight = 500}, this);
    text->setObjectName(QStringLiteral("PictureViewEmpty"));
    m_column->addWidget(text, 1, Qt::AlignCenter);
}

// Makes the whole header anew, because its icons depend on the mode, the tool, the kind of the
// current entry and whether that has strokes. It has to be called after a change to one of these.
void PictureView::rebuildHeader() {
    QList<QWidget *> actions;
    if (m_args.isViewOnly) {
        actions << headerIcon(QStringLiteral("share"), QStringLiteral("PictureViewShare"),
                              [this] { _shareCurrent(); });
        actions << headerIcon(QStringLiteral("file_download"),
                              QStringLiteral("PictureViewDownload"),
                              [this] { _downloadCurrent(); });
    } else if (m_tool == EditorTool::draw) {
        const MediaEntry *entry = _currentEntry();
        // There is no undo icon without strokes, so _undoStroke rebuilds the header when the last
        // one goes.
        if (entry != nullptr && !entry->strokes.isEmpty()) {
            actions << headerIcon(QStringLiteral("undo"), QStringLiteral("PictureViewUndo"),
                                  [this] { _undoStroke(); });
        }
        actions << headerIcon(
            QStringLiteral("check"), QStringLiteral("PictureViewDrawDone"),
            [this] { setTool(EditorTool::none); }, EditorPalette::highlight());
    } else {
        const MediaEntry *entry = _currentEntry();
        if (_currentIsEditableImage()) {
            actions << headerIcon(QStringLiteral("crop"), QStringLiteral("PictureViewCrop"),
                                  [this] { _cropCurrentImage(); });
            actions << headerIcon(QStringLiteral("text_fields"), QStringLiteral("PictureViewText"),
                                  [this] { _openTextInput(); });
            actions << headerIcon(QStringLiteral("edit"), QStringLiteral("PictureViewPen"),
                                  [this] { _toggleDrawMode(); });
        } else if (entry != nullptr && entry->item.kind == MediaKind::video && entry->item.file &&
                   !entry->item.file->isEmpty()) {
            actions << headerIcon(QStringLiteral("content_cut"), QStringLiteral("PictureViewCut"),
                                  [this] { _editCurrentVideo(); });
        }
        for (QAction *action : std::as_const(m_args.actions)) {
            auto *button = new QToolButton();
            // The button shows the action without owning it, so the caller's QAction outlives each
            // header that is thrown away.
            button->setDefaultAction(action);
            button->setAutoRaise(true);
            actions << button;
        }
    }
    if (inSheet()) {
        // Room for the sheet's own close icon over the top right corner.
        auto *room = new QWidget();
        room->setFixedWidth(28);
        actions << room;
    }
    auto *titleText = new MonoRopeText(title(), 16, {.fontWeight = 500, .lines = 1});
    titleText->setObjectName(QStringLiteral("PictureViewTitle"));
    auto *leading = new CustomBackButton({.onTap = [this] { back(); }});
    auto *header = new CustomAppBar(leading,
                                    {.title_center = true,
                                     .custom_title = titleText,
                                     .actions = actions,
                                     .onBack = [this] { back(); }},
                                    this);
    header->setObjectName(QStringLiteral("PictureViewHeader"));
    // Remembered for showEvent, which rebuilds the header if the view has since moved into or out
    // of a sheet.
    m_headerInSheet = inSheet();
    if (m_header != nullptr) {
        delete m_column->replaceWidget(m_header, header);  // the returned item is ours
        // replaceWidget gives back the layout item but leaves the widget alive. It is deleted
        // later because this method can run from a tap on one of its own icons.
        m_header->deleteLater();
    } else {
        m_column->addWidget(header);
    }
    m_header = header;
}

QWidget *PictureView::_buildPage(int index) {
    MediaEntry *entry = m_entries.at(index);
    if (entry->item.kind == MediaKind::video) {
        return new VideoPage();
    }
    // Without a file there is nothing to edit, so the picture is shown from its address on a plain
    // page.
    if (!entry->item.file || entry->item.file->isEmpty()) {
        return new ImagePage(entry->item.url.value_or(QString()), index);
    }
    auto *page = new EditableImagePage(entry, inputsFor(entry));
    page->setProperty("pageKey", QStringLiteral("edit_") + *entry->item.file);
    return page;
}

EditorInputs PictureView::inputsFor(const MediaEntry *entry) {
    // The active tool goes to the current entry's page alone, so a neighbour that the pager has
    // built takes no strokes.
    const bool current = entry == _currentEntry();
    // The page's callbacks hold this guarded pointer and do nothing once the view is gone.
    const QPointer<PictureView> self(this);
    return {.tool = current ? m_tool : EditorTool::none,
            .color = m_drawColor,
            .strokeWidth = EditorPalette::strokeWidths.at(m_widthPosition),
            .editable = !m_args.isViewOnly,
            .onEditText =
                [self](int index) {
                    if (self) {
                        self->_openTextInput(index);
                    }
                },
            .onDeleteText =
                [self](int index) {
                    if (self) {
                        self->_deleteText(index);
                    }
                },
            .onChanged =
                [self] {
                    if (self) {
                        self->editorChanged();
                    }
                }};
}

void PictureView::refreshEditorPages() {
    if (m_pageArea == nullptr) {
        return;
    }
    QList<EditableImagePage *> pages = m_pageArea->findChildren<EditableImagePage *>();
    // findChildren leaves out the object it is called on. With a single medium m_pageArea is the
    // page itself, so it is added here.
    if (auto *single = qobject_cast<EditableImagePage *>(m_pageArea)) {
        pages << single;
    }
    for (EditableImagePage *page : std::as_const(pages)) {
        page->setInputs(inputsFor(page->entry()));
    }
    if (m_pager) {
        // With a tool in hand a drag belongs to the page, so the pager must not take it for a
        // swipe.
        m_pager->setSwipeEnabled(m_tool == EditorTool::none);
    }
}

void PictureView::editorChanged() {
    // The undo control follows the strokes; the thumbnails' pens follow the edits.
    rebuildHeader();
    // The cast gives null for a null page and for a page of another kind alike, so texts are
    // refreshed only where they can be edited.
    if (QWidget *page = currentPage(); auto *editable = qobject_cast<EditableImagePage *>(page)) {
        editable->refreshTexts();
    }
}

void PictureView::setTool(EditorTool tool) {
    if (m_tool == tool) {
        return;
    }
    // Set before the three calls below, since each of them reads m_tool to decide what to show.
    m_tool = tool;
    refreshEditorPages();
    rebuildHeader();
    rebuildBottomBar();
}

// Throws the page area away and makes it from m_entries: a pager for two or more entries, a bare
// page for one. The number of slots is fixed when the pager is made, so this has to run whenever
// an entry is added or removed. At least one entry must be left, because the single-page branch
// reads entry 0.
void PictureView::rebuildPages() {
    if (m_pageArea != nullptr) {
        m_bodyColumn->removeWidget(m_pageArea);
        // Deleted later, since the call can come from a control inside the body whose event is
        // still being handled.
        m_pageArea->deleteLater();
        m_pageArea = nullptr;
    }
    if (m_entries.size() >= 2) {
        auto *pager = new MediaPager(
            int(m_entries.size()), m_currentIndex, [this](int i) { return _buildPage(i); },
            [](QWidget *page, QObject *pressed) {
                // A text is moved, not the page.
                if (qobject_cast<TextOverlayItem *>(pressed) != nullptr) {
                    return true;
                }
                auto *zoomable = qobject_cast<ImagePage *>(page);
                // A zoomed-in picture keeps the drag for itself; at its normal size the drag turns
                // the page.
                return zoomable != nullptr && zoomable->isZoomedIn();
            },
            m_body);
        pager->setSwipeEnabled(m_tool == EditorTool::none);
        // A swipe reaches the view by this signal alone, so the index is taken over here and the
        // tool dropped before pages, header and bar are brought into line with them.
        connect(pager, &MediaPager::pageChanged, this, [this](int index) {
            m_currentIndex = index;
            m_tool = EditorTool::none;
            refreshEditorPages();
            rebuildHeader();
            rebuildBottomBar();
            Q_EMIT currentChanged(index);
        });
        m_pager = pager;
        m_pageArea = pager;
    } else {
        m_pager = nullptr;
        m_pageArea = _buildPage(0);
        m_pageArea->setParent(m_body);
    }
    m_bodyColumn->insertWidget(0, m_pageArea, 1);
    rebuildBottomBar();
    if (m_cover != nullptr) {
        m_cover->raise();
    }
}

void PictureView::rebuildBottomBar() {
    // A view-only viewer has neither caption nor tools, so m_bottomBar stays unset there and its
    // users test for null.
    if (m_args.isViewOnly) {
        return;
    }
    if (m_bottomBar != nullptr) {
        // Deletion waits for the event loop, so without this the old bar would still show along
        // with the new one.
        m_bottomBar->hide();
        m_bottomBar->deleteLater();
        m_bottomBar = nullptr;
    }
    MediaEntry *entry = _currentEntry();
    if (entry == nullptr) {
        return;
    }
    // Over the page's bottom edge, not beside it: the picture keeps its laid-out size
    // whichever bar shows, so the strokes stay where they were drawn.
    m_bottomBar = m_tool == EditorTool::draw ? _buildDrawToolbar() : buildCaptionBar(entry);
    m_bottomBar->setParent(m_body);
    m_bottomBar->installEventFilter(this);
    // setParent leaves a widget hidden, so the bar has to be shown after it.
    m_bottomBar->show();
    placeOverlays();
}

// Places the overlays again when the bar's layout asks for another height, as when its content
// grows, or when the body changes size. The events themselves go on as usual.
bool PictureView::eventFilter(QObject *watched, QEvent *event) {
    if ((watched == m_bottomBar && event->type() == QEvent::LayoutRequest) ||
        (watched == m_body && event->type() == QEvent::Resize)) {
        placeOverlays();
    }
    return QWidget::eventFilter(watched, event);
}

QWidget *PictureView::buildCaptionBar(MediaEntry *entry) {
    auto *bar = new QWidget();
    bar->setObjectName(QStringLiteral("caption_") + QString::number(m_currentIndex));
    auto *column = new QVBoxLayout(bar);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (entry->item.kind == MediaKind::video && entry->item.file && !entry->item.file->isEmpty()) {
        column->addWidget(new ThumbnailStrip(m_entries, m_currentIndex, [this](int index) {
            // Choosing the thumbnail of the current page deletes that entry; choosing another one
            // goes to it. The index is compared when the callback runs, not when the strip is
            // made.
            if (index == m_currentIndex) {
                _deleteEntry(index);
            } else {
                _goToPage(index);
            }
        }));
    }
    auto *row = new QVBoxLayout();
    row->setContentsMargins(14, 6, 14, 22);
    column->addLayout(row);
    auto *addMore = new TapArea([this] { _addMore(); });
    addMore->setObjectName(QStringLiteral("PictureViewAddMore"));
    auto *addMoreRow = new QHBoxLayout(addMore);
    addMoreRow->setContentsMargins(4, 4, 4, 4);
    // This is the same test as in _addMore, so the icon shows which of the two screens a tap will
    // open.
    addMoreRow->addWidget(new MaterialIcon(_source() == MediaSource::camera
                                               ? QStringLiteral("camera_alt")
                                               : QStringLiteral("photo_library"),
                                           20, QColor(Qt::gray), addMore));
    QList<QWidget *> trailing;
    // Without a recipient there is no send button, and _onSendOrPost turns back on the same test.
    if (m_args.recipient) {
        trailing << new SendButton([this] { _onSendOrPost(); });
    }
    // The caption's controller comes from the entry, so the typed text lasts through each rebuild
    // of the bar, and sendFrom reads it from there.
    row->addWidget(new ChatField(addMore, trailing, entry->caption(), bar));
    return bar;
}

QWidget *PictureView::_buildDrawToolbar() {
    const QPointer<PictureView> self(this);
    return new DrawToolbar(
        m_widthPosition, m_drawColor,
        [self](int position) {
            if (self) {
                self->m_widthPosition = position;
                // Built pages hold their own copy of the inputs, so the new width has to be handed
                // to them.
                self->refreshEditorPages();
                // Later: the click came from the toolbar that is made anew.
                QMetaObject::invokeMethod(
                    self, [self] { self->rebuildBottomBar(); }, Qt::QueuedConnection);
            }
        },
        [self](const QColor &color) {
            if (self) {
                self->m_drawColor = color;
                // As with the width, the pages get the colour now and the toolbar is remade
                // afterwards. The view is the context of the queued call, so the call is dropped
                // if the view goes first.
                self->refreshEditorPages();
                QMetaObject::invokeMethod(
                    self, [self] { self->rebuildBottomBar(); }, Qt::QueuedConnection);
            }
        });
}

// Sets the geometry of the bar and the cover by hand, the cover last so that it ends up on top. In
// a body 600 high, a bar that asks for 90 lies at y = 510; one that asks for more than the body
// has is cut to the body's height.
void PictureView::placeOverlays() {
    if (m_body == nullptr) {
        return;
    }
    if (m_bottomBar != nullptr) {
        const int height = qMin(m_bottomBar->sizeHint().height(), m_body->height());
        m_bottomBar->setGeometry(0, m_body->height() - height, m_body->width(), height);
        m_bottomBar->raise();
    }
    if (m_cover != nullptr) {
        m_cover->setGeometry(m_body->rect());
        m_cover->raise();
    }
}

bool PictureView::inSheet() const {
    // The search ends at the first Navigator above, so a sheet further out than that does not
    // count.
    for (const QWidget *up = parentWidget();
         up != nullptr && qobject_cast<const Navigator *>(up) == nullptr; up = up->parentWidget()) {
        if (up->objectName() == QLatin1String("sheetDialogFrame")) {
            return true;
        }
    }
    return false;
}

void PictureView::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // The header is first built in the constructor, when the view may not yet stand in its final
    // parent, so the answer is checked again here.
    if (inSheet() != m_headerInSheet && !m_entries.isEmpty()) {
        rebuildHeader();
    }
}

void PictureView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    placeOverlays();
}

void PictureView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), m_entries.isEmpty() ? QColor(Qt::black)
                             : appIsDark         ? HexColor(QStringLiteral("#1D262C"))
                                                 : QColor(Qt::white));
}

void PictureView::_goToPage(int index) {
    if (index < 0 || index >= m_entries.size()) {
        return;
    }
    // The view's state moves to the new index at once and the pager follows with a slide, so
    // header and bar already belong to the new entry while the old page is still moving out.
    m_currentIndex = index;
    m_tool = EditorTool::none;
    if (m_pager) {
        m_pager->animateTo(index);
    }
    refreshEditorPages();
    rebuildHeader();
    rebuildBottomBar();
    Q_EMIT currentChanged(index);
}

void PictureView::_deleteEntry(int index) {
    if (index < 0 || index >= m_entries.size()) {
        return;
    }
    // The last entry is not taken out; the viewer closes instead, as rebuildPages cannot do
    // without one.
    if (m_entries.size() == 1) {
        back();
        return;
    }
    // Counted before the entry is taken out, since indexAfterDelete is given the old count.
    const int count = int(m_entries.size());
    MediaEntry *gone = m_entries.takeAt(index);
    // The pages and the thumbnail strip still point to the entry until rebuildPages has run, so it
    // must not be freed at once.
    gone->deleteLater();
    m_currentIndex = PictureViewRules::indexAfterDelete(m_currentIndex, index, count);
    // The pages are made anew; decoded pictures stay with their entries.
    rebuildPages();
    rebuildHeader();
    Q_EMIT currentChanged(m_currentIndex);
}

// Asks the panel first and pops it only if this view is its top screen; otherwise the route that
// holds the view is closed. With neither, nothing happens.
void PictureView::back() {
    PanelNavigationProvider *panel = appContainer().read(panelNavProvider);
    const auto top = panel->current();
    if (top && top->screen == this) {
        panel->pop();
    } else if (NavRoute *route = NavRoute::of(this)) {
        route->close();
    }
}

// Leaves the viewer and the screens it was reached through. The number of pops depends on both
// navigator and source: on the window's Navigator it is 2 for the gallery and 1 otherwise, on the
// panel 1 for the gallery and 2 otherwise. Without a media source nothing closes.
void PictureView::_closeBackToChat() {
    if (!m_args.mediaSource) {
        return;
    }
    const bool gallery = *m_args.mediaSource == MediaSource::gallery;
    if (m_args.default_close) {
        Navigator *navigator = Navigator::of(this);
        if (navigator == nullptr) {
            qCDebug(lcPictureView) << "no navigator to close the viewer on";
            return;
        }
        // canPop is asked before each pop, so a shorter stack ends the loop early.
        for (int i = gallery ? 2 : 1; i > 0 && navigator->canPop(); --i) {
            navigator->pop();
        }
        return;
    }
    PanelNavigationProvider *panel = appContainer().read(panelNavProvider);
    for (int i = gallery ? 1 : 2; i > 0; --i) {
        panel->pop();
    }
}

void PictureView::_shareCurrent() {
    MediaEntry *entry = _currentEntry();
    if (entry == nullptr) {
        return;
    }
    const QPointer<PictureView> self(this);
    // Both roads end here, a local file directly and an address after its download, each by way of
    // currentFileForExport so that edits are included. The view may be gone by then, hence the
    // guarded pointer.
    const auto share = [self](const QString &path) {
        if (!self) {
            return;
        }
        if (!QFileInfo(path).isFile()) {
            Util::showSnackBar(self, QStringLiteral("File does not exist"));
            return;
        }
        const QRect anchor(self->mapToGlobal(QPoint(0, 0)), self->size());
        // Only the kinds the viewer shows go to the system to open; the rest is saved.
        const ShareSheetDialog::File file{path, {}, PictureViewRules::isShownMedia(path)};
        // A hidden view has no place on the screen to point to, so it passes an empty rectangle as
        // the anchor.
        if (ShareSheetDialog::openForFile(self, file, self->isVisible() ? anchor : QRect()) ==
            nullptr) {
            Util::showSnackBar(self, QStringLiteral("Couldn't share: no window to share from"));
        }
    };
    if (entry->item.file && !entry->item.file->isEmpty()) {
        currentFileForExport(*entry->item.file, Completion<QString>(this, share));
        return;
    }
    const QString url = entry->item.url.value_or(QString());
    if (url.isEmpty()) {
        Util::showSnackBar(this, QStringLiteral("No file to share"));
        return;
    }
    _downloadUrlToTemp(
        url,
        Completion<std::optional<QString>>(this, [this, share](const std::optional<QString> &path) {
            if (!path) {
                Util::showSnackBar(this, QStringLiteral("Could not prepare file for share"));
                return;
            }
            currentFileForExport(*path, Completion<QString>(this, share));
        }));
}

void PictureView::setSaving(bool saving) {
    // Lets savingChanged go out only on a real change, and keeps a repeated call from restarting
    // the spinner.
    if (m_saving == saving) {
        return;
    }
    m_saving = saving;
    if (saving) {
        // The constructor puts a ProgressCover here, so the cast holds, but an empty view has
        // none. Saving must therefore start only where there is an entry, as _downloadCurrent
        // makes sure.
        static_cast<ProgressCover *>(m_cover)->showText(
            m_compressing ? QStringLiteral("Compressing…") : QStringLiteral("Saving…"));
    } else {
        static_cast<ProgressCover *>(m_cover)->conceal();
    }
    // Header, pages and caption take no input meanwhile; the cover only shows why.
    m_header->setEnabled(!saving);
    if (m_pageArea != nullptr) {
        m_pageArea->setEnabled(!saving);
    }
    if (m_bottomBar != nullptr) {
        m_bottomBar->setEnabled(!saving);
    }
    Q_EMIT savingChanged(saving);
}

// Saves the current medium to the album, downloading it first if it has no file. Once
// setSaving(true) has run, each way out has to switch it off again or the view stays disabled: the
// failures do so here, the rest in finishSave.
void PictureView::_downloadCurrent() {
    MediaEntry *entry = _currentEntry();
    // A second tap while a save is under way is dropped.
    if (entry == nullptr || m_saving) {
        return;
    }
    setSaving(true);
    const Completion<QString> save(this, [this](const QString &path) { finishSave(path); });
    if (entry->item.file && !entry->item.file->isEmpty()) {
        currentFileForExport(*entry->item.file, save);
        return;
    }
    const QString url = entry->item.url.value_or(QString());
    if (url.isEmpty()) {
        showWarning(QStringLiteral("File not available to download"));
        setSaving(false);
        return;
    }
    _downloadUrlToTemp(
        url, Completion<std::optional<QString>>(this, [this](const std::optional<QString> &path) {
            if (!path) {
                showWarning(QStringLiteral("Could not download file"));
                setSaving(false);
                return;
            }
            currentFileForExport(*path, Completion<QString>(this, [this](const QString &file) {
                finishSave(file);
            }));
        }));
}

void PictureView::finishSave(const QString &path) {
    // For an edited picture this is the name of the flattened copy, not that of the original file.
    const QString name = QFileInfo(path).fileName();
    // One of the two signs is enough to save it as a video: the current entry's kind or the path
    // itself.
    const bool video = _currentIsVideo() || PictureViewRules::isVideoPath(path);
    const Completion<bool> saved(this, [this, name](bool ok) {
        if (ok) {
            showsuccess(QStringLiteral("✅ Saved to Gallery: ") + name);
        } else {
            showWarning(QStringLiteral("Failed to save file."));
        }
        setSaving(false);
    });
    saveToAlbum(path, video, this, saved);
}

void PictureView::_downloadUrlToTemp(const QString &address,
                                     Completion<std::optional<QString>> done) {
    const QString folder = viewerTempFolder();
    const QUrl url(address);
    // A relative text such as "a/b.png" is a valid QUrl but has no scheme, so the scheme is tested
    // as well.
    if (folder.isEmpty() || !url.isValid() || url.scheme().isEmpty()) {
        qCDebug(lcPictureView) << "Download URL error: "
                               << (folder.isEmpty() ? "no temporary folder" : "not an address");
        // Queued, so that this failure reaches the caller after the method has returned, as the
        // answer to a download does.
        QMetaObject::invokeMethod(
            this, [done] { done(std::nullopt); }, Qt::QueuedConnection);
        return;
    }
    // A name no one can guess, made by this process alone.
    auto file = std::make_shared<QTemporaryFile>(
        QDir(folder).filePath(QStringLiteral("share_XXXXXXXXXX") +
                              PictureViewRules::tempExtension(address, _currentIsVideo())));
    // The path is handed on and used after this object is gone, so the file must not vanish with
    // it. The failure branch below removes it by hand.
    file->setAutoRemove(false);
    if (!file->open()) {
        qCDebug(lcPictureView) << "Download URL error: " << file->errorString();
        QMetaObject::invokeMethod(
            this, [done] { done(std::nullopt); }, Qt::QueuedConnection);
        return;
    }
    // The run of X in the template is filled in when the file is opened, so the name can be read
    // only now.
    const QString target = file->fileName();
    if (m_downloads == nullptr) {
        // Its own client: none of the gateway's sign-in headers go to another address.
        m_downloads = new QNetworkAccessManager(this);
    }
    QNetworkRequest request(url);
    // In milliseconds: a transfer that moves no bytes for 30 seconds is aborted, and finished then
    // arrives with an error.
    request.setTransferTimeout(30000);
    QNetworkReply *reply = m_downloads->get(request);
    connect(reply, &QNetworkReply::readyRead, this, [reply, file] {
        // The body goes to disk as it arrives, not into memory as a whole, and the text of an
        // error answer is left out. Both handlers share the file object, which keeps it open
        // between them.
        if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200) {
            file->write(reply->readAll());
        }
    });
    connect(reply, &QNetworkReply::finished, this, [reply, file, target, done] {
        // The reply lives until control is back in the event loop, so the reads below still work.
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status == 200 && reply->error() == QNetworkReply::NoError) {
            // Takes what has come in since the last readyRead.
            file->write(reply->readAll());
        }
        // The writes are not tested one by one; the file's error state stands for them and is read
        // before close can clear it.
        const bool written = file->error() == QFileDevice::NoError;
        file->close();
        if (status == 200 && reply->error() == QNetworkReply::NoError && written &&
            QFileInfo::exists(target)) {
            done(target);
            return;
        }
        qCDebug(lcPictureView) << "Download URL error: " << status << reply->errorString();
        // A partial download must not stay behind under a name that nobody will use.
        QFile::remove(target);
        done(std::nullopt);
    });
}

// Answers with the file to give out: the path as it is when the current entry has no edits,
// otherwise a flattened copy. The first answer comes before this method returns, the second
// usually later, so callers must cope with both.
void PictureView::currentFileForExport(const QString &path, Completion<QString> done) {
    MediaEntry *entry = _currentEntry();
    if (entry == nullptr || !entry->item.isImage() || !entry->hasEdits()) {
        done(path);
        return;
    }
    // Without a flattened copy the unedited file goes.
    _flattenEntry(entry, Completion<std::optional<QString>>(
                             this, [path, done](const std::optional<QString> &flattened) {
                                 done(flattened.value_or(path));
                             }));
}

bool PictureView::onWindowNavigator() const {
    if (m_args.default_close) {
        return true;
    }
    const auto top = appContainer().read(panelNavProvider)->current();
    // Without default_close, the view counts as being on the window's navigator if it is not the
    // panel's top screen but does sit in a route.
    return !(top && top->screen == this) && NavRoute::of(this) != nullptr;
}

void PictureView::_toggleDrawMode() {
    if (!_currentIsEditableImage()) {
        return;
    }
    setTool(m_tool == EditorTool::draw ? EditorTool::none : EditorTool::draw);
}

void PictureView::_undoStroke() {
    MediaEntry *entry = _currentEntry();
    if (entry == nullptr || entry->strokes.isEmpty()) {
        return;
    }
    entry->strokes.removeLast();
    if (QWidget *page = currentPage()) {
        // Removing a stroke from the entry does not repaint the page, so that is asked for here.
        page->update();
    }
    rebuildHeader();
}

// With an index this edits that text, without one it adds a new text. The entry is known to exist
// before its texts are counted, because the editable test comes first and fails on null.
void PictureView::_openTextInput(std::optional<int> index) {
    MediaEntry *entry = _currentEntry();
    if (!_currentIsEditableImage() || (index && (*index < 0 || *index >= entry->texts.size()))) {
        return;
    }
    const std::optional<TextItem> editing =
        index ? std::optional<TextItem>(entry->texts.at(*index)) : std::nullopt;
    // The entry may be deleted while the overlay is open, so the callback holds a guarded pointer.
    const QPointer<MediaEntry> target(entry);
    TextInputOverlay::open(
        this, editing,
        Completion<std::optional<TextItem>>(
            this, [this, target, index](const std::optional<TextItem> &result) {
                if (!result || !target) {
                    return;
                }
                if (index) {
                    // Checked again, since the list may have become shorter while the overlay was
                    // open.
                    if (*index >= target->texts.size()) {
                        return;
                    }
                    // Only wording and look are taken over, so the edited text keeps its position.
                    TextItem &item = target->texts[*index];
                    item.text = result->text;
                    item.color = result->color;
                    item.fontStyle = result->fontStyle;
                    item.fontSize = result->fontSize;
                    item.hasBackground = result->hasBackground;
                } else {
                    TextItem item = *result;
                    // A page that has not recorded its canvas yet counts as 300 x 400, which puts
                    // the new text at (45, 160).
                    const QSizeF canvas = target->canvasSize.value_or(QSizeF(300, 400));
                    item.position = QPointF(0.15 * canvas.width(), 0.4 * canvas.height());
                    target->texts.append(item);
                }
                editorChanged();
            }));
}

void PictureView::_deleteText(int index) {
    MediaEntry *entry = _currentEntry();
    if (entry == nullptr || index < 0 || index >= entry->texts.size()) {
        return;
    }
    entry->texts.removeAt(index);
    editorChanged();
}

void PictureView::_cropCurrentImage() {
    if (!_currentIsEditableImage()) {
        return;
    }
    const QPointer<MediaEntry> entry(_currentEntry());
    ImageCropper::open(
        this, *entry->item.file,
        Completion<std::optional<QString>>(this, [this, entry](const std::optional<QString> &copy) {
            // The answer has three forms: no value leaves the picture as it was, an empty path
            // means the copy could not be written, and a path is the cropped copy.
            if (!copy || !entry) {
                return;
            }
            if (copy->isEmpty()) {
                qCDebug(lcPictureView) << "Crop error: the cropped copy could not be written";
                showWarning(QStringLiteral("Could not crop image"));
                return;
            }
            // Set at the first crop only. Cropping a to b and then b to c still leaves a here, the
            // picture by which the gallery knows this entry.
            if (!entry->croppedFrom) {
                entry->croppedFrom = *entry->item.file;
            }
            entry->item = MediaItem::image(*copy);
            entry->resetImageCache();
            // The picture cache would hand back the old picture under a reused name.
            QPixmapCache::clear();
            // The page was built for the old file, so it has to be made anew.
            rebuildPages();
            rebuildHeader();
        }));
}

// Draws strokes and texts into a copy of the picture on a pool thread. No value comes back when
// there is nothing to flatten, and callers then fall back on the unedited file.
void PictureView::_flattenEntry(MediaEntry *entry, Completion<std::optional<QString>> done) {
    if (entry == nullptr || !entry->item.isImage() || !entry->item.file ||
        entry->item.file->isEmpty() || !entry->hasEdits()) {
        done(std::nullopt);
        return;
    }
    auto answer = std::make_shared<Completion<std::optional<QString>>>(std::move(done));
    // File, canvas, strokes and texts are copied here on the UI thread, so the worker does not
    // touch the entry, which may change or go meanwhile.
    QThreadPool::globalInstance()->start([answer, file = *entry->item.file,
                                          canvas = entry->canvasSize, strokes = entry->strokes,
                                          texts = entry->texts]() mutable {
        std::optional<QString> flattened =
            EditorFlatten::_flattenEntry(file, canvas, strokes, texts);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [answer = std::move(answer), flattened = std::move(flattened)] {
                (*answer)(flattened);
            },
            Qt::QueuedConnection);
    });
}

void PictureView::_addMore() {
    if (_source() == MediaSource::camera) {
        _openCamera();
    } else {
        _openGallery();
    }
}

void PictureView::_openGallery() {
    QStringList preselected;
    for (const MediaEntry *entry : std::as_const(m_entries)) {
        // A cropped entry is reported by its source, because that is the picture the gallery can
        // tick. Entries with only an address are left out.
        if (entry->croppedFrom) {
            preselected << *entry->croppedFrom;
        } else if (entry->item.file && !entry->item.file->isEmpty()) {
            preselected << *entry->item.file;
        }
    }
    GalleryRoad::openGallery(this, preselected, onWindowNavigator(),
                             Completion<std::optional<QList<MediaItem>>>(
                                 this, [this](const std::optional<QList<MediaItem>> &items) {
                                     // No list means no change, whereas an empty list is still
                                     // reconciled with the entries.
                                     if (items) {
                                         _reconcileGallerySelection(*items);
                                     }
                                 }));
}

void PictureView::_openCamera() {
    CameraRoad::openCamera(this, Completion<std::optional<MediaItem>>(
                                     this, [this](const std::optional<MediaItem> &item) {
                                         if (!item) {
                                             return;
                                         }
                                         // The entry goes to the end and m_currentIndex stays, so
                                         // the viewer remains on the page it was showing.
                                         m_entries << new MediaEntry(*item, this);
                                         rebuildPages();
                                         rebuildHeader();
                                     }));
}

void PictureView::_reconcileGallerySelection(const QList<MediaItem> &items) {
    // A cropped page answers to the picture it was cut from, so that the copy, which lives
    // outside the picture folders, stays with its edits while that picture stays ticked.
    QList<MediaItem> known;
    known.reserve(m_entries.size());
    // One item for each entry and in the same order, because the kept indexes in the result are
    // used on m_entries.
    for (const MediaEntry *entry : std::as_const(m_entries)) {
        known << (entry->croppedFrom ? MediaItem::image(*entry->croppedFrom) : entry->item);
    }
    const GalleryReconciliation result = reconcileGallerySelection(known, items);
    // Returning here spares the pages a rebuild when the selection is the same as before.
    if (!result.changed) {
        return;
    }
    // The new list is the kept entries in the order of the result, then the added ones. From A, B,
    // C with 0 and 2 kept and D added it becomes A, C, D, and B is deleted.
    QList<MediaEntry *> entries;
    QSet<int> kept;
    for (int index : result.kept) {
        entries << m_entries.at(index);
        kept.insert(index);
    }
    for (int i = 0; i < m_entries.size(); ++i) {
        if (!kept.contains(i)) {
            m_entries.at(i)->deleteLater();  // its caption and edits go with it
        }
    }
    for (const MediaItem &item : result.added) {
        entries << new MediaEntry(item, this);
    }
    m_entries = entries;
    // The index is carried over as a position, not matched to its entry, so it may now stand on
    // another picture.
    m_currentIndex = PictureViewRules::clampIndex(m_currentIndex, int(m_entries.size()));
    // Leaves before rebuildPages, which needs at least one entry.
    if (m_entries.isEmpty()) {
        back();
        return;
    }
    rebuildPages();
    rebuildHeader();
    Q_EMIT currentChanged(m_currentIndex);
}

void PictureView::setSending(bool sending) {
    m_sending = sending;
    // Nothing takes input while the media are prepared.
    if (m_header != nullptr) {
        m_header->setEnabled(!sending);
    }
    if (m_pageArea != nullptr) {
        m_pageArea->setEnabled(!sending);
    }
    if (m_bottomBar != nullptr) {
        m_bottomBar->setEnabled(!sending);
    }
}

void PictureView::_onSendOrPost() {
    // m_sending stays set through the flattening of the entries, so a second tap cannot start
    // another send.
    if (m_sending || !m_args.recipient) {
        return;
    }
    // Comes before setSending, because changing the tool makes a new header and bar, which would
    // be enabled again.
    setTool(EditorTool::none);
    setSending(true);
    sendFrom(0, {});
}

// One entry at a time, in order, so that each edited picture is flattened before the next.
void PictureView::sendFrom(qsizetype index, QList<ComposedMedia> composed) {
    while (index < m_entries.size() &&
           (!m_entries.at(index)->item.file || m_entries.at(index)->item.file->isEmpty())) {
        ++index;  // an address has nothing to send from here
    }
    // The end of the walk: the recipient gets the whole list in one call, in page order without
    // the skipped entries.
    if (index >= m_entries.size()) {
        // The recipient may close the viewer, and _closeBackToChat may delete it too, so the view
        // is tested after each. If it is still there, it takes input again.
        const QPointer<PictureView> self(this);
        m_args.recipient(composed);
        if (self) {
            _closeBackToChat();
            if (self) {
                setSending(false);
            }
        }
        return;
    }
    MediaEntry *entry = m_entries.at(index);
    // Read before the flattening starts, so the caption sent is the one at this moment.
    const QString caption = entry->caption()->text();
    if (entry->item.isImage() && entry->hasEdits()) {
        _flattenEntry(
            entry,
            Completion<std::optional<QString>>(
                this, [this, index, composed, caption,
                       item = entry->item](const std::optional<QString> &flattened) mutable {
                    composed.append({flattened ? MediaItem::image(*flattened) : item, caption});
                    sendFrom(index + 1, composed);
                }));
        return;
    }
    composed.append({entry->item, caption});
    // An entry without edits needs no waiting, so the walk goes on directly; after an edited one
    // it goes on from the callback.
    sendFrom(index + 1, std::move(composed));
}
