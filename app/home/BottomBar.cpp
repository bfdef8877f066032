/*
 * Hosts the home shell: one root screen chosen from rights and business, with the panel
 * navigation's pages over it on a narrow window or beside it on a wide one. The constructor queues
 * _bootstrap, whose chain of completions goes from rights to the module catalogue to the
 * businesses; until _bootDone is set, build shows only the loading overlay. Provider changes lead
 * back to build, which works out the layers afresh from the panel's stack. The boot flag and the
 * root screens are static, shared by the live shells, and only the shell in _activeShell lays them
 * out.
 */
#include "home/BottomBar.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>
#include <memory>

#include "auth/AuthProvider.h"
#include "components/FocusOnOpen.h"
#include "components/MaterialIcon.h"
#include "components/MyButton.h"
#include "components/PanelPageScope.h"
#include "components/Regular.h"
#include "components/Semibold.h"
#include "components/ThemePalette.h"
#include "core/async/OneShotSignal.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/i18n/TranslateX.h"
#include "core/preferences/PrefUtils.h"
#include "core/shell/AppShortcutManager.h"
#include "engine/LogCategory.h"
#include "home/NoAuthorized.h"
#include "home/ShellPanes.h"
#include "link/ChatUserListProvider.h"
#include "notifications/NotificationService.h"
#include "state/AddBusinesProvider.h"
#include "state/PermissionProvider.h"
#include "state/PosRestriction.h"
#include "storage/LocalDbProvider.h"
#include "ui/AdaptiveSheet.h"
#include "ui/AppRoutes.h"
#include "ui/NavRoute.h"
#include "ui/NavRouter.h"
#include "ui/NavigatorKey.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/PellumoLoadingOverlay.h"
#include "ui/Responsive.h"
#include "ui/ScreenRegistry.h"
#include "ui/Util.h"

TANDIRO_LOGGING_CATEGORY(lcHomeShell, "tandiro.home.shell")

QList<QPointer<BottomBar>> BottomBar::_liveInstances;
QPointer<BottomBar> BottomBar::_activeShell;
// Shared by the shells, so one created after the first boot shows its content at once while its
// own boot runs behind it.
bool BottomBar::_bootDone = false;
bool BottomBar::_isLinkedDevice = false;
// Empty until the first full build, which is how build tells a first root from a changed one.
std::optional<BottomBar::RootScreen> BottomBar::_lastRoot;
// Guarded pointers: a root screen destroyed elsewhere reads as null here and is made again when
// next needed.
QPointer<QWidget> BottomBar::_dashboardScreen;
QPointer<QWidget> BottomBar::_tablesScreen;
QPointer<QWidget> BottomBar::_kitchenScreen;
QPointer<QWidget> BottomBar::_noAuthScreen;

namespace {

// Upper limits on two waits of the boot. Passing one does not fail the boot; it goes on with what
// has arrived.
constexpr int shellRightsWaitMs = 4000;
constexpr int shellCatalogWaitMs = 5000;
const QString shellIntroPageName = QStringLiteral("InvoiceIntroScreen");

// Calls next once: when the operation that start begins ends, or after ms, whichever
// comes first. The operation keeps running after a time-out and applies its reply.
void raceWithTimer(QObject *context, int ms, const std::function<void(Completion<>)> &start,
                   std::function<void()> next) {
    // The flag is on the heap because the timer and the completion each hold a copy of the lambda,
    // and both copies must see the same value.
    auto fired = std::make_shared<bool>(false);
    auto once = [fired, next = std::move(next)] {
        if (!*fired) {
            *fired = true;
            next();
        }
    };
    // With context as receiver, a timer still pending when context is destroyed never fires. If
    // the operation ends first, the timer fires later, finds the flag set and does nothing.
    QTimer::singleShot(ms, context, once);
    start(Completion<>(context, once));
}

// The exit sheet's content.
QWidget *buildExitSheet(QWidget *parent) {
    auto *sheet = new QWidget(parent);
    sheet->setObjectName(QStringLiteral("ExitSheet"));
    sheet->setAutoFillBackground(true);
    ThemePalette::follow(sheet, Qt::white, QColor(0x1D, 0x26, 0x2C));
    auto *column = new QVBoxLayout(sheet);
    column->setContentsMargins(20, 10, 20, 20);
    column->setSpacing(12);
    auto *handle = new QWidget(sheet);
    handle->setFixedSize(40, 4);
    handle->setStyleSheet(QStringLiteral("background:#C8CDD2;border-radius:2px;"));
    column->addWidget(handle, 0, Qt::AlignHCenter);
    column->addWidget(
        (new MaterialIcon(QStringLiteral("exit_to_app"), 40, {}, sheet))->followThemeColor([] {
            return QColor(appPrimaryColor);
        }),
        0, Qt::AlignHCenter);
    auto *title =
        new Semibold(QStringLiteral("Exit app?"), 18,
                     appIsDark ? QStringLiteral("#FFFFFF") : QStringLiteral("#000000"), {}, sheet);
    title->followThemeColor([] { return appIsDark ? QColor(Qt::white) : QColor(Qt::black); });
    title->setObjectName(QStringLiteral("ExitSheetTitle"));
    column->addWidget(title);
    auto *text = new Regular(QStringLiteral("Are you sure you want to exit?"), 14, {}, sheet);
    column->addWidget(text);
    auto *exit =
        new MyButton(QStringLiteral("#EC3B10"), QStringLiteral("Exit"), QStringLiteral("#FFFFFF"),
                     {.onclick =
                          [] {
                              // Read at the click, so a replaced action takes effect; the check is
                              // needed because calling an empty std::function throws.
                              if (BottomBar::exitApplication()) {
                                  BottomBar::exitApplication()();
                              }
                          },
                      .height = 46},
                     sheet);
    exit->setObjectName(QStringLiteral("ExitSheetExit"));
    column->addWidget(exit);
    // The route is looked up at the click, not while the sheet is still being built, and the
    // guarded pointer reads as null if the sheet has gone by then.
    QPointer<QWidget> self(sheet);
    auto *cancel = new MyButton(
        appIsDark ? QStringLiteral("#1D262C") : QStringLiteral("#FFFFFF"), QStringLiteral("Cancel"),
        appIsDark ? QStringLiteral("#FFFFFF") : QStringLiteral("#1D262C"),
        {.onclick =
             [self] {
                 if (NavRoute *route = self ? NavRoute::of(self) : nullptr) {
                     route->close(false);
                 }
             },
         .height = 46,
         .bordercolor = QStringLiteral("#C8CDD2")},
        sheet);
    cancel->followFill(
        [] { return appIsDark ? QStringLiteral("#1D262C") : QStringLiteral("#FFFFFF"); });
    cancel->setObjectName(QStringLiteral("ExitSheetCancel"));
    column->addWidget(cancel);
    return sheet;
}

}  // namespace

// Returns a reference to a function-local static, so a caller can assign another action, or an
// empty one that turns the Exit button into a no-op.
std::function<void()> &BottomBar::exitApplication() {
    static std::function<void()> action = [] { QCoreApplication::exit(0); };
    return action;
}

// The mobile and wide layouts are both children of m_body, so hiding m_body hides whichever is in
// use. m_parking stays hidden and holds the root screens that are not the current one.
BottomBar::BottomBar(bool is_new_login, QWidget *parent)
    : QWidget(parent),
      m_isNewLogin(is_new_login),
      m_body(new QWidget(this)),
      m_mobile(
          new EdgeSwipeBackDetector([] { appContainer().read(panelNavProvider)->back(); }, m_body)),
      m_wide(new QWidget(m_body)),
      m_master(new LayerStack(m_wide)),
      m_handle(new ResizeHandle(
          [this](qreal dx) {
              // The drag is added to the width now in effect, not to the stored one, which may
              // differ in this window. A drag of 10 from a master of 400 asks for 410 before the
              // clamp.
              PanelNavigationProvider *panel = appContainer().read(panelNavProvider);
              const qreal width = m_wide->width();
              const qreal master = PaneWidths::master(width, panel->masterPaneWidth(),
                                                      panel->detailPaneFixedWidth());
              panel->setMasterPaneWidth(PaneWidths::clamp(master + dx, width));
          },
          m_wide)),
      m_detail(new LayerStack(m_wide)),
      m_rightPanel(new RightPanel(false, m_detail)),
      m_parking(new QWidget(this)) {
    setObjectName(QStringLiteral("BottomBar"));
    m_master->setObjectName(QStringLiteral("masterPane"));
    m_detail->setObjectName(QStringLiteral("detailPane"));
    m_parking->hide();
    m_overlay = new PellumoLoadingOverlay(QStringLiteral("Setting up your account"), this);
    m_overlay->hide();
    m_body->hide();

    // 1. A fresh sign-in starts from nothing of the sign-in before.
    if (m_isNewLogin) {
        // Runs before _registerInstance, so this shell gets no queued refresh from it, and before
        // build, which then finds _bootDone false and shows the overlay.
        forgetSession();
        appContainer().read(addBusinesProvider)->resetBusinessList();
    }
    _registerInstance();

    ProviderContainer &container = appContainer();
    connect(container.read(panelNavProvider), &PanelNavigationProvider::changed, this,
            &BottomBar::_refresh);
    connect(container.read(permissionProvider), &PermissionProvider::changed, this,
            &BottomBar::_refresh);
    connect(container.read(addBusinesProvider), &AddBusinesProvider::changed, this,
            &BottomBar::onBusinessChanged);
    build();
    // Queued, so the constructor has finished before the boot starts; a shell deleted before that
    // turn never boots.
    QTimer::singleShot(0, this, &BottomBar::_bootstrap);
}

BottomBar::~BottomBar() {
    // Must come before QWidget's destructor, which deletes the children and would take the shared
    // root screens with it.
    parkRootScreens();
    // The panel pages belong to the panel navigation, which ends them.
    releaseLayers({});
    _unregisterInstance();
}

void BottomBar::parkRootScreens() {
    for (QPointer<QWidget> *screen :
         {&_dashboardScreen, &_tablesScreen, &_kitchenScreen, &_noAuthScreen}) {
        // The pointers are shared but a screen has one parent, so a screen standing in another
        // shell is left there.
        if (*screen && isAncestorOf(*screen)) {
            (*screen)->hide();
            (*screen)->setParent(nullptr);
        }
    }
}

void BottomBar::forgetSession() {
    _bootDone = false;
    _lastRoot.reset();
    _isLinkedDevice = false;
    for (QPointer<QWidget> *screen :
         {&_dashboardScreen, &_tablesScreen, &_kitchenScreen, &_noAuthScreen}) {
        if (*screen) {
            (*screen)->hide();
            (*screen)->deleteLater();
        }
        // deleteLater leaves the screen alive until the event loop runs; without the clear,
        // _rootScreenFor would hand out a screen about to be destroyed.
        screen->clear();
    }
    for (const QPointer<BottomBar> &shell : std::as_const(_liveInstances)) {
        if (shell) {
            // Queued so the caller finishes its own resets first. While _bootDone is still false,
            // the active shell then goes back to the overlay.
            QTimer::singleShot(0, shell.data(), &BottomBar::_refresh);
        }
    }
}

// --- Instance registry

void BottomBar::_registerInstance() {
    _liveInstances.append(this);
    // The first shell becomes active at once. A later one takes over on the next turn, after its
    // constructor has returned, so the shell before it keeps its content until then.
    if (!_activeShell) {
        _activeShell = this;
        return;
    }
    QTimer::singleShot(0, this, [this] {
        if (_activeShell == this) {
            return;
        }
        // The active shell changes before either refresh because build reads it: the previous
        // shell then hides its body and overlay, and this one lays out its layers.
        const QPointer<BottomBar> previous = _activeShell;
        _activeShell = this;
        if (previous) {
            previous->_refresh();
        }
        _refresh();
    });
}

void BottomBar::_unregisterInstance() {
    _liveInstances.removeIf([this](const QPointer<BottomBar> &shell) {
        return shell.isNull() || shell.data() == this;
    });
    if (_activeShell.data() != this) {
        return;
    }
    // The most recently registered shell left takes over: with A, B and C registered in that order
    // and C ending, B becomes active. Its refresh is queued since this call comes from the
    // destructor of the one leaving.
    _activeShell = _liveInstances.isEmpty() ? nullptr : _liveInstances.last();
    if (_activeShell) {
        QTimer::singleShot(0, _activeShell.data(), &BottomBar::_refresh);
    }
}

void BottomBar::_refresh() {
    build();
}

// --- Bootstrap

QWidget *BottomBar::_appContext() {
    // Falls back to the shell itself while the navigator has no context, so the caller gets a
    // widget either way.
    QWidget *root = navigatorKey.currentContext();
    return root != nullptr ? root : this;
}

void BottomBar::bootFailed(const char *what) {
    qCWarning(lcHomeShell).noquote() << "BottomBar bootstrap error: " << what;
    // A failed boot still ends the overlay: the root is then chosen from whatever rights and
    // businesses did load. Once the flag is set, a failure is only logged.
    if (!_bootDone) {
        _bootDone = true;
        _refresh();
    }
}

void BottomBar::_bootstrap() {
    try {
        if (m_isNewLogin) {
            // bootRights takes any rights already in the provider as loaded, so a new login resets
            // them first.
            appContainer().read(permissionProvider)->resetPermissionState();
        }
        NotificationService::appTerminatedMessageHandle(Completion<>(this, [this] {
            // The callback can run after _bootstrap has returned, where the outer try no longer
            // covers it, so it catches for itself.
            try {
                // Set before bootRights, which reads it to decide whether to wait for the rights.
                _isLinkedDevice = PrefUtils::getType().value_or(false);
                bootRights([this] { bootAfterRights(); });
            } catch (const std::exception &error) {
                bootFailed(error.what());
            }
        }));
    } catch (const std::exception &error) {
        bootFailed(error.what());
    }
}

// Each path ends in next: at once when rights are present or the device has no id, otherwise after
// the cache has been read. Only a linked device with nothing cached also waits for the fresh
// rights, up to the limit.
void BottomBar::bootRights(std::function<void()> next) {
    PermissionProvider *rights = appContainer().read(permissionProvider);
    if (!rights->deviceRights().empty()) {
        next();
        return;
    }
    const QString deviceId = PrefUtils::getdeviceId().value_or(QString());
    if (deviceId.isEmpty()) {
        next();
        return;
    }
    rights->loadCachedDevicePermissionOnly(
        this, Completion<bool>(this, [this, rights, deviceId, next](bool) {
            if (!rights->deviceRights().empty()) {
                // Cached rights are enough to go on with. The refresh runs behind, and
                // permissionProvider's changed signal is connected to _refresh for what it brings.
                rights->getSinglepermission(deviceId, true);
                next();
            } else if (_isLinkedDevice) {
                // A staff device's root depends on its rights: wait for them, but not long.
                raceWithTimer(
                    this, shellRightsWaitMs,
                    [rights, deviceId](Completion<> done) {
                        rights->getSinglepermission(deviceId, true, nullptr,
                                                    Completion<bool>([done](bool) { done(); }));
                    },
                    next);
            } else {
                rights->getSinglepermission(deviceId, true);
                next();
            }
        }));
}

void BottomBar::bootAfterRights() {
    PermissionProvider *rights = appContainer().read(permissionProvider);
    // The module catalogue has five seconds before the boot goes on without it. The limit covers
    // this step alone, not the business list fetched after it.
    raceWithTimer(
        this, shellCatalogWaitMs,
        [rights](Completion<> done) { rights->ensureModuleCatalogLoaded(nullptr, done); },
        [this] {
            AddBusinesProvider *business = appContainer().read(addBusinesProvider);
            // Any state but loaded fetches again, an empty result included. The completion's bool
            // is ignored, so both outcomes go on to the same step.
            if (business->businessFetchState() != BusinessFetchState::loaded) {
                business->MyBusineesList(
                    _appContext(), false, {}, Completion<bool>(this, [this](bool) {
                        _ensureSelectedBusiness([this] { bootAfterBusinesses(); });
                    }));
                return;
            }
            _ensureSelectedBusiness([this] { bootAfterBusinesses(); });
        });
}

void BottomBar::bootAfterBusinesses() {
    try {
        ProviderContainer &container = appContainer();
        AddBusinesProvider *business = container.read(addBusinesProvider);
        // Under business_id, as the refresh asks it.
        business->getStock_list(false, QStringLiteral("1"), business->selectedBusinessId());
        // Taken before the flag is set below. A shell that boots when the flag is already up keeps
        // the open panel pages and does not complete homeShellBooted.
        const bool firstBoot = !_bootDone;
        if (firstBoot) {
            // The reset comes before the flag, so a refresh it causes still shows only the
            // overlay; the full build follows once, below.
            container.read(panelNavProvider)->reset();
            _bootDone = true;
        }
        _refresh();
        // Has to follow the reset above, which would otherwise close the intro page opened here.
        _showIntroIfNoBusiness();
        AppShortcutManager::instance().setupAppShortcuts(TranslateX::tr(QStringLiteral("pos")),
                                                         TranslateX::tr(QStringLiteral("profile")));
        container.read(authProvider)->getUserDetails();
        _checkForceUpdate();
        if (!business->superCategoryModel()) {
            business->super_categories();
        }
        container.read(chatUserListProvider)->initializeSocket(container.read(localDbProvider));
        if (firstBoot) {
            homeShellBooted().complete();
        }
    } catch (const std::exception &error) {
        bootFailed(error.what());
    }
}

void BottomBar::_checkForceUpdate() {
    appContainer().read(authProvider)->Getforceupdate(this, Completion<bool>([](bool) {}));
}

void BottomBar::_ensureSelectedBusiness(std::function<void()> next) {
    AddBusinesProvider *business = appContainer().read(addBusinesProvider);
    const QList<MybusinessDatum> &list = business->businessList();
    // With a selection already made, or nothing to select from, the boot goes straight on.
    if (business->selectedBusiness() || list.isEmpty()) {
        next();
        return;
    }
    // The first business is the fallback; the first one with status 1 replaces it. Statuses 0, 1,
    // 1 pick the second entry, and 0, 0 picks the first.
    const MybusinessDatum *chosen = &list.first();
    for (const MybusinessDatum &candidate : list) {
        if (candidate.status == 1) {
            chosen = &candidate;
            break;
        }
    }
    business->setSelectedBusiness(*chosen, Completion<>(this, std::move(next)));
}

void BottomBar::_showIntroIfNoBusiness() {
    // Only a fetch that ended empty counts, not one still to finish. The inactive shells stay out,
    // or several would each push the intro.
    if (_activeShell != this || _isLinkedDevice ||
        appContainer().read(addBusinesProvider)->businessFetchState() !=
            BusinessFetchState::empty) {
        return;
    }
    PanelNavigationProvider *panel = appContainer().read(panelNavProvider);
    // The boot and a business change can both lead here, so an intro anywhere in the stack stops a
    // second one.
    for (const PanelPage &page : panel->stack()) {
        if (page.name == shellIntroPageName) {
            return;
        }
    }
    NavRouter::pushAdaptive(
        this, ScreenRegistry::make(ScreenKey::InvoiceIntroScreen{true}, "BottomBar no business"));
}

void BottomBar::onBusinessChanged() {
    _refresh();
    if (isVisible() && appContainer().read(addBusinesProvider)->businessFetchState() ==
                           BusinessFetchState::empty) {
        // On the next turn _showIntroIfNoBusiness checks its conditions again, so a business that
        // arrives meanwhile keeps the intro away.
        QTimer::singleShot(0, this, &BottomBar::_showIntroIfNoBusiness);
    }
}

// --- Root choice

BottomBar::RootScreen BottomBar::_resolveRoot(const PermissionProvider &rights,
                                              const AddBusinesProvider &business,
                                              bool isLinkedDevice) {
    // The dashboard confines its panel root by the same rule.
    switch (posrestriction::target(rights, business, isLinkedDevice)) {
        case PosRestriction::noauth:
            return RootScreen::noAuthorized;
        case PosRestriction::tables:
            return RootScreen::tables;
        case PosRestriction::kitchen:
            return RootScreen::kitchen;
        case PosRestriction::none:
            break;
    }
    return RootScreen::dashboard;
}

// Makes a root screen on first use and returns the same one afterwards, so its state survives a
// change of root. It is made without a parent; build places it in a layer.
QWidget *BottomBar::_rootScreenFor(RootScreen kind) {
    switch (kind) {
        case RootScreen::tables:
            if (!_tablesScreen) {
                _tablesScreen = ScreenRegistry::make(ScreenKey::RestroTable{}, "BottomBar root");
            }
            return _tablesScreen;
        case RootScreen::kitchen:
            if (!_kitchenScreen) {
                _kitchenScreen =
                    ScreenRegistry::make(ScreenKey::KitchenDisplayScreen{}, "BottomBar root");
            }
            return _kitchenScreen;
        case RootScreen::noAuthorized:
            if (!_noAuthScreen) {
                _noAuthScreen = new NoAuthorized();
            }
            return _noAuthScreen;
        case RootScreen::dashboard:
            break;
    }
    if (!_dashboardScreen) {
        _dashboardScreen =
            ScreenRegistry::make(ScreenKey::NewInvoiceDashboard{true}, "BottomBar root");
    }
    return _dashboardScreen;
}

QWidget *BottomBar::rootScreen() const {
    // Only reports and never creates: null before the first full build, and null if the screen has
    // since been destroyed.
    if (!_lastRoot) {
        return nullptr;
    }
    switch (*_lastRoot) {
        case RootScreen::tables:
            return _tablesScreen;
        case RootScreen::kitchen:
            return _kitchenScreen;
        case RootScreen::noAuthorized:
            return _noAuthScreen;
        case RootScreen::dashboard:
            break;
    }
    return _dashboardScreen;
}

// --- Back handling and the exit sheet

bool BottomBar::_introOnTop() const {
    const AddBusinesProvider *business = appContainer().read(addBusinesProvider);
    // Holds only for a device that is not linked and has no business. While it is true, back leads
    // to the exit sheet, the swipe is off and the wide layout gives the intro the full width.
    if (_isLinkedDevice || !business->businessList().isEmpty()) {
        return false;
    }
    const auto current = appContainer().read(panelNavProvider)->current();
    return current && current->name == shellIntroPageName;
}

bool BottomBar::_onWillPop() {
    PanelNavigationProvider *panel = appContainer().read(panelNavProvider);
    if (panel->canGoBack() && !_introOnTop()) {
        panel->back();
    } else {
        showExitSheet();
    }
    // False on both paths: back moves within the panel or asks about leaving, but does not close
    // the shell's own route.
    return false;
}

void BottomBar::showExitSheet() {
    Util::showAdaptiveSheet(navigatorKey.currentContext(),
                            [](QWidget *parent) { return buildExitSheet(parent); });
}

// --- Layers

PanelPageScope *BottomBar::keyedPage(const PanelPage &page, bool pushed) {
    // Looking up a new key inserts a null pointer, filled just below. Later builds find the same
    // scope under that key, so a page is not rebuilt when the stack around it changes.
    QPointer<PanelPageScope> &scope = m_layers[page.key];
    if (!scope) {
        scope = new PanelPageScope(pushed);
        scope->setObjectName(QStringLiteral("PanelPageScope:") + page.name);
    }
    scope->setPushed(pushed);
    // A page without a screen leaves the scope's current one in place.
    if (page.screen) {
        scope->setScreen(page.screen);
    }
    return scope;
}

// Drops each scope whose key the latest build did not use; an empty list, as the destructor
// passes, drops them all.
void BottomBar::releaseLayers(const QList<quint64> &keep) {
    for (auto it = m_layers.begin(); it != m_layers.end();) {
        if (keep.contains(it.key())) {
            ++it;
            continue;
        }
        if (PanelPageScope *scope = it.value()) {
            // The screen's end is the panel navigation's; the scope goes now.
            scope->takeScreen();
            scope->hide();
            scope->deleteLater();
        }
        it = m_layers.erase(it);
    }
}

// Checks three states in order: an inactive shell hides everything, an active one still booting
// shows the overlay, and otherwise the layers are laid out. It starts from the providers each
// time, so repeated calls end in the same layout.
void BottomBar::build() {
    update();
    if (_activeShell != this) {
        m_overlay->hide();
        m_body->hide();
        return;
    }
    if (!_bootDone) {
        m_body->hide();
        m_overlay->setGeometry(rect());
        m_overlay->show();
        m_overlay->raise();
        return;
    }
    m_overlay->hide();
    m_body->show();

    ProviderContainer &container = appContainer();
    PanelNavigationProvider *panel = container.read(panelNavProvider);
    const RootScreen root = _resolveRoot(*container.read(permissionProvider),
                                         *container.read(addBusinesProvider), _isLinkedDevice);
    // The flag keeps several builds in one turn from queuing several resets. The reset waits a
    // turn because the panel's change signal leads back into build, which would otherwise run
    // inside itself.
    if (_lastRoot && *_lastRoot != root && !m_rootResetQueued) {
        // Another root kind closes every page, once this frame is done.
        m_rootResetQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_rootResetQueued = false;
            appContainer().read(panelNavProvider)->reset();
        });
    }
    _lastRoot = root;
    QWidget *rootWidget = _rootScreenFor(root);
    // Parked screens remain descendants of this shell, so parkRootScreens still finds them when
    // the shell ends.
    for (QPointer<QWidget> *screen :
         {&_dashboardScreen, &_tablesScreen, &_kitchenScreen, &_noAuthScreen}) {
        if (*screen && screen->data() != rootWidget) {
            (*screen)->hide();
            (*screen)->setParent(m_parking);
        }
    }

    // Held as copies, so the indexes below stay valid even if the panel changes during the build.
    const QList<PanelPage> stack = panel->stack();
    const std::optional<PanelPage> module = panel->modulePage();
    // Ends as the index of the highest page with a companion, or -1 if there is none. With
    // companions on pages 0 and 1 of three, it is 1.
    qsizetype owner = -1;
    for (qsizetype i = 0; i < stack.size(); ++i) {
        if (stack[i].companion) {
            owner = i;
        }
    }
    // Filled as a side effect of the three lambdas below. A page that skips them loses its scope
    // in releaseLayers.
    QList<quint64> keep;
    using Layers = QList<QPair<QWidget *, bool>>;
    const auto rootLayers = [&](bool covered) {
        // The flag beside each widget tells whether it shows: the root gives way to a covering
        // page or to the module page, and the module page only to a covering page.
        Layers layers{{rootWidget, !(covered || module)}};
        if (module) {
            layers.append({keyedPage(*module, false), !covered});
            keep.append(module->key);
        }
        return layers;
    };
    const auto companionLayers = [&](bool showOwner) {
        Layers layers;
        // Companions of lower pages are layered too, but hidden, so their scopes are kept for when
        // their page is on top again.
        for (qsizetype i = 0; i < stack.size(); ++i) {
            if (const auto &companion = stack[i].companion) {
                layers.append({keyedPage(*companion, true), showOwner && i == owner});
                keep.append(companion->key);
            }
        }
        return layers;
    };
    const auto pageLayers = [&] {
        Layers layers;
        for (qsizetype i = 0; i < stack.size(); ++i) {
            layers.append({keyedPage(stack[i], true), i == stack.size() - 1});
            keep.append(stack[i].key);
        }
        return layers;
    };

    m_mobileLayout = Responsive::isMobile(this);
    if (m_mobileLayout) {
        m_wide->hide();
        m_mobile->show();
        // A narrow window has no room beside the page, so companions are passed as hidden; being
        // in keep, they survive a switch to the wide layout.
        m_mobile->layers()->setLayers(rootLayers(!stack.isEmpty()) + companionLayers(false) +
                                      pageLayers());
        // Swiping needs something to go back to: an open page or a module page.
        m_mobile->setSwipeEnabled((!stack.isEmpty() || module) && !_introOnTop() &&
                                  Util::isGestureNavigationEnabled(this));
    } else {
        m_mobile->setSwipeEnabled(false);
        m_mobile->hide();
        m_wide->show();
        const bool introFull = _introOnTop();
        m_master->setLayers(rootLayers(owner >= 0) + companionLayers(true));
        m_master->setVisible(!introFull);
        m_handle->setVisible(!introFull);
        Layers detail = pageLayers();
        // The right panel fills the detail side only while no page is open.
        detail.append({m_rightPanel, stack.isEmpty()});
        m_detail->setLayers(detail);
    }
    // Waits until the layers are set, when keep is complete; any earlier it would drop scopes
    // still in use.
    releaseLayers(keep);
    layoutBody();
    // The top page takes the keyboard, else the module page, else the root.
    QWidget *active = !stack.isEmpty() ? static_cast<QWidget *>(m_layers.value(stack.last().key))
                      : module         ? static_cast<QWidget *>(m_layers.value(module->key))
                                       : rootWidget;
    // A page's companion beside it (the sale editor's item list) may hold its scan field.
    QWidget *companion = nullptr;
    if (!m_mobileLayout && !stack.isEmpty() && stack.last().companion) {
        companion = m_layers.value(stack.last().companion->key);
    }
    focusActivePage(active, companion);
}

void BottomBar::focusActivePage(QWidget *active, QWidget *companion) {
    // build comes here on each full pass, so the flag keeps the connection to a single one.
    if (!m_followsFocus) {
        // A page rebuilt under the focus gives it back to the page's first field.
        m_followsFocus = true;
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
            if (now != nullptr) {
                return;
            }
            // Focus can pass through null on its way to another widget, so the check is made again
            // a turn later. The active window test keeps the shell from pulling focus out of
            // another window.
            QTimer::singleShot(0, this, [this] {
                if (m_activePage && QApplication::focusWidget() == nullptr &&
                    QApplication::activeWindow() == window()) {
                    focusInto(m_activePage);
                }
            });
        });
    }
    // A rebuild with the same page on top leaves the focus alone, unless the companion has
    // changed.
    if (active == m_activePage) {
        if (companion != m_activeCompanion) {
            // The companion came a turn after its page: its scan field takes the keyboard
            // unless the user has gone on to a field of the page.
            m_activeCompanion = companion;
            QTimer::singleShot(0, this, [this, page = QPointer<QWidget>(active)] {
                const QWidget *focus = QApplication::focusWidget();
                if (page && page == m_activePage && (focus == nullptr || focus == page.data())) {
                    focusInto(page);
                }
            });
        }
        return;
    }
    m_activeCompanion = companion;
    // Remembers the widget in use on the page being left, so that coming back to it returns there.
    if (m_activePage && FocusOnOpen::holdsFocus(m_activePage)) {
        m_focusIn.insert(m_activePage, QApplication::focusWidget());
    }
    // Entries whose saved widget has become null are dropped, so they do not pile up as pages
    // close.
    for (auto it = m_focusIn.begin(); it != m_focusIn.end();) {
        it = it.value() ? std::next(it) : m_focusIn.erase(it);
    }
    m_activePage = active;
    // On the next turn, once the page stands laid out: back where the user was in it, or
    // its first field, so Escape and a scanner reach it without a click.
    QTimer::singleShot(0, this, [this, page = QPointer<QWidget>(active)] {
        // Another page may have become active within the turn; only the request for the current
        // one goes through.
        if (!page || page != m_activePage || !page->isVisible() || !page->isEnabled()) {
            return;
        }
        QPointer<QWidget> saved = m_focusIn.take(page);
        // A saved widget may since have been hidden, disabled or moved out of the page; the page's
        // own first field is used then.
        if (saved && saved->isVisible() && saved->isEnabled() && page->isAncestorOf(saved)) {
            saved->setFocus(Qt::OtherFocusReason);
            return;
        }
        focusInto(page);
    });
}

void BottomBar::focusInto(QWidget *page) {
    QWidget *companion = m_activeCompanion;
    if (companion != nullptr && companion->isVisible() && companion->isEnabled()) {
        QWidget *field = FocusOnOpen::target(companion);
        // The companion wins only if its field is preferred and the page's is not. When both or
        // neither are, the page keeps the keyboard.
        if (FocusOnOpen::isPreferred(field) &&
            !FocusOnOpen::isPreferred(FocusOnOpen::target(page))) {
            field->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    FocusOnOpen::enter(page);
}

void BottomBar::layoutBody() {
    m_body->setGeometry(rect());
    m_overlay->setGeometry(rect());
    if (m_mobileLayout) {
        m_mobile->setGeometry(m_body->rect());
        return;
    }
    m_wide->setGeometry(m_body->rect());
    const int width = m_wide->width();
    const int height = m_wide->height();
    // isVisibleTo asks whether the master would show along with m_wide, so the answer holds while
    // the window itself is still hidden. build sets that visibility before calling this.
    if (!m_master->isVisibleTo(m_wide)) {
        m_detail->setGeometry(0, 0, width, height);
        return;
    }
    PanelNavigationProvider *panel = appContainer().read(panelNavProvider);
    const int master =
        qRound(PaneWidths::master(width, panel->masterPaneWidth(), panel->detailPaneFixedWidth()));
    const int handle = int(PaneWidths::handle);
    m_master->setGeometry(0, 0, master, height);
    m_handle->setGeometry(master, 0, handle, height);
    // With a width of 1000, a master of 400 and a handle of 8, the detail starts at 408 and is 592
    // wide. The qMax stops a very narrow window from giving a negative width.
    m_detail->setGeometry(master + handle, 0, qMax(0, width - master - handle), height);
}

void BottomBar::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // Only crossing between the mobile and wide layouts needs new layers; any other resize just
    // moves the panes. build ends in layoutBody itself, hence the return.
    if (_activeShell == this && _bootDone && Responsive::isMobile(this) != m_mobileLayout) {
        build();
        return;
    }
    layoutBody();
}

void BottomBar::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (NavRoute *route = NavRoute::of(this)) {
        route->setHoldsPanels(true);
        // The guard is held by the route, which may outlive the shell, so it captures a guarded
        // pointer instead of this.
        const QPointer<BottomBar> self(this);
        route->setBackGuard([self] {
            if (self) {
                self->_onWillPop();
            }
            return false;
        });
    }
    build();
}

void BottomBar::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // Shows wherever m_body is hidden, as in an inactive shell. The colour is read at each paint,
    // so the update() in build is enough to follow a theme change.
    painter.fillRect(rect(), appIsDark ? QColor(0x1D, 0x26, 0x2C) : QColor(Qt::white));
}
