/*
 * Builds the picker page and keeps it in step with photo access, the albums and the selection, all
 * held by GalleryHolders. The constructor lays out the header and two body pages, connects the
 * holders' signals to the rebuild methods and leaves the first loading to open(). Access decides
 * which body page shows. Loaded albums give the photos view its album, and the items of that album
 * then trigger the preselection. The tab index and the selection state together decide how the
 * header looks.
 */
#include "media/gallery/screens/Gallery.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "components/MaterialIcon.h"
#include "components/Tappable.h"
#include "components/ThemePalette.h"
#include "core/container/AppGlobals.h"
#include "media/gallery/library/GalleryHolders.h"
#include "media/gallery/screens/AlbumView.h"
#include "media/gallery/screens/AlbumsTab.h"
#include "ui/NavRouter.h"
#include "ui/TranslateContextX.h"

namespace {

QColor pageColor() {
    return appIsDark ? QColor(0x0B, 0x14, 0x1B) : QColor(Qt::white);
}

// One of the two tabs in the capsule.
class Pill final : public QWidget {
public:
    Pill(const QString &text, std::function<void()> onTap, QWidget *parent)
        : QWidget(parent), m_text(text), m_onTap(std::move(onTap)) {
        // The object name carries the label, so changing the label also changes the name by which
        // the pill is found.
        setObjectName(QStringLiteral("galleryPill_") + text);
        setFixedSize(92, 32);
        setCursor(Qt::PointingHandCursor);
    }
    void setCurrent(bool current) {
        m_current = current;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (m_current) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0xD3, 0xD3, 0xD3));
            // Half the height as radius gives fully round ends: 16 px for the fixed height of 32.
            p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        }
        QFont font = p.font();
        font.setPixelSize(14);
        font.setWeight(m_current ? QFont::DemiBold : QFont::Normal);
        p.setFont(font);
        p.setPen(m_current ? QColor(Qt::black) : QColor(0x0B, 0x14, 0x1B));
        p.drawText(rect(), Qt::AlignCenter, m_text);
    }
    void mouseReleaseEvent(QMouseEvent *) override { m_onTap(); }

private:
    QString m_text;
    std::function<void()> m_onTap;
    bool m_current = false;
};

// The colour is asked again on every theme change.
QWidget *iconTap(const QString &icon, std::function<QColor()> color, const QString &name,
                 std::function<void()> action, QWidget *parent) {
    // The first colour is asked here, before the next line moves the function away; calling it
    // after the move would fail.
    auto *glyph = new MaterialIcon(icon, 24, color());
    glyph->followThemeColor(std::move(color));
    auto *tap = new Tappable(glyph, std::move(action), parent, QMargins(10, 10, 10, 10));
    tap->setObjectName(name);
    tap->setCursor(Qt::PointingHandCursor);
    return tap;
}

}  // namespace

Gallery::Gallery(GalleryType galleryType, bool isAddMore, const QStringList &preselectedPaths,
                 bool default_close, QWidget *parent)
    : QWidget(parent),
      m_type(galleryType),
      m_isAddMore(isAddMore),
      m_preselectedPaths(preselectedPaths),
      m_defaultClose(default_close),
      m_holders(new GalleryHolders(PhotoLibraries::current(), this)) {
    setObjectName(QStringLiteral("Gallery"));
    setFocusPolicy(Qt::StrongFocus);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header.
    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("galleryHeader"));
    header->setFixedHeight(52);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(6, 0, 6, 0);
    // The reels header has no pills and no select button: m_pills and m_selectButton stay null and
    // m_pillButtons stays empty, which rebuildHeader() allows for.
    if (m_type == GalleryType::forReels) {
        row->addWidget(iconTap(
            QStringLiteral("arrow_back"),
            [] { return appIsDark ? QColor(Qt::white) : QColor(appPrimaryColor); },
            QStringLiteral("galleryClose"), [this] { close(); }, header));
        auto *title = new QLabel(QStringLiteral("Select Video"), header);
        title->setObjectName(QStringLiteral("galleryTitle"));
        title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 600; color: #0B141B"));
        row->addWidget(title, 1);
    } else {
        // The ink is fixed because paintEvent() fills the header white in both themes.
        row->addWidget(iconTap(
            QStringLiteral("close"), [] { return QColor(0x0B, 0x14, 0x1B); },
            QStringLiteral("galleryClose"), [this] { close(); }, header));
        // This stretch and the one after the pills share the free width, which keeps the capsule
        // between the two buttons.
        row->addStretch(1);
        m_pills = new QWidget(header);
        m_pills->setObjectName(QStringLiteral("galleryPills"));
        auto *pillRow = new QHBoxLayout(m_pills);
        pillRow->setContentsMargins(3, 3, 3, 3);
        pillRow->setSpacing(0);
        // The index is both the pill's place and the tab it opens, so this order must match the
        // order in which the pages are added to m_tabs.
        for (int i = 0; i < 2; ++i) {
            auto *pill = new Pill(
                i == 0 ? QStringLiteral("Photos") : QStringLiteral("Albums"),
                [this, i] { selectTab(i); }, m_pills);
            pillRow->addWidget(pill);
            m_pillButtons.append(pill);
        }
        m_pills->setStyleSheet(
            QStringLiteral("#galleryPills { background: #F0F0F0; border-radius: 19px; }"));
        m_pills->setAttribute(Qt::WA_StyledBackground);
        // 32 px pills plus 3 px margins above and below make 38, and the 19 px radius in the style
        // is half of that.
        m_pills->setFixedHeight(38);
        row->addWidget(m_pills, 0, Qt::AlignVCenter);
        row->addStretch(1);
        m_selectButton = iconTap(
            QStringLiteral("check_box"), [] { return QColor(appPrimaryColor); },
            QStringLiteral("gallerySelectMode"),
            [this] { m_holders->selection()->toggleCanSelect(); }, header);
        row->addWidget(m_selectButton);
    }
    column->addWidget(header);

    // Body.
    auto *bodyHost = new QWidget(this);
    m_body = new QStackedLayout(bodyHost);
    m_denied = new QWidget(bodyHost);
    m_denied->setObjectName(QStringLiteral("galleryAccessDenied"));
    auto *deniedColumn = new QVBoxLayout(m_denied);
    deniedColumn->addStretch(1);
    auto *deniedIcon =
        new MaterialIcon(QStringLiteral("photo_library"), 64, QColor(appPrimaryColor), m_denied);
    deniedIcon->followThemeColor([] { return QColor(appPrimaryColor); });
    deniedColumn->addWidget(deniedIcon, 0, Qt::AlignHCenter);
    // Returns the colour for the current theme each time it is called, so the styles below must
    // call it inside their functions and not once beforehand.
    const auto ink = [] { return appIsDark ? QStringLiteral("white") : QStringLiteral("#0B141B"); };
    auto *deniedTitle = new QLabel(QStringLiteral("Photo access is required"), m_denied);
    ThemePalette::followStyle(deniedTitle, [ink] {
        return QStringLiteral("font-size: 18px; font-weight: 700; color: %1").arg(ink());
    });
    deniedColumn->addWidget(deniedTitle, 0, Qt::AlignHCenter);
    auto *deniedText = new QLabel(
        QStringLiteral("Please allow access to your photos and videos to continue."), m_denied);
    deniedText->setWordWrap(true);
    deniedText->setAlignment(Qt::AlignCenter);
    ThemePalette::followStyle(
        deniedText, [ink] { return QStringLiteral("font-size: 14px; color: %1").arg(ink()); });
    deniedColumn->addWidget(deniedText);
    auto *settings = new QPushButton(QStringLiteral("Open Settings"), m_denied);
    settings->setObjectName(QStringLiteral("galleryOpenSettings"));
    ThemePalette::followStyle(settings, [] {
        return QStringLiteral(
                   "QPushButton { background: %1; color: white; border: none;"
                   " border-radius: 8px; padding: 10px 20px; font-weight: 600 }")
            .arg(appPrimaryColor);
    });
    connect(settings, &QPushButton::clicked, this,
            [this] { m_holders->library()->openSettings(); });
    deniedColumn->addWidget(settings, 0, Qt::AlignHCenter);
    deniedColumn->addStretch(2);
    m_body->addWidget(m_denied);

    m_granted = new QWidget(bodyHost);
    auto *grantedColumn = new QVBoxLayout(m_granted);
    grantedColumn->setContentsMargins(0, 0, 0, 0);
    grantedColumn->setSpacing(0);
    m_banner = new QLabel(m_granted);
    m_banner->setObjectName(QStringLiteral("galleryLimitedBanner"));
    auto *banner = static_cast<QLabel *>(m_banner);
    // The label shows rich text, so the translations are escaped to keep characters such as < or &
    // from being read as markup. Giving both texts to one arg() call also keeps a %2 inside the
    // first from being replaced by the second.
    banner->setText(
        QStringLiteral("%1  <a href=\"manage\" style=\"color:#25D366; font-weight:700\">%2</a>")
            .arg(TranslateContextX::tr(this, QStringLiteral("accessphoto")).toHtmlEscaped(),
                 TranslateContextX::tr(this, QStringLiteral("manage")).toHtmlEscaped()));
    banner->setStyleSheet(QStringLiteral("background: #1F2C34; color: white; padding: 8px"));
    banner->setWordWrap(true);
    connect(banner, &QLabel::linkActivated, this, [this] { m_holders->library()->openSettings(); });
    m_banner->hide();
    grantedColumn->addWidget(m_banner);
    m_tabs = new QStackedWidget(m_granted);
    // The photos view starts without an album; placePhotosAlbum() supplies it once the albums are
    // loaded.
    m_photos =
        new AlbumView(m_holders, m_type, false, std::nullopt, QString(), m_defaultClose, m_tabs);
    m_albumsTab = new AlbumsTab(m_holders, m_type, m_defaultClose, m_tabs);
    m_tabs->addWidget(m_photos);
    m_tabs->addWidget(m_albumsTab);
    grantedColumn->addWidget(m_tabs, 1);
    m_body->addWidget(m_granted);
    column->addWidget(bodyHost, 1);

    connect(m_holders, &GalleryHolders::accessChanged, this, &Gallery::rebuildBody);
    connect(m_holders->selection(), &GalleryStateController::changed, this,
            &Gallery::rebuildHeader);
    connect(m_holders->albums(), &AlbumsNotifier::changed, this, &Gallery::placePhotosAlbum);
    // The preselection, once the first items of the "Photos" tab are known.
    connect(m_photos, &AlbumView::assetsChanged, this, [this] {
        const AlbumAssetsState &state = m_photos->notifier()->state();
        // A list that is still loading or empty is passed over, as there is nothing yet to match
        // the preselected files with.
        if (!state.isLoading && !state.assets.isEmpty()) {
            m_holders->selection()->applyPreselection(state.assets);
        }
    });
    // Connected only after both pages are in, because adding the first page to a QStackedWidget
    // already emits currentChanged.
    connect(m_tabs, &QStackedWidget::currentChanged, this, &Gallery::onTabChanged);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                // The user may come back from the system settings with a different access, so it
                // is asked again whenever the application becomes active.
                if (state == Qt::ApplicationActive) {
                    _checkPermission();
                }
            });
    // The signals report only later changes, so the first look is set by hand. Both calls need the
    // widgets built above, m_tabs and m_body among them.
    rebuildHeader();
    rebuildBody();
    // open() runs from the event loop after the constructor has returned, and not at all if the
    // picker is destroyed before that.
    QTimer::singleShot(0, this, &Gallery::open);
}

Gallery::~Gallery() = default;

void Gallery::open() {
    GalleryStateController *selection = m_holders->selection();
    // The controller gets its mode and the preselected paths before any loading starts, since
    // applyPreselection() is called as soon as items arrive.
    selection->init(m_isAddMore, m_defaultClose, m_preselectedPaths);
    selection->clearSelection();
    _checkPermission();
    m_holders->albums()->loadAlbums(m_type);
}

void Gallery::_checkPermission() {
    // Remembered before the request, because the answer may come later and is compared with the
    // access at the time of asking.
    const PhotoAccess before = m_holders->access();
    m_holders->library()->requestAccess(
        Completion<PhotoAccess>(this, [this, before](PhotoAccess now) {
            m_holders->setAccess(now);
            // Albums are loaded again only when the access has changed to one that lets items be
            // read. Going from limited to authorised reloads, since more items may be visible;
            // authorised to authorised does not, so merely switching back to the application costs
            // no reload.
            if (now != before && (now == PhotoAccess::authorised || now == PhotoAccess::limited)) {
                m_holders->albums()->loadAlbums(m_type);
            }
        }));
}

void Gallery::placePhotosAlbum() {
    const QList<AlbumWrapper> &albums = m_holders->albums()->state().albums;
    // With no albums the photos view keeps what it has.
    if (albums.isEmpty()) {
        return;
    }
    // The album marked isAll wins wherever it stands in the list; the first album is only the
    // fallback when none is marked.
    const AlbumWrapper *chosen = &albums.first();
    for (const AlbumWrapper &album : albums) {
        if (album.album.isAll) {
            chosen = &album;
            break;
        }
    }
    m_photos->setAlbum(chosen->album);
}

int Gallery::currentTab() const {
    return m_tabs->currentIndex();
}

void Gallery::selectTab(int index) {
    // This also happens on a tap on the pill of the current tab, where the index does not change
    // and onTabChanged() is not called.
    m_holders->selection()->clearSelection();
    m_tabs->setCurrentIndex(index);
}

void Gallery::swipeToTab(int index) {
    m_tabs->setCurrentIndex(index);
}

void Gallery::onTabChanged(int index) {
    // Select mode is offered by the button only on the first tab, the photos.
    m_holders->selection()->setSelectBtnVisibility(index == 0);
    // The pills depend on the tab index and not on the selection, so the header is rebuilt here
    // without waiting for the controller's signal.
    rebuildHeader();
}

void Gallery::rebuildHeader() {
    for (qsizetype i = 0; i < m_pillButtons.size(); ++i) {
        // The cast is valid because the constructor appends nothing but Pill objects to this list.
        static_cast<Pill *>(m_pillButtons.at(i))->setCurrent(i == m_tabs->currentIndex());
    }
    if (m_selectButton != nullptr) {
        const GalleryState &state = m_holders->selection()->state();
        // The button only leads into select mode, so it disappears once that is on; close() and
        // Escape lead out again.
        m_selectButton->setVisible(!state.canSelect && state.showSelectBtn);
    }
}

void Gallery::rebuildBody() {
    const PhotoAccess access = m_holders->access();
    // An access not yet determined counts as blocked, so the request page shows until an answer
    // arrives. Limited access counts as granted and adds the banner.
    const bool blocked = access == PhotoAccess::denied || access == PhotoAccess::restricted ||
                         access == PhotoAccess::notDetermined;
    m_body->setCurrentWidget(blocked ? m_denied : m_granted);
    m_banner->setVisible(access == PhotoAccess::limited);
}

void Gallery::close() {
    // In select mode the first call only ends that mode, and a second one leaves the page. This
    // method hides QWidget::close(), which is not virtual: a call through a QWidget pointer would
    // skip this step and the router.
    if (m_holders->selection()->state().canSelect) {
        m_holders->selection()->disableSelectMode();
        return;
    }
    NavRouter::pop(this, m_defaultClose);
}

void Gallery::keyPressEvent(QKeyEvent *event) {
    // Escape ends select mode but does not close the picker from here; outside that mode the key
    // goes to the base class.
    if (event->key() == Qt::Key_Escape && m_holders->selection()->state().canSelect) {
        m_holders->selection()->disableSelectMode();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Gallery::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The two shapes overlap, and winding fill keeps the overlap filled where the default odd-even
    // rule would leave it empty.
    shape.setFillRule(Qt::WindingFill);
    shape.addRoundedRect(QRectF(rect()), 20, 20);
    // The rectangle starts at 20, the corner radius, and covers the lower corners, so only the top
    // two stay round.
    shape.addRect(QRectF(0, 20, width(), height() - 20));
    shape = shape.simplified();
    p.fillPath(shape, pageColor());
    // The white header shares the curved corners.
    p.setClipRect(QRect(0, 0, width(), 52));
    // The clip height of 52 must equal the header's fixed height, or the white would end above or
    // below the buttons.
    p.fillPath(shape, Qt::white);
}
