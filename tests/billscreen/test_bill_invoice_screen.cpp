/*
 * Drives the bill view screen in a real navigator against the test server and checks what it
 * shows, shares, prints and records. init() gives a test fresh preferences, a loopback printer, a
 * navigator and a set of replaceable services; open() installs those services, pushes the screen
 * and waits until it stops loading. Bills and payments travel over HTTP, while settings, switches,
 * accounts, the logo and sharing are answered by lambdas in m_services, so a test changes these
 * before it opens a screen. Results are read from the preview rows, from widgets found by object
 * name, from the recorded shares and from the printer's jobs. cleanup() takes the parts down with
 * the navigator first, because its pages use the rest.
 */
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPdfDocument>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include "billdispatch/support/DispatchTestSupport.h"
#include "billing/tables/BillSaveScreens.h"
#include "billview/receipt/InvoiceReceipt.h"
#include "billview/support/BillFixtures.h"
#include "billview/view/BillInvoiceScreen.h"
#include "billview/view/BillInvoiceScreenState.h"
#include "billview/view/BillInvoiceScreens.h"
#include "components/PanelPageScope.h"
#include "components/Tappable.h"
#include "core/container/AppGlobals.h"
#include "core/preferences/PrefUtils.h"
#include "core/theme/AppFonts.h"
#include "printing/NetworkPrinter.h"
#include "printing/support/PrintingTestSupport.h"
#include "shared/ScreenLooks.h"
#include "shared/WidgetWaits.h"
#include "state/business/BillSaveGroup.h"
#include "ui/Navigator.h"
#include "ui/NavigatorKey.h"

using namespace dispatchtest;
using Kind = BillPreviewRow::Kind;

namespace {

// Keeps the order of the preview, so an index into the result counts among the rows of that kind:
// value(1) on the Sum rows is the second sum, wherever it stands on the page.
QList<BillPreviewRow> rowsOf(const QList<BillPreviewRow> &rows, Kind kind) {
    QList<BillPreviewRow> found;
    for (const BillPreviewRow &row : rows) {
        if (row.kind == kind) {
            found << row;
        }
    }
    return found;
}

// The figures of the item lines, the subtotal, the discount and the net total as the
// preview writes them, without the rupee sign.
QStringList previewFigures(const QList<BillPreviewRow> &rows) {
    QStringList figures;
    // Removes the rupee sign and the plus or minus, so "-₹63.00" becomes "63.00". The bare number
    // can then be looked for in outputs that write the sign or the currency differently.
    const auto bare = [](QString text) {
        return text.remove(QStringLiteral("₹"))
            .remove(QLatin1Char('-'))
            .remove(QLatin1Char('+'))
            .trimmed();
    };
    for (const BillPreviewRow &row : rows) {
        // Item and batch lines carry their figures in cells 2 and 3. Blank cells are left out: a
        // batched item has none of its own, and an empty string is found in every text, so it
        // would check nothing.
        if (row.kind == Kind::ItemLine || row.kind == Kind::BatchLine) {
            for (int i = 2; i < 4; ++i) {
                if (!row.cells[i].isEmpty()) {
                    figures << row.cells[i];
                }
            }
        } else if (row.kind == Kind::Subtotal) {
            // The amount sits in a different cell by kind: the last of four for the subtotal, the
            // second for sums and the net total.
            figures << bare(row.cells[3]);
        } else if (row.kind == Kind::NetTotal || row.kind == Kind::Sum) {
            figures << bare(row.cells[1]);
        }
    }
    return figures;
}

// Returns an empty text when the file cannot be opened, which the callers' checks then report. The
// bytes are read into memory first and declared before the buffer that points at them, so they
// outlive it.
QString pdfText(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QByteArray bytes = file.readAll();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument pdf;
    pdf.load(&buffer);
    QStringList pages;
    for (int i = 0; i < pdf.pageCount(); ++i) {
        pages << pdf.getAllText(i).text();
    }
    return pages.join(QLatin1Char('\n'));
}

// Sends a GET when body is null and a POST with JSON otherwise. The path is appended directly to
// TANDIRO_TEST_SERVER, so that address has to end in a slash. An answer that is not a JSON object
// comes back as an empty object, which callers read as a false status or an empty list.
QJsonObject billViewTestCall(const QString &what, const QJsonObject *body) {
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(qEnvironmentVariable("TANDIRO_TEST_SERVER") +
                                 QStringLiteral("api/test/bill_view/") + what));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    QNetworkReply *reply =
        body ? manager.post(request, QJsonDocument(*body).toJson()) : manager.get(request);
    // The event loop turns the asynchronous request into a blocking call. finished is emitted from
    // within event processing, so connecting after the request was sent does not miss it.
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    reply->deleteLater();
    return answer;
}

// A missing status counts as false, so an unreachable server fails the caller's check just as a
// refusal does.
bool billViewTestPost(const QString &what, const QJsonObject &body) {
    return billViewTestCall(what, &body).value("status").toBool();
}

// One test signs in with this token in place of kBillViewToken, so the answer scripted for it
// cannot be used up by another test's bill. cleanup() drops what is left under it.
const QString kUndrawableToken = QStringLiteral("bill-view-undrawable");

// Blocks like billViewTestCall(), but posts to the bill save routes and returns just the status.
bool billSaveTestPost(const QString &what, const QJsonObject &body) {
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(qEnvironmentVariable("TANDIRO_TEST_SERVER") +
                                 QStringLiteral("api/test/billsave/") + what));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    QNetworkReply *reply = manager.post(request, QJsonDocument(body).toJson());
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const bool ok = QJsonDocument::fromJson(reply->readAll()).object().value("status").toBool();
    reply->deleteLater();
    return ok;
}

// The next bill load signed with kUndrawableToken answers body with status 200, once (the
// bill save route's script; the route keeps its scripts per authorization: the token the
// view signs with).
bool billLoadAnswersOnce(const QJsonObject &body) {
    // With times at 1 the script is spent by the first load. The retry that follows gets the
    // server's own bill, which is what lets a test see the view recover.
    return billSaveTestPost(
        QStringLiteral("script"),
        {{"token", kUndrawableToken}, {"route", "getbill"}, {"body", body}, {"times", 1}});
}

// This program's own sign-in: the test server keeps the payments per token, apart from
// those of the programs that run beside it.
const QString kBillViewToken = QStringLiteral("bill-view-test");

// The null body makes this a GET, so the token goes in the query.
QJsonArray billViewPayments() {
    return billViewTestCall(QStringLiteral("payments?token=") + kBillViewToken, nullptr)
        .value("payments")
        .toArray();
}

}  // namespace

// A new set of members is built before each test and taken down after it, so tests do not share
// screens, jobs or recorded shares. The lambdas in m_services capture this and read the members
// when they are called, not when they are set up.
class BillInvoiceScreenTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PrintingPrefs> m_prefs;
    // Owns the pages pushed on it; m_screen is a plain pointer into them and is dead once the
    // navigator is reset.
    std::unique_ptr<Navigator> m_nav;
    std::unique_ptr<LoopbackPrinter> m_printer;
    BillInvoiceScreen *m_screen = nullptr;
    BillInvoiceServices m_services;
    // The ids of the switches that are on. It is read at the moment the view asks, so a test fills
    // it before opening the screen.
    QList<qint64> m_switches;
    struct Shared {
        QString path;
        QString mime;
        QString text;
    };
    // What the view handed over for sharing, in order. Nothing reaches the platform's share
    // dialog.
    QList<Shared> m_shared;

    BillInvoiceScreen *open(const QString &billId) {
        BillInvoiceArgs args;
        args.billId = billId;
        return open(args);
    }
    // Waits up to ten seconds and returns null if the screen is still loading then. A load that
    // ended in failure counts as finished too, so a screen returned from here does not prove that
    // a bill is shown.
    BillInvoiceScreen *open(const BillInvoiceArgs &args) {
        // Installed here and not in init(), so that changes a test made to m_services since then
        // take effect.
        BillInvoiceServices::set(m_services);
        // The page may be built on a later turn: never wait on the previous test's screen.
        m_screen = nullptr;
        m_nav->pushPage("/", [this, args](QWidget *parent) {
            return m_screen = new BillInvoiceScreen(args, parent);
        });
        if (!QTest::qWaitFor([this] { return m_screen && !m_screen->showsLoading(); }, 10000)) {
            return nullptr;
        }
        return m_screen;
    }

    // Waits until the navigator is drawn before grabbing it, since an early grab could show an
    // unfinished page. A QVERIFY that fails in this helper returns from the helper alone; the test
    // is marked as failed but runs on. The pictures go to a folder under the working directory.
    void shoot(const QString &name) {
        QDir().mkpath(QStringLiteral("shots"));
        QVERIFY(widgetwaits::drawn(m_nav.get()));
        m_nav->grab().save(QStringLiteral("shots/") + name + QStringLiteral(".png"));
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(AppFonts::loadFaces(qEnvironmentVariable("TANDIRO_BIN") +
                                    QStringLiteral("/data/assets/fonts")) > 0);
    }

    // The order counts. The server is reset for this token first, then the fresh preferences are
    // made, and the token and the printer are stored in them; set earlier, the token would go to
    // the preferences that are being replaced.
    void init() {
        QVERIFY(billViewTestPost(QStringLiteral("reset"), {{"token", kBillViewToken}}));
        appIsDark = false;
        m_prefs = std::make_unique<PrintingPrefs>();
        PrefUtils::setToken(kBillViewToken);  // in the fresh preferences
        m_printer = std::make_unique<LoopbackPrinter>();
        // The saved printer has an address but no port, so the port the loopback printer listens
        // on is set separately. cleanup() puts the default back.
        NetworkPrinter::setPort(m_printer->port());
        upsertPrinter("Counter top", "wifi", {.ip = "127.0.0.1", .mac = {}, .sysName = {}});
        m_nav = std::make_unique<Navigator>();
        m_nav->setKey(navigatorKey);
        m_nav->resize(440, 900);
        m_nav->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_nav.get()));
        m_screen = nullptr;
        m_shared.clear();
        m_switches.clear();

        // Both fixtures are checked before they are used, and the services below capture them by
        // value, so they stay valid after this function returns.
        const std::optional<InvoiceSettingData> settings =
            billtest::fixtureSettings(QStringLiteral("invoice_settings"));
        const QList<PaymentMethodResult> accounts =
            billtest::fixtureAccounts(QStringLiteral("upi_accounts"));
        QVERIFY(settings && !accounts.isEmpty());
        m_services = {};
        // Calls its completion at once, so these three loading steps are over before the call
        // returns. A test that needs a slow step replaces it, as eachBillViewKeepsItsOwnBill()
        // does.
        const auto instant = [](QObject *, Completion<> done) { done(); };
        m_services.loadInvoiceSettings = instant;
        m_services.loadSwitches = instant;
        m_services.loadPaymentAccounts = instant;
        // A listed id is on. An unlisted one is off even when its default is true, with the
        // exception of 11: with an empty list, (3, true) gives false, (11, true) gives true and
        // (11, false) gives false. Tests thus name the switches they depend on.
        m_services.isPermissionIdOn = [this](qint64 id, bool defaultValue) {
            return m_switches.contains(id) || (defaultValue && id == 11);
        };
        m_services.invoiceSettings = [settings] { return settings; };
        m_services.paymentAccounts = [accounts] { return accounts; };
        m_services.fixDetailPaneWidth = [](QWidget *) {};
        // Answers with a plain coloured square, so drawing a logo needs no network and looks the
        // same in every run.
        m_services.fetchImage = [](const QString &,
                                   std::function<void(std::optional<QImage>)> done) {
            QImage logo(64, 64, QImage::Format_RGB32);
            logo.fill(QColor(0x1E, 0x88, 0xE5));
            done(logo);
        };
        // Keeps the path and the texts instead of sharing. The tests open the PDF at that path
        // themselves.
        m_services.sharePdf = [this](QWidget *, const QString &path, const QString &mime,
                                     const QString &text) {
            m_shared << Shared{path, mime, text};
        };
    }

    // Runs after a failed test as well. The navigator goes first, since its screens may still use
    // the services, the printer and the preferences, and the preferences go after the printer.
    void cleanup() {
        m_nav.reset();
        // An answer a failed test left unused would be the next test's bill.
        billSaveTestPost(QStringLiteral("reset"), {{"token", kUndrawableToken}});
        // Drops the installed lambdas, which capture this and in some tests also local variables
        // that no longer exist.
        BillInvoiceServices::set({});
        NetworkPrinter::setPort(NetworkPrinter::kDefaultPort);
        m_printer.reset();
        m_prefs.reset();
        appIsDark = false;
    }

    // The preview, the thermal receipt and the shared PDF of one bill carry the same
    // figures: item prices and amounts, the subtotal, the percentage discount (GST taken
    // out as the bill figures do) and the net total.
    void previewReceiptAndPdfAgree() {
        QVERIFY(open(QStringLiteral("4301")));
        const QList<BillPreviewRow> &rows = m_screen->previewRows();
        const QStringList figures = previewFigures(rows);
        // These two fixed figures make sure that the list was really filled. With an empty list
        // the comparison loops below would pass without comparing anything.
        QVERIFY2(figures.contains(QStringLiteral("236.00")), qPrintable(figures.join('|')));
        QVERIFY(figures.contains(QStringLiteral("728.41")));
        const auto sums = rowsOf(rows, Kind::Sum);
        QVERIFY(!sums.isEmpty());
        // The second sum row is the discount. Its label shows the percentage, while the amount is
        // compared through the figures.
        QCOMPARE(sums.value(1).cells.value(0), QStringLiteral("Discount (10.00%)"));

        InvoiceReceipt::Sources sources;
        // The receipt is built from the settings and the bill that the screen itself holds, so a
        // difference between the outputs comes from the way they are written and not from their
        // input.
        sources.settings = m_screen->state().viewSettings();
        sources.paperSize = QStringLiteral("80mm");
        const InvoiceReceipt::Result receipt =
            InvoiceReceipt::buildWithLogo(*m_screen->state().loadedBill(), sources, std::nullopt);
        QVERIFY(receipt.ok);
        // A receipt mixes text with printer commands. Latin-1 maps every byte to one character, so
        // the command bytes cannot spoil the decoding and the digits are found as they are.
        const QString receiptText = QString::fromLatin1(receipt.bytes);
        for (const QString &figure : figures) {
            QVERIFY2(receiptText.contains(figure),
                     qPrintable(QStringLiteral("receipt lacks ") + figure));
        }

        // The file is made asynchronously; the recorded share is the sign that it is finished and
        // can be read.
        m_screen->share();
        QTRY_VERIFY_WITH_TIMEOUT(!m_shared.isEmpty(), 15000);
        const QString text = pdfText(m_shared.first().path);
        QVERIFY(!text.isEmpty());
        for (const QString &figure : figures) {
            QVERIFY2(text.contains(figure), qPrintable(QStringLiteral("PDF lacks ") + figure));
        }
        // A batch without dates gets none made up.
        QVERIFY(text.contains(QStringLiteral("EXP: -")));
        QVERIFY(!text.contains(QLocale::c().toString(QDate::currentDate(), "dd MMM yyyy")));
        QCOMPARE(m_shared.first().mime, QStringLiteral("application/pdf"));
        QCOMPARE(m_shared.first().text,
                 QStringLiteral("Dear Ravi Traders, \nYour Barvin Book transaction statement is "
                                "attached in PDF format 📑\nThank you for using Tandiro.\nInvoice "
                                "#INV-58\nAmount: ₹728.41"));
        shoot(QStringLiteral("bill_view_light"));
        auto *scroll = m_screen->findChild<QScrollArea *>(QStringLiteral("billPreviewScroll"));
        QVERIFY(scroll);
        // The bill is longer than the window, so a second picture is taken with the view scrolled
        // to its end.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        shoot(QStringLiteral("bill_view_light_end"));
    }

    void darkThemeShot() {
        // The theme flag is set before the screen is built, because widgets may take their colours
        // from it at that point. cleanup() sets it back.
        appIsDark = true;
        QPalette dark = m_nav->palette();
        // The navigator gets a dark window colour, so a paper that merely inherited its palette
        // would be dark and fail the check for white below.
        dark.setColor(QPalette::Window, QColor(0x12, 0x12, 0x12));
        m_nav->setPalette(dark);
        QVERIFY(open(QStringLiteral("4304")));
        // The paper stays white in the dark theme.
        QWidget *paper = m_screen->findChild<QWidget *>(QStringLiteral("billPreview"));
        QVERIFY(paper);
        QCOMPARE(paper->palette().color(QPalette::Window), QColor(Qt::white));
        shoot(QStringLiteral("bill_view_dark"));
    }

    // A saved bill in both palettes at a phone and a desktop width, framed as the shell
    // frames it: a page pushed on the panel stack, whose header shows one back arrow.
    void looks() {
        // Collects the wrong counts with the width they occurred at, so one run reports every
        // layout that fails and not just the first.
        QStringList backs;
        const QStringList faults = screenlooks::render(
            QStringLiteral("bill-view"), *m_nav,
            [this, &backs] {
                // Repeats the steps of open(), because the screen is wrapped in a PanelPageScope
                // here. The screen is made without a parent and handed to the scope, and m_screen
                // is cleared first so that the wait below cannot be met by the page of the
                // previous look.
                BillInvoiceServices::set(m_services);
                m_screen = nullptr;
                m_nav->pushPage("/", [this](QWidget *parent) {
                    auto *scope = new PanelPageScope(true, parent);
                    BillInvoiceArgs args;
                    args.billId = QStringLiteral("4301");
                    scope->setScreen(m_screen = new BillInvoiceScreen(args));
                    return scope;
                });
                QVERIFY(QTest::qWaitFor([this] { return m_screen && !m_screen->showsLoading(); },
                                        10000));
                QVERIFY(widgetwaits::laidOut(m_screen));
                int shown = 0;
                // A back arrow can go by either of these two object names, so visible ones are
                // counted under both. A count of 0 leaves no way back and 2 shows the arrow twice;
                // both are recorded.
                for (const char *name : {"backAction", "CustomAppBarBack"}) {
                    for (QWidget *back : m_screen->findChildren<QWidget *>(QLatin1String(name))) {
                        shown += back->isVisible() ? 1 : 0;
                    }
                }
                if (shown != 1) {
                    backs << QStringLiteral("%1 back arrows at %2").arg(shown).arg(m_nav->width());
                }
            },
            [] {});
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        QVERIFY2(backs.isEmpty(), qPrintable(backs.join(QLatin1Char('\n'))));
    }

    // An issued bill can be shared and printed and shows its invoice number. A draft can still be
    // shared but is neither printed nor numbered. A cancelled bill offers neither action and
    // carries the stamp instead.
    void headerActionsByStatus_data() {
        QTest::addColumn<QString>("billId");
        QTest::addColumn<bool>("share");
        QTest::addColumn<bool>("print");
        QTest::addColumn<bool>("invoiceRow");
        QTest::addColumn<bool>("stamp");
        QTest::newRow("issued") << "4301" << true << true << true << false;
        QTest::newRow("draft") << "4302" << true << false << false << false;
        QTest::newRow("cancelled") << "4303" << false << false << false << true;
    }
    void headerActionsByStatus() {
        QFETCH(QString, billId);
        QFETCH(bool, share);
        QFETCH(bool, print);
        QFETCH(bool, invoiceRow);
        QFETCH(bool, stamp);
        QVERIFY(open(billId));
        // Looks for the widget itself and not for its visibility, so an action that does not apply
        // must be absent, not merely hidden.
        QCOMPARE(m_screen->findChild<QWidget *>(QStringLiteral("shareAction")) != nullptr, share);
        QCOMPARE(m_screen->findChild<QWidget *>(QStringLiteral("printAction")) != nullptr, print);
        QCOMPARE(m_screen->findChild<QWidget *>(QStringLiteral("cancelledStamp")) != nullptr,
                 stamp);
        bool hasInvoiceRow = false;
        for (const BillPreviewRow &row : rowsOf(m_screen->previewRows(), Kind::Meta)) {
            hasInvoiceRow = hasInvoiceRow || row.cells[0] == QStringLiteral("Invoice ID:");
        }
        QCOMPARE(hasInvoiceRow, invoiceRow);
    }

    // A bill that does not load is never drawn: the page says why (the server's message,
    // else "Failed to load bill") and its retry loads the bill.
    void aBillThatFailsToLoadSaysWhyAndRetries_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");  // the server's; "-" for none
        QTest::addColumn<QString>("shown");
        // A failure that brings no message falls back to the general text; the second row arrives
        // with HTTP status 200 and is recognised by its content.
        QTest::newRow("not found") << 404 << "-"
                                   << "Failed to load bill";
        QTest::newRow("refused with a message") << 200 << "Bill was deleted"
                                                << "Bill was deleted";
    }
    void aBillThatFailsToLoadSaysWhyAndRetries() {
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(QString, shown);
        // A bill no other test opens: the failure is met by whoever asks first.
        QJsonObject failure{{"id", 4307}, {"status", status}};
        // The "-" of the data rows means that the message key is left out entirely, which is a
        // different case from an empty message.
        if (message != QStringLiteral("-")) {
            failure.insert("message", message);
        }
        QVERIFY(billViewTestPost(QStringLiteral("fail"), failure));
        // open() succeeds here although the bill does not load, since it waits just for the
        // loading state to end.
        QVERIFY(open(QStringLiteral("4307")));
        // The failure must leave nothing behind: no bill in the state, no rows, no paper, and no
        // action that could share or print an empty bill.
        QVERIFY(m_screen->state().loadedBill() == nullptr);
        QVERIFY(m_screen->previewRows().isEmpty());
        QVERIFY(m_screen->findChild<QWidget *>(QStringLiteral("billPreview")) == nullptr);
        QVERIFY(m_screen->findChild<QWidget *>(QStringLiteral("shareAction")) == nullptr);
        QVERIFY(m_screen->findChild<QWidget *>(QStringLiteral("printAction")) == nullptr);
        auto *text = m_screen->findChild<QLabel *>(QStringLiteral("billLoadFailed"));
        QVERIFY(text && text->isVisible());
        QCOMPARE(text->text(), shown);
        shoot(QStringLiteral("bill_view_load_failed"));

        auto *retry = m_screen->findChild<QWidget *>(QStringLiteral("retryLoad"));
        QVERIFY(retry && retry->isVisible());
        QTest::mouseClick(retry, Qt::LeftButton);
        // Two waits, because the bill can be in the state before the screen has left its loading
        // look and filled the rows that are read next.
        QTRY_VERIFY_WITH_TIMEOUT(m_screen->state().loadedBill() != nullptr, 10000);
        QTRY_VERIFY(!m_screen->showsLoading() && !m_screen->previewRows().isEmpty());
        QCOMPARE(rowsOf(m_screen->previewRows(), Kind::NetTotal).first().cells.value(1),
                 QStringLiteral("₹728.41"));
        QVERIFY(m_screen->findChild<QWidget *>(QStringLiteral("printAction")) != nullptr);
    }

    // A success the view cannot draw is a failure, not the server's success message: a
    // reply it cannot read, a bill without lines, a bill without a total. Nothing is drawn
    // or printable, and the retry loads the bill.
    void aBillItCannotDrawIsAFailure_data() {
        QTest::addColumn<QString>("data");  // the reply's data, as JSON text
        // The first row has a text where the bill object belongs. The other two can be read as
        // bills but lack their lines or their total, so they test the check that comes after the
        // parsing.
        QTest::newRow("unreadable") << R"({"bill": "soon"})";
        QTest::newRow("no lines") << R"({"bill": {"id": 4301, "total_amount": 728.41,
            "bill_items": []}})";
        QTest::newRow("no total") << R"({"bill": {"id": 4301, "bill_items": [{"id": 1,
            "product_name": "Soap", "qty": "1", "rate": "100", "gst_pct": "0"}]}})";
    }
    void aBillItCannotDrawIsAFailure() {
        QFETCH(QString, data);
        // The status and the message both say success. If the view passed the server's message on,
        // the page would read "Bill fetched successfully" where the test expects the failure text.
        const QJsonObject body{{"status", true},
                               {"message", "Bill fetched successfully"},
                               {"data", QJsonDocument::fromJson(data.toUtf8()).object()}};
        const std::optional<QString> token = PrefUtils::getToken();
        PrefUtils::setToken(kUndrawableToken);
        // The scripted answer is tied to the token, so the view has to sign with it during this
        // test. The guard puts the earlier token back on each way out, including the early return
        // of a failed check.
        const auto restore =
            qScopeGuard([token] { PrefUtils::setToken(token.value_or(QString())); });
        // Scripted before the screen opens, since the screen's first load is the one that has to
        // meet it.
        QVERIFY(billLoadAnswersOnce(body));
        QVERIFY(open(QStringLiteral("4301")));
        QVERIFY(m_screen->state().loadedBill() == nullptr);
        QVERIFY(m_screen->previewRows().isEmpty());
        QVERIFY(m_screen->findChild<QWidget *>(QStringLiteral("printAction")) == nullptr);
        QVERIFY(m_screen->findChild<QWidget *>(QStringLiteral("shareAction")) == nullptr);
        auto *text = m_screen->findChild<QLabel *>(QStringLiteral("billLoadFailed"));
        QVERIFY(text && text->isVisible());
        QCOMPARE(text->text(), QStringLiteral("Failed to load bill"));

        auto *retry = m_screen->findChild<QWidget *>(QStringLiteral("retryLoad"));
        QVERIFY(retry && retry->isVisible());
        QTest::mouseClick(retry, Qt::LeftButton);
        // The script was used up by the first load, so the same bill id now brings the server's
        // real bill.
        QTRY_VERIFY_WITH_TIMEOUT(m_screen->state().loadedBill() != nullptr, 10000);
        QTRY_VERIFY(!m_screen->showsLoading() && !m_screen->previewRows().isEmpty());
        QCOMPARE(rowsOf(m_screen->previewRows(), Kind::NetTotal).first().cells.value(1),
                 QStringLiteral("₹728.41"));
    }

    // Two bill views, each with its own bill: a second view opened while the first is
    // still starting changes neither what the first shows nor the bill its UPI payment is
    // recorded against.
    void eachBillViewKeepsItsOwnBill() {
        QList<Completion<>> held;
        // Holds the completions back instead of calling them. Both views thus stay in the middle
        // of starting, with their bills loaded, until the test lets them go on.
        m_services.loadInvoiceSettings = [&held](QObject *, Completion<> done) { held << done; };
        BillInvoiceServices::set(m_services);
        BillInvoiceArgs upi;
        // A new bill with the payment mode UPI, so this view opens the collect sheet once its
        // settings are there. The second view is opened without payment details and has nothing to
        // collect.
        upi.billId = QStringLiteral("4306");
        upi.isNewBill = true;
        upi.paymentMode = QStringLiteral("40");
        upi.paymentModeName = QStringLiteral("UPI");
        upi.receivedAmount = QStringLiteral("250.50");
        BillInvoiceScreen *first = nullptr;
        m_nav->pushPage("/", [&first, upi](QWidget *parent) {
            return first = new BillInvoiceScreen(upi, parent);
        });
        QTRY_VERIFY_WITH_TIMEOUT(first && first->state().loadedBill() != nullptr, 10000);
        BillInvoiceScreen *second = nullptr;
        m_nav->pushPage("/", [&second](QWidget *parent) {
            BillInvoiceArgs args;
            args.billId = QStringLiteral("4301");
            return second = new BillInvoiceScreen(args, parent);
        });
        QTRY_VERIFY_WITH_TIMEOUT(second && second->state().loadedBill() != nullptr, 10000);
        // Both views must have asked for their settings before these are released; otherwise one
        // of them would not have been held at the critical point.
        QTRY_COMPARE(held.size(), 2);
        for (const Completion<> &done : std::as_const(held)) {
            done();
        }
        QTRY_VERIFY(!second->showsLoading());
        // Gives an empty optional when no reply is loaded. The comparisons below fall back to a
        // blank Bill, whose id then fails the comparison without a missing bill being
        // dereferenced.
        const auto billOf = [](const BillInvoiceScreen *view) -> std::optional<Bill> {
            const BillDetailsModel *reply = view->state().loadedBill();
            return reply ? BillFigures::billOf(*reply) : std::nullopt;
        };
        QCOMPARE(billOf(first).value_or(Bill{}).id, std::optional<qint64>(4306));
        QCOMPARE(billOf(second).value_or(Bill{}).id, std::optional<qint64>(4301));
        // Taken before the payment, so that the end of the test can show it is unchanged.
        const std::optional<Decimal> secondDue = billOf(second)->balance_due_amount;

        QWidget *confirm = nullptr;
        // The sheet opens some time after the completions have run, so the lookup is repeated
        // until it finds the button.
        QTRY_VERIFY((confirm = shownSheet("paymentConfirm")) != nullptr);
        QTest::mouseClick(confirm, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(shownSheet("collectPaymentSheet") == nullptr, 10000);
        QList<qint64> paid;
        // A recorded payment holds a list of shares, and each share names the bill it pays. Going
        // through a variant reads the id whether the server sent it as a number or as text.
        for (const QJsonValue &payment : billViewPayments()) {
            for (const QJsonValue &share : payment.toObject().value("payments").toArray()) {
                paid << share.toObject().value("bill_id").toVariant().toLongLong();
            }
        }
        QVERIFY(paid.contains(4306));
        QVERIFY(!paid.contains(4301));
        // The balance due dropped on the paid bill only.
        QCOMPARE(billOf(first)->balance_due_amount, Decimal::parse(QStringView(u"0")));
        QCOMPARE(billOf(second)->balance_due_amount, secondDue);
    }

    // GST headings where the rate changes, a batched line without its own figures, an
    // expiry the batch does not have left out, the flat discount, the round off and a
    // date without time.
    void previewBlocks() {
        QVERIFY(open(QStringLiteral("4304")));
        const QList<BillPreviewRow> &rows = m_screen->previewRows();
        // Headings and items are collected into one list, so a heading is checked by where it
        // stands and not just by its presence. The 12.0% heading occurs twice: the lines keep the
        // bill's order and are not sorted together by rate.
        QStringList sequence;
        for (const BillPreviewRow &row : rows) {
            if (row.kind == Kind::GstHeading || row.kind == Kind::ItemLine) {
                sequence << row.cells[0];
            }
        }
        QCOMPARE(sequence, (QStringList{"GST @ 5.0%", "Item 11", "Item 12", "GST @ 12.0%",
                                        "Item 13", "Item 14", "GST @ 12.0%", "Item 15"}));
        const BillPreviewRow batched = rowsOf(rows, Kind::ItemLine).last();
        // The item line of a batched product shows its name alone. previewFigures() skips such
        // blank cells for that reason.
        QCOMPARE(batched.cells, (QStringList{"Item 15", "", "", ""}));
        const QString batch = rowsOf(rows, Kind::BatchLine).first().cells[0];
        // The batch text has a line for the number and one for the manufacturing date. An expiry
        // line would make the comparison fail.
        QCOMPARE(batch, QStringLiteral("Batch No. : LOT-9\nMFG : 01 Feb 2024"));
        const auto sums = rowsOf(rows, Kind::Sum);
        // value() gives a blank row when the index is out of range, so a missing sum shows up as a
        // failed comparison and not as a crash.
        QCOMPARE(sums.value(1).cells, (QStringList{"Discount (Flat)", "-₹25.00"}));
        QCOMPARE(sums.value(2).cells, (QStringList{"Round Off", "-₹0.40"}));
        // The separator after the date stays even though no time follows it, hence the trailing
        // comma and blank.
        QCOMPARE(rowsOf(rows, Kind::Meta).value(2).cells, (QStringList{"Date:", "01-May-2024, "}));
    }

    // A credit note's reply names the sale it returns only by its id: the view finds that
    // bill's printed number in the bill list, else in that bill's own reply, and every
    // output names it under the note's own number. A sale has no such row.
    void aCreditNoteNamesTheInvoiceItReturns_data() {
        QTest::addColumn<QString>("billId");
        QTest::addColumn<QString>("listed");    // the bill list's number for 4301; empty: none
        QTest::addColumn<QString>("expected");  // empty: no row
        QTest::newRow("from the bill list") << "4391"
                                            << "INV-58"
                                            << "INV-58";
        QTest::newRow("from the returned bill's reply") << "4391"
                                                        << ""
                                                        << "INV-58";
        QTest::newRow("a sale names none") << "4301"
                                           << "INV-58"
                                           << "";
    }
    void aCreditNoteNamesTheInvoiceItReturns() {
        QFETCH(QString, billId);
        QFETCH(QString, listed);
        QFETCH(QString, expected);
        QStringList asked;
        // Notes each id the view asks about and knows a number for 4301 alone. When listed is
        // empty it knows none, so the view has to fetch the returned bill's reply, which carries
        // the same INV-58.
        m_services.listedInvoiceNumber = [&asked,
                                          listed](const QString &id) -> std::optional<QString> {
            asked << id;
            if (id == QLatin1String("4301") && !listed.isEmpty()) {
                return listed;
            }
            return std::nullopt;
        };
        QVERIFY(open(billId));
        QCOMPARE(m_screen->state().returnedInvoice(), expected);
        // A credit note asks the list once, for the bill it returns and not for its own id. A sale
        // does not ask at all.
        QCOMPARE(asked, billId == QLatin1String("4391") ? QStringList{"4301"} : QStringList{});

        QStringList meta;
        for (const BillPreviewRow &row : rowsOf(m_screen->previewRows(), Kind::Meta)) {
            // The label and the value are separate cells; joined with a blank they can be compared
            // as one line.
            meta << row.cells.join(QLatin1Char(' '));
        }
        const QString row = QStringLiteral("Against Invoice: #") + expected;
        QCOMPARE(meta.contains(row), !expected.isEmpty());

        InvoiceReceipt::Sources sources;
        sources.settings = m_screen->state().viewSettings();
        sources.paperSize = QStringLiteral("80mm");
        const InvoiceReceipt::Result receipt =
            InvoiceReceipt::buildWithLogo(*m_screen->state().loadedBill(), sources, std::nullopt);
        QVERIFY(receipt.ok);
        const QString receiptText = QString::fromLatin1(receipt.bytes);
        // The label must be missing altogether for a sale, since a label with nothing after it
        // would also be wrong.
        QCOMPARE(receiptText.contains(QStringLiteral("Against Invoice:")), !expected.isEmpty());
        if (!expected.isEmpty()) {
            QVERIFY(meta.contains(QStringLiteral("Invoice ID: #CN-5")));
            QVERIFY(receiptText.contains(QLatin1Char('#') + expected));
        }

        m_screen->share();
        QTRY_VERIFY_WITH_TIMEOUT(!m_shared.isEmpty(), 15000);
        // simplified() turns line breaks and runs of blanks into single blanks, so the way the PDF
        // breaks its lines does not affect the search.
        const QString text = pdfText(m_shared.first().path).simplified();
        QCOMPARE(text.contains(QStringLiteral("Against Invoice:")), !expected.isEmpty());
        if (!expected.isEmpty()) {
            QVERIFY2(text.contains(QLatin1Char('#') + expected), qPrintable(text));
            shoot(QStringLiteral("bill_view_credit_note"));
        }
    }

    void yesPrintsToLoopbackPrinter() {
        QVERIFY(open(QStringLiteral("4301")));
        auto *print = m_screen->findChild<Tappable *>(QStringLiteral("printAction"));
        QVERIFY(print);
        // Printing does not start on this tap. A sheet asks first, and the job is sent after its
        // Yes button.
        print->tap();
        QPushButton *yes = nullptr;
        QTRY_VERIFY((yes = qobject_cast<QPushButton *>(shownSheet("printYes"))) != nullptr);
        shoot(QStringLiteral("bill_view_print_sheet"));
        QTest::mouseClick(yes, Qt::LeftButton);
        // Waits for the number of jobs and the completeness of the receipt together, so a job that
        // has not fully arrived is looked at again instead of being judged half done.
        QTRY_VERIFY_WITH_TIMEOUT(
            m_printer->jobs().size() == 1 && isWholeReceipt(m_printer->jobs().first()), 10000);
        QTRY_VERIFY(shownSheet("printYes") == nullptr);
    }

    // A new bill paid by UPI: the real collect sheet opens and printing waits for the
    // payment; once it is recorded the balance due drops and the bill prints.
    void upiBillCollectsThenPrints() {
        // Set before open(), because the view reads the switches while it builds its rows, the
        // Balance Due row among them.
        m_switches = {3, 10};
        BillInvoiceArgs args;
        args.billId = QStringLiteral("4306");
        args.isNewBill = true;
        // Automatic printing is on, so it is the open payment alone that holds the job back.
        args.autoPrint = true;
        args.paymentMode = QStringLiteral("40");
        args.paymentModeName = QStringLiteral("UPI");
        args.receivedAmount = QStringLiteral("250.50");
        QVERIFY(open(args));
        // The balance equals the amount passed in for collection. Once the payment is recorded
        // nothing is due, and the row is gone instead of showing zero.
        QCOMPARE(rowsOf(m_screen->previewRows(), Kind::BalanceDue).value(0).cells.value(1),
                 QStringLiteral("₹250.50"));
        QTRY_VERIFY(shownSheet("collectQr") != nullptr);
        QTest::qWait(300);  // nothing is to print before the payment is confirmed: a bounded look
        QVERIFY(m_printer->jobs().isEmpty());
        auto *confirm = qobject_cast<QPushButton *>(shownSheet("paymentConfirm"));
        QVERIFY(confirm);
        QTest::mouseClick(confirm, Qt::LeftButton);
        // The job comes without a further tap: confirming the payment is what sets off the
        // printing.
        QTRY_VERIFY_WITH_TIMEOUT(m_printer->jobs().size() == 1, 10000);
        QVERIFY(shownSheet("collectPaymentSheet") == nullptr);
        QVERIFY(rowsOf(m_screen->previewRows(), Kind::BalanceDue).isEmpty());
        // The send ends after the printer has the bytes; its loading box goes with it.
        QTRY_VERIFY_WITH_TIMEOUT(m_nav->count() == 1, 10000);
    }

    // After a save the panel shows the real bill view with the save's values.
    void saveOpensBillView() {
        // Registers the real bill view for the step after a save, which afterSave() then builds.
        BillInvoiceScreens::registerBillViewScreens();
        business::SavedBillView saved;
        saved.billId = QStringLiteral("4301");
        saved.paymentMode = QStringLiteral("32");
        saved.paymentModeName = QStringLiteral("UPI");
        saved.receivedAmount = QStringLiteral("250.5");
        // The view is created without a parent or a navigator, so the unique_ptr owns it. Just the
        // arguments it was given are checked, and these are there without waiting for a bill to
        // load.
        std::unique_ptr<QWidget> view(BillInvoiceScreens::afterSave(saved));
        auto *screen = qobject_cast<BillInvoiceScreen *>(view.get());
        QVERIFY(screen);
        const BillInvoiceArgs &args = screen->state().args();
        QCOMPARE(args.billId, QStringLiteral("4301"));
        // SavedBillView is given neither of these two flags here; afterSave() adds them, so a bill
        // that was just saved counts as new and prints by itself.
        QCOMPARE(args.isNewBill, std::optional<bool>(true));
        QCOMPARE(args.autoPrint, std::optional<bool>(true));
        QCOMPARE(args.paymentMode, std::optional<QString>(QStringLiteral("32")));
        // The amount is passed on as the text it was, "250.5", and is not rewritten with two
        // decimals.
        QCOMPARE(args.receivedAmount, std::optional<QString>(QStringLiteral("250.5")));
    }
};

QTEST_MAIN(BillInvoiceScreenTest)
#include "test_bill_invoice_screen.moc"
