#include <QCoreApplication>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QTest>
#include <QTextStream>

#include <unistd.h>

#include "core/connectivity/NetworkChangeMonitor.h"
#include "core/preferences/PrefStore.h"
#include "printing/NetworkPrinter.h"
#include "printing/PrinterDiscovery.h"
#include "printing/PrinterProbe.h"
#include "printing/WifiPrinterAutoConnect.h"
#include "shared/ManualTimers.h"
#include "support/PrintingTestSupport.h"

using namespace std::chrono_literals;

namespace {

// A printer port on one loopback address; every connection is taken and dropped.
class FakeLanPrinter {
public:
    bool listen(const QString &address, quint16 port) {
        const bool ok = m_server.listen(QHostAddress(address), port);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *peer = m_server.nextPendingConnection()) {
                peer->close();
                peer->deleteLater();
            }
        });
        return ok;
    }
    quint16 port() const { return m_server.serverPort(); }
    void close() { m_server.close(); }

private:
    QTcpServer m_server;
};

// A printer that takes the connection and never reads a byte: its connections are kept as
// bare descriptors, so nothing drains them.
class StalledPrinter final : public QTcpServer {
public:
    ~StalledPrinter() override {
        for (const qintptr descriptor : std::as_const(m_taken)) {
            ::close(int(descriptor));
        }
    }
    int taken() const { return int(m_taken.size()); }

protected:
    void incomingConnection(qintptr descriptor) override { m_taken.append(descriptor); }

private:
    QList<qintptr> m_taken;
};

struct ScanRun {
    QList<WifiDevice> found;
    std::optional<PrinterDiscovery::ScanEnd> end;
};

// Scans with the own address forced to `own`; the rest of the environment is the
// system's (the /24 rule), so the real target list is what is probed.
bool runScan(const QString &own, ScanRun &run) {
    PrinterDiscovery::setEnvironment({[own] { return std::optional<QString>(own); }, {}, nullptr});
    PrinterDiscovery::scan([&run](const WifiDevice &device) { run.found.append(device); },
                           [&run](const PrinterDiscovery::ScanEnd &end) { run.end = end; });
    return QTest::qWaitFor([&run] { return run.end.has_value(); }, 5000);
}

void storeOlderKeys(const QString &type, const QString &ip, const QString &name) {
    PrefStore::setString(QStringLiteral("saved_printer_type"), type);
    PrefStore::setString(QStringLiteral("saved_printer_ip"), ip);
    PrefStore::setString(QStringLiteral("saved_printer_name"), name);
}

}  // namespace

class PrinterDiscoveryTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PrintingPrefs> m_prefs;

private Q_SLOTS:
    void init() { m_prefs = std::make_unique<PrintingPrefs>(); }
    void cleanup() {
        m_prefs.reset();
        PrinterDiscovery::setEnvironment({});
        NetworkPrinter::setPort(NetworkPrinter::kDefaultPort);
    }

    // The guard first: every other case here relies on it.
    void guardRefusesEverythingButLoopback_data() {
        QTest::addColumn<QString>("ip");
        QTest::addColumn<bool>("permitted");
        QTest::newRow("loopback") << "127.0.0.1" << true;
        QTest::newRow("other loopback host") << "127.0.0.9" << true;
        QTest::newRow("ipv6 loopback") << "::1" << true;
        QTest::newRow("home network") << "192.168.1.23" << false;
        QTest::newRow("office network") << "10.0.0.5" << false;
        QTest::newRow("public") << "8.8.8.8" << false;
        QTest::newRow("a name") << "localhost" << false;
        QTest::newRow("empty") << "" << false;
    }
    void guardRefusesEverythingButLoopback() {
        QFETCH(QString, ip);
        QFETCH(bool, permitted);
        QVERIFY(PrinterProbe::loopbackOnly());
        QCOMPARE(PrinterProbe::permits(ip), permitted);
    }

    // The guard is the tests' own: without their environment the same library, built with
    // tests, reaches real printers. Read in a process of its own, as the app starts.
    void theAppHasNoGuard() {
        QProcess app;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("TANDIRO_PRINTERS_LOOPBACK_ONLY"));
        app.setProcessEnvironment(env);
        app.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--permits"), QStringLiteral("192.168.1.23")});
        QVERIFY(app.waitForFinished(20000));
        QCOMPARE(app.exitCode(), 0);
        QCOMPARE(app.readAllStandardOutput().trimmed(), QByteArray("permitted"));
        QVERIFY(PrinterProbe::loopbackOnly());
    }

    // A scan of a real /24 in the test build: all 254 targets are turned away before any
    // socket is made, and the raw sender refuses such an address too.
    void guardStopsARealSubnetScan() {
        QVERIFY(!PrinterProbe::permits(QStringLiteral("192.168.1.1")));
        const int before = PrinterProbe::refusals();
        ScanRun run;
        QVERIFY(runScan(QStringLiteral("192.168.1.23"), run));
        QCOMPARE(PrinterProbe::refusals() - before, 254);
        QCOMPARE(run.end->probed, 254);
        QVERIFY(run.found.isEmpty());

        Awaited<bool> reachable;
        NetworkPrinter::checkReachable(QStringLiteral("192.168.1.50"), reachable.completion());
        QVERIFY(reachable.wait(100));
        QVERIFY(!reachable.value());
        Awaited<std::optional<QString>> sent;
        NetworkPrinter::send("x", QStringLiteral("192.168.1.50"), sent.completion());
        QVERIFY(sent.wait(100));
        QVERIFY(sent.value().value_or(QString()).startsWith(
            "Could not reach printer at 192.168.1.50. "));
    }

    // A printer that accepts and never reads: the send ends as a failure once the write
    // has made no progress for the stall, instead of "Printing..." for good. A printer
    // that reads takes the same bytes.
    void aPrinterThatNeverReadsEndsTheSend() {
        StalledPrinter printer;
        QVERIFY(printer.listen(QHostAddress::LocalHost));
        NetworkPrinter::setPort(printer.serverPort());
        NetworkPrinter::setWriteStallMs(300);
        const QByteArray bytes(64 * 1024 * 1024, 'x');
        Awaited<std::optional<QString>> sent;
        NetworkPrinter::send(bytes, QStringLiteral("127.0.0.1"), sent.completion());
        QVERIFY(sent.wait(20000));
        NetworkPrinter::setWriteStallMs(NetworkPrinter::kDefaultWriteStallMs);
        QCOMPARE(printer.taken(), 1);
        QCOMPARE(sent.value(), std::optional<QString>("Could not reach printer at 127.0.0.1. "
                                                      "The printer stopped taking data"));
    }

    void subnetTargets_data() {
        QTest::addColumn<QString>("own");
        QTest::addColumn<bool>("scanned");
        QTest::newRow("dotted") << "192.168.1.23" << true;
        QTest::newRow("ipv6") << "fe80::1" << false;
        QTest::newRow("three parts") << "192.168.1" << false;
    }
    void subnetTargets() {
        QFETCH(QString, own);
        QFETCH(bool, scanned);
        const std::optional<QStringList> hosts = PrinterDiscovery::hostsOfSubnet(own);
        QCOMPARE(hosts.has_value(), scanned);
        if (scanned) {
            QCOMPARE(hosts->size(), 254);
            QCOMPARE(hosts->first(), QStringLiteral("192.168.1.1"));
            QCOMPARE(hosts->last(), QStringLiteral("192.168.1.254"));
            QVERIFY(hosts->contains(own));
            QVERIFY(!hosts->contains(QStringLiteral("192.168.1.0")));
        }
    }

    // Own address 127.0.0.23, printers on 127.0.0.9 and 127.0.0.44: each is listed once,
    // named by its address; a rescan starts from nothing.
    void scanFindsLoopbackPrinters() {
        FakeLanPrinter first;
        QVERIFY(first.listen(QStringLiteral("127.0.0.9"), 0));
        FakeLanPrinter second;
        QVERIFY(second.listen(QStringLiteral("127.0.0.44"), first.port()));
        NetworkPrinter::setPort(first.port());

        ScanRun run;
        QVERIFY(runScan(QStringLiteral("127.0.0.23"), run));
        QCOMPARE(run.end->probed, 254);
        QVERIFY(!run.end->message);
        QCOMPARE(run.found.size(), 2);
        QStringList names;
        for (const WifiDevice &device : run.found) {
            names.append(device.name);
            QCOMPARE(device.port, int(first.port()));
        }
        names.sort();
        QCOMPARE(names,
                 QStringList({"Network Printer (127.0.0.44)", "Network Printer (127.0.0.9)"}));

        second.close();
        ScanRun again;
        QVERIFY(runScan(QStringLiteral("127.0.0.23"), again));
        QCOMPARE(again.found, QList<WifiDevice>{WifiDevice::found("127.0.0.9", first.port())});
    }

    void scanWithoutAddress() {
        PrinterDiscovery::setEnvironment({[] { return std::optional<QString>(); }, {}, nullptr});
        std::optional<PrinterDiscovery::ScanEnd> end;
        PrinterDiscovery::scan({}, [&end](const PrinterDiscovery::ScanEnd &e) { end = e; });
        QTRY_VERIFY(end.has_value());
        QCOMPARE(end->message, std::optional<QString>("Not connected to WiFi."));
        QCOMPARE(end->probed, 0);
    }

    // The watcher on a manual clock: up at start, down one period after the printer
    // stops (the name stays), up again one period after it returns.
    void watcherFollowsThePrinter() {
        FakeLanPrinter printer;
        QVERIFY(printer.listen(QStringLiteral("127.0.0.9"), 0));
        const quint16 port = printer.port();
        NetworkPrinter::setPort(port);
        storeOlderKeys(QStringLiteral("wifi"), QStringLiteral("127.0.0.9"),
                       QStringLiteral("Counter"));
        ManualTimers timers;
        NetworkChangeMonitor monitor;
        WifiPrinterAutoConnect watcher({&timers, &monitor});
        int flips = 0;
        connect(&watcher, &WifiPrinterAutoConnect::connectedChanged, this, [&flips] { ++flips; });

        watcher.startWatching();
        watcher.startWatching();
        QCOMPARE(timers.pendingCount(), std::size_t(2));  // the period and the running probe
        QTRY_VERIFY(watcher.connected());
        QCOMPARE(watcher.printerName(), std::optional<QString>("Counter"));
        QCOMPARE(timers.pendingCount(), std::size_t(1));  // one period, however often started

        printer.close();
        timers.advance(5999ms);
        QVERIFY(watcher.connected());
        timers.advance(1ms);
        QTRY_VERIFY(!watcher.connected());
        QCOMPARE(watcher.printerName(), std::optional<QString>("Counter"));

        QVERIFY(printer.listen(QStringLiteral("127.0.0.9"), port));
        PrefStore::setString(QStringLiteral("saved_printer_name"), QStringLiteral("Counter 2"));
        timers.advance(6s);
        QTRY_VERIFY(watcher.connected());
        QCOMPARE(watcher.printerName(), std::optional<QString>("Counter 2"));
        QCOMPARE(flips, 3);

        // A network change checks at once; the printer gone, the flag drops.
        printer.close();
        monitor.report(1, 2);
        QTRY_VERIFY(!watcher.connected());
    }

    // A check while one runs returns at once; a Bluetooth printer in the older keys reads
    // as not connected without a probe.
    void watcherChecksOneAtATime() {
        FakeLanPrinter printer;
        QVERIFY(printer.listen(QStringLiteral("127.0.0.9"), 0));
        NetworkPrinter::setPort(printer.port());
        storeOlderKeys(QStringLiteral("wifi"), QStringLiteral("127.0.0.9"), QStringLiteral("Bar"));
        ManualTimers timers;
        NetworkChangeMonitor monitor;
        WifiPrinterAutoConnect watcher({&timers, &monitor});
        watcher._checkNow();
        QVERIFY(watcher.isChecking());
        bool returned = false;
        watcher._checkNow([&returned] { returned = true; });
        QVERIFY(returned);
        QCOMPARE(timers.pendingCount(), std::size_t(1));  // still the first probe only
        QTRY_VERIFY(watcher.connected());

        storeOlderKeys(QStringLiteral("bluetooth"), QStringLiteral("127.0.0.9"),
                       QStringLiteral("Bar"));
        watcher._checkNow();
        QVERIFY(!watcher.isChecking());
        QVERIFY(!watcher.connected());
        QCOMPARE(timers.pendingCount(), std::size_t(0));
    }
};

// "--permits IP": answers for the guard as a fresh process of the library sees it.
int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args.at(1) == QLatin1String("--permits")) {
        QTextStream(stdout) << (PrinterProbe::permits(args.at(2)) ? "permitted" : "refused")
                            << Qt::endl;
        return 0;
    }
    PrinterDiscoveryTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "test_printer_discovery.moc"
