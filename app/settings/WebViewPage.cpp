/*
 * Shows a web address in an embedded view, and lists the policy pages that open in such a view.
 * The WebViewPage constructor decides once what the body holds: the web view with a failure page
 * stacked behind it, or a fallback with a browser button. From then on m_controller tells the two
 * cases apart, and the view's hooks drive the progress bar and the switch between view and failure
 * page. AccountPolicy builds a tile for each row of its table, and a tap pushes a new WebViewPage
 * onto the panel navigation.
 */
#include "settings/WebViewPage.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/AppHorizontalAnimation.h"
#include "components/CustomAppBar.h"
#include "components/CustomBackButton.h"
#include "components/MaterialIcon.h"
#include "components/MyButton.h"
#include "components/Regular.h"
#include "components/TapArea.h"
#include "components/ThemePalette.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/gateway/PolicySite.h"
#include "core/shell/BrowserOpener.h"
#include "core/theme/HexColor.h"
#include "settings/SettingScreen.h"
#include "settings/WebContentModule.h"
#include "ui/DotedDivider.h"
#include "ui/NavRoute.h"
#include "ui/Navigator.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/Responsive.h"
#include "ui/TranslateContextX.h"

namespace {

// Shared by both pages' paintEvent, which ask at each paint, so a repaint after a theme change
// takes the new colour.
QColor webPageBackground() {
    return appIsDark ? HexColor(QStringLiteral("#1D262C")) : QColor(Qt::white);
}

}  // namespace

QString WebViewPage::_ensureValidUrl(const QString &address) {
    if (address.isEmpty() || address.startsWith(QLatin1String("http://")) ||
        address.startsWith(QLatin1String("https://"))) {
        return address;
    }
    return QStringLiteral("https://") + address;
}

// m_address keeps the text exactly as given; the completed form is worked out where it is loaded
// or shown.
WebViewPage::WebViewPage(const QString &address, const QString &title, QWidget *parent)
    : QWidget(parent), m_address(address) {
    setObjectName(QStringLiteral("WebViewPage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *more = new QToolButton(this);
    more->setObjectName(QStringLiteral("WebViewMenu"));
    more->setAutoRaise(true);
    more->setPopupMode(QToolButton::InstantPopup);
    more->setText(QStringLiteral("\u22EE"));
    QFont dots = more->font();
    dots.setPixelSize(24);
    more->setFont(dots);
    ThemePalette::followStyle(more, [] {
        return QStringLiteral("QToolButton{color:%1;border:none;}")
            .arg(appIsDark ? QStringLiteral("#FFFFFF") : QStringLiteral("#1D262C"));
    });
    // setMenu() does not take ownership, so the button is made the menu's parent and deletes it.
    m_menu = new QMenu(more);
    QAction *browser = m_menu->addAction(QStringLiteral("Open in Browser"));
    browser->setData(QStringLiteral("browser"));
    connect(browser, &QAction::triggered, this, &WebViewPage::openInBrowser);
    more->setMenu(m_menu);

    auto *backArea = new TapArea([this] { back(); });
    backArea->setObjectName(QStringLiteral("WebViewBack"));
    auto *backLayout = new QHBoxLayout(backArea);
    backLayout->setContentsMargins(0, 0, 0, 0);
    auto *backButton = new CustomBackButton({.onTap = [this] { back(); }, .showOnWide = true});
    // Mouse presses pass through to backArea, so the whole area reacts and one tap does not run
    // back() twice.
    backButton->setAttribute(Qt::WA_TransparentForMouseEvents);
    backLayout->addWidget(backButton);
    column->addWidget(new CustomAppBar(
        backArea,
        {.title = title, .title_center = true, .actions = {more}, .backbuttonshowintablet = true},
        this));

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("WebViewProgress"));
    m_progress->setRange(0, 100);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(3);
    ThemePalette::followStyle(m_progress, [] {
        return QStringLiteral(
                   "QProgressBar{border:none;background:transparent;}"
                   "QProgressBar::chunk{background:%1;}")
            .arg(appPrimaryColor);
    });
    m_progress->hide();
    column->addWidget(m_progress);

    auto *body = new QWidget(this);
    m_body = new QStackedLayout(body);
    column->addWidget(body, 1);

    // The address as given must pass the browser's check, and its completed form must parse
    // strictly and have a host. An empty address stays empty, has no host and so ends in the
    // fallback.
    const QString loads = _ensureValidUrl(address);
    const QUrl url(loads, QUrl::StrictMode);
    // Only a web address loads inside the page, as only one leaves for the browser.
    if (BrowserOpener::acceptedUrl(address).isValid() && url.isValid() && !url.host().isEmpty()) {
        // The hooks belong to the view and may be called when the page is already going, hence the
        // guarded pointer instead of this.
        QPointer<WebViewPage> self(this);
        WebContent::Hooks hooks;
        hooks.progress = [self](int percent) {
            if (self) {
                self->m_progress->setValue(percent);
                // 99 still shows the bar and 100 hides it; loadFinished() hides it too, for loads
                // that end earlier.
                self->m_progress->setVisible(percent < 100);
            }
        };
        hooks.finished = [self](bool ok) {
            if (self) {
                self->loadFinished(ok);
            }
        };
        m_controller = WebContentModule::create(body, std::move(hooks));
    }
    // Null here means either that the address was refused above or that create() had no view to
    // give; both get the fallback, and m_failure then stays null.
    if (m_controller) {
        m_controller->widget()->setObjectName(QStringLiteral("WebViewContent"));
        m_body->addWidget(m_controller->widget());
        // Built before load(), since loadFinished() may switch to it as soon as the load reports.
        // The view was added first, and a stacked layout shows its first widget until told
        // otherwise.
        m_failure = buildFailure();
        m_body->addWidget(m_failure);
        m_progress->show();
        m_controller->load(url);
    } else {
        m_body->addWidget(buildFallback(loads));
    }
}

// Shows the completed address, while the button opens m_address through openInBrowser().
QWidget *WebViewPage::buildFallback(const QString &shownAddress) {
    auto *fallback = new QWidget(this);
    fallback->setObjectName(QStringLiteral("WebViewFallback"));
    auto *inner = new QVBoxLayout(fallback);
    inner->setContentsMargins(24, 24, 24, 24);
    // With twice the stretch below, the content sits above the middle: of 300 spare pixels, 100 go
    // above it and 200 below.
    inner->addStretch(1);
    auto *shown = new Regular(shownAddress, 14, {.lines = 4}, fallback);
    shown->setObjectName(QStringLiteral("WebViewAddress"));
    inner->addWidget(shown, 0, Qt::AlignHCenter);
    inner->addSpacing(16);
    auto *open = new MyButton(
        appPrimaryColor, QStringLiteral("Open in Browser"), QStringLiteral("#FFFFFF"),
        {.onclick = [this] { openInBrowser(); }, .height = 44, .width = 220}, fallback);
    open->setObjectName(QStringLiteral("WebViewOpenInBrowser"));
    open->followAccent();
    inner->addWidget(open, 0, Qt::AlignHCenter);
    inner->addStretch(2);
    return fallback;
}

// Made once and kept in the stack, so a failed load only has to switch to it; Retry goes through
// reload(), which brings the view back to the front.
QWidget *WebViewPage::buildFailure() {
    auto *failure = new QWidget(this);
    failure->setObjectName(QStringLiteral("WebViewError"));
    auto *inner = new QVBoxLayout(failure);
    inner->setContentsMargins(24, 24, 24, 24);
    inner->addStretch(1);
    auto *said = new Regular(QStringLiteral("This page could not be loaded"), 16, {}, failure);
    said->setObjectName(QStringLiteral("WebViewErrorText"));
    inner->addWidget(said, 0, Qt::AlignHCenter);
    inner->addSpacing(8);
    auto *shown = new Regular(_ensureValidUrl(m_address), 13, {.lines = 4}, failure);
    inner->addWidget(shown, 0, Qt::AlignHCenter);
    inner->addSpacing(16);
    auto *retry =
        new MyButton(appPrimaryColor, QStringLiteral("Retry"), QStringLiteral("#FFFFFF"),
                     {.onclick = [this] { reload(); }, .height = 44, .width = 220}, failure);
    retry->setObjectName(QStringLiteral("WebViewRetry"));
    retry->followAccent();
    inner->addWidget(retry, 0, Qt::AlignHCenter);
    inner->addSpacing(8);
    auto *open =
        new MyButton(appPrimaryColor, QStringLiteral("Open in Browser"), QStringLiteral("#FFFFFF"),
                     {.onclick = [this] { openInBrowser(); }, .height = 44, .width = 220}, failure);
    open->setObjectName(QStringLiteral("WebViewOpenInBrowser"));
    open->followAccent();
    inner->addWidget(open, 0, Qt::AlignHCenter);
    inner->addStretch(2);
    return failure;
}

// Needs both stacked widgets, which exist together whenever there is a view.
void WebViewPage::loadFinished(bool ok) {
    m_progress->hide();
    m_body->setCurrentWidget(ok ? m_controller->widget() : m_failure);
}

// Does nothing on the fallback page, which has no view. The bar goes back to 0 before it is shown,
// so the last load's value does not appear.
void WebViewPage::reload() {
    if (!m_controller) {
        return;
    }
    m_body->setCurrentWidget(m_controller->widget());
    m_progress->setValue(0);
    m_progress->show();
    m_controller->load(QUrl(_ensureValidUrl(m_address), QUrl::StrictMode));
}

void WebViewPage::openInBrowser() {
    // The address as the page was given it; one that is not a web address is refused.
    BrowserOpener::open(m_address);
}

// History counts only while the web view is in front: from the failure page, back leaves at once
// even if the view could go back.
void WebViewPage::back() {
    if (m_controller && m_body->currentWidget() == m_controller->widget() &&
        m_controller->canGoBack()) {
        m_controller->goBack();
        return;
    }
    if (Responsive::isMobile(this)) {
        if (NavRoute *route = NavRoute::of(this)) {
            route->close();
        }
        return;
    }
    PanelNavigationProvider *panel = appContainer().read(panelNavProvider);
    // Pops only when this page is the panel's top entry; otherwise pop() would remove some other
    // screen.
    const auto top = panel->current();
    if (top && top->screen == this) {
        panel->pop();
    } else if (NavRoute *route = NavRoute::of(this)) {
        // Opened as a window route (the sign-in screen's links): that route closes.
        route->close();
    }
}

void WebViewPage::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), webPageBackground());
}

// Row order is the order on screen. The key serves as translation key and as part of the tile's
// object name, and the path is appended to the site's origin.
const QList<AccountPolicy::Row> &AccountPolicy::rows() {
    static const QList<Row> table{
        {"terms", "assets/svg/termsandconditionsvg.svg", "terms", "terms-and-condition"},
        {"refund", "assets/images/returnsvg.svg", "refund", "refund-policy"},
        {"contactus", "assets/images/callicon.svg", "contactus", "contact-us"},
        {"aboutus", "assets/svg/businessAdd.svg", "aboutus", "about-us"},
    };
    return table;
}

AccountPolicy::AccountPolicy(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("AccountPolicy"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new CustomAppBar(
        new CustomBackButton({.showOnWide = true}),
        {.title = TranslateContextX::tr(this, QStringLiteral("compliance")), .title_center = false},
        this));
    auto *list = new QVBoxLayout();
    list->setContentsMargins(16, 8, 16, 8);
    list->setSpacing(0);
    int index = 0;
    for (const Row &row : rows()) {
        const QString key = QString::fromLatin1(row.key);
        const QString title = TranslateContextX::tr(this, key);
        const QString pageName = QString::fromLatin1(row.pageName);
        const QString path = QString::fromLatin1(row.path);
        // The handler runs long after the loop has ended, so it holds copies of its strings. The
        // page is made on the tap, a new one each time, so no web view is created just by showing
        // the list.
        QWidget *tile = SettingScreen::settingsRow(
            title, title, {.icon = QString::fromLatin1(row.icon), .ontap = [pageName, path, title] {
                               appContainer()
                                   .read(panelNavProvider)
                                   ->push(pageName,
                                          new WebViewPage(PolicySite::origin() + path, title));
                           }});
        tile->setObjectName(QStringLiteral("PolicyRow:") + key);
        list->addWidget(new AppHorizontalAnimation(tile, index, this));
        // Dividers follow rows 0, 1 and 2 but not the last, 3. The bound is tied to the table's
        // four rows and has to change with their number.
        if (index < 3) {
            list->addWidget(dotedDivider(this, {}, 6, 6));
        }
        list->addSpacing(10);
        ++index;
    }
    column->addLayout(list);
    column->addStretch(1);
}

void AccountPolicy::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), webPageBackground());
}
