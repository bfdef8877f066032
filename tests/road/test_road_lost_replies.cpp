/*
 * Runs the app against a test server and checks what is left after a write whose reply goes wrong.
 * A case prepares its bill, entry, payment or ticket, asks for a fault on one server path, and
 * sends the write once. It sends again only when the row's `applies` is false. It then counts the
 * writes the server applied, reads back what the server holds and, except for the kitchen ticket,
 * compares that with the screen. The fault is asked for after the preparation and just before the
 * send. The cases share one signed-in app, so screens and server data from earlier cases are still
 * there, and each case tells its own data apart by id, amount or line id.
 */
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTest>

#include <cmath>

#include "billview/view/BillInvoiceScreen.h"
#include "billview/view/BillPreview.h"
#include "catalogue/itemlist/widgets/InvoiceProductList.h"
#include "components/ChoiceList.h"
#include "components/FieldEditor.h"
#include "components/TextEditingController.h"
#include "components/TextElement.h"
#include "core/container/ProviderContainer.h"
#include "dashboard/DashboardLists.h"
#include "dashboard/NewInvoiceDashboard.h"
#include "dues/screens/PayRecovery.h"
#include "dues/screens/RecoveryDashboard.h"
#include "expenses/rules/ExpensesProvider.h"
#include "expenses/screens/CategoryPickerSheet.h"
#include "expenses/screens/NewEntrySheet.h"
#include "restaurant/rules/KotOrder.h"
#include "road/support/RoadSupport.h"
#include "state/AddBusinesProvider.h"
#include "state/CommonProvider.h"
#include "state/restaurant/RestaurantProvider.h"
#include "ui/AllDropdownTrigger.h"

using namespace road;

// A shop's Wi-Fi loses, delays or cuts the reply of a write the server took (or refuses it
// before the server takes it): one tap, then the retry a user would make, leave exactly one
// bill, entry or kitchen ticket at the server, and the screen shows the one it holds.
class RoadLostReplies : public QObject {
    Q_OBJECT

    RoadApp m_app;
    // Rises across the test methods and is never reset, so the amounts, stock ids and picture
    // names built from it do not repeat within a run.
    int m_case = 0;

    // The sale bills the server keeps with an id above `above`.
    static QList<QJsonObject> salesAbove(qint64 above) {
        // Reads only the first page of 50 bills and keeps the server's order, which
        // billIsSavedOnce relies on when it takes the first one as the newest. With 0 it returns
        // every bill on that page that has a positive id.
        QList<QJsonObject> found;
        for (const QJsonValue &bill :
             serverGet(QStringLiteral("bills?business_id=42&bill_type=1&page=1&limit=50"))
                 .value(QStringLiteral("data"))
                 .toObject()
                 .value(QStringLiteral("bills"))
                 .toArray()) {
            if (bill.toObject().value(QStringLiteral("id")).toInteger() > above) {
                found << bill.toObject();
            }
        }
        return found;
    }

    // The book's entries of that amount the server keeps.
    static QList<QJsonObject> entriesOf(const QString &amount) {
        // The amount is compared as text, so it must be written as the server writes it: "1105.37"
        // matches, "1105.370" would not. The test gives each case its own amount because this is
        // the only thing that picks out its entries.
        QList<QJsonObject> found;
        for (const QJsonValue &entry :
             serverGet(QStringLiteral("payment/list?bussiness_id=42&"
                                      "reference_type=2&page=1&limit=100"))
                 .value(QStringLiteral("data"))
                 .toArray()) {
            if (entry.toObject().value(QStringLiteral("total_amount")).toString() == amount) {
                found << entry.toObject();
            }
        }
        return found;
    }

    // Takes the invoice number from the preview's own rows, so it is what the user reads and not
    // what a provider holds. The cell count is tested before the cells are read, and a preview
    // without the row gives an empty string, which fails the caller's comparison.
    static QString invoiceOnScreen(BillInvoiceScreen *view) {
        for (const BillPreviewRow &row : view->previewRows()) {
            if (row.kind == BillPreviewRow::Kind::Meta && row.cells.size() >= 2 &&
                row.cells.at(0) == QLatin1String("Invoice ID:")) {
                return row.cells.at(1);
            }
        }
        return {};
    }

    // A missing level in the reply turns into an empty object, so a bill that is not found reads
    // as empty fields and not as an error.
    static QJsonObject billAt(qint64 id) {
        return serverGet(QStringLiteral("bills/getbill/%1").arg(id))
            .value(QStringLiteral("data"))
            .toObject()
            .value(QStringLiteral("bill"))
            .toObject();
    }

    // What the due list says the party owes now.
    static double partyDueAtServer(qint64 partyId) {
        // The amount arrives as text and is converted here. A party the list leaves out counts as
        // owing 0, so a party whose last due was just paid still compares correctly if it drops
        // off the list.
        for (const QJsonValue &row : serverPost(QStringLiteral("bussiness/party/due-list"),
                                                {{QStringLiteral("bussiness_id"), "42"}})
                                         .value(QStringLiteral("data"))
                                         .toArray()) {
            if (row.toObject().value(QStringLiteral("id")).toInteger() == partyId) {
                return row.toObject().value(QStringLiteral("total_due")).toString().toDouble();
            }
        }
        return 0;
    }

    // From the dashboard's due list, the party's ledger; null when it did not open.
    RecoveryDashboard *ledgerFromDueList(qint64 partyId) {
        if (!m_app.backToDashboard()) {
            return nullptr;
        }
        auto *dashboard = shownOf<NewInvoiceDashboard>(15000);
        DuesListView *dues = dashboard != nullptr ? dashboard->duesView() : nullptr;
        // The wait's own result is dropped because row tells the outcome: it stays -1 when the
        // party never appeared.
        int row = -1;
        static_cast<void>(QTest::qWaitFor(
            [&] {
                // Reset on every poll, since the list may reload in between and an index found
                // earlier could then belong to another party.
                row = -1;
                for (int i = 0; dues && dues->isVisible() && i < dues->count(); ++i) {
                    // An empty card rectangle has no point to click, so such a row counts as not
                    // there yet.
                    if (dues->parties().at(i).id.value_or(0) == partyId &&
                        !dues->cardRect(i).isEmpty()) {
                        row = i;
                    }
                }
                return row >= 0;
            },
            15000));
        if (row < 0) {
            return nullptr;
        }
        // Scrolling comes first, and the card's rectangle is read after it, so the click uses the
        // current position.
        scrollTo(dues);
        QTest::mouseClick(dues, Qt::LeftButton, {}, dues->cardRect(row).center());
        return shownOf<RecoveryDashboard>(15000);
    }

    // The party's ledger, collect, the one bill picked and cash for what it leaves due, up to
    // Save; null when it failed, with the step in why.
    PayRecoveryDetails *collectionUpToSave(qint64 partyId, const QString &orderId,
                                           RecoveryDashboard **ledgerShown, QString *why) {
        // Notes the step and returns a null pointer, so a failing step can record its reason and
        // leave in one return statement.
        const auto failed = [why](const char *step) {
            *why = QString::fromLatin1(step);
            return nullptr;
        };
        // The party's ledger stays open after a collection: the next one starts there.
        RecoveryDashboard *ledger = shownOf<RecoveryDashboard>(100);
        // With no ledger on screen, or one left open by another party, the way goes back through
        // the due list.
        if (ledger == nullptr || ledger->partyIdText() != QString::number(partyId)) {
            ledger = ledgerFromDueList(partyId);
        }
        if (ledger == nullptr) {
            return failed("no ledger");
        }
        // The ledger can be visible before it carries its party, so the id is waited for.
        // Collecting from another party's ledger would make every later check meaningless.
        if (!QTest::qWaitFor([&] { return ledger->partyIdText() == QString::number(partyId); },
                             10000)) {
            return failed("the ledger is another party's");
        }
        if (!click(ledger->findChild<QWidget *>(QStringLiteral("collectButton")))) {
            return failed("collect cannot be tapped");
        }
        *ledgerShown = ledger;
        // May be null. The two lambdas below use form without testing it, so they must not run
        // before the null test that follows them.
        auto *form = shownOf<PayRecoveryDetails>(15000);
        // Gives the bill's position among the rows now shown, or -1 while the list is closed or
        // lacks it. The space after the order id stops a prefix match: order 12 finds "12 ..." but
        // not "123 ...". Shown positions are turned into source rows because labels are kept by
        // source row.
        const auto pickedRow = [&]() -> int {
            AllDropdownTrigger *picker = form->invoicePicker();
            ChoiceListView *rows = picker != nullptr ? picker->inlineRows() : nullptr;
            for (int i = 0; rows != nullptr && i < rows->choices()->shownCount(); ++i) {
                if (rows->choices()
                        ->label(rows->choices()->sourceRow(i))
                        .startsWith(orderId + QLatin1Char(' '))) {
                    return i;
                }
            }
            return -1;
        };
        // A bill without an order_id yields a JSON null, which equals no string, so it is passed
        // over.
        const auto listsBill = [&] {
            for (const nlohmann::ordered_json &bill : form->dueInvoices()) {
                if (bill.value("order_id", nlohmann::ordered_json()) == orderId.toStdString()) {
                    return true;
                }
            }
            return false;
        };
        if (form == nullptr || !QTest::qWaitFor(listsBill, 10000)) {
            return failed("the form does not list the bill");
        }
        // The list opens on a tap once the form has read the party's bills.
        int pick = -1;
        // Up to three taps with three seconds each. The predicate stores the position it finds in
        // pick, so the loop ends at the first success and the row is known afterwards.
        for (int tap = 0; tap < 3 && pick < 0; ++tap) {
            if (!click(form->invoicePicker())) {
                return failed("the picker did not open");
            }
            static_cast<void>(QTest::qWaitFor([&] { return (pick = pickedRow()) >= 0; }, 3000));
        }
        if (pick < 0) {
            return failed("no list row for the bill");
        }
        ChoiceListView *rows = form->invoicePicker()->inlineRows();
        // Kept before the click because the tick is looked up by source row, which does not depend
        // on where the row is shown.
        const int source = rows->choices()->sourceRow(pick);
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->rowRect(pick).center());
        // Ticked in the list, then taken once the list closes.
        if (!QTest::qWaitFor(
                [&] {
                    // The list view is fetched again at every poll, so a view that has gone is
                    // seen as null instead of being used through the old pointer.
                    ChoiceListView *now = form->invoicePicker()->inlineRows();
                    return now != nullptr && now->choices()->isChosen(source);
                },
                5000)) {
            return failed("the bill was not ticked");
        }
        form->invoicePicker()->inlineList()->close();
        // Exactly one bill must be picked: the cash field takes what the selection leaves due, and
        // a second bill would change that amount.
        if (!QTest::qWaitFor([&] { return form->selectedInvoices().size() == 1; }, 5000)) {
            return failed("the bill was not picked");
        }
        // The cash amount, focused empty, takes what the bill leaves due.
        FieldEditor *cash = nullptr;
        // The form names each method's row after its account id, so account 7 is found as
        // "methodRow:7". The row is searched for repeatedly because it may be built later than the
        // form.
        const qint64 cashId = cashAccount();
        if (!QTest::qWaitFor(
                [&] {
                    QWidget *method =
                        form->findChild<QWidget *>(QStringLiteral("methodRow:%1").arg(cashId));
                    cash = method != nullptr ? method->findChild<FieldEditor *>() : nullptr;
                    return cash != nullptr;
                },
                10000)) {
            return failed("no cash field");
        }
        scrollTo(cash);
        if (!click(cash) || !QTest::qWaitFor([&] { return form->saveEnabled(); }, 5000)) {
            return failed("Save did not enable");
        }
        return form;
    }

    // The first cash account that has an id. It gives 0 when there is none or the methods are not
    // loaded yet. A method without a type reads as an empty string and is skipped.
    static qint64 cashAccount() {
        for (const PaymentMethodResult &account :
             appContainer().read(commonProvider)->paymentMethods()) {
            if (account.type.value_or(QString()) == QLatin1String("CASH") && account.id) {
                return *account.id;
            }
        }
        return 0;
    }

    // Waits twice: first for the payment to start, then for it to end. Without the first wait, the
    // second would succeed at once, before submitting had begun. The first result is dropped
    // because a fast payment can start and finish between two polls. True means only that the
    // attempt is over, so the caller must check whether the payment was taken.
    static bool tapSaveCollection(PayRecoveryDetails *form) {
        auto *save = form->findChild<QPushButton *>(QStringLiteral("saveCollection"));
        scrollTo(save);
        if (!click(save)) {
            return false;
        }
        // The form can be destroyed when the payment succeeds; the guarded pointer then turns
        // null, which both waits count as finished.
        const QPointer<PayRecoveryDetails> shown(form);
        static_cast<void>(QTest::qWaitFor(
            [&] { return !shown || !shown->isVisible() || shown->submitting(); }, 5000));
        // Over once the payment and any reading of the dues after it are.
        return QTest::qWaitFor(
            [&] { return !shown || !shown->isVisible() || !shown->submitting(); }, 40000);
    }

    // A new sale of one bag of rice for Ravi Traders, up to its Save Bill.
    bool billUpToSave() {
        if (!m_app.backToDashboard() || !clickNamed(QStringLiteral("NewInvoiceTile")) ||
            !shown(QStringLiteral("InvoiceCreateBill"))) {
            return false;
        }
        // Guarded and tested again inside the wait, since the list may be destroyed while events
        // are processed. Adding a product needs both the layout and the items to be there.
        const QPointer<InvoiceProductList> list =
            shown<InvoiceProductList>(QStringLiteral("InvoiceProductList"));
        if (!list ||
            !QTest::qWaitFor(
                [&] { return list && list->layoutLoaded() && !list->shownItems().isEmpty(); },
                10000)) {
            return false;
        }
        if (!addPlainFromList(list, QStringLiteral("Basmati Rice")) ||
            !clickNamed(QStringLiteral("partyButton")) ||
            !m_app.pickParty(QStringLiteral("Ravi"))) {
            return false;
        }
        auto *party = shown<QLabel>(QStringLiteral("partyName"));
        // The label changes some time after the pick. Waiting for the full name makes sure the
        // party is on the bill before Save Bill is tapped.
        return party != nullptr &&
               QTest::qWaitFor([party] { return party->text() == QLatin1String("Ravi Traders"); },
                               5000);
    }

    // The bill views on screen that are not among `old`; the last one made last.
    static QList<BillInvoiceScreen *> newViews(const QSet<QWidget *> &old) {
        // Views are appended in the order visibleNamed gives them, and the caller takes the last.
        // The pointers in old are only compared, never followed, so views destroyed since then do
        // no harm there.
        QList<BillInvoiceScreen *> views;
        for (QWidget *w : visibleNamed(QStringLiteral("BillInvoiceScreen"))) {
            if (auto *view = qobject_cast<BillInvoiceScreen *>(w); view && !old.contains(w)) {
                views << view;
            }
        }
        return views;
    }

    // One tap on Save Bill, waited for until the save and whatever it checked are over.
    static bool tapSaveBill(const QSet<QWidget *> &oldViews) {
        // Watches the provider, not the editor, for the end of the save. The first wait also
        // accepts a new bill view, for a save that ended between two polls. True says the saving
        // is over, not that the bill was saved.
        AddBusinesProvider *business = appContainer().read(addBusinesProvider);
        if (!tapShown(QStringLiteral("saveBill"))) {
            return false;
        }
        static_cast<void>(QTest::qWaitFor(
            [&] { return business->isSavingBill() || !newViews(oldViews).isEmpty(); }, 10000));
        return QTest::qWaitFor([business] { return !business->isSavingBill(); }, 40000);
    }

    // The expense book's "+" sheet filled with an amount, Cash and Rent; null when it failed.
    NewEntrySheet *entryUpToSave(const QString &amount) {
        if (!m_app.openQuickAction(QStringLiteral("expense"),
                                   QStringLiteral("ExpensesDashboard")) ||
            !clickNamed(QStringLiteral("addEntry"))) {
            return nullptr;
        }
        auto *sheet = shownOf<NewEntrySheet>(10000);
        if (sheet == nullptr) {
            return nullptr;
        }
        auto *field = sheet->findChild<QLineEdit *>(QStringLiteral("entryAmount"));
        if (!click(field)) {
            return nullptr;
        }
        // The keys go to the field that the click above has just focused.
        QTest::keyClicks(field, amount);
        auto *method = sheet->findChild<AllDropdownTrigger *>(QStringLiteral("entryMethod"));
        // The methods must be loaded before the list is opened, or it could open without the Cash
        // row searched for below.
        if (!QTest::qWaitFor(
                [] { return !appContainer().read(commonProvider)->paymentMethods().isEmpty(); },
                15000) ||
            !click(method) ||
            !QTest::qWaitFor([method] { return method->inlineRows() != nullptr; }, 5000)) {
            return nullptr;
        }
        // The click needs the shown position, while the label is read through the source row; cash
        // keeps the former.
        ChoiceListView *rows = method->inlineRows();
        int cash = -1;
        for (int i = 0; i < rows->choices()->shownCount(); ++i) {
            if (rows->choices()->label(rows->choices()->sourceRow(i)) == QLatin1String("Cash")) {
                cash = i;
            }
        }
        if (cash < 0) {
            return nullptr;
        }
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->rowRect(cash).center());
        if (!click(sheet->findChild<QWidget *>(QStringLiteral("entryCategory")))) {
            return nullptr;
        }
        // A picker that did not open is noticed only after the row search. That search then runs
        // out of time with rent still null, and the test below it ends the helper.
        auto *categories = shownOf<CategoryPickerSheet>(10000);
        QWidget *rent = nullptr;
        static_cast<void>(QTest::qWaitFor(
            [&] {
                for (QWidget *w : visibleNamed(QStringLiteral("categoryRow"))) {
                    if (w->property("name").toString() == QLatin1String("Rent")) {
                        rent = w;
                    }
                }
                return rent != nullptr;
            },
            10000));
        // The category text on the sheet is the proof that the choice arrived; saving earlier
        // could send the entry without it.
        if (categories == nullptr || !click(rent) ||
            !QTest::qWaitFor([sheet] { return sheet->categoryText() == QLatin1String("Rent"); },
                             5000)) {
            return nullptr;
        }
        return sheet;
    }

    // Follows the provider's saving flag because a successful save closes the sheet. As with the
    // other save helpers, true means the attempt ended, whatever its outcome.
    static bool tapSaveEntry(NewEntrySheet *sheet) {
        ExpensesProvider *book = appContainer().read(expensesProvider);
        if (!click(sheet->findChild<QWidget *>(QStringLiteral("entrySubmit")))) {
            return false;
        }
        static_cast<void>(QTest::qWaitFor([book] { return book->isSavingEntry(); }, 5000));
        return QTest::qWaitFor([book] { return !book->isSavingEntry(); }, 40000);
    }

private Q_SLOTS:
    // Runs once for the whole class, so a case starts on whatever screen the previous one left.
    // That is why the helpers first return to the dashboard or look for an open ledger.
    void initTestCase() {
        const QString error = m_app.start();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        road::loseHeldReplies();
        QVERIFY(m_app.signIn(QStringLiteral("9800000000")));
    }

    // Qt Test runs this after every data row, failed ones included, so a fault that was asked for
    // but not used up does not reach the next case.
    void cleanup() { resetFaults(); }

    // All four tests use the same rows: fault is what the server is asked to do with the write,
    // and applies says whether the server still takes it.
    void billIsSavedOnce_data() { road::addFaultRows(); }
    void billIsSavedOnce() {
        QFETCH(QJsonObject, fault);
        QFETCH(bool, applies);
        resetFaults();
        QVERIFY(billUpToSave());
        // The list is read before the save so that later reads can be limited to this case. If the
        // newest id is 57, salesAbove(57) returns only bills made from here on. An empty list
        // gives 0.
        const QList<QJsonObject> before = salesAbove(0);
        const qint64 newestBefore =
            before.isEmpty() ? 0 : before.first().value(QStringLiteral("id")).toInteger();
        QVERIFY(askFault(QStringLiteral("bills/save"), fault));
        // Bill views left by earlier cases are remembered, so that none of them is taken for the
        // view of this bill.
        QSet<QWidget *> oldViews;
        for (QWidget *w : visibleNamed(QStringLiteral("BillInvoiceScreen"))) {
            oldViews << w;
        }

        QVERIFY(tapSaveBill(oldViews));
        AddBusinesProvider *business = appContainer().read(addBusinesProvider);
        QVERIFY(!business->hasUnsettledSave());  // the server's bills told, either way
        if (!applies) {
            // Not saved: the editor keeps its line and Save Bill sends it, once.
            QVERIFY(newViews(oldViews).isEmpty());
            // Checked before the second tap: a bill already present here would mean that the retry
            // makes a duplicate.
            QCOMPARE(salesAbove(newestBefore).size(), 0);
            QVERIFY(tapSaveBill(oldViews));
        }
        QPointer<BillInvoiceScreen> view;
        // The view is looked up afresh at every poll and held in a guarded pointer, as it may
        // appear late or be replaced.
        QVERIFY(QTest::qWaitFor(
            [&] {
                const QList<BillInvoiceScreen *> views = newViews(oldViews);
                view = views.isEmpty() ? nullptr : views.last();
                return view != nullptr;
            },
            20000));
        // The view can be shown before its preview is filled, and the invoice number is read from
        // the preview's rows.
        QVERIFY(QTest::qWaitFor([view] { return view && !view->previewRows().isEmpty(); }, 20000));
        // What was said while the outcome was not known does not stay over the saved bill.
        for (QWidget *said : visibleNamed(QStringLiteral("snackBarText"))) {
            const QString text = qobject_cast<QLabel *>(said)->text();
            QVERIFY2(!text.contains(QLatin1String("not saved")) &&
                         !text.contains(QLatin1String("checking"), Qt::CaseInsensitive),
                     qPrintable(text));
        }

        // Two separate counts: the writes the server applied, and the bills it now holds above
        // newestBefore. A second applied write fails the first check, a second bill the other.
        QCOMPARE(appliedWrites(QStringLiteral("bills/save")), 1);
        const QList<QJsonObject> made = salesAbove(newestBefore);
        QCOMPARE(made.size(), 1);
        // Prefix and number are joined without a gap: prefix "INV" and number 12 must read
        // "#INV12" on screen.
        QCOMPARE(invoiceOnScreen(view),
                 QStringLiteral("#%1%2")
                     .arg(made.first().value(QStringLiteral("invoice_prefix")).toString())
                     .arg(made.first().value(QStringLiteral("invoice_id")).toInt()));
        QVERIFY(m_app.shot(QStringLiteral("lost-reply-bill-%1").arg(++m_case)));
    }

    void expenseIsSavedOnce_data() { road::addFaultRows(); }
    void expenseIsSavedOnce() {
        QFETCH(QJsonObject, fault);
        QFETCH(bool, applies);
        resetFaults();
        // An amount of this case alone, so the book's entries of it are this case's.
        const QString amount = QString::number(1100 + ++m_case) + QStringLiteral(".37");
        // Guarded because a successful save may destroy the sheet; the checks after the first tap
        // then see null and not a dangling pointer.
        const QPointer<NewEntrySheet> sheet = entryUpToSave(amount);
        QVERIFY(sheet);
        QVERIFY(askFault(QStringLiteral("payment/upsert"), fault));
        QVERIFY(tapSaveEntry(sheet));
        if (!applies) {
            // Not saved: the sheet keeps what was typed and Save sends it, once.
            QVERIFY(sheet && sheet->isVisible());
            QCOMPARE(entriesOf(amount).size(), 0);
            QVERIFY(tapSaveEntry(sheet));
        }
        // The sheet has to be gone before the book is examined. Each try looks for it for a short
        // 100 ms, and the macro repeats that for up to 15 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(shownOf<NewEntrySheet>(100) == nullptr, 15000);
        QCOMPARE(appliedWrites(QStringLiteral("payment/upsert")), 1);
        const QList<QJsonObject> kept = entriesOf(amount);
        QCOMPARE(kept.size(), 1);
        // The book shows the entry the server keeps, once.
        const QString id = QString::number(kept.first().value(QStringLiteral("id")).toInteger());
        // The lambda is called inside the macro's expression, so the cards are counted again on
        // each try while the book reloads. The comparison looks at the end of the label, which
        // leaves room for text before the id. Both no card and two cards fail.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                int cards = 0;
                for (QWidget *card : visibleNamed(QStringLiteral("entryCard"))) {
                    auto *shownId = card->findChild<TextElement *>(QStringLiteral("entryId"));
                    cards += shownId != nullptr && shownId->text().endsWith(id) ? 1 : 0;
                }
                return cards == 1;
            }(),
            15000);
        QVERIFY(m_app.shot(QStringLiteral("lost-reply-entry-%1").arg(m_case)));
    }

    // A due collected from a party's ledger by clicks: the payment and the retry a user makes
    // leave the bill paid once, and the ledger shows what the server holds.
    void dueIsCollectedOnce_data() { road::addFaultRows(); }
    void dueIsCollectedOnce() {
        QFETCH(QJsonObject, fault);
        QFETCH(bool, applies);
        // A party the due list shows, owed a bill of this case's own.
        qint64 partyId = 0;
        // Takes the first listed party with a positive id; later rows are ignored once partyId is
        // set.
        for (const QJsonValue &row : serverPost(QStringLiteral("bussiness/party/due-list"),
                                                {{QStringLiteral("bussiness_id"), "42"}})
                                         .value(QStringLiteral("data"))
                                         .toArray()) {
            if (partyId == 0 && row.toObject().value(QStringLiteral("id")).toInteger() > 0) {
                partyId = row.toObject().value(QStringLiteral("id")).toInteger();
            }
        }
        QVERIFY(partyId > 0);
        const QString amount = QString::number(200 + ++m_case) + QStringLiteral(".40");
        // The bill is made directly at the server, before any fault is asked for. One unit at rate
        // amount with 0 GST makes the total equal the amount: in case 17 that is 217.40. The
        // reply's data is the new bill's id.
        const qint64 bill =
            serverPost(QStringLiteral("bills/save"),
                       {{QStringLiteral("bussiness_id"), QStringLiteral("42")},
                        {QStringLiteral("bill_type"), QStringLiteral("1")},
                        {QStringLiteral("party_id"), QString::number(partyId)},
                        {QStringLiteral("total_amount"), amount},
                        {QStringLiteral("products"),
                         QStringLiteral(R"([{"stock_id":5008,"quantity":"1","rate":%1,)"
                                        R"("gst_pct":0,"stock_reduce_qty":1}])")
                             .arg(amount)}})
                .value(QStringLiteral("data"))
                .toInteger();
        QVERIFY(bill > 0);
        const QString orderId = billAt(bill).value(QStringLiteral("order_id")).toString();
        // Read after the bill was made, so it includes it. A party that owed 300.00 now owes
        // 517.40 with a bill of 217.40, and must be back at 300.00 after the collection.
        const double owedBefore = partyDueAtServer(partyId);
        resetFaults();

        RecoveryDashboard *ledger = nullptr;
        QString why;
        const QPointer<PayRecoveryDetails> form =
            collectionUpToSave(partyId, orderId, &ledger, &why);
        QVERIFY2(form, qPrintable(why));
        QPointer<RecoveryDashboard> shownLedger(ledger);
        // The form must offer the bill's full amount by itself; with less, the zero balance
        // expected below could not be reached.
        QCOMPARE(form->amountController(cashAccount())->text().toDouble(), amount.toDouble());
        QVERIFY(askFault(QStringLiteral("bills/multipayment/add"), fault));
        QVERIFY(tapSaveCollection(form));
        if (!applies) {
            // Not taken: the form keeps the bill and its amount, and Save sends it, once.
            QVERIFY(form && form->isVisible());
            QCOMPARE(appliedWrites(QStringLiteral("bills/multipayment/add")), 0);
            // Save may still be disabled just after the failed attempt, and a tap on it then would
            // send nothing.
            QTRY_VERIFY_WITH_TIMEOUT(form->saveEnabled(), 10000);
            QVERIFY(tapSaveCollection(form));
        }
        QTRY_VERIFY_WITH_TIMEOUT(shownOf<PayRecoveryDetails>(100) == nullptr, 15000);
        QCOMPARE(appliedWrites(QStringLiteral("bills/multipayment/add")), 1);
        QCOMPARE(billAt(bill).value(QStringLiteral("balance_due_amount")).toString(),
                 QStringLiteral("0.00"));
        // Rounded to two decimals because subtracting doubles can leave a tiny remainder. QCOMPARE
        // tolerates a relative difference only, so a remainder such as 0.00000000000003 would not
        // equal an expected 0.
        const double owedAfter = std::round((owedBefore - amount.toDouble()) * 100) / 100;
        QCOMPARE(partyDueAtServer(partyId), owedAfter);
        // The ledger reads the party's dues again: what the server holds.
        QVERIFY(shownLedger);
        // The label is found and read again on each try, since the ledger updates some time after
        // the form closes.
        QTRY_COMPARE_WITH_TIMEOUT(
            amountOf(shownLedger->findChild<QLabel *>(QStringLiteral("netDue"))->text()), owedAfter,
            15000);
        QVERIFY(m_app.shot(QStringLiteral("lost-reply-due-%1").arg(m_case)));
    }

    // A kitchen ticket sent for a seated guest: the send and its retry carry the same line
    // ids, and the kitchen holds the lines once.
    void kitchenTicketIsTakenOnce_data() { road::addFaultRows(); }
    // Calls the provider directly instead of clicking, so the retry here is a second call with the
    // very same item.
    void kitchenTicketIsTakenOnce() {
        QFETCH(QJsonObject, fault);
        QFETCH(bool, applies);
        resetFaults();
        const QJsonArray tables =
            serverGet(QStringLiteral("pos/tablelist?business_id=42")).value("data").toArray();
        qint64 session = 0;
        qint64 guest = 0;
        // Picks the first guest with a running session and keeps the session and guest ids
        // together, as the ticket needs both from the same guest.
        for (const QJsonValue &table : tables) {
            for (const QJsonValue &g : table.toObject().value("guests").toArray()) {
                if (session == 0 && g.toObject().value("session_id").toInteger() > 0) {
                    session = g.toObject().value("session_id").toInteger();
                    guest = g.toObject().value("id").toInteger();
                }
            }
        }
        QVERIFY(session > 0);
        restro::KotLineIds ids;
        // The case number gives each case its own stock id, 9103 in case 3, and so a line that no
        // earlier case has sent.
        const QString line = ids.idFor(restro::OrderLineKey{9100 + ++m_case, std::nullopt}, 2);
        rules::Json item{{"client_item_id", line.toStdString()},
                         {"stock_id", 9100 + m_case},
                         {"qty", 2},
                         {"rate", 100.0},
                         {"total_amount", 200.0}};
        // Asking again for the same line must return the same id; a retry that got a new id could
        // not be recognised as the same line.
        QCOMPARE(ids.idFor(restro::OrderLineKey{9100 + m_case, std::nullopt}, 2), line);
        RestaurantProvider *restaurant = appContainer().read(restaurantProvider);
        QVERIFY(askFault(QStringLiteral("pos/kot"), fault));
        // The optional separates three outcomes: true, false, and no answer within 40 seconds,
        // which stays empty and fails the has_value check. The item is captured once, so both
        // sends carry the same client_item_id.
        const auto send = [&] {
            std::optional<bool> sent;
            restaurant->RestroSendKOT(QStringLiteral("42"), &m_app.window(), std::nullopt, guest,
                                      {item}, QString::number(session),
                                      Completion<bool>([&sent](bool ok) { sent = ok; }));
            static_cast<void>(QTest::qWaitFor([&sent] { return sent.has_value(); }, 40000));
            return sent;
        };
        const std::optional<bool> first = send();
        QVERIFY(first.has_value());
        // When the server took the ticket, the app must report success even though the reply went
        // wrong; only a ticket that was not taken may report false and be sent again.
        QCOMPARE(*first, applies);
        if (!applies) {
            QCOMPARE(send(), std::optional<bool>(true));
        }
        QCOMPARE(appliedWrites(QStringLiteral("pos/kot")), 1);
        // Counts this line over all sessions and tables of the kitchen display, so a copy filed
        // under another table would be found too. Items without a client_item_id read as an empty
        // string and do not match.
        int held = 0;
        const QJsonArray kitchen =
            serverGet(QStringLiteral("pos/kot/kitchen-display?business_id=42"))
                .value("data")
                .toArray();
        for (const QJsonValue &s : kitchen) {
            for (const QJsonValue &t : s.toObject().value("tables").toArray()) {
                for (const QJsonValue &i : t.toObject()
                                               .value("guest")
                                               .toObject()
                                               .value("bill")
                                               .toObject()
                                               .value("items")
                                               .toArray()) {
                    held += i.toObject().value("client_item_id").toString() == line ? 1 : 0;
                }
            }
        }
        QCOMPARE(held, 1);
    }
};

// The class with Q_OBJECT is declared in this .cpp, so the moc output must be included after it;
// without that include the test does not link.
QTEST_MAIN(RoadLostReplies)
#include "test_road_lost_replies.moc"
