/*
 * Turns a route name into a page on the root navigator and tells the caller when it may go on. The
 * notification handling reaches it through two callbacks that install() stores in the shared
 * router, so install() has to run before a notification can open a page. The plain page at the end
 * serves one of the routes.
 */
#include "home/MyRouter.h"

#include <QCoreApplication>
#include <QPainter>
#include <QVBoxLayout>

#include "components/Semibold.h"
#include "notifications/NotificationService.h"
#include "ui/Navigator.h"
#include "ui/NavigatorKey.h"
#include "ui/ScreenRegistry.h"

// The name only selects a builder and whether to wait; the push happens further down. A name that
// matches no branch leaves the builder empty, and that is how it is recognised.
void MyRouter::navigate(const QString &name, Completion<> done) {
    Navigator *root = navigatorKey.currentState();
    Navigator::WidgetBuilder builder;
    bool waits = false;
    if (name == QLatin1String("running_order")) {
        builder = [](QWidget *) {
            // Mini-tab 1 is the running orders.
            return ScreenRegistry::make(ScreenKey::RestroTable{1}, "MyRouter running_order");
        };
    } else if (name == QLatin1String("kitchen_order")) {
        builder = [](QWidget *) {
            return ScreenRegistry::make(ScreenKey::KitchenDisplayScreen{},
                                        "MyRouter kitchen_order");
        };
    } else if (name == QLatin1String("settings")) {
        waits = true;
        builder = [](QWidget *) {
            return ScreenRegistry::make(ScreenKey::SettingScreen{}, "MyRouter settings");
        };
    } else if (name == QLatin1String("page")) {
        waits = true;
        builder = [](QWidget *) -> QWidget * { return new NodataPage(QString()); };
    }
    // done still runs when nothing can be opened, so a caller waiting on it is not left hanging.
    if (root == nullptr || !builder) {
        done();
        return;
    }
    if (waits) {
        // The page's result is dropped; only the fact that it closed is passed on.
        root->pushPage(QString(), builder,
                       Completion<QVariant>([done](const QVariant &) { done(); }));
        return;
    }
    root->pushPage(QString(), builder);
    done();
}

void MyRouter::install() {
    NotificationService::Router &router = NotificationService::router();
    router.navigate = [](const QString &name, Completion<> done) {
        navigate(name, std::move(done));
    };
    // The key is read at each call, so install() may run before the navigator exists.
    router.navigatorReady = [] { return navigatorKey.currentState() != nullptr; };
}

NodataPage::NodataPage(const QString &name, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("NodataPage"));
    auto *column = new QVBoxLayout(this);
    auto *text =
        new Semibold(name + QStringLiteral(" is Open"), 18, QStringLiteral("#000000"), {}, this);
    text->setObjectName(QStringLiteral("NodataPageText"));
    column->addStretch(1);
    column->addWidget(text, 0, Qt::AlignCenter);
    column->addStretch(1);
}

void NodataPage::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
}
