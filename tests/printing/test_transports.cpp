/*
 * Tests how bytes travel to a printer over the network, Bluetooth and USB, and which error text
 * comes back when a step fails. Network cases run the sender against a loopback server, the
 * Bluetooth steps use a scripted link with hand-driven timers, and USB uses a fake spooler
 * channel. The senders answer through a completion, and a default PrintError means success. The
 * port, the Bluetooth link, the sender's timers and the messenger are shared by the whole process,
 * so replaced ones are put back for the next case.
 */
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include "core/preferences/PrefStore.h"
#include "core/shell/NativeChannels.h"
#include "engine/BinaryMessenger.h"
#include "engine/ChannelNames.h"
#include "printing/BluetoothPrinterLink.h"
#include "printing/NetworkPrinter.h"
#include "printing/PrinterSender.h"
#include "printing/RfcommPrinterLink.h"
#include "printing/RolePrinterResolver.h"
#include "printing/SavedPrintersStore.h"
#include "shared/FakePlatformChannel.h"
#include "shared/ManualTimers.h"
#include "support/PrintingTestSupport.h"

using namespace std::chrono_literals;

namespace {

// A "printer" on loopback: takes connections and keeps what each one sent.
class LoopbackPrinter {
public:
    // Port 0 lets the system pick a free port, which the tests read with port() and hand to
    // NetworkPrinter. QVERIFY returns from the constructor if listening fails.
    LoopbackPrinter() {
        QVERIFY(m_server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            // One newConnection signal may stand for several waiting clients, so the queue is
            // emptied each time.
            while (QTcpSocket *peer = m_server.nextPendingConnection()) {
                ++connections;
                // Data arrives in pieces of any size and is appended. Bytes of several connections
                // would run together here, which is why a test also looks at the connection count.
                QObject::connect(peer, &QTcpSocket::readyRead,
                                 [this, peer] { received += peer->readAll(); });
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    // Ends listening, so later connects to this port are refused. Read port() before this call.
    void close() { m_server.close(); }

    QByteArray received;
    int connections = 0;

private:
    // Declared last and so destroyed first: it takes its client sockets with it while received and
    // connections still exist.
    QTcpServer m_server;
};

// The 80 mm receipt the receipt builder makes of a fixture bill (its golden bytes).
QByteArray fixtureReceipt() {
    QFile file(qEnvironmentVariable("TANDIRO_FIXTURES") +
               QStringLiteral("/receipt/receipt_80mm.bin"));
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("no receipt fixture");
        return {};
    }
    return file.readAll();
}

// A link that answers as told and records the order of what it was asked.
class FakeBluetoothLink final : public BluetoothPrinterLink {
public:
    bool on = true;
    std::optional<bool> connectAnswer = true;  // none: never answers
    bool writeAnswer = true;
    QStringList calls;
    QByteArray written;
    Completion<bool> pendingConnect;

    void isOn(Completion<bool> done) override {
        calls.append(QStringLiteral("isOn"));
        done(on);
    }
    void pairedDevices(Completion<QList<BluetoothDevice>> done) override { done({}); }
    bool isConnected() const override { return false; }
    void disconnect(Completion<> done) override {
        calls.append(QStringLiteral("disconnect"));
        done();
    }
    void connect(const QString &address, Completion<bool> done) override {
        calls.append(QStringLiteral("connect ") + address);
        if (connectAnswer) {
            done(*connectAnswer);
        } else {
            pendingConnect = done;
        }
    }
    void writeBytes(const QByteArray &bytes, Completion<bool> done) override {
        calls.append(QStringLiteral("write"));
        written = bytes;
        done(writeAnswer);
    }
};

// Turns the sender's completion into a return value. A timeout gives a text of its own, so it
// can't pass for success, which is the default PrintError.
PrintError sendNow(const QByteArray &bytes, const QString &ip) {
    Awaited<PrintError> answer;
    sendOverWifi(bytes, ip, answer.completion());
    if (!answer.wait(8000)) {
        return QStringLiteral("<no answer>");
    }
    return answer.value();
}

}  // namespace

class TestTransports : public QObject {
    Q_OBJECT

private slots:
    // The port is static and a loopback printer's port is useless once its test ends, so the
    // default returns after each case.
    void cleanup() { NetworkPrinter::setPort(NetworkPrinter::kDefaultPort); }

    void networkSendArrivesByteForByte() {
        LoopbackPrinter printer;
        NetworkPrinter::setPort(printer.port());
        QByteArray big = fixtureReceipt().repeated(4000);  // larger than one socket buffer
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(sendNow(big, "127.0.0.1"), PrintError());
        // The sender has to hold its answer back for at least 800 ms, even when the data leaves at
        // once.
        QVERIFY(clock.elapsed() >= 800);  // the wait after the flush
        // The sender's answer does not mean that the server side has read everything, so the size
        // is polled first and the content compared once it is complete.
        QTRY_COMPARE(printer.received.size(), big.size());
        QCOMPARE(printer.received, big);
        QCOMPARE(printer.connections, 1);
    }

    void networkSendToClosedListenerSaysWhere() {
        LoopbackPrinter printer;
        NetworkPrinter::setPort(printer.port());
        // The port was in use a moment ago and now has no listener, so the connect is refused
        // instead of timing out.
        printer.close();
        QCOMPARE(sendNow("x", "127.0.0.1"),
                 PrintError("Could not reach printer at 127.0.0.1. Connection refused"));
    }

    void missingAddressesAnswerAtOnce_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("error");
        QTest::newRow("network") << "wifi"
                                 << "Printer WiFi IP not set";
        QTest::newRow("bluetooth") << "bluetooth"
                                   << "Printer Bluetooth address not set";
        // A type that is neither wifi nor usb is handled as Bluetooth, so its error is the
        // Bluetooth one.
        QTest::newRow("other types go by bluetooth") << "regular"
                                                     << "Printer Bluetooth address not set";
        QTest::newRow("usb") << "usb"
                             << "USB printer details not found. Reconnect it.";
    }

    void missingAddressesAnswerAtOnce() {
        QFETCH(QString, type);
        QFETCH(QString, error);
        Awaited<PrintError> answer;
        sendBytesToPrinter("x", QString(), QString(), type, QString(), answer.completion());
        // There is no wait() before this: the answer must have come inside the call itself,
        // exactly once.
        QCOMPARE(answer.calls(), 1);
        QCOMPARE(answer.value(), PrintError(error));
    }

    void reachability() {
        LoopbackPrinter printer;
        NetworkPrinter::setPort(printer.port());
        Awaited<bool> up;
        NetworkPrinter::checkReachable("127.0.0.1", up.completion());
        QVERIFY(up.wait());
        QVERIFY(up.value());
        // The server notices the client when the event loop runs, hence the polling. The check
        // opens a connection but sends nothing, as a stray byte could end up on paper.
        QTRY_COMPARE(printer.connections, 1);
        QVERIFY(printer.received.isEmpty());

        printer.close();
        Awaited<bool> down;
        NetworkPrinter::checkReachable("127.0.0.1", down.completion());
        QVERIFY(down.wait(6000));
        QVERIFY(!down.value());
    }

    // The path of a bill's receipt: the registry, the invoice role, the network sender.
    void receiptReachesTheInvoicePrinter() {
        PrintingPrefs prefs;
        LoopbackPrinter printer;
        NetworkPrinter::setPort(printer.port());
        // The single registered printer is what the resolver should find for the invoice role.
        upsertPrinter("Counter", "wifi", {.ip = "127.0.0.1", .mac = {}, .sysName = {}});
        QObject screen;
        Awaited<std::optional<SavedPrinter>> resolved;
        RolePrinterResolver::resolveRolePrinter(&screen, "invoice", "Invoice", false,
                                                resolved.completion());
        QVERIFY(resolved.wait());
        // Confirms that a printer was found before the optional is dereferenced below.
        QVERIFY(resolved.value());
        const SavedPrinter target = *resolved.value();
        // Resolving also stores the choice: the role's preference now holds the printer's id.
        QCOMPARE(PrefStore::getString(SavedPrintersStore::roleKey("invoice")),
                 std::optional<QString>(target.id));

        const QByteArray receipt = fixtureReceipt();
        // An empty fixture would match an empty reception, so the comparison at the end needs this
        // check.
        QVERIFY(!receipt.isEmpty());
        Awaited<PrintError> sent;
        sendBytesToPrinter(receipt, target.ip, target.mac, target.type, target.sysName,
                           sent.completion());
        QVERIFY(sent.wait(8000));
        QCOMPARE(sent.value(), PrintError());
        QTRY_COMPARE(printer.received, receipt);
    }

    void usbSendGoesToTheSpoolerBySystemName() {
        engine::BinaryMessenger messenger;
        // The messenger is local to this test, so it is taken out again at the end, before it is
        // destroyed.
        NativeChannels::setMessenger(&messenger);
        FakePlatformChannel spooler(&messenger, engine::channels::kPrintSpooler);
        spooler.answer("rawPrint", true);
        Awaited<PrintError> ok;
        sendBytesToPrinter("\x1b@", {}, {}, "usb", "POS-80", ok.completion());
        QVERIFY(ok.wait());
        QCOMPARE(ok.value(), PrintError());
        const auto args = spooler.argumentsOf("rawPrint");
        // A missing argument reads as an empty string and fails the comparisons below.
        const auto text = [&](const char *key) {
            return QString::fromStdString(args.value(key, std::string()));
        };
        QCOMPARE(text("printer"), QStringLiteral("POS-80"));
        QCOMPARE(text("document"), QStringLiteral("Tandiro Receipt"));
        // The bytes cross the channel as base64 text: ESC @, the bytes 1B 40, travels as "G0A=".
        QCOMPARE(QByteArray::fromBase64(text("data").toLatin1()), QByteArray("\x1b@"));

        spooler.answer("rawPrint", false);
        Awaited<PrintError> failed;
        sendBytesToPrinter("x", {}, {}, "usb", "POS-80", failed.completion());
        QVERIFY(failed.wait());
        QCOMPARE(failed.value(),
                 PrintError("Could not print via USB. Check the cable/OTG adapter and that the "
                            "printer is on."));
        NativeChannels::setMessenger(nullptr);
    }

    // This machine has no Bluetooth adapter: the real link reads as off.
    void realLinkWithoutAdapterIsOff() {
        Awaited<PrintError> answer;
        sendOverBluetooth("x", "66:22:0A:11:B2:C1", answer.completion());
        QVERIFY(answer.wait(6000));
        QCOMPARE(answer.value(), PrintError("Bluetooth is off. Turn it on and try again."));
    }

    void bluetoothSteps_data() {
        QTest::addColumn<bool>("on");
        QTest::addColumn<int>("connectAfterMs");  // -1: refused at once
        QTest::addColumn<bool>("writes");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("calls");
        const QString mac = QStringLiteral("connect 66:22:0A:11:B2:C1");
        // With the adapter off, the sender stops after isOn, so the connect and write settings of
        // this row are not used.
        QTest::newRow("off") << false << 0 << true << "Bluetooth is off. Turn it on and try again."
                             << QStringList{"isOn"};
        QTest::newRow("printed") << true << 0 << true << ""
                                 << QStringList{"isOn", "disconnect", mac, "write"};
        // This row and the next enclose the connect limit: an answer after 9 seconds still prints,
        // one after 11 seconds comes too late.
        QTest::newRow("connects on the ninth second")
            << true << 9000 << true << "" << QStringList{"isOn", "disconnect", mac, "write"};
        QTest::newRow("would connect on the eleventh second")
            << true << 11000 << true << "Printer did not connect. Is it on and nearby?"
            << QStringList{"isOn", "disconnect", mac};
        QTest::newRow("refused") << true << -1 << true
                                 << "Printer did not connect. Is it on and nearby?"
                                 << QStringList{"isOn", "disconnect", mac};
        QTest::newRow("write fails") << true << 0 << false << "Could not send data to printer."
                                     << QStringList{"isOn", "disconnect", mac, "write"};
    }

    // Walks one send through its steps on simulated time. Connecting starts 300 ms after the
    // disconnect, and writing 500 ms after a successful connect. In the 9000 row the link connects
    // at 300 ms, answers at 9300 and gets the bytes at 9800, without any real waiting.
    void bluetoothSteps() {
        QFETCH(bool, on);
        QFETCH(int, connectAfterMs);
        QFETCH(bool, writes);
        QFETCH(QString, error);
        QFETCH(QStringList, calls);
        auto owned = std::make_unique<FakeBluetoothLink>();
        // Kept because ownership moves into the shared instance below; the pointer is good until
        // that instance is replaced at the end.
        FakeBluetoothLink *link = owned.get();
        link->on = on;
        link->writeAnswer = writes;
        // 0 becomes true and -1 becomes false, both answered at once. A positive delay becomes no
        // answer, and the test completes the connect by hand later.
        link->connectAnswer = connectAfterMs == 0  ? std::optional<bool>(true)
                              : connectAfterMs < 0 ? std::optional<bool>(false)
                                                   : std::nullopt;
        BluetoothPrinterLink::setInstanceForTests(std::move(owned));
        auto ownedTimers = std::make_unique<ManualTimers>();
        ManualTimers *timers = ownedTimers.get();
        // The link and the timers must both be in place before the send starts, as its first steps
        // run inside the call.
        setPrinterSenderTimersForTests(std::move(ownedTimers));

        Awaited<PrintError> answer;
        sendOverBluetooth("\x1b@ok", "66:22:0A:11:B2:C1", answer.completion());
        if (on) {
            // Stopping 1 ms short of the pause and then stepping over it pins the length at
            // exactly 300 ms.
            timers->advance(299ms);
            QVERIFY(!link->calls.contains(QStringLiteral("connect 66:22:0A:11:B2:C1")));
            timers->advance(1ms);
        }
        if (connectAfterMs > 0) {
            timers->advance(std::chrono::milliseconds(connectAfterMs));
            // In the 11000 row the sender has already given up by now. This late success must
            // cause neither a write nor a second answer, which the checks on calls below confirm.
            link->pendingConnect(true);
        }
        // The same approach for the pause before writing: nothing at 499 ms, the write at 500. In
        // rows that have already failed, the advance must change nothing.
        timers->advance(499ms);
        QVERIFY(!link->calls.contains(QStringLiteral("write")));
        timers->advance(1ms);
        QCOMPARE(answer.calls(), 1);
        QCOMPARE(answer.value(), error.isEmpty() ? PrintError() : PrintError(error));
        // Comparing the whole list checks the order and also that no further step was taken after
        // a failure.
        QCOMPARE(link->calls, calls);
        if (error.isEmpty()) {
            QCOMPARE(link->written, QByteArray("\x1b@ok"));
        }
        // Puts the real link and system timers back, which also ends the use of link and timers.
        // Otherwise a later test would talk to the fake and its clock would stand still.
        BluetoothPrinterLink::setInstanceForTests(std::make_unique<RfcommPrinterLink>());
        setPrinterSenderTimersForTests(TimerSource::makeSystem());
    }
};

QTEST_GUILESS_MAIN(TestTransports)
#include "test_transports.moc"
