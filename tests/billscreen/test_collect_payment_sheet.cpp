/*
 * Drives the collect-payment sheet inside a real navigator and checks the outcome from three
 * sides: the sheet's own state, the QR image it paints and the payments a test server recorded.
 * Each test sets up the account list, opens the sheet through one shared helper and then waits for
 * results, since choosing an account and posting may finish later. The sheet's callbacks write
 * into counters and lists on the test object, which are reset before every test and data row. The
 * server's address, and the directory that holds the fonts, come from environment variables.
 */
#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QtTest>

#include <ZXing/ReadBarcode.h>

#include "billdispatch/support/DispatchTestSupport.h"
#include "billview/support/BillFixtures.h"
#include "billview/view/CollectPaymentSheet.h"
#include "components/Tappable.h"
#include "core/preferences/PrefUtils.h"
#include "core/text/ShopClock.h"
#include "core/theme/AppFonts.h"
#include "ui/AdaptiveSheet.h"
#include "ui/NavRoute.h"
#include "ui/Navigator.h"
#include "ui/NavigatorKey.h"

using namespace dispatchtest;

namespace {

// This program's own sign-in: the test server keeps the payments per token, apart from
// those of the programs that run beside it.
const QString kCollectToken = QStringLiteral("collect-sheet-test");

// Runs one request to its end by spinning a local event loop until the reply finishes. The path is
// appended as it stands, without a leading slash, so the environment variable has to end in one.
// Only a POST sends the token in its body; a GET must carry it in the query. A failed request or a
// reply that isn't a JSON object comes back as an empty object.
QJsonObject collectTestCall(const QString &path, bool post) {
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(qEnvironmentVariable("TANDIRO_TEST_SERVER") + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    const QByteArray sent = QJsonDocument(QJsonObject{{"token", kCollectToken}}).toJson();
    QNetworkReply *reply = post ? manager.post(request, sent) : manager.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QJsonObject body = QJsonDocument::fromJson(reply->readAll()).object();
    reply->deleteLater();
    return body;
}

// An empty array can also mean that the call failed, so callers should compare with a count above
// zero.
QJsonArray recordedPayments() {
    return collectTestCall(QStringLiteral("api/test/bill_view/payments?token=") + kCollectToken,
                           false)
        .value("payments")
        .toArray();
}

// What a phone reads from the code on screen.
QString decodeQr(const QLabel *label) {
    // Grayscale8 has one byte per pixel, as the Lum format expects. The view only points into this
    // image, so the image has to stay alive until the read is done. Rows may be padded, which is
    // why the row length in bytes is passed along with the width.
    QImage image = label->pixmap().toImage().convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(image.constBits(), image.width(), image.height(),
                                ZXing::ImageFormat::Lum, int(image.bytesPerLine()));
    const ZXing::Result read =
        ZXing::ReadBarcode(view, ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode));
    // A readable code with an error correction level other than H also gives an empty string, so
    // the text comparison in the test checks the level as well.
    if (!read.isValid() || read.ecLevel() != L"H") {
        return {};
    }
    return QString::fromStdWString(read.text());
}

}  // namespace

class CollectPaymentSheetTest : public QObject {
    Q_OBJECT

    std::unique_ptr<Navigator> m_nav;
    // What the default account provider returns on each call; a test changes it before opening the
    // sheet, or while it is open to imitate a newly added account.
    QList<PaymentMethodResult> m_accounts;
    QList<QString> m_links;
    int m_paid = 0;
    int m_closed = 0;

    // Installs the services first, because the builder reads them back through current(). An
    // account provider supplied by the test is kept; otherwise m_accounts is used. The builder
    // stores the sheet in a local captured by reference, so it has to run before showAdaptiveSheet
    // returns.
    CollectPaymentSheet *open(CollectSheetRequest request, BillInvoiceServices services = {}) {
        if (!services.paymentAccounts) {
            services.paymentAccounts = [this] { return m_accounts; };
        }
        BillInvoiceServices::set(services);
        request.onPaid = [this] { ++m_paid; };
        request.onSelect = [this](const QString &link) { m_links << link; };
        CollectPaymentSheet *sheet = nullptr;
        Util::AdaptiveSheetOptions options;
        options.showCloseButton = false;
        Util::showAdaptiveSheet(
            m_nav.get(),
            [&sheet, request](QWidget *parent) {
                return sheet =
                           new CollectPaymentSheet(request, BillInvoiceServices::current(), parent);
            },
            [this](const QVariant &) { ++m_closed; }, options);
        return sheet;
    }

    // The amount must be valid decimal text, as the parse result is dereferenced unchecked. An
    // empty mode stands for a bill saved without an account.
    static CollectSheetRequest request(const std::optional<QString> &mode,
                                       const QString &amount = QStringLiteral("250.50")) {
        CollectSheetRequest r;
        r.billId = 4306;
        r.partyName = QStringLiteral("Ravi Traders");
        r.contactNumber = QStringLiteral("9876543210");
        r.invoiceNumber = QStringLiteral("INV-58");
        r.amount = *Decimal::parse(amount);
        r.partyId = 311;
        r.paymentMode = mode;
        return r;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(AppFonts::loadFaces(qEnvironmentVariable("TANDIRO_BIN") +
                                    QStringLiteral("/data/assets/fonts")) > 0);
        // Payments are kept per token, so the sheet has to post under the same one that
        // recordedPayments asks for.
        PrefUtils::setToken(kCollectToken);
    }

    void init() {
        // Without the reset, payments from an earlier row would add to the count that
        // confirmPostsPayment expects to be 1.
        collectTestCall(QStringLiteral("api/test/bill_view/reset"), true);
        m_accounts = billtest::fixtureAccounts(QStringLiteral("upi_accounts"));
        QCOMPARE(m_accounts.size(), 6);
        m_links.clear();
        m_paid = 0;
        m_closed = 0;
        m_nav = std::make_unique<Navigator>();
        m_nav->setKey(navigatorKey);
        m_nav->resize(440, 800);
        m_nav->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_nav.get()));
    }

    // The navigator goes first, so that its widgets are torn down while the services are still
    // installed. Clearing the services then drops the lambdas that hold this object.
    void cleanup() {
        m_nav.reset();
        BillInvoiceServices::set({});
    }

    // Which UPI id the sheet shows for the account the bill was saved with. Accounts of the
    // fixture: 31 cash (default), 40 bank in group 5 with "null", 41 other@okaxis, 32 in
    // group 5, 33 default@oksbi (default), 34 blanks.
    void defaultAccount_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("defaults");
        QTest::addColumn<QString>("upi");
        QTest::newRow("saved with a UPI account") << "32" << true << "sharma&co=1@okhdfc";
        QTest::newRow("saved with cash") << "31" << true << "default@oksbi";
        // Account 40 has no usable id of its own, so the id of 32, also in group 5, is expected
        // rather than the default of 33.
        QTest::newRow("bank whose group holds a UPI id") << "40" << true << "sharma&co=1@okhdfc";
        // The column holds plain strings, so "-" stands for a missing mode and is turned into
        // nullopt by the test.
        QTest::newRow("no account given") << "-" << true << "default@oksbi";
        QTest::newRow("no default marked") << "31" << false << "other@okaxis";
    }
    void defaultAccount() {
        QFETCH(QString, mode);
        QFETCH(bool, defaults);
        QFETCH(QString, upi);
        if (!defaults) {
            for (PaymentMethodResult &account : m_accounts) {
                account.is_default = false;
            }
        }
        CollectPaymentSheet *sheet =
            open(request(mode == "-" ? std::nullopt : std::optional<QString>(mode)));
        QVERIFY(sheet);
        QTRY_COMPARE(sheet->chosenUpiId(), upi);
        // The link is reported exactly once per opening, and it is the one the sheet itself holds.
        QCOMPARE(m_links.size(), 1);
        QCOMPARE(m_links.first(), sheet->link().value_or(QString()));
    }

    // The code on screen carries the link without payee name, its parts percent-encoded.
    void upiTextFromQr() {
        // The id and invoice number contain characters that would break the query if left raw: an
        // unescaped & would end the pa value after "sharma". The amount 1234.5 must come out with
        // two decimals, as 1234.50.
        CollectSheetRequest r = request(QStringLiteral("32"), QStringLiteral("1234.5"));
        r.invoiceNumber = QStringLiteral("INV/58");
        CollectPaymentSheet *sheet = open(r);
        QLabel *qr = nullptr;
        QTRY_VERIFY((qr = sheet->findChild<QLabel *>(QStringLiteral("collectQr"))) != nullptr);
        QCOMPARE(decodeQr(qr), QStringLiteral("upi://pay?pa=sharma%26co%3D1%40okhdfc&am=1234.50"
                                              "&cu=INR&tn=PaymentFor_INV%2F58"));
        QCOMPARE(sheet->findChild<QLabel *>(QStringLiteral("collectUpiText"))->text(),
                 QStringLiteral("UPI: sharma&co=1@okhdfc (₹1234.50)"));
        m_nav->grab().save(QStringLiteral("collect_payment_sheet.png"));
    }

    // "Payment Confirm" records the payment against the bill on the test server, closes
    // the sheet and tells the bill view.
    void confirmPostsPayment_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("accounts");
        QTest::addColumn<QString>("sentMode");
        // The bill was saved with 40, but the payment goes to 32, the account whose UPI id is
        // shown.
        QTest::newRow("chosen account") << "40" << true << "32";
        QTest::newRow("no account at all") << "-" << false << "2";
    }
    void confirmPostsPayment() {
        QFETCH(QString, mode);
        QFETCH(bool, accounts);
        QFETCH(QString, sentMode);
        BillInvoiceServices services;
        if (!accounts) {
            // No UPI choice: confirming still records, with the mode falling back to "2".
            m_accounts.clear();
        }
        CollectPaymentSheet *sheet =
            open(request(mode == "-" ? std::nullopt : std::optional<QString>(mode)), services);
        if (accounts) {
            QPushButton *confirm = nullptr;
            // The button alone is not enough to go on: the click waits until a UPI id is chosen
            // too.
            QTRY_VERIFY((confirm = sheet->findChild<QPushButton *>(
                             QStringLiteral("paymentConfirm"))) != nullptr &&
                        !sheet->chosenUpiId().isEmpty());
            QTest::mouseClick(confirm, Qt::LeftButton);
            // A second tap while recording does nothing.
            sheet->_confirmAndPrint();
        } else {
            // This state has no confirm button, so the method is called directly.
            QTRY_VERIFY(sheet->noUpi());
            QVERIFY(sheet->findChild<QPushButton *>(QStringLiteral("paymentConfirm")) == nullptr);
            sheet->_confirmAndPrint();
        }
        // The wait is longer than the default because the payment makes a round trip to the
        // server. Reading the records only after onPaid ensures that the post has been answered.
        QTRY_COMPARE_WITH_TIMEOUT(m_paid, 1, 10000);
        QTRY_COMPARE(m_closed, 1);
        const QJsonArray payments = recordedPayments();
        QCOMPARE(payments.size(), 1);
        const QJsonObject body = payments.first().toObject();
        // keys() returns the names sorted, so the expected list is alphabetical; an extra or
        // missing field fails here.
        QCOMPARE(body.keys(),
                 (QStringList{"note", "payment_date", "payment_mode", "payments", "utr"}));
        QCOMPARE(body.value("payment_mode").toString(), sentMode);
        QCOMPARE(body.value("payment_date").toString(),
                 ShopClock::today().toString(QStringLiteral("yyyy/MM/dd")));
        // The "x" is returned when the field is missing or not a string, so only a real empty
        // string passes.
        QCOMPARE(body.value("utr").toString(QStringLiteral("x")), QString());
        QCOMPARE(body.value("note").toString(QStringLiteral("x")), QString());
        const QJsonArray shares = body.value("payments").toArray();
        QCOMPARE(shares.size(), 1);
        QCOMPARE(shares.first().toObject().value("bill_id").toInteger(), 4306);
        QCOMPARE(shares.first().toObject().value("amount").toDouble(), 250.5);
    }

    // Without a UPI account the sheet offers to add one; once added, the code shows.
    void addPaymentMethodThenQr() {
        m_accounts.clear();
        BillInvoiceServices services;
        services.openPaymentCollection = [this](QWidget *, Completion<> done) {
            m_accounts = billtest::fixtureAccounts(QStringLiteral("upi_accounts"));
            done();
        };
        // Nothing needs loading here, as the provider set by open() reads m_accounts, which the
        // step above has already filled.
        services.loadPaymentAccounts = [](QObject *, Completion<> done) { done(); };
        CollectPaymentSheet *sheet = open(request(QStringLiteral("31")), services);
        Tappable *prompt = nullptr;
        QTRY_VERIFY((prompt = sheet->findChild<Tappable *>(QStringLiteral("addPaymentMethod"))) !=
                    nullptr);
        prompt->tap();
        QTRY_VERIFY(sheet->findChild<QLabel *>(QStringLiteral("collectQr")) != nullptr);
        // The bill was saved with cash account 31, so the default UPI account 33 is picked from
        // the new list.
        QCOMPARE(sheet->chosenUpiId(), QStringLiteral("default@oksbi"));
        QVERIFY(!sheet->noUpi());
    }
};

QTEST_MAIN(CollectPaymentSheetTest)
#include "test_collect_payment_sheet.moc"
