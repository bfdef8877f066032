/*
 * Walks the running app through a shop's closing work and checks each outcome twice, in the
 * widgets on screen and in what the demo server answers when asked directly. The static helpers
 * work the expected figures out from the server's raw bills, so the app's sums are held against
 * sums made apart from it. Qt Test runs the slots in the order they are declared, on one shared
 * app, so each starts from the screen and the server data the one before left behind. Money is
 * compared as a before and an after, since the demo data may already hold dues and expenses.
 */
#include <QAbstractItemView>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

#include <cmath>

#include "billview/view/BillInvoiceScreen.h"
#include "billview/view/BillInvoiceScreenState.h"
#include "components/ChoiceList.h"
#include "components/FieldEditor.h"
#include "components/TextEditingController.h"
#include "components/TextElement.h"
#include "core/container/ProviderContainer.h"
#include "core/text/ShopClock.h"
#include "dashboard/DashboardLists.h"
#include "dashboard/NewInvoiceDashboard.h"
#include "dues/screens/PayRecovery.h"
#include "dues/screens/RecoveryDashboard.h"
#include "dues/screens/UpiQrDialog.h"
#include "expenses/screens/CategoryPickerSheet.h"
#include "expenses/screens/ExpensesDashboard.h"
#include "expenses/screens/NewEntrySheet.h"
#include "reports/screens/ExportDownloadManagerPage.h"
#include "reports/screens/NewExportSheet.h"
#include "reports/screens/ReportPage.h"
#include "road/support/RoadSupport.h"
#include "state/CommonProvider.h"
#include "ui/AllDropdownTrigger.h"

using namespace road;

// The shop's back office at the end of the day, by clicks and keys against the demo server:
// a due collected, an expense entered, today's sale report and its export.
class RoadBackOfficeTest : public QObject {
    Q_OBJECT

    RoadApp m_app;

    // The shop's own day rather than the system's, in the form whose text equals the first ten
    // characters of the server's dates.
    static QString today() { return ShopClock::today().toString(QStringLiteral("yyyy-MM-dd")); }

    // Asks the server afresh on each call, so a call after a payment sees the payment. A level
    // missing from the answer gives an empty object and no error, and an amount read from that is
    // 0.
    static QJsonObject billAtServer(qint64 id) {
        return serverGet(QStringLiteral("bills/getbill/%1").arg(id))
            .value(QStringLiteral("data"))
            .toObject()
            .value(QStringLiteral("bill"))
            .toObject();
    }

    // What the due list says the party owes now.
    static double dueAtServer(qint64 partyId) {
        // Two spellings are in use in these requests, bussiness_id here and in the save and
        // payment calls, business_id in the bill lists; each belongs to its own request and can't
        // be evened out.
        const QJsonArray rows = serverPost(QStringLiteral("bussiness/party/due-list"),
                                           {{QStringLiteral("bussiness_id"), QStringLiteral("42")}})
                                    .value(QStringLiteral("data"))
                                    .toArray();
        for (const QJsonValue &row : rows) {
            if (row.toObject().value(QStringLiteral("id")).toInteger() == partyId) {
                return row.toObject().value(QStringLiteral("total_due")).toString().toDouble();
            }
        }
        // A party that isn't in the list counts as owing nothing.
        return 0;
    }

    // What the party's bills at the server leave due, its open returns set off against it.
    static double billsLeaveDue(qint64 partyId, double *openReturns = nullptr) {
        // Works out the same figure as dueAtServer by another way, bill by bill. A sale leaving
        // 500 and a type 2 bill leaving 120 give a due of 380 and open returns of 120.
        double due = 0;
        double returns = 0;
        // One page of 500 is asked for, so the sum is whole as long as the party has no more bills
        // than that.
        for (const QJsonValue &value :
             serverGet(
                 QStringLiteral("bills?business_id=42&party_id=%1&page=1&limit=500").arg(partyId))
                 .value(QStringLiteral("data"))
                 .toObject()
                 .value(QStringLiteral("bills"))
                 .toArray()) {
            const QJsonObject bill = value.toObject();
            // Only bills of status "1" count; the status is compared as text, while the bill type
            // below is read as a number.
            if (bill.value(QStringLiteral("status")).toString() != QLatin1String("1")) {
                continue;
            }
            const double left =
                bill.value(QStringLiteral("balance_due_amount")).toString().toDouble();
            const int type = bill.value(QStringLiteral("bill_type")).toInt();
            // Types 2 and 4 take away from the due, and the same amounts are gathered as a
            // positive sum in returns.
            due += type == 2 || type == 4 ? -left : left;
            returns += type == 2 || type == 4 ? left : 0;
        }
        if (openReturns != nullptr) {
            *openReturns = returns;
        }
        // Rounded to two decimals because sums of doubles drift: 0.1 + 0.2 is a little over 0.3
        // and comes back as 0.3 here. It matters most at zero, where QCOMPARE's relative tolerance
        // forgives no leftover at all.
        return std::round(due * 100) / 100;
    }

    // The parties with a credit note still to be refunded.
    static QSet<qint64> partiesOwedARefund() {
        // Only chooses candidates, and doesn't look at the status as billsLeaveDue does. The test
        // using it therefore checks that the chosen party's open returns are above 0 before it
        // relies on them.
        QSet<qint64> parties;
        for (const QJsonValue &bill :
             serverGet(QStringLiteral("bills?business_id=42&bill_type=2&page=1&limit=500"))
                 .value(QStringLiteral("data"))
                 .toObject()
                 .value(QStringLiteral("bills"))
                 .toArray()) {
            if (bill.toObject().value(QStringLiteral("balance_due_amount")).toString().toDouble() >
                0) {
                parties << bill.toObject().value(QStringLiteral("party_id")).toInteger();
            }
        }
        // A set, so a party with several open credit notes is in it once.
        return parties;
    }

    // The number in a label of the ledger, once it shows.
    static double ledgerFigure(QWidget *ledger, const QString &name) {
        auto *label = ledger->findChild<QLabel *>(name);
        // Gives -1 for a label that is missing or hidden, which a true figure of 0 can't be
        // mistaken for; a polling compare then goes on until the label shows.
        return label != nullptr && label->isVisible() ? amountOf(label->text()) : -1;
    }

    // The order codes of the sales the server dates today, by which a report entry names
    // its bill.
    static QSet<QString> todaysSales() {
        // Used three times over: to see whether a sale must be made first, to judge the report's
        // tiles, and to know the count the export must name.
        QSet<QString> todays;
        for (const QJsonValue &bill :
             serverGet(QStringLiteral("bills?business_id=42&bill_type=1&page=1&limit=500"))
                 .value(QStringLiteral("data"))
                 .toObject()
                 .value(QStringLiteral("bills"))
                 .toArray()) {
            // The date is cut to its first ten characters, so a time of day after it doesn't spoil
            // the compare.
            if (bill.toObject().value(QStringLiteral("invoice_date")).toString().left(10) ==
                today()) {
                todays << bill.toObject().value(QStringLiteral("order_id")).toString();
            }
        }
        return todays;
    }

    // Finds files whose names begin with sale_report. The folder is emptied in initTestCase, so
    // what is found later was saved in this run.
    static QStringList downloads() {
        return QDir(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation))
            .entryList({QStringLiteral("sale_report*")}, QDir::Files);
    }

private Q_SLOTS:
    void initTestCase() {
        // start() hands back a message, empty on success, and the message becomes the failure
        // text.
        const QString error = m_app.start();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The day's first sale, as the counter saved it, when the road has sold nothing yet.
        if (todaysSales().isEmpty()) {
            // Saved before signing in, so the app's first load can already find it. The products
            // go as JSON text inside a string field, not as a nested array. One piece at 120
            // without GST makes the total 120.00, and the same sum received leaves nothing due, so
            // the dues test's figures don't move.
            const QJsonObject saved = serverPost(
                QStringLiteral("bills/save"),
                {{QStringLiteral("bussiness_id"), QStringLiteral("42")},
                 {QStringLiteral("bill_type"), QStringLiteral("1")},
                 {QStringLiteral("invoice_date"), today()},
                 {QStringLiteral("total_amount"), QStringLiteral("120.00")},
                 {QStringLiteral("received_amount"), QStringLiteral("120.00")},
                 {QStringLiteral("products"),
                  QStringLiteral(R"([{"stock_id":5008,"quantity":"1","rate":120,"gst_pct":0,)"
                                 R"("stock_reduce_qty":1}])")}});
            QVERIFY(saved.value(QStringLiteral("status")).toBool());
        }
        // Takes away the whole download folder, not the reports alone, so it must be a folder the
        // run may empty.
        QDir(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation))
            .removeRecursively();
        QVERIFY(m_app.signIn(QStringLiteral("9800000000")));
    }

    // From the dashboard's due list, a party owing on two bills with a credit note left due:
    // what it owes nets the return, in the list and the ledger alike. Its ledger, collect, two
    // bills picked, cash for what they leave due; the server marks both paid and the party
    // owes that much less.
    void dueAgainstTwoBills() {
        auto *dashboard = shownOf<NewInvoiceDashboard>(15000);
        QVERIFY(dashboard);
        DuesListView *dues = dashboard->duesView();
        // The view has to be visible, filled and laid out: an empty rectangle for card 0 means
        // there is no place to click yet, even when the parties have been counted.
        QVERIFY(QTest::qWaitFor(
            [dues] {
                return dues->isVisible() && dues->count() > 0 && !dues->cardRect(0).isEmpty();
            },
            15000));
        // A party owing on two bills or more, owed a refund on a return.
        const QSet<qint64> owedARefund = partiesOwedARefund();
        int row = -1;
        // Stops at the first party that fits both conditions. A missing count or id is taken as 0,
        // so such a party fails the count or isn't in the set.
        for (int i = 0; i < dues->count() && row < 0; ++i) {
            if (dues->parties().at(i).pending_bills_count.value_or(0) >= 2 &&
                owedARefund.contains(dues->parties().at(i).id.value_or(0))) {
                row = i;
            }
        }
        QVERIFY2(row >= 0, "no party owes on two bills with a credit note left due");
        const qint64 partyId = dues->parties().at(row).id.value_or(0);
        // Read before anything is paid; the figures after the collection are worked out from this
        // one.
        const double owedBefore = dueAtServer(partyId);
        double openReturns = 0;
        // The party's due must agree three ways before the money moves: the sum over its bills,
        // the server's due list and the amount held by the app's list.
        QCOMPARE(billsLeaveDue(partyId, &openReturns), owedBefore);
        QVERIFY(openReturns > 0);
        QCOMPARE(amountOf(dues->parties().at(row).total_due.value_or(QString())), owedBefore);
        scrollTo(dues);
        // The cards are areas of one list widget, not widgets of their own, so the click is aimed
        // at the middle of the card's rectangle.
        QTest::mouseClick(dues, Qt::LeftButton, {}, dues->cardRect(row).center());
        auto *ledger = shownOf<RecoveryDashboard>(15000);
        QVERIFY(ledger);
        // Makes sure the ledger is for the party that was clicked before its figures are read.
        QTRY_COMPARE_WITH_TIMEOUT(ledger->partyIdText(), QString::number(partyId), 10000);
        // The ledger nets the return as the list does.
        QTRY_COMPARE_WITH_TIMEOUT(ledgerFigure(ledger, QStringLiteral("netDue")), owedBefore,
                                  10000);
        QCOMPARE(ledgerFigure(ledger, QStringLiteral("saleReturns:due")), openReturns);
        // The sales side alone, without the return set off, so that the fall in it can be checked
        // apart from the net due.
        const double salesDueBefore = ledgerFigure(ledger, QStringLiteral("sales:due"));
        QVERIFY(m_app.shot(QStringLiteral("ledger")));

        QVERIFY(click(ledger->findChild<QWidget *>(QStringLiteral("collectButton"))));
        auto *form = shownOf<PayRecoveryDetails>(15000);
        QVERIFY(form);
        // The form is shown before its invoices need have come, and the picker must have two rows
        // to tick.
        QTRY_VERIFY_WITH_TIMEOUT(form->dueInvoices().size() >= 2, 10000);
        AllDropdownTrigger *picker = form->invoicePicker();
        QVERIFY(click(picker));
        QTRY_VERIFY(picker->inlineRows() != nullptr);
        // The first two rows are ticked, whichever bills they are; the amounts are looked up
        // afterwards from the form's own selection.
        for (const int pick : {0, 1}) {
            ChoiceListView *rows = picker->inlineRows();
            QVERIFY(rows);
            // The rectangle is in the viewport's coordinates, so the click goes to the viewport
            // and not to the list view itself.
            const QRect r = rows->rowRect(pick);
            QVERIFY(r.isValid());
            QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, r.center());
            // Ticked in the list before the next row is tapped.
            QTRY_VERIFY(picker->inlineRows() != nullptr &&
                        picker->inlineRows()->choices()->isChosen(
                            picker->inlineRows()->choices()->sourceRow(pick)));
        }
        QVERIFY(m_app.shot(QStringLiteral("collect-picker")));
        // Ticking leaves the list open, so that several rows can be picked; it has to be closed
        // before going on with the form.
        picker->inlineList()->close();
        QTRY_COMPARE(form->selectedInvoices().size(), 2);
        QList<qint64> bills;
        double owedOnThem = 0;
        // What is owed on each picked bill is asked of the server, not taken from the form, so the
        // amount the form fills in is judged by an outside figure.
        for (const auto &bill : form->selectedInvoices()) {
            bills << bill.value("id", qint64(0));
            owedOnThem +=
                billAtServer(bills.last()).value("balance_due_amount").toString().toDouble();
        }
        QVERIFY(owedOnThem > 0);
        // The cash amount, focused empty, takes what the two bills leave due.
        FieldEditor *cash = nullptr;
        // The same 11 is in the row's name and in the call to amountController below; both must
        // mean one payment method.
        QTRY_VERIFY((cash = form->findChild<QWidget *>(QStringLiteral("methodRow:11"))
                                ->findChild<FieldEditor *>()) != nullptr);
        scrollTo(cash);
        QVERIFY(click(cash));
        // Nothing is typed: the click alone must fill the field. Two bills leaving 200 and 100
        // must put 300 there.
        QTRY_COMPARE(amountOf(form->amountController(11)->text()), owedOnThem);
        QTRY_VERIFY(form->saveEnabled());
        QVERIFY(m_app.shot(QStringLiteral("collect-due")));
        auto *save = form->findChild<QPushButton *>(QStringLiteral("saveCollection"));
        scrollTo(save);
        QVERIFY(click(save));
        // The form going away tells that the save went through. The 100 is only a short look on
        // each try; the real limit is the 15000 of the macro.
        QTRY_VERIFY_WITH_TIMEOUT(shownOf<PayRecoveryDetails>(100) == nullptr, 15000);

        // The cash was the exact sum of both bills, so neither may keep a remainder.
        for (const qint64 id : bills) {
            QCOMPARE(billAtServer(id).value("balance_due_amount").toString().toDouble(), 0.0);
        }
        // With 380 owed and 300 collected this is 80. It is rounded in the same way as
        // billsLeaveDue, so that the two can be compared.
        const double owedAfter = std::round((owedBefore - owedOnThem) * 100) / 100;
        QCOMPARE(dueAtServer(partyId), owedAfter);
        QCOMPARE(billsLeaveDue(partyId), owedAfter);
        // The ledger reloads: its sales tile and its net due owe that much less, the return
        // still set off.
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(ledgerFigure(ledger, QStringLiteral("sales:due")) -
                                      (salesDueBefore - owedOnThem)) < 0.005,
                                 15000);
        // The net due and the sales due must fall by the same amount, while the returns tile
        // checked next stays as it was: the cash paid off the sales and used up none of the credit
        // note.
        QTRY_COMPARE_WITH_TIMEOUT(ledgerFigure(ledger, QStringLiteral("netDue")), owedAfter, 10000);
        QCOMPARE(ledgerFigure(ledger, QStringLiteral("saleReturns:due")), openReturns);
        QVERIFY(m_app.shot(QStringLiteral("due-collected")));
    }

    // "+" in the expense book: an amount, Cash, Rent; the book lists it and its period's
    // expense grows by it, as the server sums it.
    void expenseAndThePeriodsFigures() {
        QVERIFY(
            m_app.openQuickAction(QStringLiteral("expense"), QStringLiteral("ExpensesDashboard")));
        // The book's figures, read anew each time: its cards are made again on each answer.
        const auto shownExpense = [] {
            // Looks the figure up on each call and keeps no pointer, and gives -1 while there is
            // none, so the polling compares ride over a rebuild of the cards.
            auto *figure = shown<TextElement>(QStringLiteral("totalExpenses"), 100);
            return figure != nullptr ? amountOf(figure->text()) : -1.0;
        };
        QVERIFY(shown<TextElement>(QStringLiteral("totalExpenses"), 15000));
        QVERIFY(m_app.shot(QStringLiteral("expense-book")));
        QJsonObject summary =
            serverGet(QStringLiteral("payment/summary?bussiness_id=42&reference_type=2"))
                .value(QStringLiteral("data"))
                .toObject();
        // The book may hold expenses already, so the test measures growth from this figure, and
        // first checks that the screen agrees with it.
        const double before = summary.value(QStringLiteral("expense")).toString().toDouble();
        QTRY_COMPARE_WITH_TIMEOUT(shownExpense(), before, 10000);

        QVERIFY(clickNamed(QStringLiteral("addEntry")));
        auto *sheet = shownOf<NewEntrySheet>(10000);
        QVERIFY(sheet);
        auto *amount = sheet->findChild<QLineEdit *>(QStringLiteral("entryAmount"));
        QVERIFY(click(amount));
        QTest::keyClicks(amount, QStringLiteral("750"));

        auto *method = sheet->findChild<AllDropdownTrigger *>(QStringLiteral("entryMethod"));
        // The methods are loaded apart from the sheet, so the picker is opened only once there are
        // some to list.
        QVERIFY(QTest::qWaitFor(
            [] { return !appContainer().read(commonProvider)->paymentMethods().isEmpty(); },
            15000));
        QVERIFY(click(method));
        QTRY_VERIFY(method->inlineRows() != nullptr);
        ChoiceListView *rows = method->inlineRows();
        int cash = -1;
        // Here i is a position as shown, and sourceRow turns it into the choice's own index, which
        // label() takes. The shown position is what is kept, because rowRect needs that one.
        for (int i = 0; i < rows->choices()->shownCount(); ++i) {
            if (rows->choices()->label(rows->choices()->sourceRow(i)) == QStringLiteral("Cash")) {
                cash = i;
            }
        }
        QVERIFY(cash >= 0);
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->rowRect(cash).center());

        QVERIFY(click(sheet->findChild<QWidget *>(QStringLiteral("entryCategory"))));
        auto *categories = shownOf<CategoryPickerSheet>(10000);
        QVERIFY(categories);
        QTRY_VERIFY(categories->rowNames().contains(QStringLiteral("Rent")));
        QWidget *rent = nullptr;
        // The lambda is run again on each try and writes the row it finds into rent, which is then
        // there for the click after the wait. Rows share one object name and are told apart by
        // their "name" property.
        QTRY_VERIFY([&] {
            for (QWidget *w : visibleNamed(QStringLiteral("categoryRow"))) {
                if (w->property("name").toString() == QStringLiteral("Rent")) {
                    rent = w;
                }
            }
            return rent != nullptr;
        }());
        QVERIFY(click(rent));
        QTRY_COMPARE(sheet->categoryText(), QStringLiteral("Rent"));
        QVERIFY(m_app.shot(QStringLiteral("expense-entry")));
        QVERIFY(click(sheet->findChild<QWidget *>(QStringLiteral("entrySubmit"))));
        QTRY_VERIFY_WITH_TIMEOUT(shownOf<NewEntrySheet>(100) == nullptr, 15000);

        // Only the first entry is looked at, so this relies on the server listing the newest
        // first.
        const QJsonArray listed = serverGet(QStringLiteral("payment/list?bussiness_id=42&"
                                                           "reference_type=2&page=1&limit=5"))
                                      .value(QStringLiteral("data"))
                                      .toArray();
        QVERIFY(!listed.isEmpty());
        const QJsonObject kept = listed.first().toObject();
        // The 750 typed comes back as the text "750.00". No date was entered in the sheet, so the
        // entry must be dated today.
        QCOMPARE(kept.value(QStringLiteral("total_amount")).toString(), QStringLiteral("750.00"));
        QCOMPARE(kept.value(QStringLiteral("category_name")).toString(), QStringLiteral("Rent"));
        QCOMPARE(kept.value(QStringLiteral("payment_date")).toString().left(10), today());
        summary = serverGet(QStringLiteral("payment/summary?bussiness_id=42&reference_type=2"))
                      .value(QStringLiteral("data"))
                      .toObject();
        // With 1200 spent before, the server must now say 1950, and then the book as well.
        QCOMPARE(summary.value(QStringLiteral("expense")).toString().toDouble(), before + 750);
        // The book shows the new figure and the entry's card.
        QTRY_COMPARE_WITH_TIMEOUT(shownExpense(), before + 750, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                // The cards are gathered anew on each try. The id's label may carry text before
                // the number, so only its end is compared.
                for (QWidget *card : visibleNamed(QStringLiteral("entryCard"))) {
                    auto *id = card->findChild<TextElement *>(QStringLiteral("entryId"));
                    if (id != nullptr && id->text().endsWith(QString::number(
                                             kept.value(QStringLiteral("id")).toInteger()))) {
                        return true;
                    }
                }
                return false;
            }(),
            10000);
        QVERIFY(m_app.shot(QStringLiteral("expense-added")));
    }

    // The More menu's sale report: today's bills as the server keeps them, then a PDF of
    // today asked for, ready, and downloaded.
    void todaysSaleReportAndItsExport() {
        // The cast gives null when the page that opened is of another class, and the check after
        // it covers that as well as no page at all.
        auto *page = qobject_cast<ReportPage *>(
            m_app.openFromMore(QStringLiteral("Sale Reports"), QStringLiteral("ReportPage")));
        QVERIFY(page);
        const QSet<QString> todays = todaysSales();
        QVERIFY(!todays.isEmpty());
        QSet<QString> shownBills;
        // With 7 sales today the wait is for 7 tiles, with 35 it is for 20, the report's first
        // page.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                // Emptied on each try, so that tiles since replaced don't stay in the count.
                shownBills.clear();
                for (QWidget *tile : visibleNamed(QStringLiteral("entryTile"))) {
                    shownBills << tile->property("orderId").toString();
                }
                // The entries arrive in slices: wait for the whole first page.
                return shownBills.size() == std::min<qsizetype>(todays.size(), 20);
            }(),
            15000);
        // Asks whether the tiles shown are a subset of today's sales, so a bill of another day
        // fails here and is printed. Up to 20 sales, this and the equal sizes mean that the two
        // sets are the same.
        QVERIFY2(todays.contains(shownBills),
                 qPrintable(QStringList(shownBills.values()).join(QLatin1Char(','))));
        QCOMPARE(shownBills.size(), std::min<qsizetype>(todays.size(), 20));
        QVERIFY(m_app.shot(QStringLiteral("sale-report")));

        // An entry's eye opens its bill.
        const QList<QWidget *> tiles = visibleNamed(QStringLiteral("entryTile"));
        QVERIFY(!tiles.isEmpty());
        QVERIFY(click(tiles.first()->findChild<QWidget *>(QStringLiteral("BillActionsView"))));
        auto *bill = shownOf<BillInvoiceScreen>(10000);
        QVERIFY(bill);
        // A failed load ends the wait too, so the next check can print its reason instead of a
        // bare timeout.
        QTRY_VERIFY_WITH_TIMEOUT(!bill->showsLoading() || bill->state().loadFailure(), 15000);
        QVERIFY2(!bill->state().loadFailure(),
                 qPrintable(bill->state().loadFailure().value_or("")));
        QVERIFY(!bill->previewRows().isEmpty());
        QVERIFY(m_app.shot(QStringLiteral("sale-report-entry-bill")));
        bill->back();
        // The report's download button is clicked next, so the bill must be off the screen first.
        QTRY_VERIFY_WITH_TIMEOUT(shownOf<BillInvoiceScreen>(100) == nullptr, 10000);

        QVERIFY(click(page->findChild<QWidget *>(QStringLiteral("reportDownload"))));
        auto *manager = shownOf<ExportDownloadManagerPage>(10000);
        QVERIFY(manager);
        QVERIFY(clickNamed(QStringLiteral("exportAdd")));
        auto *sheet = shownOf<NewExportSheet>(10000);
        QVERIFY(sheet);
        QVERIFY(click(sheet->findChild<QWidget *>(QStringLiteral("range:today"))));
        // The PDF, the list's second format, chosen by keys.
        auto *format = sheet->findChild<QComboBox *>(QStringLiteral("exportFormat"));
        QVERIFY(click(format));
        QTRY_VERIFY(format->view()->isVisible());
        // From row 0, or with no current row, one Down is sent to reach row 1; when row 1 is
        // current already, none is.
        for (int i = qMax(0, format->view()->currentIndex().row()); i < 1; ++i) {
            QTest::keyClick(format->view(), Qt::Key_Down);
        }
        QTest::keyClick(format->view(), Qt::Key_Return);
        QTRY_COMPARE(format->currentIndex(), 1);
        auto *submit = sheet->findChild<QPushButton *>(QStringLiteral("exportSubmit"));
        // With 3 sales today the button must end in "PDF Report (3 Bills)", so the sheet's count
        // has to match the server's; what comes before that is left open.
        const QString wanted = QStringLiteral("PDF Report (%1 Bills)").arg(todays.size());
        // The result is kept and checked only after the screenshot, so a failing run leaves a
        // picture of the sheet too.
        const bool ready = QTest::qWaitFor(
            [&] { return submit->isEnabled() && submit->text().endsWith(wanted); }, 10000);
        QVERIFY(m_app.shot(QStringLiteral("export-sheet")));
        QVERIFY2(ready, qPrintable(submit->text()));
        QVERIFY(click(submit));
        QTRY_VERIFY_WITH_TIMEOUT(shownOf<NewExportSheet>(100) == nullptr, 10000);
        // Pending first, ready at a later look (the manager polls).
        QPushButton *save = nullptr;
        // The button is looked up again on each try, because the list may be remade as the export
        // changes from pending to ready.
        QTRY_VERIFY_WITH_TIMEOUT(
            (save = shown<QPushButton>(QStringLiteral("exportSave"), 100)) != nullptr &&
                save->isEnabled(),
            20000);
        QVERIFY(m_app.shot(QStringLiteral("export-ready")));
        QVERIFY(click(save));
        QTRY_VERIFY_WITH_TIMEOUT(!downloads().isEmpty(), 10000);
        QFile file(QDir(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation))
                       .filePath(downloads().first()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The count is looked for in the raw bytes below, so it is found only while the PDF holds
        // that text uncompressed.
        const QByteArray bytes = file.readAll();
        QVERIFY2(bytes.startsWith("%PDF-"), bytes.left(16).constData());
        // The file is of the day's figures.
        QVERIFY(bytes.contains(QStringLiteral("Bills: %1").arg(todays.size()).toUtf8()));
    }

    // The payment accounts: the UPI ID kept on its own shows its QR code.
    void aUpiIdOfItsOwnShowsItsQr() {
        QVERIFY(m_app.openFromMore(QStringLiteral("Payment Collection"),
                                   QStringLiteral("PaymentCollection")));
        QWidget *qr = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((qr = shown(QStringLiteral("showUpiQr"), 100)), 15000);
        QVERIFY(click(qr));
        auto *dialog = shownOf<UpiQrDialog>(10000);
        QVERIFY(dialog);
        const QUrl pay(dialog->qrText());
        QVERIFY2(pay.scheme() == QLatin1String("upi") &&
                     QUrlQuery(pay)
                         .queryItemValue(QStringLiteral("pa"), QUrl::FullyDecoded)
                         .contains(QLatin1Char('@')),
                 qPrintable(dialog->qrText()));
        QVERIFY(m_app.shot(QStringLiteral("upi-qr")));
        QVERIFY(click(dialog->findChild<QWidget *>(QStringLiteral("upiQrClose"))));
        QTRY_VERIFY_WITH_TIMEOUT(shownOf<UpiQrDialog>(100) == nullptr, 10000);
    }
};

// The class with Q_OBJECT is declared in this source file, so the moc output must be included
// after it for the test to link.
QTEST_MAIN(RoadBackOfficeTest)
#include "test_road_back_office.moc"
