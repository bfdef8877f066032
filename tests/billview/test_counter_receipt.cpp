/*
 * Builds counter receipts as ESC/POS bytes from a fixture bill and checks their texts, sums, line
 * order and pictures. Each test takes its own bill from tableBill(), alters it where the case
 * needs it, and hands it with counterSources() to CounterReceipt; the bytes are then parsed back
 * into texts, joined lines or images. The golden test covers the longer path: a build that answers
 * through a callback, a send over TCP to a loopback printer, and a comparison with a stored file.
 * The other tests call buildWithLogo without a logo and read the result it returns. Fonts and
 * golden files are located through environment variables, and initTestCase checks the fonts first.
 */
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <algorithm>

#include "billview/receipt/CounterReceipt.h"
#include "billview/receipt/ReceiptDebugSend.h"
#include "billview/support/BillFixtures.h"
#include "billview/support/EscPosDump.h"
#include "core/theme/AppFonts.h"
#include "models/rules/ReadReply.h"

using namespace billtest;

namespace {

// A counter printer on the loopback interface: keeps what one connection sent.
class CounterLoopback {
public:
    CounterLoopback() {
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            // The server owns the socket it hands out, so the pointer needs no owner here. The
            // handlers run from the event loop, so a test has to wait with QTRY_VERIFY for bytes
            // to arrive.
            QTcpSocket *socket = m_server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket,
                             [this, socket] { m_received += socket->readAll(); });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
                // Drains what is still buffered before m_closed is set, so whoever sees closed()
                // return true finds the complete data in received().
                m_received += socket->readAll();
                m_closed = true;
                // Deleted later, not at once, because the socket is still emitting the signal that
                // runs this handler.
                socket->deleteLater();
            });
        });
    }
    // Port 0 lets the system choose a free port, so parallel runs do not collide. Call this before
    // port(), which has no port to report until the server listens.
    bool listen() { return m_server.listen(QHostAddress::LocalHost, 0); }
    quint16 port() const { return m_server.serverPort(); }
    bool closed() const { return m_closed; }
    const QByteArray &received() const { return m_received; }

private:
    QTcpServer m_server;
    QByteArray m_received;
    bool m_closed = false;
};

// Returns a new model by value on each call, so a test may change its bill without touching what
// another test, or a later call in the same test, receives.
BillDetailsModel tableBill() {
    return rules::readReply<BillDetailsModel>(fetchFixture(QStringLiteral("counter_table_bill")))
        .value();
}

// Paper width and the permission ids switched on are what the tests vary; the image base and the
// invoice settings are the same for all of them.
CounterReceipt::Sources counterSources(EscPosBuilder::Paper paper, QList<qint64> switches) {
    CounterReceipt::Sources sources;
    sources.paper = paper;
    sources.imageBase = qEnvironmentVariable("TANDIRO_TEST_SERVER");
    sources.settings.isPermissionIdOn = switchesOn(std::move(switches));
    sources.settings.invoiceSettings = fixtureSettings(QStringLiteral("invoice_settings"));
    return sources;
}

// Gives one entry per text command, not per printed line. Joined with '|', the result therefore
// shows where each command ends, which the golden test uses to prove that a name was cut.
QStringList textsOf(const QByteArray &bytes) {
    QStringList texts;
    for (const escpostest::Command &c : escpostest::commands(bytes)) {
        if (c.kind == escpostest::Command::Text) {
            texts << QString::fromLatin1(c.bytes);
        }
    }
    return texts;
}

// The printed lines, each with its columns joined by one blank.
QStringList counterLinesOf(const QByteArray &bytes) {
    QStringList lines;
    QString line;
    for (const escpostest::Command &c : escpostest::commands(bytes)) {
        if (c.kind == escpostest::Command::Text) {
            line += QLatin1Char(' ') + QString::fromLatin1(c.bytes);
        } else if (c.kind == escpostest::Command::LineFeed) {
            if (!line.trimmed().isEmpty()) {
                // simplified() removes the leading blank added above and folds the column padding,
                // so the expected rows can be written with single blanks.
                lines << line.simplified();
            }
            line.clear();
        }
    }
    return lines;
}

// The net total's shortest text with one decimal at least, as the counter prints it.
QString counterTotalText(const Decimal &value) {
    QString text = value.rounded(2).toString();
    // Takes off trailing zeros but stops at one decimal: 300.50 becomes 300.5, 300.00 becomes
    // 300.0, and 300.39 stays as it is.
    while (text.endsWith(QLatin1Char('0')) && !text.endsWith(QStringLiteral(".0"))) {
        text.chop(1);
    }
    return text;
}

}  // namespace

class CounterReceiptTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs none of the test functions when this one fails, so a missing font or an
    // unusable fixture shows up here once and not as a series of odd receipt differences.
    void initTestCase() {
        const QString fonts =
            qEnvironmentVariable("TANDIRO_BIN") + QStringLiteral("/data/assets/fonts");
        QVERIFY2(AppFonts::loadFaces(fonts) > 0, qPrintable(fonts));
        QVERIFY(QFontDatabase::hasFamily(QStringLiteral("Noto Sans Devanagari")));
        QVERIFY(BillFigures::billOf(tableBill()));
    }

    // The table bill (a Hindi item among them) through a loopback printer, against its
    // golden bytes with the picture dots masked.
    void golden_data() {
        // The golden names below are plain char literals; Qt Test stores those as QString, which
        // matches the type of the second column.
        QTest::addColumn<EscPosBuilder::Paper>("paper");
        QTest::addColumn<QString>("golden");
        QTest::newRow("80 mm") << EscPosBuilder::Paper::Mm80 << "counter_80mm.bin";
        QTest::newRow("58 mm") << EscPosBuilder::Paper::Mm58 << "counter_58mm.bin";
    }
    void golden() {
        QFETCH(EscPosBuilder::Paper, paper);
        QFETCH(QString, golden);

        std::optional<CounterReceipt::Result> built;
        // The result comes through a callback, so it is kept in an optional and the event loop is
        // run until it is filled, for 15 seconds at most.
        CounterReceipt::buildInvoiceBytes(tableBill(), counterSources(paper, {6}),
                                          [&](const CounterReceipt::Result &r) { built = r; });
        QTRY_VERIFY_WITH_TIMEOUT(built.has_value(), 15000);
        QVERIFY2(built->ok, qPrintable(built->error));

        CounterLoopback printer;
        QVERIFY(printer.listen());
        std::optional<bool> sent;
        ReceiptDebugSend::send(built->bytes, QStringLiteral("127.0.0.1"), printer.port(),
                               [&](bool ok) { sent = ok; });
        // The sender's report and the printer's disconnect are separate events that may come in
        // either order. Both must have happened before the received bytes are compared.
        QTRY_VERIFY(sent.has_value() && printer.closed());
        QVERIFY(*sent);
        // Compares the unmasked bytes first, so that a byte lost or changed on the way, even
        // inside a picture, is caught before masking hides the dots.
        QVERIFY(printer.received() == built->bytes);

        const QByteArray actual = escpostest::maskPictures(printer.received());
        const QString path = qEnvironmentVariable("TANDIRO_FIXTURES") + "/receipt/" + golden;
        // With this variable set, the golden file is replaced by the current output and the
        // comparison below then reads that same file back. Look over the changed file before
        // keeping it.
        if (qEnvironmentVariableIsSet("TANDIRO_UPDATE_GOLDEN")) {
            // The inner scope matters: leaving it closes the file and flushes it, so the read that
            // follows sees all of the new content.
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(actual);
        }
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        const QByteArray expected = file.readAll();
        if (actual != expected) {
            qWarning().noquote() << "--- actual dump:\n" << escpostest::dump(actual);
            QFAIL("the counter receipt is not its golden bytes");
        }
        // The Hindi item went out as a picture line, never as question marks.
        const QString texts = textsOf(printer.received()).join('|');
        QVERIFY2(!texts.contains(QLatin1Char('?')), qPrintable(texts));
        QVERIFY(escpostest::rasterImages(printer.received()).size() >= 6);
        QVERIFY(texts.contains(QStringLiteral("CASH")));
        QVERIFY(texts.contains(QStringLiteral("T4")));
        if (paper == EscPosBuilder::Paper::Mm80) {
            // On 80 mm paper the name is cut after 16 characters. The '|' shows that the text
            // command ends right there, and the next check that no longer form is printed.
            QVERIFY(texts.contains(QStringLiteral("Paneer Butter Ma|")));
            QVERIFY(!texts.contains(QStringLiteral("Paneer Butter Mas")));
        }
    }

    // Each total is the sum of the rows printed above it, whatever the bill stores as its
    // subtotal: three lines of 0.333 kg stored at 58.94 with tax print 49.95 before it
    // each, the GST rows are what the stored lines carry (Dal 72.97 is 69.50 and 3.47), and
    // the round-off and net are the stored ones, whether or not the rows meet them.
    void totalsAreTheSumsOfTheirRows_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("roundOff");
        // The printed rows give 308.79 gross, less 8.80 discount, plus 0.40 round-off: 300.39, the
        // same as the stored net.
        QTest::newRow("rows meet the net") << "300.39"
                                           << "+Rs.0.40";
        // The same rows still make 300.39, 0.11 less than this stored net. The receipt has to
        // print the stored value and leave the round-off at 0.40, not stretch it to close the gap.
        QTest::newRow("a net the rows do not make") << "300.50"
                                                    << "+Rs.0.40";
    }
    void totalsAreTheSumsOfTheirRows() {
        QFETCH(QString, stored);
        QFETCH(QString, roundOff);
        BillDetailsModel reply = tableBill();
        Bill &bill = *reply.data->bill;
        // A copy, taken before bill_items is replaced below. It serves as the template for the new
        // lines, which keep its values in the fields not set here.
        const BillItem water = bill.bill_items.first();
        QList<BillItem> lines;
        for (int i = 0; i < 3; ++i) {
            BillItem rice = water;
            rice.product_name = QStringLiteral("Rice %1").arg(i + 1);
            // 0.333 x 149.99 is 49.94667, printed as 49.95. The stored 58.94 leaves 8.99 of tax on
            // each line, so three lines carry 26.97, an odd number of hundredths that splits into
            // 13.49 and 13.48.
            rice.qty = Decimal::parse(u"0.333");
            rice.rate = Decimal::parse(u"149.99");
            rice.gst_pct = Decimal::fromWhole(18);
            rice.total_amount = Decimal::parse(u"58.94");  // as a server may store it
            lines << rice;
        }
        BillItem dal = water;
        dal.product_name = QStringLiteral("Dal");
        dal.rate = Decimal::parse(u"69.50");
        dal.gst_pct = Decimal::fromWhole(5);
        dal.total_amount = Decimal::parse(u"72.97");
        lines << dal;
        bill.bill_items = lines;
        // Unrounded, the three rice lines make 149.84, and 69.50 more gives 219.34. The printed
        // rows add up to 219.35, so a receipt that copied this field would fail the Subtotal
        // check.
        bill.subtotal = QStringLiteral("219.34");  // a float sum of the unrounded lines
        bill.discount_value = QStringLiteral("8.80");
        bill.discount_type = "flat";
        bill.roundoff_amount = QStringLiteral("0.40");
        bill.roundoff_type = "+";
        bill.total_amount = Decimal::parse(QStringView(stored));

        const CounterReceipt::Result result = CounterReceipt::buildWithLogo(
            reply, counterSources(EscPosBuilder::Paper::Mm80, {}), std::nullopt);
        QVERIFY2(result.ok, qPrintable(result.error));
        const QStringList texts = counterLinesOf(result.bytes);
        const QString all = texts.join('|');
        // Returns the first line that starts with the given text, or an empty string when there is
        // none, so a missing row fails its comparison and does not pass unnoticed.
        const auto rowWith = [&texts](const QString &start) {
            for (const QString &text : texts) {
                if (text.trimmed().startsWith(start)) {
                    return text.simplified();
                }
            }
            return QString();
        };
        for (int i = 1; i <= 3; ++i) {
            QVERIFY2(rowWith(QStringLiteral("Rice %1").arg(i)).endsWith(QStringLiteral("49.95")),
                     qPrintable(all));
        }
        // 149.85 + 69.50; tax 26.97 (13.49 + 13.48) and 3.47 (1.74 + 1.73); 59.00 delivery.
        QCOMPARE(rowWith(QStringLiteral("Subtotal")), QStringLiteral("Subtotal 2 Rs.219.35"));
        // The GST rows have no label to search for, so they are found by their first column, the
        // amount before tax. The list keeps the printed order, so the comparison also checks that
        // 5% comes before 18% and the sum row last.
        QStringList gstRows;
        for (const QString &text : texts) {
            const QString row = text.simplified();
            if (row.startsWith(QStringLiteral("69.50")) ||
                row.startsWith(QStringLiteral("149.85")) ||
                row.startsWith(QStringLiteral("219.35"))) {
                gstRows << row;
            }
        }
        QCOMPARE(gstRows, QStringList({QStringLiteral("69.50 1.74 1.73 72.97"),
                                       QStringLiteral("149.85 13.49 13.48 176.82"),
                                       QStringLiteral("219.35 249.79")}));
        QCOMPARE(rowWith(QStringLiteral("Delivery")), QStringLiteral("Delivery (18.00%) Rs.59.00"));
        // 72.97 and 176.82 make 249.79 with tax, and the 59.00 delivery charge brings that to
        // 308.79.
        QCOMPARE(rowWith(QStringLiteral("Gross Total")), QStringLiteral("Gross Total Rs.308.79"));
        QCOMPARE(rowWith(QStringLiteral("Discount")), QStringLiteral("Discount -Rs.8.80"));
        QCOMPARE(rowWith(QStringLiteral("Round Off")), QStringLiteral("Round Off ") + roundOff);
        QCOMPARE(rowWith(QStringLiteral("NET TOTAL")),
                 QStringLiteral("NET TOTAL Rs.") +
                     counterTotalText(Decimal::parse(QStringView(stored)).value()));
    }

    // A faulty row is left out and the rest prints; the lines go by GST rate, ascending,
    // whatever order the reply holds them in; 58 mm pictures are the head's width.
    void faultyRowsAreLeftOut_data() {
        QTest::addColumn<QString>("fault");
        QTest::newRow("extra charge without a name") << "charge";
        QTest::newRow("contact details no JSON") << "contacts";
    }
    void faultyRowsAreLeftOut() {
        QFETCH(QString, fault);
        BillDetailsModel reply = tableBill();
        const CounterReceipt::Sources sources = counterSources(EscPosBuilder::Paper::Mm80, {});
        // Counted on the intact bill, so this build has to stay ahead of the edits below, which
        // change the same reply.
        const int pictures =
            int(escpostest::rasterImages(
                    CounterReceipt::buildWithLogo(reply, sources, std::nullopt).bytes)
                    .size());
        if (fault == QLatin1String("charge")) {
            // Removes the name alone; the amount stays on the bill.
            reply.data->bill->extra_charges[0].charge_name.reset();
        } else {
            // Cut off in the middle of an object, so it cannot be parsed as JSON.
            reply.data->bill->contact_details = QStringLiteral("[{phone");
        }
        const CounterReceipt::Result result =
            CounterReceipt::buildWithLogo(reply, sources, std::nullopt);
        QVERIFY2(result.ok, qPrintable(result.error));
        const QString texts = textsOf(result.bytes).join('|');
        QVERIFY(texts.contains(QStringLiteral("NET TOTAL")));
        QVERIFY(texts.contains(QStringLiteral("Powered by Tandiro")));
        if (fault == QLatin1String("charge")) {
            // Still counted in the totals, so it still prints: without its name.
            QVERIFY(texts.contains(QStringLiteral("Rs.59.00")));
            QVERIFY(!texts.contains(QStringLiteral("Delivery")));
        } else {
            // Exactly one picture fewer: the unreadable contact details take away their own
            // picture and leave the others in place.
            QCOMPARE(int(escpostest::rasterImages(result.bytes).size()), pictures - 1);
        }
    }

    void linesGoByRate() {
        BillDetailsModel reply = tableBill();
        QList<BillItem> &lines = reply.data->bill->bill_items;
        // The rates 18 and 18.00 are equal as numbers, so both lines belong under one heading
        // although they are written differently. Water, at rate 0, is now last in the reply and
        // still has to print first.
        std::reverse(lines.begin(), lines.end());  // 18, 18.00, 5, 0
        const CounterReceipt::Sources sources = counterSources(EscPosBuilder::Paper::Mm80, {});
        const QString texts =
            textsOf(CounterReceipt::buildWithLogo(reply, sources, std::nullopt).bytes).join('|');
        // A fresh bill in its stored order. Comparing both directions shows that lines of one rate
        // follow the reply: Paneer comes before Shampoo here and after it in the reversed bill,
        // which a sort by name could not give.
        const QString ordered =
            textsOf(CounterReceipt::buildWithLogo(tableBill(), sources, std::nullopt).bytes)
                .join('|');
        const qsizetype five = texts.indexOf(QStringLiteral("GST @ 5.0%"));
        const qsizetype eighteen = texts.indexOf(QStringLiteral("GST @ 18.0%"));
        // indexOf gives -1 for a missing text, so this check also proves that both rate headings
        // were printed.
        QVERIFY(five >= 0 && eighteen > five);
        QVERIFY(texts.indexOf(QStringLiteral("Water")) < five);
        // Lines of one rate keep their order among themselves.
        QVERIFY(texts.indexOf(QStringLiteral("Shampoo")) <
                texts.indexOf(QStringLiteral("Paneer Butter Ma")));
        QVERIFY(ordered.indexOf(QStringLiteral("Paneer Butter Ma")) <
                ordered.indexOf(QStringLiteral("Shampoo")));
    }

    void narrowPicturesAreTheHeadsWidth() {
        const CounterReceipt::Result result = CounterReceipt::buildWithLogo(
            tableBill(), counterSources(EscPosBuilder::Paper::Mm58, {}), std::nullopt);
        QVERIFY(result.ok);
        const QList<QImage> pictures = escpostest::rasterImages(result.bytes);
        // Must hold before first() is called below, which is not valid on an empty list.
        QVERIFY(!pictures.isEmpty());
        for (const QImage &picture : pictures) {
            QVERIFY(picture.width() <= 384);
        }
        // The limit above would also accept pictures that are all too narrow; this one has to fill
        // the full 384 dots.
        QCOMPARE(pictures.first().width(), 384);
    }

    // The discount line prints the amount the figures take off.
    void discountLine_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("expected");  // empty: no discount rows
        // Subtotal 630.01: 10 % is 63.00.
        QTest::newRow("percent") << "10"
                                 << "percent"
                                 << "-Rs.63.00";
        QTest::newRow("amount") << "50"
                                << "flat"
                                << "-Rs.50.00";
        // A zero discount drops the Gross Total row along with the Discount row, since without a
        // deduction there is no separate gross to show.
        QTest::newRow("zero") << "0"
                              << "flat"
                              << "";
    }
    void discountLine() {
        QFETCH(QString, value);
        QFETCH(QString, type);
        QFETCH(QString, expected);
        BillDetailsModel reply = tableBill();
        // The type decides how the value is read: 10 as "percent" takes 63.00 off, while 50 as
        // "flat" is the amount itself.
        reply.data->bill->discount_value = value;
        reply.data->bill->discount_type = type.toStdString();
        const CounterReceipt::Result result = CounterReceipt::buildWithLogo(
            reply, counterSources(EscPosBuilder::Paper::Mm80, {}), std::nullopt);
        QVERIFY(result.ok);
        const QString texts = textsOf(result.bytes).join('|');
        if (expected.isEmpty()) {
            QVERIFY(!texts.contains(QStringLiteral("Discount")));
            QVERIFY(!texts.contains(QStringLiteral("Gross Total")));
        } else {
            QVERIFY2(texts.contains(QStringLiteral("Discount")), qPrintable(texts));
            QVERIFY2(texts.contains(expected), qPrintable(texts));
        }
    }
};

// Creates the application object that fonts and images need before the tests run. The moc include
// has to follow because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(CounterReceiptTest)
#include "test_counter_receipt.moc"
