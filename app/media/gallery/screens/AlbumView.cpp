/*
 * Shows an album as a grid that builds cells only near the visible rows, and lets items be picked
 * by a long press and drag. The album notifier's changed signal runs rebuild, which swaps spinner
 * and grid and lays out the cells; the selection's changed signal refreshes cells, header and
 * footer. Scrolling and resizing run layoutCells before maybeLoadMore, because the second measures
 * the canvas that the first has sized. Mouse events on the canvas come in through eventFilter,
 * which turns them into startDrag, _dragUpdate and _dragEnd.
 */
#include "media/gallery/screens/AlbumView.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "components/Loading.h"
#include "components/MaterialIcon.h"
#include "components/Tappable.h"
#include "components/ThemePalette.h"
#include "core/container/AppGlobals.h"
#include "core/theme/ThemeNotifier.h"
#include "media/gallery/library/GalleryHolders.h"
#include "media/gallery/library/GallerySelection.h"
#include "media/gallery/screens/AssetCell.h"
#include "media/gallery/screens/GalleryHandOver.h"
#include "media/gallery/screens/GalleryThumb.h"
#include "ui/NavRouter.h"

namespace {

QWidget *iconButton(const QString &icon, const QColor &color, const QString &name,
                    std::function<void()> action, QWidget *parent) {
    auto *tap = new Tappable(new MaterialIcon(icon, 24, color), std::move(action), parent,
                             QMargins(8, 8, 8, 8));
    tap->setObjectName(name);
    tap->setCursor(Qt::PointingHandCursor);
    return tap;
}

// The black round check that hands the selection over.
class SendButton final : public QWidget {
public:
    SendButton(std::function<void()> action, QWidget *parent)
        : QWidget(parent), m_action(std::move(action)) {
        setObjectName(QStringLiteral("galleryDone"));
        setFixedSize(44, 44);
        setCursor(Qt::PointingHandCursor);
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *icon = new MaterialIcon(QStringLiteral("check"), 24, Qt::white, this);
        // The release has to land on the button itself, as its own handler runs the action.
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(icon, 0, Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawEllipse(rect());
    }
    void mouseReleaseEvent(QMouseEvent *event) override {
        if (rect().contains(event->position().toPoint())) {
            m_action();
        }
    }

private:
    std::function<void()> m_action;
};

}  // namespace

// Builds header, body and footer from top to bottom and sets the album last, because setAlbum and
// rebuild use the body, the canvas and the spinners made before them.
AlbumView::AlbumView(GalleryHolders *holders, GalleryType galleryType, bool isAlbumPage,
                     std::optional<PhotoAlbum> album, const QString &title, bool default_close,
                     QWidget *parent)
    : QWidget(parent),
      m_holders(holders),
      m_type(galleryType),
      m_isAlbumPage(isAlbumPage),
      m_album(std::move(album)),
      m_title(title),
      m_defaultClose(default_close) {
    setObjectName(QStringLiteral("AlbumView"));
    // Needed for keyPressEvent to see Escape once the view is clicked or tabbed to.
    setFocusPolicy(Qt::StrongFocus);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    if (m_isAlbumPage) {
        m_header = new QWidget(this);
        m_header->setFixedHeight(56);
        m_header->setAutoFillBackground(true);
        const auto accent = [header = m_header] {
            QPalette palette = header->palette();
            palette.setColor(QPalette::Window, QColor(appPrimaryColor));
            header->setPalette(palette);
        };
        accent();
        ThemeNotifier::follow(m_header, accent);
        auto *row = new QHBoxLayout(m_header);
        row->setContentsMargins(4, 0, 8, 0);
        row->addWidget(iconButton(
            QStringLiteral("arrow_back"), Qt::white, QStringLiteral("albumBack"),
            [this] { back(); }, m_header));
        m_headerTitle = new QLabel(m_header);
        m_headerTitle->setObjectName(QStringLiteral("albumTitle"));
        QFont font = m_headerTitle->font();
        font.setPixelSize(16);
        font.setBold(true);
        m_headerTitle->setFont(font);
        m_headerTitle->setStyleSheet(QStringLiteral("color: white"));
        row->addWidget(m_headerTitle, 1);
        // Other gallery types keep m_selectButton null, which rebuildHeader tests for.
        if (m_type == GalleryType::forChat) {
            m_selectButton = iconButton(
                QStringLiteral("check_circle"), Qt::white, QStringLiteral("albumSelectMode"),
                [this] { m_holders->selection()->toggleCanSelect(); }, m_header);
            row->addWidget(m_selectButton);
        }
        column->addWidget(m_header);
    }

    auto *bodyHost = new QWidget(this);
    m_body = new QStackedLayout(bodyHost);
    m_spinner = new QWidget(bodyHost);
    auto *spinnerLayout = new QVBoxLayout(m_spinner);
    spinnerLayout->addWidget(new Loading(48, m_spinner), 0, Qt::AlignCenter);
    m_body->addWidget(m_spinner);
    m_scroll = new QScrollArea(bodyHost);
    m_scroll->setObjectName(QStringLiteral("albumGrid"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // layoutCells fixes the canvas size from the number of rows, so the scroll area must not
    // stretch it to the viewport.
    m_scroll->setWidgetResizable(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_canvas = new QWidget();
    m_canvas->setObjectName(QStringLiteral("albumCanvas"));
    // Two filters with different jobs: the one on the canvas follows presses and drags, the one on
    // the viewport follows resizes and the wheel.
    m_canvas->installEventFilter(this);
    m_scroll->setWidget(m_canvas);
    m_scroll->viewport()->installEventFilter(this);
    m_moreSpinner = new Loading(20, 2, m_canvas);
    m_moreSpinner->hide();
    m_body->addWidget(m_scroll);
    column->addWidget(bodyHost, 1);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        layoutCells();
        maybeLoadMore();
    });

    m_footer = new QWidget(this);
    m_footer->setObjectName(QStringLiteral("gallerySelectionBar"));
    m_footer->setFixedHeight(60);
    ThemePalette::followGround(m_footer, QColor(0x0B, 0x14, 0x1B), QColor(0x12, 0x1B, 0x22));
    auto *footerRow = new QHBoxLayout(m_footer);
    footerRow->setContentsMargins(10, 0, 10, 0);
    auto *thumbs = new QWidget(m_footer);
    m_footerThumbs = new QHBoxLayout(thumbs);
    m_footerThumbs->setContentsMargins(0, 0, 0, 0);
    m_footerThumbs->setSpacing(6);
    footerRow->addWidget(thumbs);
    footerRow->addStretch(1);
    m_footerCount = new QLabel(m_footer);
    m_footerCount->setObjectName(QStringLiteral("gallerySelectionCount"));
    m_footerCount->setStyleSheet(QStringLiteral("color: white; font-weight: 600"));
    footerRow->addWidget(m_footerCount);
    footerRow->addSpacing(10);
    footerRow->addWidget(new SendButton(
        [this] {
            prepareAttachments(this, m_holders, m_holders->selection()->state().selectedAssets);
        },
        m_footer));
    m_footer->hide();
    column->addWidget(m_footer);

    // One shot for each press: a release or a move of more than 8 pixels stops it before it fires.
    m_dragPress.setSingleShot(true);
    m_dragPress.setInterval(AssetCell::longPressMs);
    connect(&m_dragPress, &QTimer::timeout, this, [this] { startDrag(m_pressIndex); });

    // The selection belongs to the holders, which an album page opened from a card shares, so a
    // change made in one view reaches the others. as_const keeps the loop from detaching the hash.
    connect(m_holders->selection(), &GalleryStateController::changed, this, [this] {
        for (AssetCell *cell : std::as_const(m_cells)) {
            cell->refresh();
        }
        rebuildHeader();
        rebuildFooter();
    });
    rebuildHeader();
    if (m_album) {
        setAlbum(*m_album);
    } else {
        // loadAssets is not called here: the view shows what the recent notifier already holds
        // until setAlbum brings the album.
        m_notifier = m_holders->assetsOf(GalleryHolders::recentKey());
        connect(m_notifier, &AlbumAssetsNotifier::changed, this, &AlbumView::rebuild);
        rebuild();
    }
}

void AlbumView::setAlbum(const PhotoAlbum &album) {
    // The constructor fills m_album before it calls this, so equal albums alone do not mean the
    // work is done. Without the notifier test that first call would return with nothing connected.
    if (m_notifier && m_album && *m_album == album) {
        return;
    }
    if (m_notifier) {
        // Otherwise the former album would go on rebuilding this grid, and getting the same
        // notifier again would connect it twice and run rebuild twice for each change.
        disconnect(m_notifier, nullptr, this, nullptr);
    }
    m_album = album;
    m_notifier = m_holders->assetsOf(album.id);
    connect(m_notifier, &AlbumAssetsNotifier::changed, this, &AlbumView::rebuild);
    // After the first frame, as the grid is shown.
    QTimer::singleShot(0, this, [this, album] {
        // The notifier may be gone by the time the timer fires, and the QPointer is then null. If
        // the view itself goes first, the call is dropped, as the view is the timer's context.
        if (m_notifier) {
            m_notifier->loadAssets(album, m_type);
        }
    });
    rebuild();
}

// Outside select mode this is the plain title; in it, a hint while nothing is picked and then the
// count. The text is returned in full, and rebuildHeader shortens it to fit.
QString AlbumView::titleText() const {
    const GalleryState &state = m_holders->selection()->state();
    if (!state.canSelect) {
        return m_title;
    }
    if (state.selectedAssets.isEmpty()) {
        return QStringLiteral("Tap a photo to select");
    }
    return QStringLiteral("%1 / %2 selected")
        .arg(state.selectedAssets.size())
        .arg(GalleryStateController::maxSelection);
}

void AlbumView::rebuildHeader() {
    // Only an album page has a header, yet the selection signal calls this for every view.
    if (m_headerTitle == nullptr) {
        return;
    }
    // The 120 pixels are left for the buttons and margins: a view 400 wide gives the title 280,
    // and a very narrow one still gets 60.
    m_headerTitle->setText(m_headerTitle->fontMetrics().elidedText(titleText(), Qt::ElideRight,
                                                                   qMax(60, width() - 120)));
    if (m_selectButton != nullptr) {
        m_selectButton->setVisible(!m_holders->selection()->state().canSelect);
    }
}

void AlbumView::rebuildFooter() {
    const QList<AssetWrapper> &selected = m_holders->selection()->state().selectedAssets;
    m_footer->setVisible(!selected.isEmpty());
    // takeAt hands over the layout item, and deleting that item does not delete its widget, so
    // both are deleted. Every change of the selection makes the thumbnails anew.
    while (QLayoutItem *item = m_footerThumbs->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const AssetWrapper &item : selected) {
        auto *thumb = new GalleryThumb(m_holders->library(), item.asset, 100, false);
        thumb->setFixedSize(40, 40);
        m_footerThumbs->addWidget(thumb);
    }
    m_footerCount->setText(
        QStringLiteral("%1/%2").arg(selected.size()).arg(GalleryStateController::maxSelection));
}

void AlbumView::rebuild() {
    if (!m_notifier) {
        m_body->setCurrentWidget(m_spinner);
        return;
    }
    const AlbumAssetsState &state = m_notifier->state();
    // The spinner page is only for a first load. While a later page loads, the grid stays up, and
    // an album that has loaded with no items shows an empty grid.
    if (state.isLoading && state.assets.isEmpty()) {
        m_body->setCurrentWidget(m_spinner);
        return;
    }
    m_body->setCurrentWidget(m_scroll);
    // Cells of items no longer listed go; the rest keep their thumbnails.
    QSet<QString> ids;
    ids.reserve(state.assets.size());
    for (const AssetWrapper &item : state.assets) {
        ids.insert(item.asset.id);
    }
    for (auto it = m_cells.begin(); it != m_cells.end();) {
        if (!ids.contains(it.key())) {
            delete it.value();
            it = m_cells.erase(it);
        } else {
            ++it;
        }
    }
    // m_cellByIndex may still point at cells deleted just above. layoutCells replaces it before
    // assetsChanged goes out, so listeners that call cellAt get live cells.
    layoutCells();
    // A first page too short to scroll never raises valueChanged, so the check for more has to run
    // here as well. It is queued so that loadMore is not called from inside the notifier's own
    // changed signal.
    QTimer::singleShot(0, this, &AlbumView::maybeLoadMore);
    Q_EMIT assetsChanged();
}

// Sizes the canvas for all rows but builds cells only for the rows within buildBeyond pixels of
// the visible part, reusing cells by item id. It can be called again at any time, as it works
// everything out from the notifier's state and the scroll position.
void AlbumView::layoutCells() {
    if (!m_notifier) {
        return;
    }
    const AlbumAssetsState &state = m_notifier->state();
    const int width = m_scroll->viewport()->width();
    // With a viewport 406 wide the edge is (406 - 6) / 4 = 100 and the pitch is 102.
    const qreal edge = (width - spacing * (columns - 1)) / qreal(columns);
    const qreal pitch = edge + spacing;
    const int count = int(state.assets.size());
    // The loading spinner takes one more slot after the last item. With 12 items that makes 13
    // slots and so 4 rows, where the items alone fill 3.
    const int cells = count + (state.hasMore ? 1 : 0);
    const int rows = (cells + columns - 1) / columns;
    // The last row has no gap below it: 4 rows at a pitch of 102 give 406. With no rows the sum is
    // negative, and qMax makes it 0.
    m_canvas->setFixedSize(width, qMax(0, int(std::ceil(rows * pitch - spacing))));

    const int top = m_scroll->verticalScrollBar()->value() - buildBeyond;
    const int bottom =
        m_scroll->verticalScrollBar()->value() + m_scroll->viewport()->height() + buildBeyond;
    // Scrolled to 3000 in a viewport 800 high, the window runs from 1800 to 5000, which at a pitch
    // of 102 means rows 17 to 49. Without rows, lastRow is -1 and the loop does not run.
    const int firstRow = qMax(0, int(top / pitch));
    const int lastRow = qMin(rows - 1, int(bottom / pitch));
    QHash<int, AssetCell *> byIndex;
    QSet<QString> inWindow;
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int col = 0; col < columns; ++col) {
            const int index = row * columns + col;
            // Reached in a part-filled last row, or at the slot kept for the spinner.
            if (index >= count) {
                break;
            }
            const AssetWrapper &item = state.assets.at(index);
            // An id not seen yet gets a null entry here, filled through the reference before
            // another insertion can move the hash's storage. Two entries with the same id share
            // one cell, which ends up at the later place.
            AssetCell *&cell = m_cells[item.asset.id];
            if (cell == nullptr) {
                cell = new AssetCell(
                    m_holders, item, m_type,
                    [this](const QList<AssetWrapper> &items) {
                        prepareAttachments(this, m_holders, items);
                    },
                    m_canvas);
            }
            // The position is rounded only here, so the error does not add up: with a pitch of
            // 100.75 the fourth column starts at 302, not at 3 * 101 = 303.
            cell->setGeometry(QRectF(col * pitch, row * pitch, edge, edge).toRect());
            // A child added to a parent that is already visible stays hidden until it is shown.
            cell->show();
            byIndex.insert(index, cell);
            inWindow.insert(item.asset.id);
        }
    }
    // Cells far outside the window are dropped; the cache keeps their thumbnails.
    for (auto it = m_cells.begin(); it != m_cells.end();) {
        if (!inWindow.contains(it.key())) {
            delete it.value();
            it = m_cells.erase(it);
        } else {
            ++it;
        }
    }
    m_cellByIndex = byIndex;
    if (state.hasMore) {
        const int index = count;
        // The slot after the last item: with 10 items that is column 2, row 2. At an edge of 100
        // and a pitch of 102 its centre is (254, 254), so the spinner starts at (242, 242).
        const QRectF box((index % columns) * pitch, (index / columns) * pitch, edge, edge);
        m_moreSpinner->setGeometry(
            QRect(0, 0, 24, 24).translated(box.center().toPoint() - QPoint(12, 12)));
        m_moreSpinner->show();
    } else {
        m_moreSpinner->hide();
    }
}

// Runs at every scroll step, so the isLoading test is what keeps one page from being asked for
// many times. When a page arrives, rebuild queues this again, and pages keep coming until the end
// is far enough away or nothing is left.
void AlbumView::maybeLoadMore() {
    if (!m_notifier || !m_notifier->state().hasMore || m_notifier->state().isLoading) {
        return;
    }
    const QScrollBar *bar = m_scroll->verticalScrollBar();
    // A canvas 5000 high, scrolled to 3300 in a viewport of 800, has 900 left, which is within
    // loadMoreWithin.
    const int toEnd = m_canvas->height() - (bar->value() + m_scroll->viewport()->height());
    if (toEnd <= loadMoreWithin) {
        m_notifier->loadMore();
    }
}

AssetCell *AlbumView::cellAt(int index) const {
    return m_cellByIndex.value(index, nullptr);
}

// The point is in viewport coordinates. The negated y of the canvas is how far it is scrolled up,
// taken from where it stands now.
std::optional<int> AlbumView::_indexAt(const QPointF &point) const {
    if (!m_notifier) {
        return std::nullopt;
    }
    // The cells as they are laid out: right after the viewport changes (a scroll bar comes
    // or goes) they keep their places until the next layout, and a press means what it hits.
    return galleryIndexAt(point, m_canvas->width(), -m_canvas->y(),
                          int(m_notifier->state().assets.size()));
}

void AlbumView::_dragStart(const QPointF &point) {
    startDrag(_indexAt(point));
}

void AlbumView::startDrag(std::optional<int> index) {
    // The index was taken at the press, and the list may have become shorter while the long press
    // was waiting.
    if (!index || !m_notifier || *index >= m_notifier->state().assets.size()) {
        return;
    }
    GalleryStateController *selection = m_holders->selection();
    selection->enableSelectMode();
    m_dragging = true;
    // The first item counts as visited, so small moves inside its cell do not act on it again.
    m_visited = {*index};
    const AssetWrapper item = m_notifier->state().assets.at(*index);
    // The first item sets the direction for the whole drag: starting on a selected one unselects
    // everything passed over, starting on any other selects.
    m_dragUnselects = selection->isSelected(item);
    if (m_dragUnselects) {
        selection->unselectAsset(item);
    } else {
        selection->selectAsset(item);
    }
}

void AlbumView::_dragUpdate(const QPointF &point) {
    if (!m_dragging || !m_notifier) {
        return;
    }
    const std::optional<int> index = _indexAt(point);
    // Each cell is handled once in a drag, so going back over it does not undo it. Only the cell
    // under the reported point is looked at, and a fast move can jump over cells.
    if (!index || m_visited.contains(*index)) {
        return;
    }
    m_visited.insert(*index);
    const AssetWrapper item = m_notifier->state().assets.at(*index);
    if (m_dragUnselects) {
        m_holders->selection()->unselectAsset(item);
    } else {
        m_holders->selection()->selectAsset(item);  // five reached: no message
    }
}

// Every release on the canvas ends here, also after a press that never became a drag.
void AlbumView::_dragEnd() {
    m_dragging = false;
    m_visited.clear();
}

bool AlbumView::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_scroll->viewport()) {
        if (event->type() == QEvent::Resize) {
            // Put off to the next turn of the event loop, because layoutCells resizes the canvas,
            // which can show or hide the scroll bar and so resize the viewport again.
            QTimer::singleShot(0, this, [this] {
                layoutCells();
                maybeLoadMore();
            });
        } else if (event->type() == QEvent::Wheel && m_holders->selection()->state().canSelect) {
            return true;  // the grid stands still in select mode
        }
        return false;
    }
    // In the reels gallery the canvas events pass through and there is no drag selection.
    if (watched == m_canvas && m_type != GalleryType::forReels) {
        auto toViewport = [this](QMouseEvent *e) {
            // The canvas moves under the viewport as it scrolls, while _indexAt and the press
            // point use viewport coordinates.
            return QPointF(m_canvas->mapTo(m_scroll->viewport(), e->position().toPoint()));
        };
        switch (event->type()) {
            case QEvent::MouseButtonPress: {
                auto *mouse = static_cast<QMouseEvent *>(event);
                if (mouse->button() == Qt::LeftButton) {
                    m_pressPoint = toViewport(mouse);
                    // The cell pressed, as shown now: a layout before the long press fires
                    // may move the cells under the finger.
                    m_pressIndex = _indexAt(m_pressPoint);
                    m_pressHeld.start();
                    m_dragPress.start();
                }
                return true;
            }
            // The widget that was pressed keeps getting the moves until the release, so a drag
            // that runs over cells is still seen here.
            case QEvent::MouseMove: {
                auto *mouse = static_cast<QMouseEvent *>(event);
                if (!m_dragging && m_dragPress.isActive() &&
                    m_pressHeld.elapsed() >= AssetCell::longPressMs) {
                    // Held long enough, but a busy loop delivered the move before the timer:
                    // the long press comes first, so the cell under the press is not lost.
                    m_dragPress.stop();
                    startDrag(m_pressIndex);
                }
                if (m_dragging) {
                    _dragUpdate(toViewport(mouse));
                } else if ((toViewport(mouse) - m_pressPoint).manhattanLength() > 8) {
                    m_dragPress.stop();
                }
                return true;
            }
            case QEvent::MouseButtonRelease:
                if (!m_dragging && m_dragPress.isActive() &&
                    m_pressHeld.elapsed() >= AssetCell::longPressMs) {
                    startDrag(m_pressIndex);  // the same late timer, ended by the release
                }
                m_dragPress.stop();
                _dragEnd();
                return true;
            default:
                break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void AlbumView::keyPressEvent(QKeyEvent *event) {
    // Outside select mode Escape goes to the base class, which leaves it unhandled so that a
    // parent can take it.
    if (event->key() == Qt::Key_Escape && m_holders->selection()->state().canSelect) {
        m_holders->selection()->disableSelectMode();
        return;
    }
    QWidget::keyPressEvent(event);
}

// In select mode the first tap only leaves that mode, and a second one closes the page.
void AlbumView::back() {
    if (m_holders->selection()->state().canSelect) {
        m_holders->selection()->disableSelectMode();
        return;
    }
    NavRouter::pop(this, m_defaultClose);
}

void AlbumView::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), appIsDark ? QColor(0x0B, 0x14, 0x1B) : QColor(0xEA, 0xEA, 0xFF));
}
