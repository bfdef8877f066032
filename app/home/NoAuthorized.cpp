#include "home/NoAuthorized.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QVBoxLayout>

#include "auth/AuthProvider.h"
#include "auth/ChatUserListProvider.h"
#include "components/CustomAppBar.h"
#include "components/Loading.h"
#include "components/MaterialIcon.h"
#include "components/MyButton.h"
#include "components/Regular.h"
#include "components/Semibold.h"
#include "core/base/AppPaths.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/i18n/TranslateX.h"
#include "core/preferences/PrefUtils.h"
#include "home/BottomBar.h"
#include "home/SessionReset.h"
#include "ui/AdaptiveSheet.h"
#include "ui/NavRoute.h"
#include "ui/NavigatorKey.h"
#include "ui/Util.h"

namespace {

// An icon that runs an action when clicked.
class NoAuthIconAction final : public QWidget {
public:
    NoAuthIconAction(const QString &name, std::function<void()> tap, QWidget *parent = nullptr)
        : QWidget(parent), m_tap(std::move(tap)) {
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new MaterialIcon(
            name, 24, QColor(appIsDark ? QStringLiteral("#FFFFFF") : appPrimaryColor), this));
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            m_tap();
        }
    }

private:
    std::function<void()> m_tap;
};

// The sign-out dialog: "cancel" closes it; "yes" signs out, a spinner standing in its
// place while that runs.
class LogoutDialog final : public QWidget {
public:
    explicit LogoutDialog(QWidget *parent) : QWidget(parent) {
        setObjectName(QStringLiteral("LogoutDialog"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(20, 20, 20, 20);
        column->setSpacing(12);
        column->addWidget(
            new MaterialIcon(QStringLiteral("exit_to_app"), 36, QColor(appPrimaryColor), this), 0,
            Qt::AlignHCenter);
        auto *title = new Semibold(
            QStringLiteral("Logout"), 18,
            appIsDark ? QStringLiteral("#FFFFFF") : QStringLiteral("#000000"), {}, this);
        column->addWidget(title);
        auto *text = new Regular(QStringLiteral("Are you sure you want to logout?"), 14, {}, this);
        column->addWidget(text);
        auto *row = new QHBoxLayout();
        row->setSpacing(12);
        auto *cancel =
            new MyButton(QStringLiteral("#FFFFFF"), TranslateX::tr(QStringLiteral("cancel")),
                         QStringLiteral("#1D262C"),
                         {.onclick = [this] { close(); },
                          .height = 44,
                          .bordercolor = QStringLiteral("#C8CDD2")},
                         this);
        cancel->setObjectName(QStringLiteral("LogoutCancel"));
        row->addWidget(cancel, 1);
        m_yes = new MyButton(appPrimaryColor, TranslateX::tr(QStringLiteral("yes")),
                             QStringLiteral("#FFFFFF"),
                             {.onclick = [this] { signOut(); }, .height = 44}, this);
        m_yes->setObjectName(QStringLiteral("LogoutYes"));
        row->addWidget(m_yes, 1);
        m_spinner = new Loading(32, this);
        m_spinner->setObjectName(QStringLiteral("LogoutSpinner"));
        row->addWidget(m_spinner, 1, Qt::AlignCenter);
        column->addLayout(row);
        AuthProvider *auth = appContainer().read(authProvider);
        connect(auth, &AuthProvider::changed, this, &LogoutDialog::follow);
        follow();
    }

private:
    void follow() {
        const bool busy = appContainer().read(authProvider)->isLoggingOut();
        m_yes->setVisible(!busy);
        m_spinner->setVisible(busy);
    }

    void close() {
        if (NavRoute *route = NavRoute::of(this)) {
            route->close();
        }
    }

    void signOut() {
        AuthProvider *auth = appContainer().read(authProvider);
        if (auth->isLoggingOut()) {
            return;
        }
        auth->logout(this, appContainer().read(chatUserListProvider),
                     Completion<bool>(this, [this](bool signedOut) {
                         // A refused sign-out leaves the user signed in with everything
                         // in place; the session ends only once it is really over.
                         const bool sessionGone =
                             PrefUtils::getToken().value_or(QString()).isEmpty();
                         if (signedOut || sessionGone) {
                             resetSession();
                             close();
                         }
                     }));
    }

    MyButton *m_yes;
    Loading *m_spinner;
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
    if (!pixmap.isNull()) {
        picture->setPixmap(pixmap.scaledToHeight(200, Qt::SmoothTransformation));
    }
    picture->setFixedHeight(200);
    picture->setAlignment(Qt::AlignCenter);
    body->addWidget(picture);
    auto *text = new Regular(message(), 20, {.color = appPrimaryColor}, this);
    text->setObjectName(QStringLiteral("NoAuthorizedText"));
    body->addWidget(text);
    body->addStretch(1);
    auto *back = new MyButton(appPrimaryColor, QStringLiteral("Back"), QStringLiteral("#FFFFFF"),
                              {.onclick =
                                   [] {
                                       if (BottomBar::exitApplication()) {
                                           BottomBar::exitApplication()();
                                       }
                                   }},
                              this);
    back->setObjectName(QStringLiteral("NoAuthorizedBack"));
    body->addWidget(back);
    column->addLayout(body, 1);
}

QString NoAuthorized::message() {
    return QStringLiteral("You Are Not Authorized For This Activity.Please Contact Admin!");
}

void NoAuthorized::_showLogoutDialog() {
    Util::showAdaptiveSheet(navigatorKey.currentContext(),
                            [](QWidget *parent) { return new LogoutDialog(parent); }, {},
                            {.showCloseButton = false});
}

void NoAuthorized::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), appIsDark ? QColor(0x1D, 0x26, 0x2C) : QColor(Qt::white));
}
