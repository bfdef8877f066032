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
    bool listen() { return m_server.listen(QHostAddress::LocalHost, 0); }
    quint16 port() const { return m_server.serverPort(); }
    bool closed() const { return m_closed; }
    const QByteArray &received() const { return m_received; }

private:
    QTcpServer m_server;
    QByteArray m_received;
    bool m_closed = false;
};

BillDetailsModel tableBill() {
    return rules::readReply<BillDetailsModel>(fetchFixture(QStringLiteral("counter_table_bill")))
        .value();
}

CounterReceipt::Sources counterSources(EscPosBuilder::Paper paper, QList<qint64> switches) {
    CounterReceipt::Sources sources;
    sources.paper = paper;
    sources.imageBase = qEnvironmentVariable("TANDIRO_TEST_SERVER");
    sources.settings.isPermissionIdOn = switchesOn(std::move(switches));
    sources.settings.invoiceSettings = fixtureSettings(QStringLiteral("invoice_settings"));
    return sources;
}

QStringList textsOf(const QByteArray &bytes) {
    QStringList texts;
    for (const escpostest::Command &c : escpostest::commands(bytes)) {
        if (c.kind == escpostest::Command::Text) {
            texts << QString::fromLatin1(c.bytes);
        }
    }
    return texts;
}

}  // namespace

class CounterReceiptTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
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
        QTest::addColumn<EscPosBuilder::Paper>("paper");
        QTest::addColumn<QString>("golden");
        QTest::newRow("80 mm") << EscPosBuilder::Paper::Mm80 << "counter_80mm.bin";
        QTest::newRow("58 mm") << EscPosBuilder::Paper::Mm58 << "counter_58mm.bin";
    }
    void golden() {
        QFETCH(EscPosBuilder::Paper, paper);
        QFETCH(QString, golden);

        std::optional<CounterReceipt::Result> built;
        CounterReceipt::buildInvoiceBytes(tableBill(), counterSources(paper, {6}),
                                          [&](const CounterReceipt::Result &r) { built = r; });
        QTRY_VERIFY_WITH_TIMEOUT(built.has_value(), 15000);
        QVERIFY2(built->ok, qPrintable(built->error));

        CounterLoopback printer;
        QVERIFY(printer.listen());
        std::optional<bool> sent;
        ReceiptDebugSend::send(built->bytes, QStringLiteral("127.0.0.1"), printer.port(),
                               [&](bool ok) { sent = ok; });
        QTRY_VERIFY(sent.has_value() && printer.closed());
        QVERIFY(*sent);
        QVERIFY(printer.received() == built->bytes);

        const QByteArray actual = escpostest::maskPictures(printer.received());
        const QString path = qEnvironmentVariable("TANDIRO_FIXTURES") + "/receipt/" + golden;
        if (qEnvironmentVariableIsSet("TANDIRO_UPDATE_GOLDEN")) {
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
            QVERIFY(texts.contains(QStringLiteral("Paneer Butter Ma|")));
            QVERIFY(!texts.contains(QStringLiteral("Paneer Butter Mas")));
        }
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
        const int pictures =
            int(escpostest::rasterImages(
                    CounterReceipt::buildWithLogo(reply, sources, std::nullopt).bytes)
                    .size());
        if (fault == QLatin1String("charge")) {
            reply.data->bill->extra_charges[0].charge_name.reset();
        } else {
            reply.data->bill->contact_details = QStringLiteral("[{phone");
        }
        const CounterReceipt::Result result =
            CounterReceipt::buildWithLogo(reply, sources, std::nullopt);
        QVERIFY2(result.ok, qPrintable(result.error));
        const QString texts = textsOf(result.bytes).join('|');
        QVERIFY(texts.contains(QStringLiteral("NET TOTAL")));
        QVERIFY(texts.contains(QStringLiteral("Powered by Tandiro")));
        if (fault == QLatin1String("charge")) {
            QVERIFY(!texts.contains(QStringLiteral("Rs.59.00")));
        } else {
            QCOMPARE(int(escpostest::rasterImages(result.bytes).size()), pictures - 1);
        }
    }

    void linesGoByRate() {
        BillDetailsModel reply = tableBill();
        QList<BillItem> &lines = reply.data->bill->bill_items;
        std::reverse(lines.begin(), lines.end());  // 18, 18.00, 5, 0
        const CounterReceipt::Sources sources = counterSources(EscPosBuilder::Paper::Mm80, {});
        const QString texts =
            textsOf(CounterReceipt::buildWithLogo(reply, sources, std::nullopt).bytes).join('|');
        const QString ordered =
            textsOf(CounterReceipt::buildWithLogo(tableBill(), sources, std::nullopt).bytes)
                .join('|');
        const qsizetype five = texts.indexOf(QStringLiteral("GST @ 5.0%"));
        const qsizetype eighteen = texts.indexOf(QStringLiteral("GST @ 18.0%"));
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
        QVERIFY(!pictures.isEmpty());
        for (const QImage &picture : pictures) {
            QVERIFY(picture.width() <= 384);
        }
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
        QTest::newRow("zero") << "0"
                              << "flat"
                              << "";
    }
    void discountLine() {
        QFETCH(QString, value);
        QFETCH(QString, type);
        QFETCH(QString, expected);
        BillDetailsModel reply = tableBill();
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

QTEST_MAIN(CounterReceiptTest)
#include "test_counter_receipt.moc"
