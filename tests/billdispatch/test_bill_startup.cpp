/*
 * Checks what a bill view does by itself after it opens: load the bill, then message the party's
 * chat, open the collect sheet or print. The table tests hand plain values to BillFollowUps, while
 * the later ones drive real views against the test server. init() builds a new printer, navigator
 * and set of stubbed services for each test and each data row, and openView() installs those
 * services just before it creates the view. Outcomes are read from the stubs' counters, the
 * recorded sheet requests, the printer's jobs and the server's request counts.
 */
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

#include "billdispatch/support/DispatchTestSupport.h"
#include "billview/view/BillInvoiceScreenState.h"
#include "core/container/ProviderContainer.h"
#include "core/theme/AppFonts.h"
#include "printing/NetworkPrinter.h"
#include "printing/RolePrinterResolver.h"
#include "printing/support/PrintingTestSupport.h"
#include "shared/WidgetWaits.h"
#include "state/AddBusinesProvider.h"
#include "ui/AdaptiveSheet.h"
#include "ui/NavRoute.h"
#include "ui/Navigator.h"
#include "ui/NavigatorKey.h"

using namespace dispatchtest;

namespace {

// "id:group:upi" entries joined by ","; an empty group is none.
QList<PaymentMethodResult> accountsFrom(const QString &text) {
    QList<PaymentMethodResult> accounts;
    // Skipping empty parts makes "" an empty list and not one account with id 0.
    for (const QString &entry : text.split(',', Qt::SkipEmptyParts)) {
        const QStringList parts = entry.split(':');
        PaymentMethodResult account;
        // value() gives an empty string for a missing field, so a short entry still parses.
        // "5:7:,6:8:g@upi" becomes account 5 in group 7 with an empty UPI id and account 6 in
        // group 8 with g@upi; "5::a@upi" leaves group_id unset.
        account.id = parts.value(0).toLongLong();
        if (!parts.value(1).isEmpty()) {
            account.group_id = parts.value(1).toLongLong();
        }
        account.upi_id = parts.value(2);
        accounts << account;
    }
    return accounts;
}

// A text column cannot hold a missing value, so "-" stands for one. An empty string stays present
// but blank, and the tables test the two apart.
std::optional<QString> absentIfDash(const QString &text) {
    return text == QStringLiteral("-") ? std::nullopt : std::optional<QString>(text);
}

// Builds a switch reader from two id lists, copied into the lambda so that it can outlive the
// call. An id in neither list gets the default the caller passes, which is how the rows test an
// absent switch: switches({3}, {11}) answers true for 3, false for 11 and the caller's default for
// 4.
BillFollowUps::SwitchReader switches(const QList<qint64> &on, const QList<qint64> &off) {
    return [on, off](qint64 id, bool defaultValue) {
        return on.contains(id) ? true : off.contains(id) ? false : defaultValue;
    };
}

}  // namespace

// Qt Test runs all the tests on one object, so the members carry over from one to the next unless
// init() or cleanup() resets them.
class BillStartupTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PrintingPrefs> m_prefs;
    std::unique_ptr<Navigator> m_nav;
    // Not owned: the page builder in init() sets it, and it is usable only until cleanup() drops
    // the navigator.
    QWidget *m_view = nullptr;
    std::unique_ptr<LoopbackPrinter> m_printer;
    BillInvoiceServices m_services;
    // The stubs in init() raise these two counters, and init() also zeroes them, so a test can
    // compare with absolute numbers.
    int m_partyChats = 0;
    int m_widthFixed = 0;
    QList<CollectSheetRequest> m_collects;

    BillInvoiceScreenState *openView(const BillInvoiceArgs &args) {
        // The services go in before the view exists, so nothing in its construction or start() can
        // meet the previous set. Callers attach their startupFinished spy after this returns, so
        // they count on start() not finishing within the call.
        BillInvoiceServices::set(m_services);
        auto *state = new BillInvoiceScreenState(m_view, args);
        state->start();
        return state;
    }

private Q_SLOTS:
    void initTestCase() {
        // A failure in initTestCase() makes Qt Test skip all the tests, so missing fonts show up
        // here and not as odd failures later.
        QVERIFY(AppFonts::loadFaces(qEnvironmentVariable("TANDIRO_BIN") +
                                    QStringLiteral("/data/assets/fonts")) > 0);
    }

    void init() {
        m_prefs = std::make_unique<PrintingPrefs>();
        m_printer = std::make_unique<LoopbackPrinter>();
        // The printer has to be listening by now, as its port is picked by the system. The printer
        // entry below holds an address and no port, and cleanup() puts the default port back.
        NetworkPrinter::setPort(m_printer->port());
        upsertPrinter("Counter top", "wifi", {.ip = "127.0.0.1", .mac = {}, .sysName = {}});
        m_nav = std::make_unique<Navigator>();
        m_nav->setKey(navigatorKey);
        m_nav->resize(900, 700);
        // m_view gets its value when the navigator runs this builder, so no view can be opened
        // before the page is pushed.
        m_nav->pushPage("/",
                        [this](QWidget *parent) { return m_view = new QLabel("bill", parent); });
        m_nav->show();
        // shownSheet() accepts only visible widgets, and a child is visible only once its window
        // is shown.
        QVERIFY(QTest::qWaitForWindowExposed(m_nav.get()));

        m_partyChats = 0;
        m_widthFixed = 0;
        m_collects.clear();
        // Starts from an empty set, so a service not assigned below stays unset.
        m_services = {};
        // Calls done() before it returns, so these three loads add no wait of their own to the
        // startup.
        const auto instant = [](QObject *, Completion<> done) { done(); };
        m_services.loadInvoiceSettings = instant;
        m_services.loadSwitches = instant;
        m_services.loadPaymentAccounts = instant;
        // Switches other than auto print are in neither list and follow the default the caller
        // passes.
        m_services.isPermissionIdOn = switches({BillFollowUps::kSwitchAutoPrint}, {});
        m_services.invoiceSettings = [] { return std::optional<InvoiceSettingData>(); };
        // Account 5 has a UPI id, which the UPI bill test below relies on: with no such account
        // the plan prints at once and opens no sheet.
        m_services.paymentAccounts = [] { return accountsFrom("5::shop@upi"); };
        m_services.fixDetailPaneWidth = [this](QWidget *) { ++m_widthFixed; };
        // Counts the call and reports completion without sending anything, so the startup can go
        // on.
        m_services.sendToPartyChat = [this](BillInvoiceScreenState &, Completion<> done) {
            ++m_partyChats;
            done();
        };
        // The sheet records the payment, closes itself, then tells the view.
        m_services.openCollectSheet = [this](QWidget *view, const CollectSheetRequest &request) {
            m_collects << request;
            // The request is captured by value because the buttons are clicked long after this
            // call has returned.
            Util::showAdaptiveSheet(view, [request](QWidget *parent) {
                auto *sheet = new QWidget(parent);
                sheet->setObjectName("collectPaymentSheet");
                auto *column = new QVBoxLayout(sheet);
                auto *confirm = new QPushButton("Payment Confirm", sheet);
                confirm->setObjectName("confirm");
                auto *skip = new QPushButton("Skip", sheet);
                skip->setObjectName("skip");
                column->addWidget(confirm);
                column->addWidget(skip);
                QObject::connect(confirm, &QPushButton::clicked, sheet, [sheet, request] {
                    NavRoute::of(sheet)->close();
                    request.onPaid();
                });
                // Skip closes the sheet without calling onPaid(), so the view gets no word of a
                // payment and has no reason to print.
                QObject::connect(skip, &QPushButton::clicked, sheet,
                                 [sheet] { NavRoute::of(sheet)->close(); });
                return sheet;
            });
        };
    }

    void cleanup() {
        // The navigator goes first, taking the page and its sheets along while the services,
        // printer and preferences they may use still exist.
        m_nav.reset();
        BillInvoiceServices::set({});
        NetworkPrinter::setPort(NetworkPrinter::kDefaultPort);
        m_printer.reset();
        m_prefs.reset();
    }

    void upiNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("upi");
        QTest::newRow("UPI") << "UPI" << true;
        // Together the rows say that case and blanks do not count and that UPI may be part of a
        // longer name, while a blank or missing name is not UPI.
        QTest::newRow("blanks between") << " u P i " << true;
        QTest::newRow("longer name") << "PhonePe UPI" << true;
        QTest::newRow("cash") << "Cash" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("absent") << "-" << false;
    }
    void upiNames() {
        QFETCH(QString, name);
        QFETCH(bool, upi);
        QCOMPARE(BillFollowUps::isUpiMode(absentIfDash(name)), upi);
    }

    // Which follow-ups a loaded bill gets. Columns: the view's arguments, the bill, the
    // switches and the accounts, then chat / sheet / print.
    void followUpPlan_data() {
        QTest::addColumn<bool>("newBill");
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("modeName");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("received");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("partyUser");
        QTest::addColumn<QList<qint64>>("on");
        QTest::addColumn<QList<qint64>>("off");
        QTest::addColumn<QString>("accounts");
        QTest::addColumn<QString>("expected");  // chat, sheet, print as 0/1

        // Switch 3 is auto print. In most rows it is the only one set on, and the others are left
        // to the plan's defaults.
        const QList<qint64> print{3};
        const QList<qint64> none;
        // A bill merely opened from a list gets nothing, even with switch 3 on, a chat user and a
        // UPI account at hand.
        QTest::newRow("opened from a list") << false << false << "-"
                                            << "-"
                                            << "-"
                                            << "1"
                                            << "9001" << print << none << "5::a@upi"
                                            << "000";
        // An account with a UPI id is there, yet a cash bill opens no sheet: the mode's name has
        // to be UPI as well.
        QTest::newRow("cash, switch 3 on") << true << false << "Cash"
                                           << "1"
                                           << "500"
                                           << "1"
                                           << "" << print << none << "5::a@upi"
                                           << "001";
        // The defaults differ: an absent switch 3 counts as off, while switches 4 and 11 count as
        // on in the rows further down.
        QTest::newRow("cash, switch 3 absent") << true << false << "Cash"
                                               << "1"
                                               << "500"
                                               << "1"
                                               << "" << none << none << ""
                                               << "000";
        // The sheet takes the place of the immediate print, hence 010 and not 011; printing then
        // waits for the payment to be confirmed.
        QTest::newRow("UPI 500, switch 11 absent") << true << false << "UPI"
                                                   << "5"
                                                   << "500"
                                                   << "1"
                                                   << "" << print << none << "5::a@upi"
                                                   << "010";
        // With the sheet switched off there is nothing to wait for, so the print is back.
        QTest::newRow("UPI, switch 11 off") << true << false << "UPI"
                                            << "5"
                                            << "500"
                                            << "1"
                                            << "" << print << QList<qint64>{11} << "5::a@upi"
                                            << "001";
        // Zero, empty and unreadable amounts all count as nothing received: no sheet opens and the
        // bill prints straight away.
        QTest::newRow("UPI received 0") << true << false << "UPI"
                                        << "5"
                                        << "0"
                                        << "1"
                                        << "" << print << none << "5::a@upi"
                                        << "001";
        QTest::newRow("UPI received empty") << true << false << "UPI"
                                            << "5"
                                            << ""
                                            << "1"
                                            << "" << print << none << "5::a@upi"
                                            << "001";
        QTest::newRow("UPI received not a number") << true << false << "UPI"
                                                   << "5"
                                                   << "abc"
                                                   << "1"
                                                   << "" << print << none << "5::a@upi"
                                                   << "001";
        // Account 5 has an empty UPI id and account 6 one of two blanks; a blank id counts as
        // none.
        QTest::newRow("UPI, no account with a UPI id") << true << false << "UPI"
                                                       << "5"
                                                       << "500"
                                                       << "1"
                                                       << "" << print << none << "5::,6::  "
                                                       << "001";
        // Mode 5 selects account 5, which has no UPI id of its own, but account 6 is also in group
        // 7 and its g@upi will do.
        QTest::newRow("selected account without UPI, its group has one")
            << true << false << "UPI"
            << "5"
            << "500"
            << "1"
            << "" << print << none << "5:7:,6:7:g@upi"
            << "010";
        // Same accounts, except that account 6 is now in group 8, so its UPI id does not help
        // account 5 and the bill just prints.
        QTest::newRow("selected account without UPI, another group has one")
            << true << false << "UPI"
            << "5"
            << "500"
            << "1"
            << "" << print << none << "5:7:,6:8:g@upi"
            << "001";
        // No account has id 99, and the sheet still opens because some account has a UPI id.
        QTest::newRow("mode matching no account") << true << false << "UPI"
                                                  << "99"
                                                  << "500"
                                                  << "1"
                                                  << "" << print << none << "5::a@upi"
                                                  << "010";
        // The sheet does not need a new bill: a UPI mode with an amount received is enough. Auto
        // print stays unset here.
        QTest::newRow("settled bill, not new") << false << false << "UPI"
                                               << "5"
                                               << "500"
                                               << "1"
                                               << "" << print << none << "5::a@upi"
                                               << "010";
        // Status 3 overrides everything: this row has a new UPI bill, a chat user and switch 3 on,
        // and still expects nothing.
        QTest::newRow("cancelled") << true << false << "UPI"
                                   << "5"
                                   << "500"
                                   << "3"
                                   << "9001" << print << none << "5::a@upi"
                                   << "000";
        // The edit flag wins over isNewBill and autoPrint, which are both set in this row.
        QTest::newRow("edited") << true << true << "Cash"
                                << "1"
                                << "500"
                                << "1"
                                << "9001" << print << none << "5::a@upi"
                                << "000";
        // Chat and print do not exclude each other, unlike sheet and print.
        QTest::newRow("party with chat user, switch 4 absent") << true << false << "Cash"
                                                               << "1"
                                                               << "500"
                                                               << "1"
                                                               << "9001" << print << none << ""
                                                               << "101";
        QTest::newRow("party with chat user, switch 4 off")
            << true << false << "Cash"
            << "1"
            << "500"
            << "1"
            << "9001" << print << QList<qint64>{4} << ""
            << "001";
    }
    // Calls the plan with plain values and opens no view. The second call repeats each row with a
    // null bill, which has to switch off all three follow-ups.
    void followUpPlan() {
        QFETCH(bool, newBill);
        QFETCH(bool, edit);
        QFETCH(QString, modeName);
        QFETCH(QString, mode);
        QFETCH(QString, received);
        QFETCH(QString, status);
        QFETCH(QString, partyUser);
        QFETCH(QList<qint64>, on);
        QFETCH(QList<qint64>, off);
        QFETCH(QString, accounts);
        QFETCH(QString, expected);
        // The order is bill id, two flags, edit, mode id, mode name, amount received. The table
        // has the mode's name before its id, so the two are swapped here; the flags left as {} are
        // set by name below.
        BillInvoiceArgs args{
            QStringLiteral("1"),   {}, {}, edit, absentIfDash(mode), absentIfDash(modeName),
            absentIfDash(received)};
        if (newBill) {
            args.isNewBill = true;
            args.autoPrint = true;
        }
        Bill bill;
        bill.status = status;
        // An empty column leaves party_user_id as a new Bill has it, which stands for a party
        // without a chat user.
        if (!partyUser.isEmpty()) {
            bill.party_user_id = rules::Json(partyUser.toLongLong());
        }
        const BillFollowUpPlan plan =
            BillFollowUps::plan(args, &bill, switches(on, off), accountsFrom(accounts));
        // Puts the flags in the order of the expected column, so 101 reads as chat and print
        // without a sheet.
        const QString got = QString::number(int(plan.partyChat)) +
                            QString::number(int(plan.collectSheet)) +
                            QString::number(int(plan.autoPrint));
        QCOMPARE(got, expected);
        // Without a loaded bill nothing runs.
        const BillFollowUpPlan unloaded =
            BillFollowUps::plan(args, nullptr, switches(on, off), accountsFrom(accounts));
        QVERIFY(!unloaded.partyChat && !unloaded.collectSheet && !unloaded.autoPrint);
    }

    // A cash bill saved with switch 3 on prints once, by itself, after the load.
    void cashBillPrintsOnceByItself() {
        // The server keeps counting across tests, so the number is read before the view opens and
        // only the difference is compared.
        const int asked = billRequests("4203");
        BillInvoiceScreenState *view = openView({"4203", true, true, false, "1", "Cash", "728.41"});
        QSignalSpy finished(view, &BillInvoiceScreenState::startupFinished);
        QVERIFY(view->loadedBill() == nullptr);  // the first frame shows no earlier bill
        QVERIFY(finished.wait(15000));
        // A job is listed from its first bytes, so the count can reach 1 while the receipt is
        // still arriving; the next check polls until the cut is there.
        QTRY_COMPARE(m_printer->jobs().size(), 1);
        QTRY_VERIFY(isWholeReceipt(m_printer->jobs()[0]));
        QTest::qWait(300);  // no second print is to follow: a bounded look
        QCOMPARE(m_printer->jobs().size(), 1);
        // One request serves both the view and the receipt: printing does not fetch the bill
        // again.
        QCOMPARE(billRequests("4203"), asked + 1);
        QCOMPARE(m_partyChats, 1);  // the party has a chat user and switch 4 is absent
        QCOMPARE(m_widthFixed, 1);
        QVERIFY(m_collects.isEmpty());
    }

    // A UPI bill with 500 received opens the collect sheet and prints nothing; once the
    // payment is confirmed what was still due is paid and the bill prints once. Skipped,
    // nothing prints.
    void upiBillCollectsBeforePrinting_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("prints");
        QTest::newRow("confirmed") << "confirm" << 1;
        QTest::newRow("skipped") << "skip" << 0;
    }
    void upiBillCollectsBeforePrinting() {
        QFETCH(QString, button);
        QFETCH(int, prints);
        BillInvoiceScreenState *view = openView({"4204", true, true, false, "5", "UPI", "500"});
        QSignalSpy finished(view, &BillInvoiceScreenState::startupFinished);
        QVERIFY(finished.wait(15000));
        QWidget *sheet = nullptr;
        // The lambda assigns on purpose: it polls until the pointer is no longer null and leaves
        // the sheet in the variable for the click below.
        QVERIFY(QTest::qWaitFor([&] { return sheet = shownSheet("collectPaymentSheet"); }));
        QCOMPARE(m_collects.size(), 1);
        const CollectSheetRequest &request = m_collects[0];
        QCOMPARE(request.billId, 4204);
        // The request carries the amount received, 500, and not the balance that is still due.
        QCOMPARE(request.amount, Decimal::fromWhole(500));
        QCOMPARE(request.partyName, QStringLiteral("Ravi Traders"));
        QCOMPARE(request.contactNumber, QStringLiteral("9876543210"));
        QCOMPARE(request.partyId, 311);
        QCOMPARE(request.paymentMode, std::optional<QString>("5"));
        QTest::qWait(300);  // nothing is to print before the answer: a bounded look
        QCOMPARE(m_printer->jobs().size(), 0);

        // The button column holds the object names that the stub sheet in init() gives its two
        // buttons.
        QTest::mouseClick(sheet->findChild<QPushButton *>(button), Qt::LeftButton);
        if (prints > 0) {
            QTRY_COMPARE(m_printer->jobs().size(), prints);
            QTRY_VERIFY(isWholeReceipt(m_printer->jobs()[0]));
            // Read again from the view, since the payment changes its bill. Taking the request's
            // 500 off the remaining 228.41 would leave -271.59 here and not zero.
            const std::optional<Bill> bill = BillFigures::billOf(*view->loadedBill());
            // The save took the 500; the sheet collects only the 228.41 the server still has
            // due, so nothing is counted twice.
            QCOMPARE(bill->balance_due_amount, Decimal());
        }
        QTest::qWait(500);  // nothing more is to print: a bounded look
        QCOMPARE(m_printer->jobs().size(), prints);
    }

    // The bill id is one path segment, whatever it holds: it cannot reach another endpoint.
    void billIdStaysOnePathSegment() {
        // Put into a URL as it is, the dots and slashes would climb to another path and the
        // question mark would start a query.
        const QString id = QStringLiteral("4201/../../pos_settings?business_id=1");
        BillInvoiceArgs args;
        args.billId = id;
        // Neither openView() nor start() is used, so loadBillInto() makes the load without any
        // follow-ups.
        auto *view = new BillInvoiceScreenState(m_view, args);
        QVERIFY(!loadBillInto(*view));
        // The failed load alone would prove little, as a request to a wrong endpoint could fail
        // too; the server must also have received the id whole.
        QVERIFY(askedBillIds().contains(id));
    }

    // The bill view reads the invoice settings under the key the invoice setup saves them
    // under: the business's business_id, not its record id.
    void invoiceSettingsAreReadUnderTheBusinessId() {
        AddBusinesProvider *business = appContainer().read(addBusinesProvider);
        MybusinessDatum shop;
        // The two ids differ, so settings read under 1502 could not pass for those saved under 57.
        shop.id = 1502;
        shop.business_id = 57;
        business->setSelectedBusiness(shop);
        // Nothing may be there yet, or the check after the load could pass on older settings.
        QVERIFY(!business->invoiceSetting().has_value());
        bool loaded = false;
        // Uses the default services because the stub from init() answers with no settings whatever
        // was saved.
        BillInvoiceServices::defaults().loadInvoiceSettings(nullptr,
                                                            Completion<>([&] { loaded = true; }));
        QTRY_VERIFY_WITH_TIMEOUT(loaded, 10000);
        const std::optional<InvoiceSettingData> settings =
            BillInvoiceServices::defaults().invoiceSettings();
        QVERIFY(settings.has_value());
        // Filled-in terms show that real content arrived and not just a default-made object.
        QVERIFY(!settings->terms_conditions.isEmpty());
    }

    // A view closed within 300 ms of opening never asks for its bill.
    void closedEarlyRequestsNothing() {
        const int asked = billRequests("4208");
        // A new cash bill with switch 3 on would normally load and print, so the unchanged counts
        // below are due to the early close.
        BillInvoiceScreenState *view = openView({"4208", true, true, false, "1", "Cash", "10"});
        // Its first turns run, but no time passes: a slow machine is not to reach the limit.
        widgetwaits::runQueued();
        view->dispose();
        QTest::qWait(700);  // past the limit nothing is asked: a bounded look
        QCOMPARE(billRequests("4208"), asked);
        QCOMPARE(m_printer->jobs().size(), 0);
    }
};

// The test class is declared in a .cpp file, so its moc output is included below; without it the
// Q_OBJECT parts would not link.
QTEST_MAIN(BillStartupTest)
#include "test_bill_startup.moc"
