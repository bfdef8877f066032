/*
 * Shows the selected business's header, quick actions, dues and recent bills, all read from the
 * shared AddBusinesProvider. The provider's change signal runs rebuild(), which picks a page, then
 * a body, then refreshes the sections. The same signal queues one later pass that applies a
 * restricted panel root and asks for more bills while they do not fill the view. startUp() does
 * its work once, after a first frame with the screen visible. Requests mostly report back through
 * the provider, so new data reaches the widgets by another rebuild().
 */
#include "dashboard/NewInvoiceDashboard.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>

#include "components/CustomAppBar.h"
#include "components/CustomBackButton.h"
#include "components/LoadFailed.h"
#include "components/Loading.h"
#include "components/Nodata.h"
#include "components/TapArea.h"
#include "core/async/AfterFirstFrame.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/i18n/TranslateX.h"
#include "core/preferences/PrefUtils.h"
#include "core/text/TextHelpers.h"
#include "core/theme/AppFonts.h"
#include "core/theme/MaterialIcons.h"
#include "core/theme/ThemeNotifier.h"
#include "dashboard/AllInvoicesScreen.h"
#include "dashboard/DashboardLists.h"
#include "dashboard/DashboardSheets.h"
#include "dashboard/DesktopLinks.h"
#include "dashboard/NewInvoiceTab.h"
#include "dashboard/PosMoreScreen.h"
#include "dashboard/QuickActionCard.h"
#include "dashboard/ShimmerInvoice.h"
#include "home/NoAuthorized.h"
#include "state/AddBusinesProvider.h"
#include "state/PermissionProvider.h"
#include "ui/NavRouter.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/Responsive.h"
#include "ui/ScreenRegistry.h"
#include "ui/TranslateContextX.h"
#include "ui/UserContactProfile.h"
#include "ui/Util.h"

#ifndef TANDIRO_CHAT_WEB_URL
// The cleaned number is appended directly to this text, so a value given at build time has to end
// where the number begins.
#define TANDIRO_CHAT_WEB_URL "https://wa.me/"
#endif

namespace {

constexpr int dashboardPagingSlack = 200;

AddBusinesProvider *dashBusiness() {
    return appContainer().read(addBusinesProvider);
}

PermissionProvider *dashRights() {
    return appContainer().read(permissionProvider);
}

PanelNavigationProvider *dashPanel() {
    return appContainer().read(panelNavProvider);
}

// The glyphs of the quick actions; the outlined forms draw with the filled glyph.
QChar dashboardGlyph(QString name) {
    name.remove(QStringLiteral("_outlined"));
    static const QHash<QString, char16_t> glyphs{
        {QStringLiteral("inventory_2"), 0xe1a1},
        {QStringLiteral("account_balance_wallet"), 0xe850},
        {QStringLiteral("wallet"), 0xf8ff},
        {QStringLiteral("receipt"), 0xe8b0},
        {QStringLiteral("table_bar"), 0xead2},
        {QStringLiteral("soup_kitchen"), 0xe7d3},
        {QStringLiteral("keyboard_control"), 0xe5d3},
    };
    // A name outside the table gets the same glyph as keyboard_control, so a new icon name still
    // draws something.
    return QChar(glyphs.value(name, 0xe5d3));
}

// Reads the theme at the moment of the call; a style sheet made from it stays as it was until
// rebuild() sets it again.
QString dashTextColor() {
    return appIsDark ? QStringLiteral("#FFFFFF") : QStringLiteral("#1D262C");
}

QLabel *dashLabel(qreal size, int weight, QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setFont(AppFonts::font(QStringLiteral("Manrope"), size, weight));
    return label;
}

// A glyph that runs an action on a click.
class DashboardIconButton final : public TapArea {
public:
    DashboardIconButton(QChar glyph, std::function<void()> tap, QWidget *parent)
        : TapArea(std::move(tap), parent), m_glyph(glyph) {
        setFixedSize(36, 36);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setFont(MaterialIcons::font(24));
        // The colour is looked up while painting, so a theme change needs a repaint here and no
        // stored pen.
        painter.setPen(appIsDark ? QColor(Qt::white) : QColor(appPrimaryColor));
        painter.drawText(rect(), Qt::AlignCenter, QString(m_glyph));
    }

private:
    QChar m_glyph;
};

// The underlined "seeall" link.
class DashboardLinkLabel final : public QLabel {
public:
    DashboardLinkLabel(std::function<void()> tap, QWidget *parent)
        : QLabel(parent), m_tap(std::move(tap)) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override {
        // Acts on release, and only inside the label, so a press dragged off the link is dropped.
        // m_tap is called unchecked and must not be empty.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            m_tap();
        }
    }

private:
    std::function<void()> m_tap;
};

}  // namespace

// --- Pure rules

QStringList NewInvoiceDashboard::_extractPhones(const std::optional<QString> &contactDetails) {
    // Expects a JSON array of objects with a "phone" value. Text that is no JSON, or whose root is
    // no array, gives an empty array, and an element that is no object has no phone, so bad input
    // yields fewer phones and not an error. [{"phone":" 981 "},{"phone":982},{"phone":""}] gives
    // "981" and "982".
    QStringList phones;
    if (!contactDetails || contactDetails->trimmed().isEmpty()) {
        return phones;
    }
    const QJsonDocument document = QJsonDocument::fromJson(contactDetails->toUtf8());
    for (const QJsonValue &element : document.array()) {
        const QJsonValue phone = element.toObject().value(QStringLiteral("phone"));
        // A numeric phone goes through an integer: formatted as a double, 9876543210 would come
        // out as 9.87654e+09. Values of another type become empty and are dropped below.
        QString text = phone.isString()   ? phone.toString()
                       : phone.isDouble() ? QString::number(phone.toInteger())
                                          : QString();
        text = text.trimmed();
        if (!text.isEmpty()) {
            phones.append(text);
        }
    }
    return phones;
}

// Matches the trimmed, lower-cased query against the name, then against the phones if the name did
// not match. A blank query returns the list as it is; otherwise the order is kept and a business
// appears once, however many of its phones match. The phones are compared as stored, so the query
// "98 76" does not find "9876".
QList<MybusinessDatum> NewInvoiceDashboard::_filterBusinessList(
    const QList<MybusinessDatum> &businesses, const QString &query) {
    const QString wanted = query.trimmed().toLower();
    if (wanted.isEmpty()) {
        return businesses;
    }
    QList<MybusinessDatum> kept;
    for (const MybusinessDatum &business : businesses) {
        bool match = business.bussiness_name.value_or(QString()).toLower().contains(wanted);
        if (!match) {
            for (const QString &phone : _extractPhones(business.contact_details)) {
                if (phone.contains(wanted)) {
                    match = true;
                    break;
                }
            }
        }
        if (match) {
            kept.append(business);
        }
    }
    return kept;
}

// Keeps only ASCII digits and plus signs: "+91 98765-43210" becomes "+919876543210" for the
// dialer. The chat form drops the plus and puts 91 before a number of exactly ten digits, so
// "98765 43210" becomes "919876543210" while a twelve-digit number stays as it is. Callers read an
// empty result as "no number".
QString NewInvoiceDashboard::_cleanPhone(const QString &text, bool forWhatsapp) {
    QString cleaned;
    for (const QChar c : text.trimmed()) {
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('+')) {
            cleaned.append(c);
        }
    }
    if (!forWhatsapp) {
        return cleaned;
    }
    cleaned.remove(QLatin1Char('+'));
    return cleaned.size() == 10 ? QStringLiteral("91") + cleaned : cleaned;
}

QString NewInvoiceDashboard::reminderText(const QString &partyName, const QString &businessName,
                                          const QString &totalDue) {
    return QStringLiteral("Hello ") + partyName +
           QStringLiteral(", this is a gentle reminder from ") + businessName +
           QStringLiteral(". Your pending due amount is ₹") + totalDue +
           QStringLiteral(". Kindly clear it at your earliest convenience. Thank you!");
}

// Decides whether a tile is shown, with the permission check passed in as test. "more" has no
// right of its own: it shows as soon as one of its sub-modules passes, and an empty list hides it.
// Any other item without an id, or with an id that is not a whole number, is shown without asking
// test.
bool NewInvoiceDashboard::quickActionShown(const QuickActionItem &item,
                                           const std::function<bool(const QString &)> &test,
                                           const QStringList &moreSubModuleIds) {
    if (item.key == QLatin1String("more")) {
        for (const QString &id : moreSubModuleIds) {
            bool whole = false;
            const qint64 value = id.toLongLong(&whole);
            // Ids are normalised before the test, so "007" is asked as "7" and text that is not a
            // whole number as "-1".
            if (test(QString::number(whole ? value : -1))) {
                return true;
            }
        }
        return false;
    }
    if (!item.subModuleId) {
        return true;
    }
    bool whole = false;
    // Only the flag matters here; the number is discarded because test takes the id as text.
    item.subModuleId->toLongLong(&whole);
    return !whole || test(*item.subModuleId);
}

// --- Tile grid

DashboardTilesGrid::DashboardTilesGrid(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("DashboardTilesGrid"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Layouts ask heightForWidth() only when the size policy carries this flag; without it the
    // grid would keep one height at every width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void DashboardTilesGrid::setTiles(const QList<QPair<QWidget *, bool>> &tiles) {
    for (const auto &[tile, wide] : std::as_const(m_tiles)) {
        if (tile) {
            // deleteLater() leaves the old tile alive until the event loop runs, so it is hidden
            // at once to keep it from showing under the new ones. Deleting directly could destroy
            // a tile whose own tap led to this call.
            tile->hide();
            tile->deleteLater();
        }
    }
    m_tiles.clear();
    for (const auto &[tile, wide] : tiles) {
        tile->setParent(this);
        // setParent() hides a widget, so each tile has to be shown again after it is adopted.
        tile->show();
        m_tiles.append({tile, wide});
    }
    // The first call makes the parent layout ask for the new height. The second places the tiles
    // even when the grid's size stays the same and no resize event comes; the handler does not use
    // its argument, so null is fine.
    updateGeometry();
    resizeEvent(nullptr);
}

QList<QWidget *> DashboardTilesGrid::tiles() const {
    QList<QWidget *> list;
    for (const auto &[tile, wide] : m_tiles) {
        if (tile) {
            list.append(tile);
        }
    }
    return list;
}

// Flows the tiles from left to right and wraps when the next one does not fit. A wide tile covers
// two tiles and the 10 pixel gap between them. With a width of 320 and a tile width of 100, a wide
// tile takes 0 to 210, a normal one starts at 220 and ends at 320, and the next starts a new row
// at y 100: 90 of tile and 10 of gap.
QList<QRect> DashboardTilesGrid::placements(int width) const {
    QList<QRect> rects;
    const qreal t = tileWidth(width);
    qreal x = 0;
    int y = 0;
    for (const auto &[tile, wide] : m_tiles) {
        const qreal w = wide ? 2 * t + 10 : t;
        // The half pixel absorbs rounding in fractional tile widths, which could otherwise push
        // the last tile of a full row down. The test on x keeps a tile wider than the grid in its
        // row, as a new row would not help it.
        if (x > 0 && x + w > width + 0.5) {
            x = 0;
            y += 100;
        }
        rects.append(QRect(qRound(x), y, qRound(w), 90));
        x += w + 10;
    }
    return rects;
}

int DashboardTilesGrid::heightForWidth(int width) const {
    const QList<QRect> rects = placements(width);
    // The last tile lies in the lowest row, and QRect::bottom() is one less than y plus height: a
    // second row starting at 100 ends at 189, which gives 190.
    return rects.isEmpty() ? 0 : rects.last().bottom() + 1;
}

QSize DashboardTilesGrid::sizeHint() const {
    // The hint assumes a width of 430; the real height follows from heightForWidth() once the
    // layout knows the width.
    return {430, heightForWidth(430)};
}

void DashboardTilesGrid::resizeEvent(QResizeEvent *) {
    const QList<QRect> rects = placements(width());
    for (qsizetype i = 0; i < rects.size(); ++i) {
        // placements() returns one rectangle for each entry of m_tiles, even for a tile that has
        // gone, so the indexes of both lists agree. Leaving out gone tiles there would shift the
        // rest onto wrong places.
        if (QWidget *tile = m_tiles[i].first) {
            tile->setGeometry(rects[i]);
        }
    }
}

// --- The screen

NewInvoiceDashboard::NewInvoiceDashboard(bool isRoot, QWidget *parent)
    : QWidget(parent),
      m_isRoot(isRoot),
      m_pages(new QStackedWidget(this)),
      m_content(new QWidget(m_pages)),
      m_bodies(new QStackedWidget(m_content)),
      m_statusHolder(new QWidget(m_bodies)),
      m_scroll(new QScrollArea(m_bodies)) {
    setObjectName(QStringLiteral("NewInvoiceDashboard"));
    // Lets the screen itself hold the keyboard focus, so that F5 reaches keyPressEvent() even when
    // no child has it.
    setFocusPolicy(Qt::StrongFocus);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_pages);
    // rebuild() uses the Page value, cast to int, as the index into this stack, so the three pages
    // must be added in the order of that enum.
    m_pages->addWidget(new QWidget(m_pages));  // the empty page: background only
    m_pages->addWidget(new ShimmerInvoice(m_pages));
    m_pages->addWidget(m_content);

    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header: the business's avatar and three lines; sign-out and the switcher's arrow.
    auto *title = new TapArea([this] { _showChangeBusinessSheet(); }, nullptr);
    auto *titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(10);
    m_avatarHolder = new QWidget(title);
    m_avatarHolder->setFixedSize(40, 40);
    // This layout holds at most the avatar: rebuildHeader() takes out item 0 and adds the new one
    // in its place.
    new QVBoxLayout(m_avatarHolder);
    m_avatarHolder->layout()->setContentsMargins(0, 0, 0, 0);
    titleRow->addWidget(m_avatarHolder);
    auto *lines = new QVBoxLayout();
    lines->setSpacing(0);
    m_kelId = dashLabel(11, 600, title);
    m_kelId->setObjectName(QStringLiteral("DashboardKelId"));
    m_name = dashLabel(15, 700, title);
    m_name->setObjectName(QStringLiteral("DashboardBusinessName"));
    m_address = dashLabel(11, 400, title);
    m_address->setObjectName(QStringLiteral("DashboardAddress"));
    lines->addWidget(m_kelId);
    lines->addWidget(m_name);
    lines->addWidget(m_address);
    titleRow->addLayout(lines, 1);
    m_logoutIcon = new DashboardIconButton(
        QChar(char16_t(0xe9ba)), [this] { _showLogoutDialog(); }, nullptr);
    m_logoutIcon->setObjectName(QStringLiteral("DashboardLogout"));
    auto *arrow = new DashboardIconButton(
        QChar(char16_t(0xe313)), [this] { _showChangeBusinessSheet(); }, nullptr);
    arrow->setObjectName(QStringLiteral("DashboardSwitcherArrow"));
    // The settings tab, beside the switcher: the desktop has no tab bar to reach it from.
    auto *settings = new DashboardIconButton(
        QChar(char16_t(0xe8b8)),
        [] {
            // The provider is fetched when the button is clicked, so the lambda needs no capture
            // of the screen.
            appContainer()
                .read(panelNavProvider)
                ->push(QStringLiteral("SettingScreen"),
                       ScreenRegistry::make(ScreenKey::SettingScreen{}, "NewInvoiceDashboard"));
        },
        nullptr);
    settings->setObjectName(QStringLiteral("DashboardSettings"));
    // As the root there is nothing to go back to, so the app bar gets no leading button.
    QWidget *leading = m_isRoot ? nullptr : new CustomBackButton();
    m_header = new CustomAppBar(
        leading,
        {.title_center = false, .custom_title = title, .actions = {m_logoutIcon, settings, arrow}},
        m_content);
    column->addWidget(m_header);
    // Sits between the header and the bodies, outside the stack, so a refresh can show it over
    // whichever body is current. Only _onRefresh() shows it.
    m_refreshSpinner = new Loading(28, 2.5, m_content);
    m_refreshSpinner->setObjectName(QStringLiteral("DashboardRefreshSpinner"));
    m_refreshSpinner->hide();
    column->addWidget(m_refreshSpinner, 0, Qt::AlignHCenter);
    column->addWidget(m_bodies, 1);

    // Bodies: nothing, the status page, the active body.
    m_bodies->addWidget(new QWidget(m_bodies));
    new QVBoxLayout(m_statusHolder);
    m_statusHolder->layout()->setContentsMargins(0, 0, 0, 0);
    // Unlike the outer stack, this one is addressed by plain numbers in rebuild(): 0 for nothing,
    // 1 for the status page, 2 for the scroll area. Adding a body in between means changing those
    // numbers too.
    m_bodies->addWidget(m_statusHolder);
    m_bodies->addWidget(m_scroll);
    m_scroll->setObjectName(QStringLiteral("DashboardScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto *inner = new QWidget();
    auto *sections = new QVBoxLayout(inner);
    sections->setContentsMargins(12, 12, 12, 16);
    sections->setSpacing(10);
    m_quickHeading = dashLabel(16, 700, inner);
    sections->addWidget(m_quickHeading);
    m_tiles = new DashboardTilesGrid(inner);
    sections->addWidget(m_tiles);

    m_duesSection = new QWidget(inner);
    m_duesSection->setObjectName(QStringLiteral("DashboardDues"));
    auto *dues = new QVBoxLayout(m_duesSection);
    dues->setContentsMargins(0, 8, 0, 0);
    dues->setSpacing(10);
    m_duesHeading = dashLabel(16, 700, m_duesSection);
    dues->addWidget(m_duesHeading);
    m_duesSpinner = new Loading(40, m_duesSection);
    dues->addWidget(m_duesSpinner, 0, Qt::AlignHCenter);
    // Retry reads the selected business at the click, not when the button is made, so it follows a
    // switch of business.
    m_duesFailed = new LoadFailed(
        QStringLiteral("Failed to load dues"),
        [this] { dashBusiness()->getduepartylist(dashBusiness()->selectedBusinessId(), this); },
        m_duesSection);
    m_duesFailed->setObjectName(QStringLiteral("DashboardDuesFailed"));
    dues->addWidget(m_duesFailed);
    m_dues = new DuesListView(m_duesSection);
    m_dues->onTap = [this](int row, DuesListView::Hit hit) {
        // Copied out of the list, so the party stays valid if an action leads to new parties being
        // set. The row must be a valid index, since at() does not tolerate another.
        const DuePartyListDatum party = m_dues->parties().at(row);
        switch (hit) {
            case DuesListView::Hit::call:
                _callParty(party.contact_number.value_or(QString()));
                break;
            case DuesListView::Hit::whatsapp:
                _whatsappParty(party.party_name.value_or(QString()),
                               party.contact_number.value_or(QString()),
                               party.total_due.value_or(QString()));
                break;
            case DuesListView::Hit::card: {
                openOnPanel(QStringLiteral("RecoveryDashboard"),
                            ScreenRegistry::make(ScreenKey::RecoveryDashboard{party},
                                                 "NewInvoiceDashboard dues card"));
                break;
            }
            // Named without an action so that the switch covers these hits on purpose; a tap there
            // does nothing.
            case DuesListView::Hit::number:
            case DuesListView::Hit::none:
                break;
        }
    };
    dues->addWidget(m_dues);
    sections->addWidget(m_duesSection);

    m_billsSection = new QWidget(inner);
    m_billsSection->setObjectName(QStringLiteral("DashboardBills"));
    auto *bills = new QVBoxLayout(m_billsSection);
    bills->setContentsMargins(0, 8, 0, 0);
    bills->setSpacing(10);
    m_billsHeading = new QWidget(m_billsSection);
    auto *headingRow = new QHBoxLayout(m_billsHeading);
    headingRow->setContentsMargins(0, 0, 0, 0);
    m_billsTitle = dashLabel(16, 700, m_billsHeading);
    headingRow->addWidget(m_billsTitle, 1);
    m_seeAll = new DashboardLinkLabel(
        [this] { openOnPanel(QStringLiteral("AllInvoicesScreen"), new AllInvoicesScreen()); },
        m_billsHeading);
    m_seeAll->setFont(AppFonts::font(QStringLiteral("Manrope"), 13, 600));
    m_seeAll->setObjectName(QStringLiteral("DashboardSeeAll"));
    headingRow->addWidget(m_seeAll);
    bills->addWidget(m_billsHeading);
    m_billsSpinner = new Loading(40, m_billsSection);
    bills->addWidget(m_billsSpinner, 0, Qt::AlignHCenter);
    m_bills = new BillCardsView(m_billsSection);
    m_bills->onTap = [this](int row) {
        const InvoiceBill bill = m_bills->billAt(row);
        ScreenKey::BillInvoiceScreen key;
        // The screen takes the id as text; a bill without an id is opened as "0".
        key.billId = QString::number(bill.id.value_or(0));
        openOnPanel(QStringLiteral("BillInvoiceScreen"),
                    ScreenRegistry::make(key, "NewInvoiceDashboard bill card"));
    };
    bills->addWidget(m_bills);
    m_moreSpinner = new Loading(32, m_billsSection);
    m_moreSpinner->setObjectName(QStringLiteral("DashboardMoreSpinner"));
    bills->addWidget(m_moreSpinner, 0, Qt::AlignHCenter);
    m_noBills = new Nodata({.picture = QStringLiteral("svg/nodataimg.svg")}, m_billsSection);
    bills->addWidget(m_noBills);
    m_billsFailed = new LoadFailed(
        QStringLiteral("Failed to load bills"),
        [this] { dashBusiness()->refreshInvoiceList(dashBusiness()->selectedBusinessId(), this); },
        m_billsSection);
    m_billsFailed->setObjectName(QStringLiteral("DashboardBillsFailed"));
    bills->addWidget(m_billsFailed);
    sections->addWidget(m_billsSection);
    sections->addStretch(1);
    m_scroll->setWidget(inner);
    // The page's own colour shows through; the scroll area would fill with the palette's.
    m_scroll->viewport()->setAutoFillBackground(false);
    inner->setAutoFillBackground(false);

    // Covers the wheel, keys and dragging alike, as each of them ends in a change of the bar's
    // value.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &NewInvoiceDashboard::_onScroll);
    connect(dashBusiness(), &AddBusinesProvider::changed, this, [this] {
        rebuild();
        // Rebuilding happens at each signal, but the follow-up is merged: three changes within one
        // turn of the event loop give three rebuilds and one afterBusinessChange().
        if (!m_followLater) {
            m_followLater = true;
            QTimer::singleShot(0, this, [this] {
                // Cleared before the call, so that a change signalled during afterBusinessChange()
                // can queue another pass and is not lost.
                m_followLater = false;
                afterBusinessChange();
            });
        }
    });
    // Its colours are read when it rebuilds, so a theme change rebuilds it.
    ThemeNotifier::follow(this, [this] { rebuild(); });
    connect(dashRights(), &PermissionProvider::changed, this, [this] {
        rebuild();
        // Applying the root waits for the next turn of the event loop, so the panel is not
        // switched in the middle of the signal. With this as context, the timer is dropped if the
        // screen is destroyed first.
        QTimer::singleShot(0, this, [this] {
            if (shown()) {
                _applyRestrictedRoot();
            }
        });
    });
    // Gives the widgets a first state from what the provider already holds; requests wait for
    // startUp().
    rebuild();
    runAfterFirstFrame(this, [this] { startUp(); });
}

NewInvoiceDashboard::~NewInvoiceDashboard() = default;

bool NewInvoiceDashboard::shown() const {
    // isVisible() is also false when a parent is hidden, so a dashboard on a covered page counts
    // as not shown. Late answers test this before they touch the panel or start further requests.
    return isVisible();
}

bool NewInvoiceDashboard::can(const QString &subModuleId) const {
    // The answer depends on m_staff, which startUp() reads from the preferences; that is why
    // startUp() rebuilds right after setting it.
    return posrestriction::can(*dashRights(), *dashBusiness(), m_staff, subModuleId);
}

PosRestriction NewInvoiceDashboard::_restrictedTarget() const {
    return posrestriction::target(*dashRights(), *dashBusiness(), m_staff);
}

// Switches the panel's root to what the user's rights allow and returns true while a restriction
// holds. Calls with an unchanged target do nothing more, so the frequent change signals do not
// keep replacing the root screen.
bool NewInvoiceDashboard::_applyRestrictedRoot() {
    const PosRestriction target = _restrictedTarget();
    // Worked out before m_appliedTarget is overwritten. Going from tables to none must reset the
    // panel, while a first result of none must leave it alone, and the old value tells the two
    // apart.
    const bool hadTarget = m_appliedTarget && *m_appliedTarget != PosRestriction::none;
    if (m_appliedTarget == target) {
        return target != PosRestriction::none;
    }
    // Stored before the root is set, so that a call arriving during the switch finds the target
    // already applied and does not switch again.
    m_appliedTarget = target;
    PanelNavigationProvider *panel = dashPanel();
    switch (target) {
        case PosRestriction::noauth:
            panel->setRoot(new NoAuthorized(), QStringLiteral("NoAuthorized"));
            return true;
        case PosRestriction::tables:
            panel->setRoot(ScreenRegistry::make(ScreenKey::RestroTable{}, "NewInvoiceDashboard"),
                           QStringLiteral("RestroTable"));
            return true;
        case PosRestriction::kitchen:
            panel->setRoot(
                ScreenRegistry::make(ScreenKey::KitchenDisplayScreen{}, "NewInvoiceDashboard"),
                QStringLiteral("KitchenDisplayScreen"));
            return true;
        case PosRestriction::none:
            break;
    }
    if (hadTarget) {
        panel->reset();
    }
    return false;
}

// Runs its body once. While the screen is hidden it returns without setting m_started, and
// showEvent() queues it again, so a dashboard made in the background loads nothing until it is
// seen.
void NewInvoiceDashboard::startUp() {
    if (m_started || !shown()) {
        return;
    }
    m_started = true;
    // A missing preference counts as not being staff. The rebuild below is needed because the
    // empty page, the dues and the rights all depend on this flag.
    m_staff = PrefUtils::getType().value_or(false);
    rebuild();
    AddBusinesProvider *business = dashBusiness();
    // The common last step of both paths. A restricted user is moved to another root, so the
    // dashboard's data is fetched only when no restriction applies and a business is selected.
    const auto step3 = [this] {
        if (!shown()) {
            return;
        }
        if (!_applyRestrictedRoot() && dashBusiness()->selectedBusiness()) {
            dashBusiness()->refreshCurrentBusinessData(this);
        }
    };
    // With a list already held by the provider the fetch is skipped. Otherwise the rest waits for
    // the answer, and goes on after a failed fetch too, since the result flag is ignored.
    if (!business->businessListModel()) {
        business->MyBusineesList(
            this, true, {}, Completion<bool>(this, [this, step3](bool) {
                if (!shown()) {
                    return;
                }
                if (dashBusiness()->selectedBusiness()) {
                    dashBusiness()->refreshInvoiceList(dashBusiness()->selectedBusinessId());
                }
                step3();
            }));
        return;
    }
    step3();
}

void NewInvoiceDashboard::afterBusinessChange() {
    if (!shown()) {
        return;
    }
    // Needed on each business change because the restriction is worked out from the business state
    // as well as from the rights.
    _applyRestrictedRoot();
    _fillViewportIfNeeded();
}

// Selects the first business with status 1, or the first in the list if none has it: statuses 0,
// 1, 1 choose the second. Queued by rebuild() to run later, so that the selection does not change
// while the widgets are being updated from it.
void NewInvoiceDashboard::chooseDefaultBusiness() {
    // Cleared first, before the early return, so that a later rebuild() can queue the choice again
    // if there is still no selection.
    m_defaultQueued = false;
    AddBusinesProvider *business = dashBusiness();
    const QList<MybusinessDatum> &list = business->businessList();
    // Tested again because a selection may have been made, or the list emptied, between queueing
    // and now.
    if (business->selectedBusiness() || list.isEmpty()) {
        return;
    }
    const MybusinessDatum *chosen = &list.first();
    for (const MybusinessDatum &candidate : list) {
        if (candidate.status == 1) {
            chosen = &candidate;
            break;
        }
    }
    business->setSelectedBusiness(*chosen, Completion<>(this, [this] {
        if (shown()) {
            dashBusiness()->refreshCurrentBusinessData(this);
        }
        rebuild();
    }));
}

// --- Building

void NewInvoiceDashboard::rebuild() {
    // Works down from page to body to sections and returns at the first level that hides the rest.
    // It runs often, so the costly parts (status page, avatar, tiles) compare a key with the last
    // one and keep their widgets when it is equal.
    AddBusinesProvider *business = dashBusiness();
    const std::optional<MybusinessDatum> &selected = business->selectedBusiness();
    // The flag keeps several rebuilds in the same turn from queueing the choice more than once.
    if (!selected && !business->businessList().isEmpty() && !m_defaultQueued) {
        m_defaultQueued = true;
        QTimer::singleShot(0, this, [this] { chooseDefaultBusiness(); });
    }

    // The empty page is for an owner whose list has finished loading with nothing in it. Staff in
    // the same state get the content page, where the missing selection leads to the blank body.
    if (!m_staff && !business->businessListLoading() && business->businessList().isEmpty() &&
        !selected) {
        m_page = Page::empty;
    } else if (business->businessListLoading() || business->posDashboardLoading()) {
        m_page = Page::skeleton;
    } else {
        m_page = Page::content;
    }
    m_pages->setCurrentIndex(int(m_page));
    if (m_page != Page::content) {
        return;
    }
    rebuildHeader();
    if (!selected) {
        m_body = Body::none;
        m_bodies->setCurrentIndex(0);
        return;
    }
    // A business without a status also lands here, as an empty optional is not equal to 1.
    if (selected->status != 1) {
        m_body = Body::status;
        // For business 12 with status 2 the key is "12/2". The page is remade only when the id or
        // the status changes; otherwise each provider signal would throw it away along with
        // whatever the user did on it.
        const QString key = QString::number(selected->id.value_or(0)) + QLatin1Char('/') +
                            QString::number(selected->status.value_or(0));
        if (key != m_statusFor || !m_statusPage) {
            m_statusFor = key;
            if (m_statusPage) {
                m_statusPage->deleteLater();
            }
            m_statusPage = ScreenRegistry::make(ScreenKey::BusinessUnderReview{*selected},
                                                "NewInvoiceDashboard");
            m_statusHolder->layout()->addWidget(m_statusPage);
        }
        m_bodies->setCurrentIndex(1);
        return;
    }
    m_body = Body::active;
    m_bodies->setCurrentIndex(2);
    const QString color = QStringLiteral("color:") + dashTextColor() + QLatin1Char(';');
    m_quickHeading->setStyleSheet(color);
    m_quickHeading->setText(TranslateContextX::tr(this, QStringLiteral("quick_actions")));
    rebuildTiles();
    rebuildDues();
    rebuildBills();
}

void NewInvoiceDashboard::rebuildHeader() {
    const std::optional<MybusinessDatum> &selected = dashBusiness()->selectedBusiness();
    const QString color = QStringLiteral("color:") + dashTextColor() + QLatin1Char(';');
    m_kelId->setStyleSheet(color);
    m_name->setStyleSheet(color);
    m_address->setStyleSheet(color);
    // Without a selection the header still shows all its lines: "KelID0", the prompt to select a
    // business, and an empty address.
    m_kelId->setText(QStringLiteral("KelID") +
                     QString::number(selected ? selected->id.value_or(0) : 0));
    m_name->setText(selected ? selected->bussiness_name.value_or(QString()).toUpper()
                             : QStringLiteral("Select Business").toUpper());
    m_address->setText(selected ? selected->address_1.value_or(QString()) : QString());
    const QString logo = selected ? selected->bussiness_logo.value_or(QString()) : QString();
    const QString name = selected ? selected->bussiness_name.value_or(QString()) : QString();
    // Holds all that the avatar's look depends on here: logo, name and theme. It is kept as a
    // property on the holder, and an equal key leaves the avatar in place, sparing a new one on
    // each rebuild.
    const QString avatarKey =
        logo + QLatin1Char('|') + name + QLatin1Char('|') + QString::number(int(appIsDark));
    if (m_avatarHolder->property("avatarKey").toString() != avatarKey) {
        m_avatarHolder->setProperty("avatarKey", avatarKey);
        // takeAt() passes the layout item to the caller but not the widget inside it, so the two
        // are released separately; the widget goes later, in case one of its own events is still
        // running.
        QLayoutItem *old = m_avatarHolder->layout()->takeAt(0);
        if (old != nullptr) {
            if (QWidget *w = old->widget()) {
                w->deleteLater();
            }
            delete old;
        }
        m_avatarHolder->layout()->addWidget(userContactProfile(
            UserColorExtension::userColor(1), logo, name, [this] { _showChangeBusinessSheet(); },
            m_avatarHolder));
    }
    // Sign-out is offered in the header when no active business is selected, that is with none
    // chosen or one whose status is not 1.
    m_logoutIcon->setVisible(!selected || selected->status != 1);
}

// Makes the tiles the user may see, but only when the set has changed. An unchanged signature
// returns early, so a provider signal does not destroy a tile in the middle of a click.
void NewInvoiceDashboard::rebuildTiles() {
    AddBusinesProvider *business = dashBusiness();
    const bool newInvoice = can(QStringLiteral("10"));
    const auto test = [this](const QString &id) { return can(id); };
    QList<const QuickActionItem *> shownActions;
    // Starts with "10;" or ";" for the invoice tile, followed by the keys in order: an owner with
    // two actions may get "10;stockin;ledger;". The order counts, so moved actions also rebuild
    // the grid. Theme and primary colour are added because the tiles are not recoloured in place.
    QString signature = newInvoice ? QStringLiteral("10;") : QStringLiteral(";");
    for (const QuickActionItem &item : business->quickActions()) {
        if (quickActionShown(item, test, business->moreSubModuleIds())) {
            shownActions.append(&item);
            signature += item.key + QLatin1Char(';');
        }
    }
    signature += QString::number(int(appIsDark)) + appPrimaryColor;
    if (signature == m_tilesSignature) {
        return;
    }
    m_tilesSignature = signature;
    QList<QPair<QWidget *, bool>> tiles;
    if (newInvoice) {
        tiles.append({new NewInvoiceTile([this] {
                          openOnPanel(QStringLiteral("PageName.NewInvoiceTab"),
                                      ScreenRegistry::make(ScreenKey::NewInvoiceTab{false, true},
                                                           "NewInvoiceTile"));
                      }),
                      true});
    }
    for (const QuickActionItem *item : std::as_const(shownActions)) {
        auto *card = new QuickActionCard(dashboardGlyph(item->icon), TranslateX::tr(item->label),
                                         [this, key = item->key] { runQuickAction(key); });
        card->setObjectName(QStringLiteral("QuickAction:") + item->key);
        tiles.append({card, false});
    }
    m_tiles->setTiles(tiles);
}

void NewInvoiceDashboard::rebuildDues() {
    AddBusinesProvider *business = dashBusiness();
    // A list that could not be read shows so, with Retry, rather than no section at all.
    const bool failed = business->duePartyListFailed() && business->duePartyList().isEmpty();
    // Staff do not get this section. For an owner, an empty list without a failure hides it whole,
    // even while loading, so the spinner is seen only when a filled or failed list is loaded
    // again.
    const bool present = !m_staff && (!business->duePartyList().isEmpty() || failed);
    m_duesSection->setVisible(present);
    if (!present) {
        return;
    }
    m_duesHeading->setStyleSheet(QStringLiteral("color:") + dashTextColor() + QLatin1Char(';'));
    m_duesHeading->setText(TranslateX::tr(QStringLiteral("recoverylist")));
    const bool loading = business->duePartyListLoading();
    m_duesSpinner->setVisible(loading);
    // Spinner, failure and list exclude one another: loading comes first, then failure, then the
    // list.
    m_duesFailed->setVisible(!loading && failed);
    m_dues->setVisible(!loading && !failed);
    m_dues->setParties(business->duePartyList());
}

// Shows the bills to those with the same right, "10", that governs the new-invoice tile. An empty
// list leads to exactly one of three things: spinner, failure or the no-data picture. A filled
// list shows the cards under their heading, whatever the flags say.
void NewInvoiceDashboard::rebuildBills() {
    AddBusinesProvider *business = dashBusiness();
    const bool present = can(QStringLiteral("10"));
    m_billsSection->setVisible(present);
    if (!present) {
        return;
    }
    const QList<InvoiceBill> &list = business->billList();
    const bool narrow = Responsive::isMobile(this);
    m_billsHeading->setVisible(!list.isEmpty());
    m_billsTitle->setStyleSheet(QStringLiteral("color:") + dashTextColor() + QLatin1Char(';'));
    m_billsTitle->setText(TranslateX::tr(QStringLiteral("Recent Invoices")));
    m_seeAll->setStyleSheet(QStringLiteral("color:") +
                            (appIsDark ? QStringLiteral("#FFFFFF") : appPrimaryColor) +
                            QStringLiteral(";text-decoration:underline;"));
    m_seeAll->setText(TranslateX::tr(QStringLiteral("seeall")));
    // An empty list means "no bills" only after a load has finished and none is running; until
    // then the spinner stands in, so the no-data picture does not flash up before the first
    // answer.
    const bool waiting =
        list.isEmpty() && (!business->billListLoaded() || business->billListBusy());
    m_billsSpinner->setVisible(waiting);
    m_bills->setVisible(!list.isEmpty());
    // A narrow window shows at most three cards: 8 bills give 3, and 2 give 2. The rest are
    // reached through the "seeall" link.
    m_bills->setBills(list, narrow ? qMin<qsizetype>(3, list.size()) : list.size());
    // Narrow windows do not page, as _onScroll() and _fillViewportIfNeeded() both return early
    // there, so this spinner belongs to the wide form.
    m_moreSpinner->setVisible(!list.isEmpty() && !narrow && business->billListLoadingMore());
    // Waiting wins over failure, so during a retry the spinner replaces the failure message.
    const bool failed = list.isEmpty() && !waiting && business->billListFailed();
    m_noBills->setVisible(list.isEmpty() && !waiting && !failed);
    m_billsFailed->setVisible(failed);
}

QString NewInvoiceDashboard::kelIdText() const {
    return m_kelId->text();
}

QString NewInvoiceDashboard::businessNameText() const {
    return m_name->text();
}

bool NewInvoiceDashboard::showsLogoutIcon() const {
    // Asks whether the icon would show if the header did, so the answer holds even while the whole
    // screen is hidden; isVisible() would then say false.
    return m_logoutIcon->isVisibleTo(m_header);
}

// --- Actions

void NewInvoiceDashboard::openOnPanel(const QString &name, QWidget *screen) {
    NavRouter::push(false, name, screen, this);
}

// stockin, expense and settle_amount go through openOnPanel(), while ledger, tables, kitchen and
// more replace the panel's root. An unknown key does nothing, so a new quick action needs a branch
// here as well as its entry in the provider.
void NewInvoiceDashboard::runQuickAction(const QString &key) {
    PanelNavigationProvider *panel = dashPanel();
    const char *opener = "NewInvoiceDashboard quick action";
    if (key == QLatin1String("stockin")) {
        ScreenKey::InvoiceProductList list;
        list.mode = ScreenKey::InvoiceProductList::Mode::StockEdit;
        // A narrow window gets the list's own back button.
        list.backButton = Responsive::isMobile(this);
        openOnPanel(QStringLiteral("PageName.stocklist"), ScreenRegistry::make(list, opener));
    } else if (key == QLatin1String("ledger")) {
        ScreenKey::PartyListScreen parties;
        parties.showBack = true;
        panel->setRoot(ScreenRegistry::make(parties, opener), QStringLiteral("ledger"), 1);
    } else if (key == QLatin1String("tables")) {
        panel->setRoot(ScreenRegistry::make(ScreenKey::RestroTable{}, opener),
                       QStringLiteral("RestroTable"));
    } else if (key == QLatin1String("expense")) {
        openOnPanel(QStringLiteral("ExpensesDashboard"),
                    ScreenRegistry::make(ScreenKey::ExpensesDashboard{}, opener));
    } else if (key == QLatin1String("kitchen")) {
        panel->setRoot(ScreenRegistry::make(ScreenKey::KitchenDisplayScreen{}, opener),
                       QStringLiteral("KitchenDisplayScreen"));
    } else if (key == QLatin1String("more")) {
        panel->setRoot(ScreenRegistry::makeNamed(
                           QStringLiteral("PosMoreScreen"), [] { return new PosMoreScreen(); },
                           "NewInvoiceDashboard more"),
                       QStringLiteral("PosMoreScreen"));
    } else if (key == QLatin1String("settle_amount")) {
        openOnPanel(QStringLiteral("settlement"),
                    ScreenRegistry::make(ScreenKey::SettleAmount{}, opener));
    }
}

void NewInvoiceDashboard::_callParty(const QString &contactNumber) {
    const QString cleaned = _cleanPhone(contactNumber);
    if (cleaned.isEmpty()) {
        Util::showSnackBar(this, QStringLiteral("Phone number not available"));
        return;
    }
    // Set part by part, so the number is not parsed as anything but the path: "+919876543210"
    // gives tel:+919876543210.
    QUrl url;
    url.setScheme(QStringLiteral("tel"));
    url.setPath(cleaned);
    if (!desktoplinks::open(url) && shown()) {
        Util::showSnackBar(this, QStringLiteral("Could not open the phone dialer"));
    }
}

// Builds the reminder once and puts it in two links, one for the installed app and one for the
// web. Which is opened depends on the handler lookup, whose answer may come after this function
// has returned.
void NewInvoiceDashboard::_whatsappParty(const QString &partyName, const QString &contactNumber,
                                         const QString &totalDue) {
    const QString cleaned = _cleanPhone(contactNumber, true);
    if (cleaned.isEmpty()) {
        Util::showSnackBar(this, QStringLiteral("Phone number not available"));
        return;
    }
    const std::optional<MybusinessDatum> &selected = dashBusiness()->selectedBusiness();
    const QString message = reminderText(
        partyName, selected ? selected->bussiness_name.value_or(QString()) : QString(), totalDue);
    // As a URI component: only letters, digits and - _ . ! ~ * ' ( ) stay as they are.
    const QByteArray encoded = QUrl::toPercentEncoding(message, "!*'()");
    // The parts are already percent-encoded, so the link is read with fromEncoded(), which does
    // not encode them again. A space in the message stands as %20 and the rupee sign as %E2%82%B9,
    // which also keeps a & in a name from ending the text parameter.
    const QUrl app =
        QUrl::fromEncoded(QByteArrayLiteral("whatsapp://send?phone=") + cleaned.toLatin1() +
                              QByteArrayLiteral("&text=") + encoded,
                          QUrl::StrictMode);
    const QUrl web =
        QUrl::fromEncoded(QByteArrayLiteral(TANDIRO_CHAT_WEB_URL) + cleaned.toLatin1() +
                              QByteArrayLiteral("?text=") + encoded,
                          QUrl::StrictMode);
    // Both links are captured by value because the answer comes later, and the completion is bound
    // to this screen. The message about a missing app appears only when the web link fails as
    // well.
    desktoplinks::hasSchemeHandler(
        QStringLiteral("whatsapp"), this, Completion<bool>(this, [this, app, web](bool present) {
            if (present) {
                desktoplinks::open(app);
                return;
            }
            if (!desktoplinks::open(web) && shown()) {
                Util::showSnackBar(this,
                                   QStringLiteral("WhatsApp is not installed on this device"));
            }
        }));
}

// --- Paging

void NewInvoiceDashboard::_onScroll() {
    // Paging belongs to the wide layout with an active business. The test on shown() ignores value
    // changes that layout work causes while the screen is hidden.
    if (!shown() || Responsive::isMobile(this) || m_body != Body::active) {
        return;
    }
    const QScrollBar *bar = m_scroll->verticalScrollBar();
    // Asks a little before the end, so the next bills can arrive before the user gets there: with
    // a maximum of 1000, from 800 on.
    if (bar->value() >= bar->maximum() - dashboardPagingSlack) {
        _loadMoreInvoices();
    }
}

// Scrolling near the bottom calls this many times in a row; the provider's loading flags turn away
// repeats, and billListHasMore() ends the paging. The new bills come back through the change
// signal and rebuildBills().
void NewInvoiceDashboard::_loadMoreInvoices() {
    AddBusinesProvider *business = dashBusiness();
    if (business->billListLoading() || business->billListLoadingMore() ||
        !business->billListHasMore()) {
        return;
    }
    business::BillListQuery query;
    query.business_id = business->selectedBusinessId();
    query.callingfrom = 1;
    query.loadMore = true;
    business->getgetbilllist(query, this);
}

// In a tall window the first bills may leave no scroll bar, and then no scrolling could ever ask
// for more. This asks in its place. The answer raises another change, which leads back here, so it
// repeats until the bar appears or there are no more bills.
void NewInvoiceDashboard::_fillViewportIfNeeded() {
    AddBusinesProvider *business = dashBusiness();
    if (!shown() || Responsive::isMobile(this) || m_body != Body::active ||
        business->billListLoading() || !business->billListLoaded() || business->billListBusy() ||
        business->billList().isEmpty()) {
        return;
    }
    // The bill cards were just resized: let the scroll area take their new height first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // A maximum of 0 means that the whole content fits in the viewport.
    if (m_scroll->verticalScrollBar()->maximum() <= 0) {
        _loadMoreInvoices();
    }
}

// --- Refresh

void NewInvoiceDashboard::_refreshPermissions(Completion<> fn) {
    const Completion<> done(this, std::move(fn));
    if (!shown()) {
        // The completion still runs when there is nothing to do, but from the event loop, so a
        // caller never sees it run inside its own call.
        QTimer::singleShot(0, this, [done] { done(); });
        return;
    }
    dashRights()->ensureModuleCatalogLoaded(this, done);
}

// Fetches the business list, the dashboard and the permission catalogue side by side, then the
// invoices once all three have ended. The spinner stays until the invoices have ended too.
// m_refreshing turns a second refresh away in the meantime.
void NewInvoiceDashboard::_onRefresh(Completion<> fn) {
    const Completion<> done(this, std::move(fn));
    if (!shown() || m_refreshing) {
        QTimer::singleShot(0, this, [done] { done(); });
        return;
    }
    m_refreshing = true;
    m_refreshSpinner->show();
    rebuild();
    AddBusinesProvider *business = dashBusiness();
    const QString id = business->selectedBusinessId();
    // Counts down from 3, one for each request below; it is shared because the completions outlive
    // this function. Adding a request means raising this number, or the invoices would start too
    // early.
    auto pending = std::make_shared<int>(3);
    const auto finish = [this, done] {
        m_refreshing = false;
        m_refreshSpinner->hide();
        rebuild();
        done();
    };
    // Success and failure count alike, so one failed request does not keep the refresh from
    // ending.
    const auto oneEnded = [this, pending, id, finish] {
        if (--*pending != 0) {
            return;
        }
        // If the screen was hidden in the meantime the invoices are not fetched; the flag and the
        // spinner are put back so that a later refresh can start.
        if (!shown()) {
            m_refreshing = false;
            m_refreshSpinner->hide();
            return;
        }
        dashBusiness()->refreshInvoiceList(id, this,
                                           Completion<bool>(this, [finish](bool) { finish(); }));
    };
    business->MyBusineesList(this, true, {},
                             Completion<bool>(this, [oneEnded](bool) { oneEnded(); }));
    business->getposdashboard(id, this, Completion<bool>(this, [oneEnded](bool) { oneEnded(); }));
    _refreshPermissions(Completion<>(this, oneEnded));
}

// --- Sheets

void NewInvoiceDashboard::_showChangeBusinessSheet() {
    dashboardsheets::openBusinessSwitcher(this, m_staff,
                                          [this](const MybusinessDatum &b) { switchTo(b); });
}

void NewInvoiceDashboard::switchTo(const MybusinessDatum &business) {
    AddBusinesProvider *state = dashBusiness();
    // The data is refreshed once the selection has completed, since that request concerns the
    // newly selected business. The rebuild() below does not wait for it.
    state->setSelectedBusiness(
        business, Completion<>(this, [this] { dashBusiness()->refreshCurrentBusinessData(this); }));
    rebuild();
}

void NewInvoiceDashboard::_showLogoutDialog() {
    dashboardsheets::openLogoutDialog(this);
}

// --- Events

void NewInvoiceDashboard::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    rebuild();
    // startUp() gives up while the screen is hidden, so each show queues it again until it has
    // run. The constructor may have queued one too; m_started makes the second do nothing.
    if (!m_started) {
        runAfterFirstFrame(this, [this] { startUp(); });
    }
}

void NewInvoiceDashboard::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // Narrow and wide show different numbers of bills.
    if (m_body == Body::active) {
        rebuildBills();
    }
}

void NewInvoiceDashboard::keyPressEvent(QKeyEvent *event) {
    // Accepts F5 by name besides the platform's own refresh shortcut, which may be another key.
    if (event->key() == Qt::Key_F5 || event->matches(QKeySequence::Refresh)) {
        _onRefresh();
        return;
    }
    QWidget::keyPressEvent(event);
}

void NewInvoiceDashboard::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        // The signature says nothing about the language, so without clearing it rebuildTiles()
        // would find it equal and keep the old labels.
        m_tilesSignature.clear();
        rebuild();
    }
}

void NewInvoiceDashboard::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // Paints the background for the whole screen; the scroll area's viewport and content do not
    // fill theirs, so this colour shows behind the sections.
    painter.fillRect(rect(), appIsDark ? QColor(0x1D, 0x26, 0x2C) : QColor(Qt::white));
}
