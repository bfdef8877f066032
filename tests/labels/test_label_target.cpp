/*
 * Checks how a label target is picked for a saved printer and how it carries bytes: over a real
 * loopback socket for the network, and through a recording link with a hand-driven clock for
 * Bluetooth. targetFor and sendAndWait turn the callback style into plain return values by running
 * the event loop until an answer comes. The port, the Bluetooth link and the timers are static
 * state shared by the tests, so a test that needs its own installs it before it sends.
 */
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include "labels/LabelCommands.h"
#include "labels/LabelTarget.h"
#include "printing/BluetoothPrinterLink.h"
#include "printing/NetworkPrinter.h"
#include "printing/PrinterProbe.h"
#include "printing/SavedPrinter.h"
#include "shared/ManualTimers.h"

using namespace std::chrono_literals;

namespace {

// A label printer on the loopback: keeps what each connection sent.
class LoopbackLabelPrinter {
public:
    // Port 0 lets the system choose a free port, which port() then reports. The sockets are served
    // by the caller's event loop, so nothing is received unless the test waits in it.
    LoopbackLabelPrinter() {
        QVERIFY(m_server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *peer = m_server.nextPendingConnection()) {
                // The index is kept rather than a reference to the entry: a later append may move
                // the list's storage.
                const qsizetype index = received.size();
                received.append(QByteArray());
                QObject::connect(peer, &QTcpSocket::readyRead,
                                 [this, peer, index] { received[index] += peer->readAll(); });
                QObject::connect(peer, &QTcpSocket::disconnected, [this] { ++closed; });
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }

    QList<QByteArray> received;  // one entry a connection
    int closed = 0;

private:
    QTcpServer m_server;
};

// The outer optional says whether an answer came, the inner one is the answer itself, so "no
// target" ends the wait at once. The caller gets nullopt for both a timeout and a printer without
// a target.
std::optional<LabelTarget> targetFor(const SavedPrinter &printer) {
    std::optional<std::optional<LabelTarget>> built;
    LabelTarget::forPrinter(printer, [&](const std::optional<LabelTarget> &t) { built = t; });
    if (!QTest::qWaitFor([&] { return built.has_value(); }, 2000)) {
        return std::nullopt;
    }
    return *built;
}

// Returns the sender's answer, or nullopt when none came within ms or more than one did. Tests
// therefore compare with optional(true) or optional(false), and silence is not taken for a
// refusal.
std::optional<bool> sendAndWait(const LabelTarget &target, const QByteArray &bytes, int ms = 8000) {
    // Shared: an answer that comes after the wait gave up must find them.
    auto answer = std::make_shared<std::optional<bool>>();
    auto calls = std::make_shared<int>(0);
    target.send(bytes, [answer, calls](bool ok) {
        *answer = ok;
        ++*calls;
    });
    if (!QTest::qWaitFor([answer] { return answer->has_value(); }, ms)) {
        return std::nullopt;
    }
    QTest::qWait(20);  // a second answer would show by now: a bounded look
    if (*calls > 1) {
        qWarning("answered %d times", *calls);
        return std::nullopt;
    }
    return *answer;
}

SavedPrinter printerOf(const QString &type, std::optional<QString> ip, std::optional<QString> mac) {
    SavedPrinter printer;
    printer.id = type + QStringLiteral(":x");
    printer.name = QStringLiteral("Shelf printer");
    printer.type = type;
    printer.ip = std::move(ip);
    printer.mac = std::move(mac);
    return printer;
}

// A link that records what it is asked, in order, with the clock's time of each call.
class FakeLabelLink final : public BluetoothPrinterLink {
public:
    bool connected = false;
    bool connectAnswer = true;
    bool writeAnswer = true;
    QStringList calls;
    QList<QByteArray> written;

    // Every completion in this class is called before the method returns, so the delays a test
    // sees come from the target's timers alone.
    void isOn(Completion<bool> done) override { done(true); }
    void pairedDevices(Completion<QList<BluetoothDevice>> done) override { done({}); }
    bool isConnected() const override { return connected; }
    void disconnect(Completion<> done) override {
        calls.append(QStringLiteral("disconnect"));
        connected = false;
        done();
    }
    // The state is set before the answer, so a callback that asks isConnected() sees the new one.
    // A failed connect leaves the link down.
    void connect(const QString &address, Completion<bool> done) override {
        calls.append(QStringLiteral("connect ") + address);
        connected = connectAnswer;
        done(connectAnswer);
    }
    void writeBytes(const QByteArray &bytes, Completion<bool> done) override {
        calls.append(QStringLiteral("write"));
        written.append(bytes);
        done(writeAnswer);
    }
};

}  // namespace

class LabelTargetTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this after each test function, a failed one too, so a changed port or fake link
    // does not reach the next test.
    void cleanup() {
        NetworkPrinter::setPort(NetworkPrinter::kDefaultPort);
        BluetoothPrinterLink::setInstanceForTests(nullptr);
    }

    // A Wi-Fi printer's labels reach the printer port, one connection a label.
    void networkTargetDelivers() {
        LoopbackLabelPrinter printer;
        NetworkPrinter::setPort(printer.port());
        const auto target = targetFor(printerOf("wifi", "127.0.0.1", std::nullopt));
        QVERIFY(target.has_value());
        QCOMPARE(target->name, QStringLiteral("Shelf printer"));

        const LabelDesign design = kTemplates()[10].design();
        const QByteArray label =
            LabelCommands::tsplNative(design, {{"code", "1"}, {"name", "Pen"}}, {});
        const QByteArray big = QByteArray(3'000'000, 'x');  // more than one socket buffer
        QCOMPARE(sendAndWait(*target, label), std::optional<bool>(true));
        QCOMPARE(sendAndWait(*target, big), std::optional<bool>(true));
        // The answer can come before this side has read everything, so both closings are awaited
        // before the bytes are compared.
        QTRY_COMPARE(printer.closed, 2);
        QCOMPARE(printer.received.size(), 2);
        QCOMPARE(printer.received[0], label);
        QCOMPARE(printer.received[1].size(), big.size());
    }

    void networkFailures() {
        // Nobody listens: refused at once.
        quint16 freePort = 0;
        {
            // The system picks a free port and the end of the block closes the server, which
            // leaves a port where a connect is refused.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            freePort = probe.serverPort();
        }
        NetworkPrinter::setPort(freePort);
        const auto refused = targetFor(printerOf("wifi", "127.0.0.1", std::nullopt));
        QVERIFY(refused.has_value());
        QCOMPARE(sendAndWait(*refused, "SIZE 50 mm,25 mm\r\n"), std::optional<bool>(false));

        // An address outside this machine never leaves a test build.
        const int before = PrinterProbe::refusals();
        const LabelTarget outside = LabelTarget::network("far", "192.0.2.7", 9100);
        QCOMPARE(sendAndWait(outside, "x"), std::optional<bool>(false));
        // The counter is static and may already hold refusals, so the step is checked, not the
        // total.
        QCOMPARE(PrinterProbe::refusals(), before + 1);
    }

    // Wi-Fi needs an IP, and the other types listed here need a MAC. Some rows fill in only the
    // address that does not count, such as Bluetooth with an IP, to show that there is no falling
    // back on it.
    void targetsOfPrinters_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("mac");
        QTest::addColumn<bool>("target");
        QTest::newRow("wifi with ip") << "wifi"
                                      << "127.0.0.1"
                                      << "" << true;
        QTest::newRow("wifi without ip, with mac") << "wifi"
                                                   << ""
                                                   << "AA:BB" << false;
        QTest::newRow("bluetooth with mac") << "bluetooth"
                                            << ""
                                            << "AA:BB" << true;
        QTest::newRow("bluetooth without mac") << "bluetooth"
                                               << "10.0.0.2"
                                               << "" << false;
        QTest::newRow("usb without mac") << "usb"
                                         << ""
                                         << "" << false;
        QTest::newRow("usb with mac") << "usb"
                                      << ""
                                      << "AA:BB" << true;
        QTest::newRow("regular without mac") << "regular"
                                             << "127.0.0.1"
                                             << "" << false;
    }
    void targetsOfPrinters() {
        QFETCH(QString, type);
        QFETCH(QString, ip);
        QFETCH(QString, mac);
        // An empty column becomes a present but empty string, so these rows test a blank address
        // rather than an unset one.
        const auto given = [](const QString &text) {
            return text.isEmpty() ? std::optional<QString>(QString()) : std::optional(text);
        };
        bool answered = false;
        std::optional<LabelTarget> target;
        // Called directly, because targetFor would report a missing answer and a missing target
        // alike.
        LabelTarget::forPrinter(printerOf(type, given(ip), given(mac)),
                                [&](const std::optional<LabelTarget> &t) {
                                    target = t;
                                    answered = true;
                                });
        QVERIFY(answered);  // the permission answers at once
        QTEST(target.has_value(), "target");
    }

    // Over Bluetooth: connect once, 500 ms, write, 300 ms, answer; the next label finds the
    // link up and only writes.
    void bluetoothTargetWaits() {
        // Ownership of the clock and of the link below moves away when they are installed; the raw
        // pointers are kept to drive and inspect them.
        auto *clock = new ManualTimers;
        LabelTarget::setTimersForTests(std::unique_ptr<TimerSource>(clock));
        auto owned = std::make_unique<FakeLabelLink>();
        FakeLabelLink *link = owned.get();
        BluetoothPrinterLink::setInstanceForTests(std::move(owned));

        const auto target = targetFor(printerOf("bluetooth", std::nullopt, "00:11:22:33:44:55"));
        QVERIFY(target.has_value());
        std::optional<bool> answer;
        target->send("LABEL1", [&](bool ok) { answer = ok; });
        QCOMPARE(link->calls, QStringList{"connect 00:11:22:33:44:55"});
        clock->advance(499ms);
        QCOMPARE(link->calls.size(), 1);
        clock->advance(1ms);
        QCOMPARE(link->calls, QStringList({"connect 00:11:22:33:44:55", "write"}));
        QCOMPARE(link->written, QList<QByteArray>{"LABEL1"});
        clock->advance(299ms);
        QVERIFY(!answer.has_value());
        clock->advance(1ms);
        QCOMPARE(answer, std::optional<bool>(true));

        answer.reset();
        target->send("LABEL2", [&](bool ok) { answer = ok; });
        // No time has passed since the send: connect, write and now a second write make three.
        QCOMPARE(link->calls.size(), 3);
        QCOMPARE(link->calls.last(), QStringLiteral("write"));
        clock->advance(300ms);
        QCOMPARE(answer, std::optional<bool>(true));
        QVERIFY(link->connected);  // left up for the next run
        QVERIFY(!link->calls.contains("disconnect"));

        // A failed write answers false, after its pause too.
        link->writeAnswer = false;
        answer.reset();
        target->send("LABEL3", [&](bool ok) { answer = ok; });
        clock->advance(300ms);
        QCOMPARE(answer, std::optional<bool>(false));

        // A connect that fails answers false and writes nothing.
        link->connected = false;
        link->connectAnswer = false;
        link->calls.clear();
        answer.reset();
        target->send("LABEL4", [&](bool ok) { answer = ok; });
        QCOMPARE(answer, std::optional<bool>(false));
        QCOMPARE(link->calls, QStringList{"connect 00:11:22:33:44:55"});
        // The failure is answered without a pause, and no timer is left behind that could fire
        // later.
        QCOMPARE(clock->pendingCount(), std::size_t(0));

        // cleanup() does not restore the timers, so it is done here. The clock must not be used
        // after this.
        LabelTarget::setTimersForTests(TimerSource::makeSystem());
    }

    // A sender that throws still answers once, with false.
    void throwingSenderAnswersFalse() {
        const LabelTarget target("odd", [](const QByteArray &, Completion<bool>) {
            throw std::runtime_error("broken");
        });
        int calls = 0;
        // Starts as true, so only the callback can make it false.
        bool ok = true;
        target.send("x", [&](bool sent) {
            ok = sent;
            ++calls;
        });
        QCOMPARE(calls, 1);
        QVERIFY(!ok);
    }
};

QTEST_GUILESS_MAIN(LabelTargetTest)
#include "test_label_target.moc"
