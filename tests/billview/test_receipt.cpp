/*
 * Builds whole receipts from fixture bills and checks the resulting ESC/POS stream, either
 * directly or after sending it to a TCP server on the loopback. The usual path is fixtureReply()
 * for the bill, sourcesFor() for paper, switches and settings, then buildNow() for the bytes; a
 * test changes the reply or the sources in between. Texts and commands are searched for in a
 * stream whose pictures are masked, while the pictures themselves are read from the unmasked one.
 * The app's fonts must be loaded first, which initTestCase() does.
 */
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QRawFont>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextLayout>
#include <QtTest>

#include "billview/receipt/InvoiceReceipt.h"
#include "billview/receipt/ReceiptDebugSend.h"
#include "billview/support/BillFixtures.h"
#include "billview/support/EscPosDump.h"
#include "core/base/AppPaths.h"
#include "core/theme/AppFonts.h"
#include "models/rules/ReadReply.h"

using namespace billtest;

namespace {

// A receipt printer on the loopback interface: keeps what one connection sent.
class LoopbackPrinter {
public:
    // The server is the context of the outer connection and the socket that of the inner ones, so
    // the handlers go away with the object they serve. What is still buffered at the disconnect is
    // read before m_closed is set, so closed() means that received() is complete.
    LoopbackPrinter() {
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            QTcpSocket *socket = m_server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket,
                             [this, socket] { m_received += socket->readAll(); });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
                m_received += socket->readAll();
                m_closed = true;
                socket->deleteLater();
            });
        });
    }
    // Port 0 lets the system choose a free port, so port() has a meaning only after this has
    // succeeded.
    bool listen() { return m_server.listen(QHostAddress::LocalHost, 0); }
    quint16 port() const { return m_server.serverPort(); }
    bool closed() const { return m_closed; }
    const QByteArray &received() const { return m_received; }

private:
    QTcpServer m_server;
    QByteArray m_received;
    bool m_closed = false;
};

BillDetailsModel fixtureReply(const QString &name) {
    return rules::readReply<BillDetailsModel>(fetchFixture(name)).value();
}

// Settings and UPI accounts are filled in whatever the switches are, so a block that a test finds
// absent is not absent for want of its data.
InvoiceReceipt::Sources sourcesFor(const QString &paper, QList<qint64> switches) {
    InvoiceReceipt::Sources sources;
    sources.paperSize = paper;
    sources.imageBase = qEnvironmentVariable("TANDIRO_TEST_SERVER");
    sources.settings.isPermissionIdOn = switchesOn(std::move(switches));
    sources.settings.invoiceSettings = fixtureSettings(QStringLiteral("invoice_settings"));
    sources.settings.paymentAccounts = fixtureAccounts(QStringLiteral("upi_accounts"));
    return sources;
}

// Passes no logo, so the result is there at once and no event loop is needed. A failed build
// becomes an empty array; a test that checks for the absence of a text must first make sure that
// the stream is not empty, or it would pass on a failure.
QByteArray buildNow(const BillDetailsModel &reply, const InvoiceReceipt::Sources &sources) {
    const InvoiceReceipt::Result result =
        InvoiceReceipt::buildWithLogo(reply, sources, std::nullopt);
    return result.ok ? result.bytes : QByteArray();
}

// Reads one byte per dot, so the picture must be an 8-bit grey one. Dark means below 128, the same
// limit at which the builder prints a dot. A picture without dots gives false.
bool hasDarkDot(const QImage &picture) {
    for (int y = 0; y < picture.height(); ++y) {
        const uchar *line = picture.constScanLine(y);
        for (int x = 0; x < picture.width(); ++x) {
            if (line[x] < 128) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

class ReceiptTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the other tests, and a failure here keeps them from running. Without the
    // faces, text pictures would be drawn in whatever fonts the machine has, and their sizes would
    // change.
    void initTestCase() {
        // The faces the app ships, as the start-up loads them.
        const QString fonts =
            qEnvironmentVariable("TANDIRO_BIN") + QStringLiteral("/data/assets/fonts");
        QVERIFY2(AppFonts::loadFaces(fonts) > 0, qPrintable(fonts));
        QVERIFY(QFontDatabase::hasFamily(QStringLiteral("Noto Sans Devanagari")));
        QVERIFY(fixtureBill(QStringLiteral("bill_intra")));
    }

    // The whole receipt through a printer on the loopback, against its golden bytes.
    void golden_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("paper");
        QTest::addColumn<QList<qint64>>("switches");
        QTest::addColumn<QString>("golden");
        QTest::newRow("80 mm, GST details, terms, balance due, logo")
            << "bill_intra"
            << "3 inch" << QList<qint64>{6, 9, 10, 11} << "receipt_80mm.bin";
        QTest::newRow("58 mm, inter-state, walk-in")
            << "bill_igst"
            << "58 mm" << QList<qint64>{9, 11} << "receipt_58mm.bin";
    }
    void golden() {
        QFETCH(QString, fixture);
        QFETCH(QString, paper);
        QFETCH(QList<qint64>, switches);
        QFETCH(QString, golden);

        std::optional<InvoiceReceipt::Result> built;
        // This entry point reports through a callback, unlike buildWithLogo, so the test waits for
        // it with the event loop running.
        InvoiceReceipt::_buildInvoiceBytes(fixtureReply(fixture), sourcesFor(paper, switches),
                                           [&](const InvoiceReceipt::Result &r) { built = r; });
        QTRY_VERIFY_WITH_TIMEOUT(built.has_value(), 15000);
        QVERIFY2(built->ok, qPrintable(built->error));

        LoopbackPrinter printer;
        QVERIFY(printer.listen());
        std::optional<bool> sent;
        ReceiptDebugSend::send(built->bytes, QStringLiteral("127.0.0.1"), printer.port(),
                               [&](bool ok) { sent = ok; });
        // Both ends must be finished: the sender can report success while the printer side still
        // has bytes to read.
        QTRY_VERIFY(sent.has_value() && printer.closed());
        QVERIFY(*sent);
        // The sizes are compared first because QCOMPARE prints both numbers, which tells a cut-off
        // stream from one with changed bytes.
        QCOMPARE(printer.received().size(), built->bytes.size());
        QVERIFY(printer.received() == built->bytes);

        // Pictures are masked so that the golden file does not depend on how the dots of a text
        // are drawn. The loop at the end of the test looks at the pictures instead.
        const QByteArray actual = escpostest::maskPictures(printer.received());
        const QString path = qEnvironmentVariable("TANDIRO_FIXTURES") + "/receipt/" + golden;
        // When the variable is set, even to nothing, the golden file is overwritten with the
        // present output and the comparison below then reads that same output back. The change
        // must therefore be checked by eye. The block also closes the file, which writes it out
        // before it is opened again for reading.
        if (qEnvironmentVariableIsSet("TANDIRO_UPDATE_GOLDEN")) {
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(actual);
        }
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        const QByteArray expected = file.readAll();
        if (actual != expected) {
            // The differing bytes go to the working directory under the golden file's name, ready
            // to be compared with it. If they cannot be written, the test still goes on to its
            // report.
            const QString actualPath = QDir::current().absoluteFilePath(golden);
            QFile keep(actualPath);
            if (keep.open(QIODevice::WriteOnly)) {
                keep.write(actual);
            }
            const QStringList want = escpostest::dump(expected).split('\n');
            const QStringList got = escpostest::dump(actual).split('\n');
            // Finds the length of the common beginning, counted in dumped commands. If one dump is
            // merely longer, the loop stops at the end of the shorter one, and the report shows
            // nothing for that side.
            int at = 0;
            while (at < want.size() && at < got.size() && want[at] == got[at]) {
                ++at;
            }
            qWarning().noquote() << "receipt differs from" << path << "at command" << at
                                 << "\n--- expected from there:\n"
                                 << want.mid(at, 12).join('\n') << "\n--- actual:\n"
                                 << got.mid(at, 12).join('\n') << "\n--- whole actual dump:\n"
                                 << got.join('\n') << "\n(actual bytes kept in" << actualPath
                                 << ")";
            QFAIL("the receipt is not its golden bytes");
        }
        // The picture lines are there and drawn.
        for (const QImage &picture : escpostest::rasterImages(printer.received())) {
            QVERIFY(hasDarkDot(picture));
        }
    }

    // Bytes a server sends inside a name print as text, never as printer commands.
    void serverTextsCannotSendCommands() {
        BillDetailsModel reply = fixtureReply(QStringLiteral("bill_intra"));
        Bill &bill = *reply.data->bill;
        const QString esc(QChar(0x1B));
        const QString gs(QChar(0x1D));
        // ESC, GS, NUL, 0x19 and DEL are taken out and the letters around them stay, so this name
        // must print as "Evil@V1p Name". The string goes through std::string, which keeps the NUL
        // in the middle.
        bill.party_name = rules::Json((QStringLiteral("Evil") + esc + "@" + gs + "V1" + esc + "p" +
                                       QChar(0) + QChar(0x19) + QChar(0x7F) + " Name")
                                          .toStdString());
        bill.bill_items[0].product_name = QStringLiteral("Soap") + esc + "t" + QChar(1);
        bill.bill_items[0].hsn_code = gs + QStringLiteral("V") + QChar(0x41) + QChar(0);
        // The masking matters here: the dots of a picture can hold any byte pair, and one that
        // looks like ESC t or GS V would upset the counts below.
        const QByteArray masked =
            escpostest::maskPictures(buildNow(reply, sourcesFor("3 inch", {9})));
        QVERIFY(!masked.isEmpty());
        QVERIFY(masked.contains("Evil@V1p Name"));
        QVERIFY(masked.contains("Soapt"));
        QVERIFY(masked.contains("HSN: VA"));
        QVERIFY(!masked.contains("\x1b@"));
        // The one ESC t is the opening code table command and the one GS V the closing cut; a
        // second of either would have come from the bill's texts.
        QVERIFY(!masked.contains("\x1bp"));
        // One code table, at the start; one cut, at the end.
        QCOMPARE(masked.count("\x1bt"), 1);
        QVERIFY(masked.startsWith("\x1bt\x10"));
        QCOMPARE(masked.count("\x1dV"), 1);
        QVERIFY(masked.endsWith("\x1dV1"));
    }

    // Hindi texts come out as drawn lines in a face that has their letters, never as "?".
    void hindiTextsArePictures() {
        BillDetailsModel reply = fixtureReply(QStringLiteral("bill_intra"));
        Bill &bill = *reply.data->bill;
        const QString tea = QStringLiteral("चाय पत्ती");
        bill.bill_items[0].product_name = tea;
        bill.party_name = rules::Json(QStringLiteral("रवि ट्रेडर्स").toStdString());
        bill.bussiness_name = QStringLiteral("शर्मा स्टोर");
        bill.extra_charges[0].charge_name = QStringLiteral("डिलीवरी");
        // The stream is kept in both forms: the search for "?" needs the masked one, since 0x3F
        // may well occur among dots, and hasDarkDot needs the real pictures.
        const QByteArray stream = buildNow(reply, sourcesFor("3 inch", {9}));
        const QByteArray masked = escpostest::maskPictures(stream);
        QVERIFY(!masked.contains('?'));
        // The item's picture line comes right before its row, whose name column is empty
        // while quantity, price and amount stay text.
        const QString dump = escpostest::dump(masked);
        // ESC a 0 goes back to left alignment after the picture. The first text then stands at dot
        // 239, which is 5 * 576 / 12 - 1, the start of the quantity column, so nothing was printed
        // in the name column.
        QVERIFY2(dump.contains(QStringLiteral("GS v 0 w=70 h=0\nESC a 0\nESC $ 239\nTEXT |2 Pcs|")),
                 qPrintable(dump));
        for (const QImage &picture : escpostest::rasterImages(stream)) {
            QVERIFY(hasDarkDot(picture));
        }
        // The face the pictures are drawn in holds the letters (no fallback boxes).
        QFont font;
        font.setFamilies({QStringLiteral("Noto Sans Devanagari"), QStringLiteral("Roboto")});
        font.setPixelSize(22);
        // Glyph runs exist only after a line has been laid out between beginLayout() and
        // endLayout().
        QTextLayout layout(tea, font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        QVERIFY(!runs.isEmpty());
        for (const QGlyphRun &run : runs) {
            QCOMPARE(run.rawFont().familyName(), QStringLiteral("Noto Sans Devanagari"));
            for (const quint32 glyph : run.glyphIndexes()) {
                // Glyph 0 is the one a font uses for a character it does not have.
                QVERIFY(glyph != 0);
            }
        }
        // Shaping joins the conjunct of "पत्ती": fewer glyphs than characters.
        QTextLayout word(QStringLiteral("पत्ती"), font);
        word.beginLayout();
        word.createLine();
        word.endLayout();
        // The word has five code points: pa, ta, virama, ta and the vowel sign ii. With shaping,
        // the virama and the two letters around it join, which leaves fewer than five glyphs.
        QVERIFY(word.glyphRuns().at(0).glyphIndexes().size() < 5);
    }

    void paperSizes_data() {
        QTest::addColumn<QString>("saved");
        QTest::addColumn<bool>("wide");
        QTest::newRow("3 inch") << "3 inch" << true;
        QTest::newRow("2 inch") << "2 inch" << false;
        QTest::newRow("2.25 inch") << "2.25 inch" << false;
        QTest::newRow("58mm") << "58mm" << false;
        QTest::newRow("58 mm") << " 58 MM " << false;
        QTest::newRow("72mm") << "72mm" << true;
        QTest::newRow("80mm") << "80mm" << true;
        QTest::newRow("112 mm") << "112 mm" << true;
        // A size without a number counts as the wide paper. The other rows put 2, 2.25 and 58 on
        // the narrow side and 3, 72, 80 and 112 on the wide one, with spaces and letter case
        // ignored.
        QTest::newRow("no number") << "roll" << true;
    }
    void paperSizes() {
        QFETCH(QString, saved);
        QFETCH(bool, wide);
        QCOMPARE(InvoiceReceipt::isThreeInch(saved), wide);
        // The layout follows: rules as long as the paper's font A line.
        const QByteArray stream =
            buildNow(fixtureReply(QStringLiteral("bill_igst")), sourcesFor(saved, {}));
        // Font A is 12 dots wide, so the 576-dot head takes 48 dashes and the 384-dot head 32.
        const QByteArray rule = QByteArray(wide ? 48 : 32, '-') + '\n';
        QVERIFY(stream.contains(rule));
        // A rule of 48 dashes also ends in 32 dashes and a line feed, so the check above would
        // accept it on narrow paper. Looking for one dash more rules out any longer line.
        QVERIFY(!stream.contains('-' + rule));
    }

    void gates_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QList<qint64>>("switches");
        QTest::addColumn<QString>("absent");
        QTest::addColumn<QString>("present");
        // These are the switches that the rows turn off in turn: 6 for the terms, 9 for the GST
        // detail, 10 for the balance due and 11 for the UPI block. The text in "present" shows
        // that the rest of the receipt was still built.
        const QList<qint64> all{6, 9, 10, 11};
        QTest::newRow("cancelled: no UPI block") << "cancel" << all << "Scan & Pay"
                                                 << "NET TOTAL";
        QTest::newRow("switch 11 off: no UPI block")
            << "" << QList<qint64>{6, 9, 10} << "Scan & Pay"
            << "Balance Due";
        QTest::newRow("switch 10 off: no balance due")
            << "" << QList<qint64>{6, 9, 11} << "Balance Due"
            << "Scan & Pay";
        QTest::newRow("zero discount") << "no discount" << all << "Gross Total"
                                       << "NET TOTAL";
        // The round-off line is the stored one: none when none is stored, whatever lies
        // between the rows and the net.
        QTest::newRow("no round-off stored") << "no round off" << all << "Round Off"
                                             << "NET TOTAL";
        QTest::newRow("switch 9 off: no GST detail") << "" << QList<qint64>{11} << "GST"
                                                     << "Subtotal";
        QTest::newRow("switch 6 off: no terms") << "" << QList<qint64>{9} << "Terms"
                                                << "FSSAI";
        QTest::newRow("table bill") << "table" << all << "SALE INVOICE"
                                    << "Dine In:";
    }
    void gates() {
        QFETCH(QString, change);
        QFETCH(QList<qint64>, switches);
        QFETCH(QString, absent);
        QFETCH(QString, present);
        // The reply is read anew for each row, so a change made for one row does not reach the
        // next.
        BillDetailsModel reply = fixtureReply(QStringLiteral("bill_intra"));
        Bill &bill = *reply.data->bill;
        if (change == "cancel") {
            bill.status = QStringLiteral("3");
        } else if (change == "no discount") {
            bill.discount_value = QStringLiteral("0.00");
        } else if (change == "no round off") {
            bill.roundoff_amount.reset();
            bill.roundoff_type = nullptr;
        } else if (change == "table") {
            bill.extra_data = ExtraData{};
            bill.extra_data->table_name = QStringLiteral("T4");
        }
        // Header lines are pictures: look at the text of the rest, and at the dump.
        const QByteArray masked =
            escpostest::maskPictures(buildNow(reply, sourcesFor("3 inch", switches)));
        QVERIFY(!masked.isEmpty());
        // Header lines reach the stream as pictures, so this text cannot be searched for. That row
        // rests on the stream not being empty and on "Terms" being absent.
        if (present != QStringLiteral("FSSAI")) {
            QVERIFY2(masked.contains(present.toLatin1()), qPrintable(present));
        }
        // Returns before the search for the absent text, which would prove nothing about a title
        // drawn as a picture. "Dine In:" has been found above, and the table's name is looked for
        // here.
        if (absent == QStringLiteral("SALE INVOICE")) {
            // The title is a picture; a table bill has the "Memo" title and its table row.
            QVERIFY(masked.contains("T4"));
            return;
        }
        QVERIFY2(!masked.contains(absent.toLatin1()), qPrintable(absent));
    }

    // A faulty row is left out and the rest prints: an extra charge without a name, and
    // business contact details that are no JSON (no phone line). Only a missing bill
    // fails the build.
    void faultyRowsAreLeftOut_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("paper");
        QTest::newRow("contact details no JSON, 80 mm") << "contacts"
                                                        << "3 inch";
        QTest::newRow("extra charge without a name, 80 mm") << "charge"
                                                            << "3 inch";
        QTest::newRow("extra charge without a name, 58 mm") << "charge"
                                                            << "58 mm";
    }
    void faultyRowsAreLeftOut() {
        QFETCH(QString, fault);
        QFETCH(QString, paper);
        const QList<qint64> switches{6, 9, 10, 11};
        BillDetailsModel reply = fixtureReply(QStringLiteral("bill_intra"));
        // The receipt of the unchanged bill is the measure for the faulty one, so it has to be
        // built before the reply is altered.
        const QByteArray whole =
            escpostest::maskPictures(buildNow(reply, sourcesFor(paper, switches)));
        QVERIFY(!whole.isEmpty());
        int pictures = -1;
        if (fault == QLatin1String("contacts")) {
            // Counted in the unmasked stream and before the contact details are spoilt, as the
            // check below expects exactly one picture fewer.
            pictures =
                int(escpostest::rasterImages(buildNow(reply, sourcesFor(paper, switches))).size());
            reply.data->bill->contact_details = QStringLiteral("[{phone");
        } else {
            QVERIFY(reply.data->bill->extra_charges.size() >= 1);
            reply.data->bill->extra_charges[0].charge_name.reset();
        }
        const InvoiceReceipt::Result result =
            InvoiceReceipt::buildWithLogo(reply, sourcesFor(paper, switches), std::nullopt);
        QVERIFY2(result.ok, qPrintable(result.error));
        const QByteArray masked = escpostest::maskPictures(result.bytes);
        QVERIFY(masked.contains("NET TOTAL"));
        QVERIFY(masked.contains("Powered by Tandiro"));
        if (fault == QLatin1String("contacts")) {
            // One header picture fewer: the phone's.
            QCOMPARE(int(escpostest::rasterImages(result.bytes).size()), pictures - 1);
        } else {
            // The nameless charge makes the receipt shorter, while the heading of the extra
            // charges is still printed.
            QVERIFY(masked.size() < whole.size());
            QVERIFY(masked.contains("Extra Charges:"));
        }
        // An empty model holds no bill, and the build then reports failure.
        QVERIFY(
            !InvoiceReceipt::buildWithLogo(BillDetailsModel{}, sourcesFor(paper, {}), std::nullopt)
                 .ok);
    }

    // 58 mm text pictures are as wide as the 384-dot head, 80 mm ones fit in 576.
    void picturesFitTheHead() {
        const QByteArray narrow = buildNow(fixtureReply(QStringLiteral("bill_igst")),
                                           sourcesFor(QStringLiteral("58 mm"), {9, 11}));
        const QByteArray wide = buildNow(fixtureReply(QStringLiteral("bill_igst")),
                                         sourcesFor(QStringLiteral("3 inch"), {9, 11}));
        for (const auto &[stream, head] : {std::pair{narrow, 384}, std::pair{wide, 576}}) {
            const QList<QImage> pictures = escpostest::rasterImages(stream);
            QVERIFY(!pictures.isEmpty());
            for (const QImage &picture : pictures) {
                QVERIFY2(picture.width() <= head, qPrintable(QString::number(picture.width())));
            }
        }
        // Not exceeding the head is not enough for narrow paper: its first picture must fill all
        // 384 dots.
        QCOMPARE(escpostest::rasterImages(narrow).first().width(), 384);
    }

    // The debug route: a fixture bill's receipt to a printer address.
    void debugRouteSendsAFixtureBill() {
        LoopbackPrinter printer;
        QVERIFY(printer.listen());
        const QString fixtures = qEnvironmentVariable("TANDIRO_FIXTURES") + "/receipt/";
        const QStringList arguments{
            QStringLiteral("--send-receipt=127.0.0.1:%1").arg(printer.port()),
            "--receipt-bill=" + fixtures + "bill_igst.json", "--receipt-paper=58mm",
            "--receipt-accounts=" + fixtures + "upi_accounts.json", "--receipt-switches=9,11"};
        QVERIFY(ReceiptDebugSend::wanted(arguments));
        std::optional<int> code;
        QString report;
        ReceiptDebugSend::run(arguments, [&](int exitCode, const QString &line) {
            code = exitCode;
            report = line;
        });
        QTRY_VERIFY(code.has_value() && printer.closed());
        QCOMPARE(*code, 0);
        // Repeats by hand what the arguments above say: paper, switches and accounts. No settings
        // file is named there, so invoiceSettings stays at its default here too; filling it would
        // make the two receipts differ.
        InvoiceReceipt::Sources sources;
        sources.paperSize = QStringLiteral("58mm");
        sources.settings.isPermissionIdOn = switchesOn({9, 11});
        sources.settings.paymentAccounts = fixtureAccounts(QStringLiteral("upi_accounts"));
        QVERIFY(printer.received() == buildNow(fixtureReply(QStringLiteral("bill_igst")), sources));

        code.reset();
        // The port is not a number, so the run must end with code 1. The result is read without
        // waiting, which means that the callback has to be called before run() returns for such
        // arguments.
        ReceiptDebugSend::run({QStringLiteral("--send-receipt=127.0.0.1:x")},
                              [&](int exitCode, const QString &) { code = exitCode; });
        QCOMPARE(code.value_or(-1), 1);
        QVERIFY(!ReceiptDebugSend::wanted({QStringLiteral("--component-gallery")}));
    }
};

// Loading fonts and laying out text need a GUI application object, so the variant without one will
// not do here.
QTEST_MAIN(ReceiptTest)
#include "test_receipt.moc"
