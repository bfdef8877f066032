/*
 * Drives CounterBillPrint::printRequestedBill from a bill id to the bytes that reach a printer,
 * with a TCP server on loopback as that printer. init() gives each case a fresh preference store
 * and screen and installs hooks in place of the failure sheet and the invoice settings; cleanup()
 * takes the static hooks, picker and port back. A case sets the port, saves a printer, gives it
 * the counter role and reads the outcome: an empty optional for a printed bill, a text for a
 * failure that was turned down.
 */
#include <QTcpServer>
#include <QTcpSocket>
#include <QWidget>
#include <QtTest>

#include "core/preferences/PrefUtils.h"
#include "printerscreens/CounterBillPrint.h"
#include "printing/NetworkPrinter.h"
#include "printing/RolePrinterResolver.h"
#include "printing/support/PrintingTestSupport.h"

namespace {

const QString kCounterToken = QStringLiteral("counter-print-test");
const QString kTableBill = QStringLiteral("77001");

// The counter printer on loopback: keeps what its connections sent.
class CounterPrinterOnLoopback {
public:
    // Port 0 lets the system pick a free port; a given one is for the printer that has to appear
    // on a port chosen earlier.
    explicit CounterPrinterOnLoopback(quint16 port = 0) {
        m_listening = m_server.listen(QHostAddress::LocalHost, port);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            // Takes the whole queue, as more than one connection can be pending when the signal is
            // handled.
            while (QTcpSocket *peer = m_server.nextPendingConnection()) {
                QObject::connect(peer, &QTcpSocket::readyRead,
                                 [this, peer] { received += peer->readAll(); });
            }
        });
    }
    bool listening() const { return m_listening; }
    quint16 port() const { return m_server.serverPort(); }

    // Bytes of successive connections run together here. Declared before the server, so it is
    // destroyed after the sockets whose handlers append to it.
    QByteArray received;

private:
    QTcpServer m_server;
    bool m_listening = false;
};

// A port nothing listens on: a printer switched off.
quint16 portOfAPrinterSwitchedOff() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// The saved address holds no port, so a case also has to set NetworkPrinter's port to reach its
// own listener.
SavedPrinter saveNetworkPrinter(const QString &name) {
    Awaited<SavedPrinter> saved;
    SavedPrintersStore::upsert(name, QStringLiteral("wifi"),
                               {QStringLiteral("127.0.0.1"), std::nullopt, std::nullopt},
                               saved.completion());
    saved.wait();
    return saved.value();
}

void assignCounter(const SavedPrinter &printer) {
    AwaitedDone done;
    SavedPrintersStore::setRolePrinterId(QStringLiteral("counter"), printer.id, done.completion());
    done.wait();
}

}  // namespace

class CounterPrintTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PrintingPrefs> m_prefs;
    // Messages of the sheets asked for since init(); the size tells how often the user was asked.
    QStringList m_asked;
    std::function<bool()> m_answer;  // what the user answers the sheet
    std::unique_ptr<QWidget> m_screen;

private Q_SLOTS:
    void init() {
        m_prefs = std::make_unique<PrintingPrefs>();
        PrefUtils::setToken(kCounterToken);
        m_asked.clear();
        // Stands for "Not now". The hook calls m_answer when the sheet is due, so a case can still
        // replace it after init().
        m_answer = [] { return false; };
        m_screen = std::make_unique<QWidget>();
        CounterBillPrint::Hooks hooks;
        // Answers inside the call itself, so no sheet appears and nothing has to be clicked.
        hooks.askSheet = [this](QWidget *, const QString &message,
                                Completion<std::optional<bool>> answer) {
            m_asked << message;
            answer(m_answer());
        };
        hooks.loadInvoiceSettings = [](const QString &, QWidget *, Completion<> done) { done(); };
        hooks.settings = [] { return BillViewSettings{}; };
        CounterBillPrint::setHooks(hooks);
    }
    // Resets what is static, then drops the screen before the store it was created after.
    void cleanup() {
        CounterBillPrint::setHooks({});
        RolePrinterResolver::setPicker({});
        NetworkPrinter::setPort(NetworkPrinter::kDefaultPort);
        m_screen.reset();
        m_prefs.reset();
    }

    // The requested bill leaves through the counter printer's transport, whole.
    void printsOnTheCounterPrinter() {
        CounterPrinterOnLoopback printer;
        QVERIFY(printer.listening());
        NetworkPrinter::setPort(printer.port());
        assignCounter(saveNetworkPrinter(QStringLiteral("Counter")));

        Awaited<std::optional<QString>> outcome;
        CounterBillPrint::printRequestedBill(QStringLiteral("207"), m_screen.get(), kTableBill,
                                             outcome.completion());
        QVERIFY(outcome.wait(15000));
        QCOMPARE(outcome.value(), std::optional<QString>());
        QVERIFY(m_asked.isEmpty());
        // The bytes cross a socket and may arrive after the outcome, so the tail is polled. TCP
        // keeps their order: once the tail is there, the start and the middle are too, and are
        // checked without waiting.
        QTRY_VERIFY(
            printer.received.endsWith(QByteArray("\x1d"
                                                 "V"
                                                 "1",
                                                 3)));
        QVERIFY(
            printer.received.startsWith(QByteArray("\x1b"
                                                   "t"
                                                   "\x10",
                                                   3)));
        QVERIFY(printer.received.contains("Dine In:"));
    }

    // A bill id that holds "/", "?", "#" or a blank travels as one path segment.
    void theBillIdIsOnePathSegment() {
        CounterPrinterOnLoopback printer;
        QVERIFY(printer.listening());
        NetworkPrinter::setPort(printer.port());
        assignCounter(saveNetworkPrinter(QStringLiteral("Counter")));
        Awaited<std::optional<QString>> outcome;
        // Unescaped, the "/" would split the id into two segments, and "?" and "#" would start a
        // query and a fragment.
        CounterBillPrint::printRequestedBill(QStringLiteral("207"), m_screen.get(),
                                             QStringLiteral("T4/77 001?#"), outcome.completion());
        QVERIFY(outcome.wait(15000));
        QCOMPARE(outcome.value(), std::optional<QString>());
        QTRY_VERIFY(printer.received.contains("Dine In:"));
    }

    // What goes wrong is offered with "Connect"; "Not now" ends it.
    void failuresAreOffered_data() {
        QTest::addColumn<QString>("billId");
        QTest::addColumn<bool>("printerOn");
        QTest::addColumn<QString>("message");
        // Each row breaks one thing: here the bill is one that loads and the port is closed; in
        // the next the printer is on and the bill is not found.
        QTest::newRow("printer switched off")
            << kTableBill << false
            << "Counter printer failed: Could not reach printer at 127.0.0.1";
        QTest::newRow("bill not loaded")
            << "404404" << true
            << "Counter printer failed: Could not load bill details for printing.";
    }
    void failuresAreOffered() {
        QFETCH(QString, billId);
        QFETCH(bool, printerOn);
        QFETCH(QString, message);
        CounterPrinterOnLoopback printer;
        // The listener runs in both rows. With printerOn false the port points elsewhere, so the
        // final check that nothing was received holds for either row.
        NetworkPrinter::setPort(printerOn ? printer.port() : portOfAPrinterSwitchedOff());
        assignCounter(saveNetworkPrinter(QStringLiteral("Counter")));

        Awaited<std::optional<QString>> outcome;
        CounterBillPrint::printRequestedBill(QStringLiteral("207"), m_screen.get(), billId,
                                             outcome.completion());
        QVERIFY(outcome.wait(15000));
        // Turning the sheet down leaves the failure text as the outcome.
        QVERIFY(outcome.value().has_value());
        QCOMPARE(m_asked.size(), 1);
        // Only the start and the end are compared, since further detail may stand between them.
        QVERIFY2(m_asked[0].startsWith(message), qPrintable(m_asked[0]));
        QVERIFY(m_asked[0].endsWith(
            QStringLiteral("\n\nConnect or select another printer to print this bill.")));
        QVERIFY(printer.received.isEmpty());
    }

    // "Connect" after a failure: the printer picked becomes the counter printer and the
    // bill prints on it.
    void connectAnotherPrinterAfterAFailure() {
        // One port serves all network printers, so the second printer has to come up on the very
        // port the first attempt found closed.
        const quint16 port = portOfAPrinterSwitchedOff();
        NetworkPrinter::setPort(port);
        assignCounter(saveNetworkPrinter(QStringLiteral("Old counter")));
        const SavedPrinter other = saveNetworkPrinter(QStringLiteral("Front desk"));
        std::unique_ptr<CounterPrinterOnLoopback> printer;
        // The listener starts only when the sheet asks: the first attempt is refused, and the
        // attempt after the answer true gets through.
        m_answer = [&] {
            printer = std::make_unique<CounterPrinterOnLoopback>(port);
            return true;
        };
        QStringList pickerLabels;
        // Takes the place of the picker sheet and chooses at once; the label shows which role was
        // asked for.
        RolePrinterResolver::setPicker([&](QObject *, const std::optional<QString> &,
                                           const QList<SavedPrinter> &, const QString &label,
                                           Completion<std::optional<SavedPrinter>> chosen) {
            pickerLabels << label;
            chosen(other);
        });

        Awaited<std::optional<QString>> outcome;
        CounterBillPrint::printRequestedBill(QStringLiteral("207"), m_screen.get(), kTableBill,
                                             outcome.completion());
        // Longer than in the other cases, as it covers a failed attempt and a second one.
        QVERIFY(outcome.wait(20000));
        QCOMPARE(outcome.value(), std::optional<QString>());
        QCOMPARE(m_asked.size(), 1);
        QCOMPARE(pickerLabels, QStringList{QStringLiteral("Counter")});
        // The pointer is still null if the sheet was never asked, hence the check before
        // listening().
        QVERIFY(printer && printer->listening());
        QTRY_VERIFY(printer->received.contains("Dine In:"));
        Awaited<std::optional<QString>> role;
        SavedPrintersStore::getRolePrinterId(QStringLiteral("counter"), role.completion());
        QVERIFY(role.wait());
        QCOMPARE(role.value(), std::optional<QString>(other.id));
    }
};

QTEST_MAIN(CounterPrintTest)
#include "test_counter_print.moc"
