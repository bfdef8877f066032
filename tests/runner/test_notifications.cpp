/*
 * Runs the local notifications plugin against a D-Bus of its own, in both directions: a show call
 * from the app side becomes Notify on the bus, and an ActionInvoked signal comes back as
 * onNotificationTap. AppSide plays the application on the messenger, PrivateBus starts the daemon
 * and FakeNotificationServer answers under the service name. The id the server returns is what a
 * later signal has to carry to count as a tap. For initialize to succeed, the bus has to run and
 * the server has to be registered first. Tests that need the bus are skipped when it cannot be
 * started.
 */
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include "engine/BinaryMessenger.h"
#include "engine/ChannelNames.h"
#include "engine/PluginRegistrar.h"
#include "runner/plugins/local_notifications/FreedesktopNotifications.h"
#include "runner/plugins/local_notifications/LocalNotificationsPlugin.h"
#include "shared/PrivateSessionBus.h"

using engine::Json;
using runner::FreedesktopNotifications;

namespace {

constexpr char kPath[] = "/org/freedesktop/Notifications";
// The fake server repeats this text in Q_CLASSINFO, which takes a literal; the two have to stay
// equal, or calls and signals would use different interfaces.
constexpr char kInterface[] = "org.freedesktop.Notifications";

// Just enough of a notification server to raise notifications and report taps.
class FakeNotificationServer final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    QStringList titles;
    // Raised before it is returned, so the first notification gets 41.
    uint lastId = 40;

public Q_SLOTS:
    // Qt picks the slot for an incoming call by its parameter types, so unused ones may go unnamed
    // but not be left out. The fourth argument is the title.
    uint Notify(const QString &, uint, const QString &, const QString &summary, const QString &,
                const QStringList &, const QVariantMap &, int) {
        titles.append(summary);
        return ++lastId;
    }
    // The return value is the first output and each reference parameter a further one, so the
    // reply carries four strings.
    QString GetServerInformation(QString &vendor, QString &version, QString &specVersion) {
        vendor = QStringLiteral("Tandiro tests");
        version = QStringLiteral("1");
        specVersion = QStringLiteral("1.2");
        return QStringLiteral("fake-notifications");
    }
    QStringList GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }
    void CloseNotification(uint) {}
};

// A bus of our own, so the test neither needs nor disturbs the user's session.
class PrivateBus {
public:
    // Ends the daemon before the members go, so that it is no longer using m_dir when that folder
    // is removed.
    ~PrivateBus() {
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.terminate();
            m_daemon.waitForFinished(3000);
        }
    }

    // Returns false with the reason in why if the daemon is missing, its configuration cannot be
    // written or no address arrives; the callers then skip their test.
    bool start(QString *why) {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty()) {
            *why = QStringLiteral("dbus-daemon is not installed");
            return false;
        }
        QFile config(m_dir.filePath("bus.conf"));
        if (!config.open(QIODevice::WriteOnly)) {
            *why = config.errorString();
            return false;
        }
        config.write(shoptest::privateSessionBusConfig(m_dir.path()));
        // Closed before the start, so the daemon reads the complete file and not one still held in
        // a buffer.
        config.close();
        // With --nofork the daemon stays the child of this QProcess, so the destructor can end it.
        // --print-address=1 writes the bus address to standard output, where it is read below.
        m_daemon.start(daemon,
                       {"--config-file=" + config.fileName(), "--nofork", "--print-address=1"});
        // A started process is not yet a usable bus. The address line is the sign that it is
        // listening, so a whole line is awaited as well.
        if (!m_daemon.waitForStarted(5000) ||
            !QTest::qWaitFor([this] { return m_daemon.canReadLine(); }, 5000)) {
            *why = QStringLiteral("dbus-daemon did not start: ") +
                   QString::fromLocal8Bit(m_daemon.readAllStandardError());
            return false;
        }
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        return true;
    }

    // Each name gives a separate connection with its own identity on the bus, so one process can
    // be service, client and stranger at once. Qt keeps connections by name for the whole process:
    // a test reusing a name would get the earlier one, to a bus that has already ended.
    QDBusConnection connect(const QString &name) const {
        return QDBusConnection::connectToBus(m_address, name);
    }

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
};

struct AppSide {
    engine::BinaryMessenger messenger;
    // Takes the address of messenger, which therefore has to stay declared above it.
    engine::MethodChannel channel{&messenger, QLatin1String(engine::channels::kLocalNotifications),
                                  engine::BinaryMessenger::Side::App};
    QList<Json> taps;

    AppSide() {
        channel.setMethodCallHandler(
            [this](const engine::MethodCall &call, engine::MethodResult result) {
                if (call.method == "onNotificationTap") {
                    taps.append(call.arguments);
                }
                // Calls other than a tap get a success too, so the plugin is not left without a
                // reply.
                result.success();
            });
    }
    // Waits by running the event loop, not by sleeping: the fake server lives in this same thread
    // and could not answer otherwise. Without a reply in eight seconds it warns and returns a
    // default response.
    engine::MethodResponse call(const QString &method, const Json &args = nullptr) {
        engine::MethodResponse response;
        bool done = false;
        channel.invokeMethod(method, args, [&](const engine::MethodResponse &r) {
            response = r;
            done = true;
        });
        if (!QTest::qWaitFor([&] { return done; }, 8000)) {
            qWarning("no answer to %s", qPrintable(method));
        }
        return response;
    }
};

// The message is the same whichever connection sends it; only the sender's identity on the bus
// differs. The id has to be a uint and the key a QString to give the signal its expected types.
void emitActionInvoked(QDBusConnection &bus, uint id, const QString &key) {
    QDBusMessage signal =
        QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("ActionInvoked"));
    signal << id << key;
    bus.send(signal);
}

QString dump(const Json &json) {
    return QString::fromStdString(json.dump());
}

}  // namespace

class NotificationsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theNotifyCallCarriesTheNotification() {
        // The message is only built, not sent, so this test needs no bus.
        const QDBusMessage message =
            FreedesktopNotifications::notifyMessage("Tandiro", "Order ready", "Table 4");
        QCOMPARE(message.service(), QString("org.freedesktop.Notifications"));
        QCOMPARE(message.path(), QString(kPath));
        QCOMPARE(message.interface(), QString(kInterface));
        QCOMPARE(message.member(), QString("Notify"));
        const QList<QVariant> args = message.arguments();
        QCOMPARE(args.size(), 8);
        // The wire types of Notify (susssasa{sv}i); the fake service only answers those.
        const QList<int> types{QMetaType::QString,     QMetaType::UInt,    QMetaType::QString,
                               QMetaType::QString,     QMetaType::QString, QMetaType::QStringList,
                               QMetaType::QVariantMap, QMetaType::Int};
        for (int i = 0; i < 8; ++i) {
            QCOMPARE(args[i].userType(), types[i]);
        }
        QCOMPARE(args[0].toString(), QString("Tandiro"));
        QCOMPARE(args[1].toUInt(), 0u);  // a new notification, replacing none
        QCOMPARE(args[3].toString(), QString("Order ready"));
        QCOMPARE(args[4].toString(), QString("Table 4"));
        // Actions come in pairs of key and label. The key "default" is the one that the service
        // sends back for a click, as in the tap test below.
        QCOMPARE(args[5].toStringList(), QStringList({"default", "Open"}));
        QCOMPARE(args[6].toMap().value("desktop-entry").toString(), QString("tandiro"));
        // Leaves it to the server how long the notification is shown.
        QCOMPARE(args[7].toInt(), -1);
    }

    void aTapReachesTheApplicationOnlyFromTheService() {
        PrivateBus bus;
        QString why;
        if (!bus.start(&why)) {
            QSKIP(qPrintable("No private D-Bus for the notification service: " + why));
        }
        QDBusConnection service = bus.connect("service");
        FakeNotificationServer server;
        // The object is exported before the name is claimed, so whoever finds the service also
        // finds the object behind it.
        QVERIFY(service.registerObject(kPath, &server, QDBusConnection::ExportAllSlots));
        QVERIFY(service.registerService("org.freedesktop.Notifications"));
        QDBusConnection spoofer = bus.connect("spoofer");
        QVERIFY(spoofer.isConnected());

        AppSide app;
        engine::PluginRegistrar registrar("LocalNotificationsPlugin", &app.messenger, nullptr);
        // Declared after app and the registrar, whose addresses it is given, so it is destroyed
        // before them. The backend gets its own connection, apart from service and spoofer.
        runner::LocalNotificationsPlugin plugin(
            &registrar, std::make_unique<FreedesktopNotifications>(bus.connect("client")), nullptr);
        const engine::MethodResponse initialized =
            app.call("initialize", Json{{"appName", "Tandiro"},
                                        {"appUserModelId", "com.tandiro.desktop"},
                                        {"guid", "{BD11403A-C329-480D-8267-10673A809AD3}"}});
        QVERIFY2(initialized.ok(), qPrintable(initialized.errorMessage));

        const engine::MethodResponse shown =
            app.call("show", Json{{"title", "Order ready"},
                                  {"body", "Table 4"},
                                  {"payload", "{\"type\":\"kitchen_order\"}"}});
        QVERIFY2(shown.ok(), qPrintable(shown.errorMessage));
        // The id given out by the fake server: 41, as this is its first notification.
        const uint id = shown.value.get<uint>();
        QCOMPARE(server.titles, QStringList({"Order ready"}));

        // Not from the service, not the click, not ours: none of these is a tap.
        emitActionInvoked(spoofer, id, "default");
        emitActionInvoked(service, id, "Open-other");
        // With id 41 this is 141, which the server has not given out.
        emitActionInvoked(service, id + 100, "default");
        QTest::qWait(300);  // none of them is to tap: a bounded look
        QVERIFY(app.taps.isEmpty());

        // The same id and key as the spoofer's signal; only the sender is different.
        emitActionInvoked(service, id, "default");
        QVERIFY(QTest::qWaitFor([&] { return app.taps.size() == 1; }, 5000));
        // The payload is JSON text but travels as a plain string: it comes back unparsed, with its
        // quotes escaped.
        QCOMPARE(dump(app.taps[0]),
                 QString("{\"payload\":\"{\\\"type\\\":\\\"kitchen_order\\\"}\"}"));

        const engine::MethodResponse bare = app.call("show", Json{{"title", "Hello"}});
        QVERIFY(bare.ok());
        emitActionInvoked(service, bare.value.get<uint>(), "default");
        QVERIFY(QTest::qWaitFor([&] { return app.taps.size() == 2; }, 5000));
        // Without a payload the tap is still reported, with the key present and null. The count of
        // two also shows that the first tap was not delivered twice.
        QCOMPARE(dump(app.taps[1]), QString("{\"payload\":null}"));
    }

    void withoutAServiceTheRegistrationFails() {
        PrivateBus bus;
        QString why;
        if (!bus.start(&why)) {
            QSKIP(qPrintable("No private D-Bus for the notification service: " + why));
        }
        AppSide app;
        engine::PluginRegistrar registrar("LocalNotificationsPlugin", &app.messenger, nullptr);
        runner::LocalNotificationsPlugin plugin(
            &registrar, std::make_unique<FreedesktopNotifications>(bus.connect("lonely")), nullptr);
        // The bus itself is running; what is missing is an owner of the notification name, and
        // that alone has to make initialize fail.
        const engine::MethodResponse response = app.call("initialize", Json::object());
        QCOMPARE(int(response.kind), int(engine::MethodResponse::Kind::Error));
        QCOMPARE(response.errorCode, QString("unavailable"));
    }

    // The plugins are registered ahead of the first frame, which must not wait for a bus:
    // the backend asks for it when first used, and once.
    void theBusIsAskedForOnFirstUse() {
        PrivateBus bus;
        QString why;
        if (!bus.start(&why)) {
            QSKIP(qPrintable("No private D-Bus for the notification service: " + why));
        }
        AppSide app;
        int asked = 0;
        engine::PluginRegistrar registrar("LocalNotificationsPlugin", &app.messenger, nullptr);
        runner::LocalNotificationsPlugin plugin(
            &registrar,
            std::make_unique<FreedesktopNotifications>(std::function<QDBusConnection()>([&] {
                // Counts how often the backend asks for its connection.
                ++asked;
                return bus.connect("late");
            })),
            nullptr);
        // The plugin is fully built by now, and the function has not been called.
        QCOMPARE(asked, 0);
        // Both calls fail for want of a service, yet the count has to stay at 1: the connection is
        // kept after a failed initialize and not asked for again.
        for (int i = 0; i < 2; ++i) {
            const engine::MethodResponse response = app.call("initialize", Json::object());
            QCOMPARE(response.errorCode, QString("unavailable"));
        }
        QCOMPARE(asked, 1);
    }
};

// D-Bus and the daemon process need an event loop but no window, so the main without a GUI
// application will do.
QTEST_GUILESS_MAIN(NotificationsTest)
#include "test_notifications.moc"
