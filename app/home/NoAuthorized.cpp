/*
 * Tells the user that an activity is refused and offers two ways out: signing out from the app
 * bar, or Back. Back depends on the dynamic property "refused". Without it the page counts as the
 * shell's root and Back asks the application to exit; with it, Back looks for whatever holds the
 * page (panel stack, module, window page, own route) and closes the first match.
 */
#include "home/NoAuthorized.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QVBoxLayout>

#include "auth/AuthProvider.h"
#include "components/CustomAppBar.h"
#include "components/HeaderServices.h"
#include "components/Loading.h"
#include "components/MaterialIcon.h"
#include "components/MyButton.h"
#include "components/Regular.h"
#include "components/Semibold.h"
#include "components/TapArea.h"
#include "core/base/AppPaths.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/i18n/TranslateX.h"
#include "core/preferences/PrefUtils.h"
#include "home/BottomBar.h"
#include "home/SessionReset.h"
#include "home/SignOutDialog.h"
#include "link/ChatUserListProvider.h"
#include "ui/AdaptiveSheet.h"
#include "ui/NavRoute.h"
#include "ui/Navigator.h"
#include "ui/NavigatorKey.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/Util.h"

namespace {

// The accent reads on the light page; the dark palette's accent is black, so white there.
QColor noAuthAccentInk() {
    return QColor(appIsDark ? QStringLiteral("#FFFFFF") : appPrimaryColor);
}

// An icon that runs an action when clicked.
class NoAuthIconAction final : public TapArea {
public:
    NoAuthIconAction(const QString &name, std::function<void()> tap, QWidget *parent = nullptr)
        : TapArea(std::move(tap), parent) {
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        // The colour is handed over as a function, not a value, so it can be worked out again when
        // the theme changes.
        layout->addWidget(
            (new MaterialIcon(name, 24, {}, this))->followThemeColor(noAuthAccentInk));
    }
};

}  // namespace

NoAuthorized::NoAuthorized(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("NoAuthorized"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *logout =
        new NoAuthIconAction(QStringLiteral("exit_to_app"), [this] { _showLogoutDialog(); });
    logout->setObjectName(QStringLiteral("NoAuthorizedLogout"));
    column->addWidget(new CustomAppBar(Util::buildBrandRow(), {.actions = {logout}}, this));

    auto *body = new QVBoxLayout();
    body->setContentsMargins(24, 24, 24, 24);
    body->setSpacing(16);
    body->addStretch(1);
    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("NoAuthorizedPicture"));
    const QPixmap pixmap(AppPaths::asset(QStringLiteral("img/noauthoripng.png")));
    // If the image does not load the label stays empty, but its fixed height below keeps the
    // layout the same.
    if (!pixmap.isNull()) {
        picture->setPixmap(pixmap.scaledToHeight(200, Qt::SmoothTransformation));
    }
    picture->setFixedHeight(200);
    picture->setAlignment(Qt::AlignCenter);
    body->addWidget(picture);
    auto *text = new Regular(message(), 20, {.color = noAuthAccentInk().name()}, this);
    text->followThemeColor(noAuthAccentInk);
    text->setObjectName(QStringLiteral("NoAuthorizedText"));
    body->addWidget(text);
    body->addStretch(1);
    auto *back = new MyButton(appPrimaryColor, QStringLiteral("Back"), QStringLiteral("#FFFFFF"),
                              {.onclick = [this] { _back(); }}, this);
    back->followAccent();
    back->setObjectName(QStringLiteral("NoAuthorizedBack"));
    body->addWidget(back);
    column->addLayout(body, 1);
}

// Only the property's presence counts: even a value of false makes this a refusal. It is read on
// each call, so it can be set after construction.
bool NoAuthorized::isRefusal() const {
    return property("refused").isValid();
}

void NoAuthorized::_back() {
    if (!isRefusal()) {
        // The home shell's root for a device without the point of sale: back leaves the app.
        if (BottomBar::exitApplication()) {
            BottomBar::exitApplication()();
        }
        return;
    }
    // Standing in for a refused screen: back leaves this page, wherever it was opened.
    PanelNavigationProvider *panel = appContainer().read(panelNavProvider);
    // The panel may hold this page directly or inside a wrapper, so ancestors match too. Entries
    // without a screen are skipped.
    const auto holds = [this](const PanelPage &page) {
        return page.screen != nullptr && (page.screen == this || page.screen->isAncestorOf(this));
    };
    // The search runs on a local copy and returns right after popping, so changing the panel's
    // stack cannot upset the loop.
    const QList<PanelPage> stack = panel->stack();
    for (qsizetype i = 0; i < stack.size(); ++i) {
        if (holds(stack[i])) {
            // This page and any opened over it; the pages under it stay.
            qsizetype left = stack.size();
            // The predicate ignores the page and counts down from the stack size. With three pages
            // and this one at index 1, it sees 3 and 2 (both popped), then 1, which stops it with
            // only index 0 left. It must therefore be asked once per page.
            panel->popUntil([&left, i](const PanelPage &) { return left-- <= i; });
            return;
        }
    }
    if (const auto module = panel->modulePage(); module && holds(*module)) {
        panel->closeModule();
        return;
    }
    if (HeaderServices::leaveWindowPageOf(this)) {
        return;
    }
    // A route of its own (a sheet's or a dialog's), never the one holding the home shell
    // nor the last one of its navigator.
    if (NavRoute *route = NavRoute::of(this); route != nullptr && route->content() == this &&
                                              route->navigator() != nullptr &&
                                              route->navigator()->count() > 1) {
        route->close();
    }
}

QString NoAuthorized::message() {
    return QStringLiteral("You Are Not Authorized For This Activity.Please Contact Admin!");
}

void NoAuthorized::_showLogoutDialog() {
    // The sheet opens from the root navigator's context, not from this page, so it does not depend
    // on where the page is embedded.
    Util::showAdaptiveSheet(navigatorKey.currentContext(),
                            [](QWidget *parent) {
                                return new SignOutDialog(
                                    {}, {}, false, &SignOutDialog::resetWhenSignedOut, parent);
                            },
                            {}, {.showCloseButton = false});
}

void NoAuthorized::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // The theme flag is read at each paint, so a repaint is enough to pick up a theme change.
    painter.fillRect(rect(), appIsDark ? QColor(0x1D, 0x26, 0x2C) : QColor(Qt::white));
}
