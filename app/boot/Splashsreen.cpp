/*
 * Shows the brand mark while start-up work is set going in steps, then opens the next screen. The
 * constructor queues afterFirstFrame, which sets up links and queues afterNextFrame; that one
 * prepares the realtime connection, stores the token and starts the timer that ends in decide.
 * Splitting the work over event loop turns lets the window paint in between.
 */
#include "boot/Splashsreen.h"

#include <QLoggingCategory>
#include <QVBoxLayout>

#include "auth/AuthProvider.h"
#include "boot/ChatLinkLookup.h"
#include "boot/StartupLoads.h"
#include "core/async/OneShotSignal.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/deeplinks/DynamicLinkHandler.h"
#include "core/preferences/PrefUtils.h"
#include "core/realtime/SocketManager.h"
#include "core/shell/SystemChrome.h"
#include "engine/LogCategory.h"
#include "link/ChatUserListProvider.h"
#include "splash/SplashLook.h"
#include "state/CommonProvider.h"
#include "state/PermissionProvider.h"
#include "storage/LocalDbProvider.h"
#include "ui/AppRoutes.h"

TANDIRO_LOGGING_CATEGORY(lcSplash, "tandiro.splash")

namespace {

// The delay lives in the app container, so setBootDelay changes the one value that bootDelay
// reads. A change counts only if made before afterNextFrame starts the timer.
const Provider<std::chrono::milliseconds> splashBootDelay{
    "splashBootDelay", [] { return new std::chrono::milliseconds(Splashsreen::kBootDelay); }};

}  // namespace

void Splashsreen::setBootDelay(std::chrono::milliseconds delay) {
    *appContainer().read(splashBootDelay) = delay;
}
std::chrono::milliseconds Splashsreen::bootDelay() {
    return *appContainer().read(splashBootDelay);
}

Splashsreen::Splashsreen(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Splashsreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SplashLook(this));

    styleSystemBars();
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &Splashsreen::decide);
    // The steps start once the screen has had its first frame.
    QTimer::singleShot(0, this, &Splashsreen::afterFirstFrame);
}

void Splashsreen::styleSystemBars() {
    // Starts from the current style, so the fields not set below keep their values.
    SystemUiOverlayStyle style = SystemChrome::systemUIOverlayStyle();
    style.statusBarColor = QStringLiteral("#FFFFFF");
    style.statusBarDarkBrightness = false;
    style.statusBarLightIcons = false;
    SystemChrome::setSystemUIOverlayStyle(style);
}

// Styles the bars again whenever the splash is shown, since another screen may have changed them
// meanwhile.
void Splashsreen::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    styleSystemBars();
}

namespace {
// Kept for every later link; read before the link handler, so it outlives it.
const Provider<ChatLinkLookup> chatLinkLookup{
    "chatLinkLookup", [] { return new ChatLinkLookup(appContainer().read(chatUserListProvider)); }};
}  // namespace

void Splashsreen::afterFirstFrame() {
    ChatLinkLookup *lookup = appContainer().read(chatLinkLookup);
    DynamicLinkHandler::instance().initialize(lookup, this);
    // Using this as the timer's context drops the pending step if the splash is destroyed first.
    QTimer::singleShot(0, this, &Splashsreen::afterNextFrame);
}

void Splashsreen::afterNextFrame() {
    // The token is handed over before initializeSocket below, so the connection is set up with it
    // already in place.
    SocketManager::instance().setAuthToken(PrefUtils::getToken().value_or(QString()));
    ProviderContainer &container = appContainer();
    CommonProvider *common = container.read(commonProvider);
    ChatUserListProvider *chat = container.read(chatUserListProvider);
    LocalDbProvider *localDb = container.read(localDbProvider);
    common->listenForConnectivityChanges();

    // decide works from this copy, so a token stored during the wait does not change the outcome.
    // No token: no socket, sign-in opens. Empty token: socket set-up, sign-in opens. Any other:
    // socket set-up, home shell opens.
    m_token = PrefUtils::getToken();
    // Even an empty stored token starts the socket set-up; only a non-empty one signs in.
    if (m_token) {
        chat->initializeSocket(localDb);
    }
    // The wait is counted from here, after the set-up calls, and is 1000 ms unless setBootDelay
    // changed it.
    m_timer.start(bootDelay());
}

void Splashsreen::decide() {
    if (!m_token || m_token->isEmpty()) {
        qCDebug(lcSplash) << "no one signed in: opening sign-in";
        AppRoutes::gotoLoginScreen(this);
        Q_EMIT navigated(false);
        return;
    }
    qCDebug(lcSplash) << "signed in: loading the user and this device's rights";
    ProviderContainer &container = appContainer();
    // The result is not waited for; the home shell can open before the user's details arrive.
    container.read(authProvider)->getUserDetails();
    const QString deviceId = PrefUtils::getdeviceId().value_or(QString());
    PermissionProvider *rights = container.read(permissionProvider);
    // The cached rights are loaded before the home shell opens. The bool is ignored, so the shell
    // opens whatever the load reports.
    rights->loadCachedDevicePermissionOnly(this, [this, rights, deviceId](bool) {
        // Not waited for; a failed one comes back when the realtime connection joins.
        StartupLoads::instance().start(rights, SocketManager::instance().socket(), deviceId);
        AppRoutes::gotoBottomBar(this);
        // Completed only after the home shell was asked for, and only on this path; the sign-in
        // path returns without it.
        bootNavigationComplete().complete();
        Q_EMIT navigated(true);
    });
}
