/*
 * Shows the point-of-sale landing: a header with the current business and its switcher above one
 * body, which is a review page, four tabs, a spinner or nothing. The shared business state decides
 * what is visible, and its change signal leads back to rebuild(), which picks the page and body
 * again. After the first frame, startUp() loads the business list if needed, refreshes the
 * selected business and only then lets giveTabs() hand the tab holders and a new controller to the
 * state. Until a controller exists there the skeleton stays up. Tab screens are built by showTab()
 * on first use and kept.
 */
#include "dashboard/NewInvoiceListing.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "components/CustomAppBar.h"
#include "components/CustomBackButton.h"
#include "components/Loading.h"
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
#include "dashboard/DashboardSheets.h"
#include "dashboard/NewInvoiceTab.h"
#include "dashboard/ShimmerInvoice.h"
#include "dashboard/TabController.h"
#include "state/AddBusinesProvider.h"
#include "ui/ModalOptions.h"
#include "ui/Navigator.h"
#include "ui/NavigatorKey.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/Responsive.h"
#include "ui/ScreenRegistry.h"
#include "ui/UserContactProfile.h"

namespace {

AddBusinesProvider *landingBusiness() {
    return appContainer().read(addBusinesProvider);
}

// Returned as text because it is pasted into style sheets. The theme is read on each call, but a
// label keeps the colour it was given, so a theme change needs rebuildHeader() to run again.
QString landingTextColor() {
    return appIsDark ? QStringLiteral("#FFFFFF") : QStringLiteral("#1D262C");
}

// One tab of the bottom bar: its title over an indicator 3 high while selected.
class LandingTabButton final : public QWidget {
public:
    // The tap callback is invoked without a null check, so callers must pass a real one.
    LandingTabButton(QString title, std::function<void()> tap, QWidget *parent)
        : QWidget(parent), m_title(std::move(title)), m_tap(std::move(tap)) {
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(48);
    }
    void setSelected(bool selected) {
        m_selected = selected;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        const QColor accent = appIsDark ? QColor(Qt::white) : QColor(appPrimaryColor);
        painter.setFont(AppFonts::font(QStringLiteral("Manrope"), 12, m_selected ? 700 : 500));
        painter.setPen(m_selected ? accent : QColor(0x79, 0x7C, 0x7B));
        // The bottom 3 pixels are left out of the text area for selected and unselected tabs
        // alike, so the title does not shift when the indicator appears. At a height of 48 the
        // indicator covers rows 45 to 47.
        painter.drawText(rect().adjusted(4, 0, -4, -3), Qt::AlignCenter, m_title);
        if (m_selected) {
            painter.fillRect(QRect(0, height() - 3, width(), 3), accent);
        }
    }
    void mouseReleaseEvent(QMouseEvent *event) override {
        // Acts on release, and only while the pointer is still inside, so a press can be cancelled
        // by dragging off the tab.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            m_tap();
        }
    }

private:
    QString m_title;
    std::function<void()> m_tap;
    bool m_selected = false;
};

}  // namespace

// The position in this list is the tab index used everywhere: by the holders, the buttons, the
// controller and the switch in showTab(). Reordering or adding a key means changing that switch
// too, since its default branch takes index 3 and anything above. The raw keys go to the state and
// into object names; only the button label is translated.
const QStringList &NewInvoiceListing::tabKeys() {
    static const QStringList keys{QStringLiteral("newinvoice"), QStringLiteral("All Invoices"),
                                  QStringLiteral("stockin"), QStringLiteral("ledger")};
    return keys;
}

// The stacks and holders created here without a parent get one when they are added to a layout or
// stack below, so each of them must end up in one. The order in which pages are added matters,
// because rebuild() casts its enum values straight to stack indexes.
NewInvoiceListing::NewInvoiceListing(QWidget *parent)
    : QWidget(parent),
      m_pages(new QStackedWidget(this)),
      m_bodies(new QStackedWidget()),
      m_reviewHolder(new QWidget()),
      m_tabPages(new QStackedWidget()),
      m_tabBar(new QWidget()) {
    setObjectName(QStringLiteral("NewInvoiceListing"));
    // Without a focus policy the widget would not take keyboard focus by click or Tab, and the
    // refresh keys handled in keyPressEvent() would depend on a focused child passing them up.
    setFocusPolicy(Qt::StrongFocus);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_pages);
    m_pages->addWidget(new ShimmerInvoice(m_pages));
    auto *content = new QWidget(m_pages);
    m_pages->addWidget(content);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *title = new TapArea([this] { _showChangeBusinessSheet(); }, nullptr);
    auto *titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(10);
    m_avatarHolder = new QWidget(title);
    m_avatarHolder->setFixedSize(40, 40);
    new QVBoxLayout(m_avatarHolder);
    m_avatarHolder->layout()->setContentsMargins(0, 0, 0, 0);
    titleRow->addWidget(m_avatarHolder);
    auto *lines = new QVBoxLayout();
    lines->setSpacing(0);
    m_name = new QLabel(title);
    m_name->setObjectName(QStringLiteral("LandingBusinessName"));
    m_name->setFont(AppFonts::font(QStringLiteral("Manrope"), 14, 600));
    m_address = new QLabel(title);
    m_address->setFont(AppFonts::font(QStringLiteral("Manrope"), 10, 600));
    lines->addWidget(m_name);
    lines->addWidget(m_address);
    titleRow->addLayout(lines, 1);
    auto *arrow = new TapArea([this] { _showChangeBusinessSheet(); }, nullptr);
    arrow->setObjectName(QStringLiteral("LandingSwitcherArrow"));
    arrow->setFixedSize(36, 36);
    auto *arrowGlyph = new QLabel(QString(QChar(char16_t(0xe313))), arrow);
    arrowGlyph->setFont(MaterialIcons::font(30));
    arrowGlyph->setGeometry(0, 0, 36, 36);
    arrowGlyph->setAlignment(Qt::AlignCenter);
    // Going back pops the panel's navigation state, not the Navigator that carries the switcher
    // sheet.
    auto *back =
        new CustomBackButton({.onTap = [] { appContainer().read(panelNavProvider)->pop(); }});
    column->addWidget(new CustomAppBar(
        back, {.title_center = false, .custom_title = title, .actions = {arrow}}, content));
    column->addWidget(m_bodies, 1);

    // Bodies: nothing, the review page, the tabs, a spinner.
    m_bodies->setParent(content);
    m_bodies->addWidget(new QWidget(m_bodies));
    new QVBoxLayout(m_reviewHolder);
    m_reviewHolder->layout()->setContentsMargins(0, 0, 0, 0);
    m_bodies->addWidget(m_reviewHolder);
    auto *tabs = new QWidget(m_bodies);
    auto *tabColumn = new QVBoxLayout(tabs);
    tabColumn->setContentsMargins(0, 0, 0, 0);
    tabColumn->setSpacing(0);
    tabColumn->addWidget(m_tabPages, 1);
    m_tabBar->setObjectName(QStringLiteral("LandingTabBar"));
    auto *bar = new QHBoxLayout(m_tabBar);
    bar->setContentsMargins(0, 1, 0, 0);
    bar->setSpacing(0);
    // Makes one empty holder and one button per key, so holder i, button i and key i always belong
    // together; giveTabs() and showTab() index them in parallel. The screens themselves are left
    // to showTab(), which keeps construction light.
    for (int i = 0; i < tabKeys().size(); ++i) {
        auto *holder = new QWidget(m_tabPages);
        new QVBoxLayout(holder);
        holder->layout()->setContentsMargins(0, 0, 0, 0);
        m_tabPages->addWidget(holder);
        m_tabHolders.append(holder);
        auto *button = new LandingTabButton(
            TranslateX::tr(tabKeys()[i]), [this, i] { showTab(i); }, m_tabBar);
        button->setObjectName(QStringLiteral("LandingTab:") + tabKeys()[i]);
        bar->addWidget(button, 1);
        m_tabButtons.append(button);
    }
    tabColumn->addWidget(m_tabBar);
    m_bodies->addWidget(tabs);
    auto *spinner = new QWidget(m_bodies);
    auto *centre = new QVBoxLayout(spinner);
    centre->addWidget(new Loading(60, spinner), 0, Qt::AlignCenter);
    m_bodies->addWidget(spinner);

    connect(landingBusiness(), &AddBusinesProvider::changed, this, [this] {
        rebuild();
        // The rights refresh empties the tabs; once started the landing gives them back.
        if (m_startDone && landingBusiness()->posTabViews().isEmpty() && !m_giveQueued) {
            m_giveQueued = true;
            QTimer::singleShot(0, this, [this] {
                m_giveQueued = false;
                giveTabs();
            });
        }
    });
    // The header's ink and avatar are set with the business.
    ThemeNotifier::followLater(this, [this] { rebuildHeader(); });
    rebuild();
}

NewInvoiceListing::~NewInvoiceListing() = default;

// Returns the text as displayed: upper case, and the "Select Business" prompt in capitals while
// nothing is selected.
QString NewInvoiceListing::businessNameText() const {
    return m_name->text();
}

// Null means either an index out of range or a tab that has not been opened yet. showTab() relies
// on the second case to decide whether to build the screen.
QWidget *NewInvoiceListing::tabScreen(int index) const {
    if (index < 0 || index >= m_tabHolders.size()) {
        return nullptr;
    }
    QLayoutItem *item = m_tabHolders[index]->layout()->itemAt(0);
    return item != nullptr ? item->widget() : nullptr;
}

// Runs once, however often it is queued. The steps are chained: the business list if there is no
// model yet, then a refresh of the selected business, then finish, which gives the tabs.
void NewInvoiceListing::startUp() {
    if (m_started) {
        return;
    }
    m_started = true;
    m_isStaff = PrefUtils::getType().value_or(false);
    AddBusinesProvider *business = landingBusiness();
    business->setPosTabHost(this);
    // Both lambdas are captured by value further on, since the completions may call them after
    // startUp() has returned.
    const auto finish = [this] {
        m_startDone = true;
        giveTabs();
    };
    const auto refresh = [this, finish] {
        // With no business selected there is nothing to refresh, but finish must still run, or
        // m_startDone would stay false and the tabs would never be given.
        if (!landingBusiness()->selectedBusiness()) {
            finish();
            return;
        }
        landingBusiness()->refreshCurrentBusinessData(this, Completion<>(this, finish));
    };
    if (!business->businessListModel()) {
        // The bool result is ignored on purpose of flow: either value continues to refresh, which
        // copes with a missing selection itself.
        business->MyBusineesList(this, true, {},
                                 Completion<bool>(this, [refresh](bool) { refresh(); }));
        return;
    }
    refresh();
}

// Does nothing while the state has both tabs and a controller, so it can be called repeatedly.
// What it hands over are the holders, not the screens inside them, so screens already built
// survive when the state empties its tabs and gets them back.
void NewInvoiceListing::giveTabs() {
    AddBusinesProvider *business = landingBusiness();
    if (!business->posTabViews().isEmpty() && business->posTabController() != nullptr) {
        return;
    }
    QList<QPointer<QObject>> views;
    QList<QPointer<QObject>> titles;
    for (qsizetype i = 0; i < m_tabHolders.size(); ++i) {
        views.append(m_tabHolders[i]);
        titles.append(m_tabButtons[i]);
    }
    // The state drops its controller with its tabs; this landing drives the new one.
    const int index = m_tabPages->currentIndex() < 0 ? 0 : m_tabPages->currentIndex();
    m_controller = new TabController(int(views.size()), index, business);
    business->setPosTabs(views, titles, tabKeys(), m_controller);
    // The controller now exists in the state, so this rebuild can leave the skeleton, provided no
    // load is running; showTab() then fills and marks the current tab.
    rebuild();
    showTab(m_controller->index());
}

// The single way to change tab, used by the buttons and by giveTabs(). An index outside the
// holders is ignored. Controller, page stack and button highlight are all set here, so changing
// one of them elsewhere would leave the others behind.
void NewInvoiceListing::showTab(int index) {
    if (index < 0 || index >= m_tabHolders.size()) {
        return;
    }
    if (m_controller) {
        m_controller->setIndex(index);
    }
    // A screen is created on the first visit only and then stays in its holder, so returning to a
    // tab finds it as it was left.
    if (tabScreen(index) == nullptr) {
        QWidget *screen = nullptr;
        switch (index) {
            case 0:
                screen = ScreenRegistry::make(ScreenKey::NewInvoiceTab{false, true},
                                              "NewInvoiceListing tab");
                break;
            case 1:
                screen = new AllInvoicesScreen();
                break;
            case 2: {
                // The catalogue tab is the item list in catalogue editing, without a back button.
                ScreenKey::InvoiceProductList list;
                list.mode = ScreenKey::InvoiceProductList::Mode::StockEdit;
                screen = ScreenRegistry::make(list, "NewInvoiceListing catalogue tab");
                break;
            }
            default: {
                ScreenKey::PartyListScreen parties;
                parties.showBack = true;
                screen = ScreenRegistry::make(parties, "NewInvoiceListing parties tab");
                break;
            }
        }
        m_tabHolders[index]->layout()->addWidget(screen);
    }
    m_tabPages->setCurrentIndex(index);
    for (qsizetype i = 0; i < m_tabButtons.size(); ++i) {
        // The cast is unchecked and holds because the constructor puts nothing but
        // LandingTabButton objects in this list.
        static_cast<LandingTabButton *>(m_tabButtons[i])->setSelected(i == index);
    }
}

// Runs from a timer, so the conditions seen by rebuild() are tested again: in the meantime a
// business may have been selected or the list emptied.
void NewInvoiceListing::chooseFirstBusiness() {
    m_firstQueued = false;
    AddBusinesProvider *business = landingBusiness();
    if (business->selectedBusiness() || business->businessList().isEmpty()) {
        return;
    }
    business->setSelectedBusiness(business->businessList().first(),
                                  Completion<>(this, [this] { rebuild(); }));
}

// Derives page and body from the state alone, so it can be called at any time and in any number.
// While loading it returns before touching the header or body, which therefore keep their former
// content behind the skeleton.
void NewInvoiceListing::rebuild() {
    AddBusinesProvider *business = landingBusiness();
    const std::optional<MybusinessDatum> &selected = business->selectedBusiness();
    // The first business is chosen later, not here, because rebuild() itself runs inside state
    // notifications and selecting would change the state in the middle of one. The flag keeps
    // repeated rebuilds from queuing it twice.
    if (!selected && !business->businessList().isEmpty() && !m_firstQueued) {
        m_firstQueued = true;
        QTimer::singleShot(0, this, [this] { chooseFirstBusiness(); });
    }
    const bool loading = business->businessListLoading() || business->posDashboardLoading() ||
                         business->posTabController() == nullptr;
    m_page = loading ? Page::skeleton : Page::content;
    m_pages->setCurrentIndex(int(m_page));
    if (m_page != Page::content) {
        return;
    }
    rebuildHeader();
    if (!selected) {
        // No business at all: the intro was offered by the list load; nothing to review.
        m_body = Body::none;
    } else if (selected->status != 1) {
        m_body = Body::review;
        // The page is rebuilt only when id or status changes. Business 7 with status 0 gives
        // "7/0"; moving to status 2 gives "7/2" and a new page, while other notifications keep the
        // current one. A missing status also counts as not active, since an empty optional differs
        // from 1, and is keyed as 0.
        const QString key = QString::number(selected->id.value_or(0)) + QLatin1Char('/') +
                            QString::number(selected->status.value_or(0));
        if (key != m_reviewFor || !m_reviewPage) {
            m_reviewFor = key;
            if (m_reviewPage) {
                m_reviewPage->deleteLater();
            }
            m_reviewPage = ScreenRegistry::make(ScreenKey::BusinessUnderReview{*selected},
                                                "NewInvoiceListing");
            m_reviewHolder->layout()->addWidget(m_reviewPage);
        }
    } else if (!business->posTabViews().isEmpty()) {
        m_body = Body::tabs;
    } else {
        m_body = Body::spinner;
    }
    m_bodies->setCurrentIndex(int(m_body));
}

// Labels are set each time, but the avatar is replaced only when its key changes, which avoids
// recreating it on every notification. The theme is part of the key, so switching between light
// and dark renews it. The first call always builds one: the unset property reads as an empty
// string, while a key contains at least its separators.
void NewInvoiceListing::rebuildHeader() {
    const std::optional<MybusinessDatum> &selected = landingBusiness()->selectedBusiness();
    const QString color = QStringLiteral("color:") + landingTextColor() + QLatin1Char(';');
    m_name->setStyleSheet(color);
    m_address->setStyleSheet(color);
    m_name->setText(selected ? selected->bussiness_name.value_or(QString()).toUpper()
                             : QStringLiteral("Select Business").toUpper());
    m_address->setText(selected ? selected->address_1.value_or(QString()) : QString());
    const QString logo = selected ? selected->bussiness_logo.value_or(QString()) : QString();
    const QString name = selected ? selected->bussiness_name.value_or(QString()) : QString();
    const QString avatarKey =
        logo + QLatin1Char('|') + name + QLatin1Char('|') + QString::number(int(appIsDark));
    if (m_avatarHolder->property("avatarKey").toString() == avatarKey) {
        return;
    }
    m_avatarHolder->setProperty("avatarKey", avatarKey);
    // takeAt() hands the layout item to the caller, hence the delete; the widget is not owned by
    // that item and has to be released separately.
    if (QLayoutItem *old = m_avatarHolder->layout()->takeAt(0)) {
        if (QWidget *w = old->widget()) {
            w->deleteLater();
        }
        delete old;
    }
    m_avatarHolder->layout()->addWidget(userContactProfile(
        UserColorExtension::userColor(1), logo, name, [this] { _showChangeBusinessSheet(); },
        m_avatarHolder));
}

// Uses the Navigator above this widget, or the global one if there is none, and does nothing if
// neither exists.
void NewInvoiceListing::_showChangeBusinessSheet() {
    Navigator *navigator = Navigator::rootOf(this);
    if (navigator == nullptr) {
        navigator = navigatorKey.currentState();
    }
    if (navigator == nullptr) {
        return;
    }
    // Always a bottom sheet here, on every layout, up to the full height.
    ModalOptions options;
    options.placement = ModalOptions::Placement::Bottom;
    options.barrierColor = QColor(0, 0, 0, 138);
    options.draggable = true;
    // The sheet works on a copy of the list taken now, so a reload while it is open does not alter
    // what it shows.
    const QList<MybusinessDatum> snapshot = landingBusiness()->businessList();
    const bool staff = m_isStaff;
    // The sheet lives in the navigator and may outlast this landing, so the choice is passed on
    // only while the landing still exists.
    QPointer<NewInvoiceListing> self(this);
    // Nine tenths of the navigator's height, with the fraction dropped: 805 gives 724.
    const int height = int(navigator->height() * 0.9);
    navigator->pushModal(QStringLiteral("changeBusiness"), options,
                         [snapshot, staff, self, height](QWidget *parent) -> QWidget * {
                             auto *switcher = new BusinessSwitcher(
                                 snapshot, staff,
                                 [self](const MybusinessDatum &chosen) {
                                     if (self) {
                                         self->switchTo(chosen);
                                     }
                                 },
                                 parent);
                             switcher->setFixedHeight(height);
                             return switcher;
                         });
}

// The refresh waits for the selection to complete, because it works on whichever business is
// current when it runs. The rebuild below does not wait for either.
void NewInvoiceListing::switchTo(const MybusinessDatum &business) {
    // Restaurant lists come with the restaurant; the business itself is refreshed here.
    landingBusiness()->setSelectedBusiness(business, Completion<>(this, [this] {
                                               landingBusiness()->refreshCurrentBusinessData(this);
                                           }));
    rebuild();
}

void NewInvoiceListing::_onRefresh() {
    AddBusinesProvider *business = landingBusiness();
    // The id is taken before the list reload starts, so the dashboard request is for the business
    // that was current when the refresh was asked for. The two requests are started one after the
    // other without waiting.
    const QString id = business->selectedBusinessId();
    business->MyBusineesList(this, true);
    business->getposdashboard(id, this);
}

void NewInvoiceListing::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    rebuild();
    // m_started changes only inside startUp(), so hiding and showing again before the first frame
    // can queue it twice; the check at its top makes the second call return.
    if (!m_started) {
        runAfterFirstFrame(this, [this] { startUp(); });
    }
}

void NewInvoiceListing::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_F5 || event->matches(QKeySequence::Refresh)) {
        _onRefresh();
        return;
    }
    QWidget::keyPressEvent(event);
}

void NewInvoiceListing::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), appIsDark ? QColor(0x1D, 0x26, 0x2C) : QColor(Qt::white));
}
