#include "home/MyRouter.h"

#include <QCoreApplication>
#include <QPainter>
#include <QVBoxLayout>

#include "auth/NotificationService.h"
#include "components/Semibold.h"
#include "ui/Navigator.h"
#include "ui/NavigatorKey.h"
#include "ui/PlaceholderPage.h"

namespace {

QWidget *routeScreenOr(QWidget *screen, const QString &name) {
    return screen != nullptr ? screen : new PlaceholderPage(name);
}

}  // namespace

MyRouter::Screens &MyRouter::screens() {
    static Screens table;
    return table;
}

void MyRouter::navigate(const QString &name, Completion<> done) {
    Navigator *root = navigatorKey.currentState();
    Navigator::WidgetBuilder builder;
    bool waits = false;
    if (name == QLatin1String("running_order")) {
        builder = [](QWidget *) {
            const auto &make = screens().restroTable;
            // Mini-tab 1 is the running orders.
            return routeScreenOr(make ? make(1) : nullptr, QStringLiteral("RestroTable"));
        };
    } else if (name == QLatin1String("kitchen_order")) {
        builder = [](QWidget *) {
            const auto &make = screens().kitchenDisplay;
            return routeScreenOr(make ? make() : nullptr, QStringLiteral("KitchenDisplayScreen"));
        };
    } else if (name == QLatin1String("settings")) {
        waits = true;
        builder = [](QWidget *) {
            const auto &make = screens().settings;
            return routeScreenOr(make ? make() : nullptr, QStringLiteral("SettingScreen"));
        };
    } else if (name == QLatin1String("page")) {
        waits = true;
        builder = [](QWidget *) -> QWidget * { return new NodataPage(QString()); };
    }
    if (root == nullptr || !builder) {
        done();
        return;
    }
    if (waits) {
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
