#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "runner/platform/PlatformHost.h"
#include "shared/PrivateSessionBus.h"

// The system theme's watch as the runner makes it: the session bus is connected on a worker
// and the watch subscribes once it is there, so a change of the portal's colour scheme
// still reaches the application. The session bus is a private daemon of the test's own.
namespace {

QString g_address;

}  // namespace

class ThemeWatchTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aChangeReachesTheWatchOnceTheBusIsUp() {
        if (g_address.isEmpty()) {
            QSKIP("no private D-Bus daemon");
        }
        const std::unique_ptr<runner::PlatformHost> host = runner::PlatformHost::create();
        host->startServiceConnections();
        QObject context;
        QList<bool> seen;
        host->watchThemeChanges(&context, [&seen](bool dark) { seen.append(dark); });

        QDBusConnection portal = QDBusConnection::connectToBus(g_address, "portal");
        QVERIFY(portal.registerService("org.freedesktop.portal.Desktop"));
        QDBusMessage change = QDBusMessage::createSignal(
            "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings", "SettingChanged");
        change << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
               << QVariant::fromValue(QDBusVariant(uint(1)));
        // Sent until heard: the watch subscribes only once the worker's connection is made.
        QVERIFY(QTest::qWaitFor(
            [&] {
                portal.send(change);
                return !seen.isEmpty();
            },
            5000));
        QCOMPARE(seen.constFirst(), true);
    }
};

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    QProcess daemon;
    const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    QFile config(dir.filePath("bus.conf"));
    if (!program.isEmpty() && config.open(QIODevice::WriteOnly)) {
        config.write(shoptest::privateSessionBusConfig(dir.path()));
        config.close();
        daemon.start(program,
                     {"--config-file=" + config.fileName(), "--nofork", "--print-address=1"});
        if (daemon.waitForStarted(5000) &&
            QTest::qWaitFor([&daemon] { return daemon.canReadLine(); }, 5000)) {
            g_address = QString::fromUtf8(daemon.readLine()).trimmed();
            // The session bus of this process, before anything asks for it.
            qputenv("DBUS_SESSION_BUS_ADDRESS", g_address.toUtf8());
        }
    }
    ThemeWatchTest test;
    const int code = QTest::qExec(&test, argc, argv);
    daemon.terminate();
    daemon.waitForFinished(3000);
    return code;
}

#include "test_theme_watch.moc"
