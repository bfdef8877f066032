#include "boot/Splashsreen.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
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
#include "core/theme/AppFonts.h"
#include "engine/LogCategory.h"
#include "link/ChatUserListProvider.h"
#include "state/CommonProvider.h"
#include "state/PermissionProvider.h"
#include "storage/LocalDbProvider.h"
#include "ui/AppRoutes.h"

TANDIRO_LOGGING_CATEGORY(lcSplash, "tandiro.splash")

namespace {

const Provider<std::chrono::milliseconds> splashBootDelay{
    "splashBootDelay", [] { return new std::chrono::milliseconds(Splashsreen::kBootDelay); }};

QLabel *label(const QString &text, const QFont &f, const char *colour, QWidget *parent) {
    auto *l = new QLabel(text, parent);
    l->setFont(f);
    l->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(QLatin1String(colour)));
    return l;
}

}  // namespace

void Splashsreen::setBootDelay(std::chrono::milliseconds delay) {
    *appContainer().read(splashBootDelay) = delay;
}
std::chrono::milliseconds Splashsreen::bootDelay() {
    return *appContainer().read(splashBootDelay);
}

QStringList Splashsreen::brandLetters() {
    return {QStringLiteral("T"), QStringLiteral("A"), QStringLiteral("N"), QStringLiteral("D"),
            QStringLiteral("I"), QStringLiteral("R"), QStringLiteral("O"), QStringLiteral(".")};
}

QString Splashsreen::publisherName() {
    return QStringLiteral("Tandiro Software\nPrivate Limited");
}

Splashsreen::Splashsreen(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Splashsreen"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(QStringLiteral("#FFFFFF")));
    setPalette(p);

    m_centre = new QWidget(this);
    auto *column = new QVBoxLayout(m_centre);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *mark = new QHBoxLayout();
    mark->setSpacing(0);
    const QStringList letters = brandLetters();
    for (int i = 0; i < letters.size(); ++i) {
        const bool stop = i == letters.size() - 1;
        QLabel *letter = label(letters.at(i), AppFonts::systemFont(56, QFont::ExtraBold),
                               stop ? "#FF6B35" : "#336FBF", m_centre);
        letter->setObjectName(QStringLiteral("brandLetter"));
        if (stop) {
            auto *glow = new QGraphicsDropShadowEffect(letter);
            glow->setOffset(0, 0);
            glow->setBlurRadius(12);
            QColor colour(QStringLiteral("#FF6B35"));
            colour.setAlphaF(0.25);
            glow->setColor(colour);
            letter->setGraphicsEffect(glow);
        }
        // The letters stand side by side: a gap inside the mark would split the name.
        mark->addWidget(letter, 0, Qt::AlignBottom);
    }
    column->addLayout(mark);
    column->addSpacing(14);
    QLabel *tagline = label(QStringLiteral("Connect, Communicate and Grow"),
                            AppFonts::systemFont(10, QFont::DemiBold, 3.5), "#A0AEC0", m_centre);
    tagline->setObjectName(QStringLiteral("splashTagline"));
    tagline->setAlignment(Qt::AlignCenter);
    column->addWidget(tagline);

    m_footer = new QWidget(this);
    auto *footer = new QVBoxLayout(m_footer);
    footer->setContentsMargins(0, 0, 0, 0);
    footer->setSpacing(6);
    QLabel *powered = label(QStringLiteral("POWERED BY"),
                            AppFonts::systemFont(9, QFont::DemiBold, 4), "#B0B8C8", m_footer);
    powered->setAlignment(Qt::AlignCenter);
    footer->addWidget(powered);
    QString company = publisherName().toHtmlEscaped();
    company.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    QLabel *publisher = label(
        QStringLiteral("<div style=\"line-height: 150%;\" align=\"center\">%1</div>").arg(company),
        AppFonts::systemFont(13, QFont::Bold, 0.3), "#1A202C", m_footer);
    publisher->setObjectName(QStringLiteral("splashPublisher"));
    publisher->setTextFormat(Qt::RichText);
    publisher->setAlignment(Qt::AlignCenter);
    footer->addWidget(publisher);

    styleSystemBars();
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &Splashsreen::decide);
    // The steps start once the screen has had its first frame.
    QTimer::singleShot(0, this, &Splashsreen::afterFirstFrame);
}

void Splashsreen::styleSystemBars() {
    SystemUiOverlayStyle style = SystemChrome::systemUIOverlayStyle();
    style.statusBarColor = QStringLiteral("#FFFFFF");
    style.statusBarDarkBrightness = false;
    style.statusBarLightIcons = false;
    SystemChrome::setSystemUIOverlayStyle(style);
}

void Splashsreen::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    styleSystemBars();
    placeChildren();
}

void Splashsreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    placeChildren();
}

void Splashsreen::placeChildren() {
    const QSize centre = m_centre->sizeHint();
    m_centre->setGeometry((width() - centre.width()) / 2, (height() - centre.height()) / 2,
                          centre.width(), centre.height());
    const QSize footer = m_footer->sizeHint();
    m_footer->setGeometry(0, height() - 50 - footer.height(), width(), footer.height());
}

namespace {
// Kept for every later link; read before the link handler, so it outlives it.
const Provider<ChatLinkLookup> chatLinkLookup{
    "chatLinkLookup", [] { return new ChatLinkLookup(appContainer().read(chatUserListProvider)); }};
}  // namespace

void Splashsreen::afterFirstFrame() {
    ChatLinkLookup *lookup = appContainer().read(chatLinkLookup);
    DynamicLinkHandler::instance().initialize(lookup, this);
    QTimer::singleShot(0, this, &Splashsreen::afterNextFrame);
}

void Splashsreen::afterNextFrame() {
    SocketManager::instance().setAuthToken(PrefUtils::getToken().value_or(QString()));
    ProviderContainer &container = appContainer();
    CommonProvider *common = container.read(commonProvider);
    ChatUserListProvider *chat = container.read(chatUserListProvider);
    LocalDbProvider *localDb = container.read(localDbProvider);
    common->listenForConnectivityChanges();

    m_token = PrefUtils::getToken();
    // Even an empty stored token starts the socket set-up; only a non-empty one signs in.
    if (m_token) {
        chat->initializeSocket(localDb);
    }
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
    container.read(authProvider)->getUserDetails();
    const QString deviceId = PrefUtils::getdeviceId().value_or(QString());
    PermissionProvider *rights = container.read(permissionProvider);
    rights->loadCachedDevicePermissionOnly(this, [this, rights, deviceId](bool) {
        // Not waited for; a failed one comes back when the realtime connection joins.
        StartupLoads::instance().start(rights, SocketManager::instance().socket(), deviceId);
        AppRoutes::gotoBottomBar(this);
        bootNavigationComplete().complete();
        Q_EMIT navigated(true);
    });
}
