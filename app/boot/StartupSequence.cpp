#include "boot/StartupSequence.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScreen>
#include <QTimer>

#include "auth/AuthProvider.h"
#include "boot/AppScreens.h"
#include "boot/BillEntryWiring.h"
#include "boot/BusinessProviderScreens.h"
#include "boot/CommonProviderScreens.h"
#include "boot/MyApp.h"
#include "boot/ProductFormScanner.h"
#include "boot/SettingsProviderSeams.h"
#include "boot/SettleWiring.h"
#include "businessprofile/BusinessProfileScreens.h"
#include "catalogue/productform/ProductFormScreens.h"
#include "core/async/AfterFirstFrame.h"
#include "core/async/OneShotSignal.h"
#include "core/async/ShortHeapLocks.h"
#include "core/async/ShortTurns.h"
#include "core/base/AppPaths.h"
#include "core/base/SqliteEngine.h"
#include "core/connectivity/ConnectivityGuard.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/gateway/HttpClientFactory.h"
#include "core/i18n/TranslationService.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "core/shell/CloudMessagingCore.h"
#include "core/shell/DesktopNotifier.h"
#include "core/shell/DesktopShell.h"
#include "core/shell/NativeChannels.h"
#include "core/shell/NotificationTapListener.h"
#include "core/shell/SystemChrome.h"
#include "core/theme/AppFonts.h"
#include "engine/LogCategory.h"
#include "home/HomeRoutes.h"
#include "home/devices/DeviceScreens.h"
#include "link/ChatUserListProvider.h"
#include "notifications/NotificationService.h"
#include "printerscreens/PrinterSettingsScreen.h"
#include "printerscreens/RolePrinterPickerSheet.h"
#include "printing/WifiPrinterAutoConnect.h"
#include "settings/ThemeChoice.h"
#include "state/AddBusinesProvider.h"
#include "state/CommonProvider.h"
#include "state/PermissionProvider.h"
#include "storage/DeviceStorage.h"
#include "storage/LocalDbProvider.h"
#include "ui/AppRoutes.h"
#include "ui/ComponentGallery.h"
#include "ui/Navigator.h"
#include "ui/NavigatorKey.h"
#include "ui/NoInternetSheet.h"
#include "ui/ScreenNotices.h"
#include "ui/ThinScrollBarStyle.h"

TANDIRO_LOGGING_CATEGORY(lcStartup, "tandiro.startup")

namespace {

// After the first frame, once the home screen's own first turns are done.
constexpr int kRestOfTheFacesMs = 500;

// The logical width of the first view: the main window's, else its screen's.
double firstViewWidth(const QWidget *window) {
    if (window != nullptr && window->width() > 0) {
        return window->width();
    }
    const QScreen *screen = window != nullptr && window->screen() != nullptr
                                ? window->screen()
                                : QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->geometry().width() : 0;
}

QString tapOutcomeName(NotificationService::TapOutcome outcome) {
    switch (outcome) {
        case NotificationService::TapOutcome::Ignored:
            return QStringLiteral("ignored");
        case NotificationService::TapOutcome::Unreadable:
            return QStringLiteral("unreadable");
        case NotificationService::TapOutcome::Logged:
            break;
    }
    return QStringLiteral("logged");
}

}  // namespace

// The settings provider's seams: its screens, the current business that scopes its
// requests, and the reload of this device's rights after the switches changed.
void connectSettingsProvider(ProviderContainer &container) {
    CommonProvider *common = container.read(commonProvider);
    CommonProviderScreens::install(*common);
    AddBusinesProvider *business = container.read(addBusinesProvider);
    BusinessProviderScreens::install(*business);
    RolePrinterPickerSheet::install();
    common->setCurrentBusinessIdSource([business]() -> std::optional<qint64> {
        const auto &selected = business->selectedBusiness();
        return selected ? selected->business_id : std::nullopt;
    });
    // A saved switch re-reads this device's rights the way a pushed rights change does.
    ChatUserListProvider *link = container.read(chatUserListProvider);
    common->setPermissionUpdateHandler(
        [link](const nlohmann::ordered_json &data) { link->permission_update_handel(data); });
}

StartupSequence::StartupSequence(StartupHost host, QObject *parent)
    : QObject(parent), m_host(std::move(host)) {}

std::vector<StartupSequence::Step> StartupSequence::steps() {
    // Each step carries its own name, so the order below is the order that runs and
    // the order that is reported.
    std::vector<Step> steps;
    const auto add = [&steps](const char *name, std::function<void(Next)> run) {
        steps.push_back({QString::fromLatin1(name), std::move(run)});
    };

    // 1. The engine binding: assets, and the notices of code without a screen.
    add("engine binding", [this](const Next &next) {
        // Before the font and worker threads start, which inherit it.
        askForShortTurns();
        askForShortHeapLocks();
        if (m_host.messenger != nullptr) {
            NativeChannels::setMessenger(m_host.messenger);
        }
        if (!m_host.assetsDirectory.isEmpty()) {
            AppPaths::setAssetsDirectory(m_host.assetsDirectory);
        }
        AppFonts::loadFaces(AppPaths::asset(QStringLiteral("assets/fonts")));
        // The splash shows no Hindi and no emoji: their faces come once it has painted.
        AppFonts::deferFallbacks();
        runAfterFirstFrame(this, [this] {
            AppFonts::registerFallbacks();
            // The faces no screen asked for yet come in a little later, a few a turn.
            QTimer::singleShot(kRestOfTheFacesMs, this, [] { AppFonts::registerRestInTurns(); });
        });
        // Manrope is the default face of the text elements, and of every widget that
        // names none.
        AppFonts::setDefaultFace(QStringLiteral("Manrope"));
        ThinScrollBarStyle::install();
        installNoticePresenter();
        next({});
    });
    // 2. Cloud messaging: its failures are only logged.
    add("cloud messaging", [this](const Next &next) {
        CloudMessagingCore::initializeApp(NativeChannels::messenger(), this, [next] { next({}); });
    });
    // 3. and 4. The desktop shell and its notifications swallow their own failures.
    add("desktop shell",
        [this](const Next &next) { DesktopShell::instance().init(this, [next] { next({}); }); });
    add("desktop notifier",
        [this](const Next &next) { DesktopNotifier::instance().init(this, [next] { next({}); }); });
    // 5.
    add("stored language", [this](const Next &next) {
        m_language = PrefUtils::getlanguage();
        next({});
    });
    // 6.
    add("sqlite", [](const Next &next) {
        QString error;
        next(SqliteEngine::load(&error) ? QString() : error);
    });
    // 7.
    add("translations", [this](const Next &next) {
        TranslationService::instance().initialize(m_language, this, [next] { next({}); });
    });
    // 8. A damaged preferences file starts empty; that does not stop the app.
    add("preference store", [](const Next &next) {
        if (!PrefStore::init()) {
            qCWarning(lcStartup) << "the preferences could not be read; starting with none";
        }
        next({});
    });
    // 9.
    add("device storage", [](const Next &next) {
        QString error;
        next(DeviceStorage::init(&error) ? QString() : error);
    });
    // 10.
    add("orientations", [this](const Next &next) {
        SystemChrome::setPreferredOrientations(
            SystemChrome::orientationsForWidth(firstViewWidth(m_host.window)));
        next({});
    });
    // 11.
    add("primary colour", [](const Next &next) {
        if (const auto colour = PrefUtils::getprimarycolor()) {
            appPrimaryColor = *colour;
        }
        // The stored theme, and from now on the system's changes while it follows them.
        ThemeChoice::applyAtStartup();
        next({});
    });
    // 12.
    add("system bars", [](const Next &next) {
        SystemUiOverlayStyle style;
        style.statusBarColor = QStringLiteral("#00FFFFFF");
        style.statusBarDarkBrightness = true;
        style.statusBarLightIcons = true;
        style.statusBarContrastEnforced = false;
        style.navigationBarColor =
            appIsDark ? QStringLiteral("#1D262C") : QStringLiteral("#FFFFFF");
        style.navigationBarDividerColor = style.navigationBarColor;
        style.navigationBarLightIcons = appIsDark;
        style.navigationBarContrastEnforced = true;
        SystemChrome::setSystemUIOverlayStyle(style);
        next({});
    });
    // 13. The shared clients validate certificates the standard way; nothing to relax.
    add("http clients", [](const Next &next) {
        HttpClientFactory::jsonClient();
        HttpClientFactory::multipartClient();
        next({});
    });
    // 14.
    add("wifi printer watcher", [](const Next &next) {
        WifiPrinterAutoConnect::start();
        next({});
    });
    // 15. Attached once per process; a failing tap handling leaves it attached.
    add("notification listener", [this](const Next &next) {
        QPointer<StartupSequence> self(this);
        NotificationTapListener::attach([self](const QString &payload) {
            ProviderContainer &container = appContainer();
            const auto outcome = NotificationService::handleNotificationTap(
                payload, container.read(localDbProvider), container.read(authProvider),
                container.read(chatUserListProvider));
            if (self) {
                self->record(QStringLiteral("tap:") + tapOutcomeName(outcome));
            }
        });
        next({});
    });
    // 16.
    add("connectivity watchdog", [this](const Next &next) {
        ConnectivityGuard &guard =
            m_host.watchdog != nullptr ? *m_host.watchdog : ConnectivityGuard::instance();
        QPointer<QWidget> window = m_host.window;
        NoInternetSheet::attachToWatchdog(guard, [window] { return window.data(); });
        guard.start();
        next({});
    });
    // 17. The container exists before the root screen and outlives it.
    add("root application", [this](const Next &next) {
        ProviderContainer &container = appContainer();
        registerAppScreens();
        installSettleWiring();
        installProductFormScanner();
        ProductFormScreens::openFromCommandLine(m_host.arguments);
        installBillEntryWiring();
        connectSettingsProvider(container);
        installHomeServices();
        openDeviceScreensFromCommandLine(m_host.arguments);
        BusinessProfileScreens::openFromCommandLine(m_host.arguments);
        QString first = QStringLiteral("/");
        if (m_host.arguments.contains(ComponentGallery::commandLineSwitch())) {
            first = ComponentGallery::routeName();
        } else if (m_host.arguments.contains(PrinterSettingsScreen::commandLineSwitch())) {
            // After the splash, once the device's rights are read, through the route's gate.
            bootNavigationComplete().whenComplete(nullptr, [] {
                if (Navigator *root = navigatorKey.currentState()) {
                    root->pushNamed(PrinterSettingsScreen::pageName());
                }
            });
        }
        m_root = new MyApp(m_host.window, first);
        if (m_host.setContent) {
            m_host.setContent(m_root);
        }
        next({});
    });

    return steps;
}

MyApp *StartupSequence::root() const {
    return m_root.data();
}

void StartupSequence::run() {
    if (m_started) {
        return;
    }
    m_started = true;
    m_steps = steps();
    runStep(0);
}

void StartupSequence::runStep(std::size_t index) {
    if (index >= m_steps.size()) {
        m_finished = true;
        qCDebug(lcStartup) << "start-up finished";
        Q_EMIT finished(true);
        return;
    }
    const QString name = m_steps[index].name;
    record(QStringLiteral("begin:") + name);
    auto called = std::make_shared<bool>(false);
    m_steps[index].run([this, index, name, called](const QString &error) {
        if (*called) {
            return;
        }
        *called = true;
        if (!error.isEmpty()) {
            record(QStringLiteral("failed:") + name);
            m_finished = true;
            m_failedStep = name;
            m_error = error;
            qCCritical(lcStartup) << "start-up stopped at" << name << ":" << error;
            Q_EMIT finished(false);
            return;
        }
        record(QStringLiteral("end:") + name);
        runStep(index + 1);
    });
}

void StartupSequence::record(const QString &event) const {
    qCDebug(lcStartup) << event;
    if (m_recorder) {
        m_recorder(event);
    }
}
