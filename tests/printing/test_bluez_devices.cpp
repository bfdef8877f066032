/*
 * Checks how RfcommPrinterLink reads adapter state and pairings by answering its D-Bus calls from
 * a fake BlueZ on a private dbus-daemon. The test holds two connections to that bus: one owns
 * org.bluez and serves the objects, the other is given to the link. Steps edit the fake's object
 * map and ask the link again, so a changed answer shows that it reads the current state. The map
 * types must be registered before the first reply is built.
 */
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "printing/RfcommPrinterLink.h"
#include "support/PrintingTestSupport.h"

using BluezInterfaces = QMap<QString, QVariantMap>;
using BluezObjects = QMap<QDBusObjectPath, BluezInterfaces>;
// Lets a QVariant hold the nested maps; their D-Bus form comes from the runtime registration in
// the test.
Q_DECLARE_METATYPE(BluezInterfaces)
Q_DECLARE_METATYPE(BluezObjects)

namespace {

// A bus of our own, so the test needs no system bus and no Bluetooth stack.
class PrivateBluezBus {
public:
    // QProcess would kill a daemon still running at destruction; asking it to terminate first
    // gives it up to 3 s to exit by itself.
    ~PrivateBluezBus() {
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.terminate();
            m_daemon.waitForFinished(3000);
        }
    }

    // On failure `why` holds the reason, which the test shows as its skip message, so a machine
    // without the daemon skips instead of failing.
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
        // %1 becomes the temporary folder, in which the daemon creates its socket. The open policy
        // lets one test connection own org.bluez and the other one call it.
        config.write(QStringLiteral("<busconfig>\n  <type>session</type>\n"
                                    "  <listen>unix:dir=%1</listen>\n  <auth>EXTERNAL</auth>\n"
                                    "  <policy context=\"default\">\n"
                                    "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                                    "    <allow eavesdrop=\"true\"/>\n    <allow own=\"*\"/>\n"
                                    "  </policy>\n</busconfig>\n")
                         .arg(m_dir.path())
                         .toUtf8());
        // Closing flushes the text, so the daemon reads a complete file.
        config.close();
        m_daemon.start(daemon,
                       {"--config-file=" + config.fileName(), "--nofork", "--print-address=1"});
        // The printed address doubles as the ready signal; waiting for a whole line keeps a partly
        // written address from being read.
        if (!m_daemon.waitForStarted(5000) ||
            !QTest::qWaitFor([this] { return m_daemon.canReadLine(); }, 5000)) {
            *why = QStringLiteral("dbus-daemon did not start");
            return false;
        }
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        return true;
    }

    QDBusConnection connect(const QString &name) const {
        return QDBusConnection::connectToBus(m_address, name);
    }

private:
    // Declared before the process, so it is destroyed after it and the socket's folder outlives
    // the daemon.
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
};

// Answers the object manager's GetManagedObjects with what the test put in.
class FakeBluez final : public QDBusVirtualObject {
public:
    BluezObjects objects;

    QString introspect(const QString &) const override { return {}; }
    // True means a reply was sent; false hands any other call back to Qt D-Bus as unhandled.
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override {
        if (message.interface() != QLatin1String("org.freedesktop.DBus.ObjectManager") ||
            message.member() != QLatin1String("GetManagedObjects")) {
            return false;
        }
        connection.send(message.createReply(QVariant::fromValue(objects)));
        return true;
    }
};

// Both lookups create missing entries. A repeat with the same path and interface replaces the
// whole property map, which is how Powered goes from false to true.
void addObject(FakeBluez &bluez, const QString &path, const QString &interface,
               const QVariantMap &props) {
    bluez.objects[QDBusObjectPath(path)][interface] = props;
}

}  // namespace

class TestBluezDevices : public QObject {
    Q_OBJECT

private slots:
    void adapterAndPairingsComeFromBluez() {
        qDBusRegisterMetaType<BluezInterfaces>();
        qDBusRegisterMetaType<BluezObjects>();
        PrivateBluezBus bus;
        QString why;
        if (!bus.start(&why)) {
            QSKIP(qPrintable(why));
        }
        QDBusConnection service = bus.connect("bluez");
        FakeBluez bluez;
        // The object comes before the name, so a call can be answered as soon as org.bluez has an
        // owner.
        QVERIFY(service.registerVirtualObject("/", &bluez));
        QVERIFY(service.registerService("org.bluez"));
        RfcommPrinterLink link(bus.connect("app"));

        // No adapter at all, then one that is powered off: off both times.
        QVERIFY(!isOn(link));
        addObject(bluez, "/org/bluez/hci0", "org.bluez.Adapter1", {{"Powered", false}});
        QVERIFY(!isOn(link));
        addObject(bluez, "/org/bluez/hci0", "org.bluez.Adapter1", {{"Powered", true}});
        QVERIFY(isOn(link));

        addObject(bluez, "/org/bluez/hci0/dev_66_22_0A_11_B2_C1", "org.bluez.Device1",
                  {{"Address", "66:22:0A:11:B2:C1"}, {"Alias", "POS-58"}, {"Paired", true}});
        addObject(bluez, "/org/bluez/hci0/dev_00_11_22_33_44_55", "org.bluez.Device1",
                  {{"Address", "00:11:22:33:44:55"}, {"Name", "Headset"}, {"Paired", false}});
        addObject(bluez, "/org/bluez/hci0/dev_AA_BB_CC_DD_EE_FF", "org.bluez.Device1",
                  {{"Address", "AA:BB:CC:DD:EE:FF"}, {"Name", "RPP02"}, {"Paired", true}});
        // Headset is left out because Paired is false. POS-58 is named by its Alias and RPP02,
        // which has none, by its Name.
        Awaited<QList<BluetoothDevice>> paired;
        link.pairedDevices(paired.completion());
        QVERIFY(paired.wait());
        QCOMPARE(paired.value(), (QList<BluetoothDevice>{{"POS-58", "66:22:0A:11:B2:C1"},
                                                         {"RPP02", "AA:BB:CC:DD:EE:FF"}}));
        service.unregisterService("org.bluez");
        QVERIFY(!isOn(link));  // BlueZ gone
    }

    void cleanupTestCase() {
        // Private connections are closed, not just dropped.
        QDBusConnection::disconnectFromBus(QStringLiteral("app"));
        QDBusConnection::disconnectFromBus(QStringLiteral("bluez"));
    }

private:
    // No answer within the 5 s wait reads as false, like an answer of off; the && also keeps
    // value() from being read while empty.
    static bool isOn(RfcommPrinterLink &link) {
        Awaited<bool> on;
        link.isOn(on.completion());
        return on.wait() && on.value();
    }
};

QTEST_GUILESS_MAIN(TestBluezDevices)
#include "test_bluez_devices.moc"
