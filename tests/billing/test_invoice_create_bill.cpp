/*
 * Drives the sale bill editor as a real widget and checks that its lines, labels and totals agree
 * with the shared cart state. One window lives for the run, while the catalogue, the scripted
 * replies and the cart are reset before each test call. A test shapes the state or loads a bill,
 * opens the editor, acts on the state or on widgets, and then polls the labels, since the editor
 * follows the state through the event loop. Loading and prefilling an edit has to come before
 * opening it. Each editor is deleted at the end because the state outlives it.
 */
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include "billing/BillingScreens.h"
#include "billing/InvoiceCreateBill.h"
#include "billing/SaleBillHooks.h"
#include "billing/SaleCartLine.h"
#include "billing/tables/BillEntryScreens.h"
#include "components/Nodata.h"
#include "components/TextEditingController.h"
#include "core/base/AppPaths.h"
#include "core/container/ProviderContainer.h"
#include "core/i18n/TranslationService.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "core/theme/AppFonts.h"
#include "shared/BillCartTestSupport.h"
#include "shared/ScreenLooks.h"
#include "shared/WidgetWaits.h"

using namespace carttest;

namespace {

// The same value is stored as the token and passed to each reset, cart load and scripted reply, so
// it has to stay one constant for all of them.
const QString kEditorToken = QStringLiteral("invoice-create-bill-test");

// A missing label gives a marker with its name instead of an empty text, so the failed comparison
// says which label was not found. Only the first match below root is read: pass a single line as
// root for names that recur on each line.
QString shown(const QWidget *root, const char *name) {
    const auto *label = root->findChild<QLabel *>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<missing %1>").arg(QLatin1String(name));
}

}  // namespace

// One object serves all test functions, so init() must undo what a test leaves in the shared
// state. The window itself is not rebuilt.
class InvoiceCreateBillTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Can be a plain member because QTEST_MAIN creates the application before the test object, and
    // a widget needs a live application.
    QWidget m_window;
    // Belongs to m_window and exists only after initTestCase(), so open() cannot be used earlier.
    QVBoxLayout *m_windowLayout = nullptr;

    // Read from the container on each call. It is the state the editor works on too, which is why
    // a change made through it shows up in the editor's lines and labels.
    AddBusinesProvider *business() { return appContainer().read(addBusinesProvider); }

    // The editor as the window's content, once its start-up load has run.
    InvoiceCreateBill *open(const BillEditorArgs &args, int width) {
        // The size comes before the editor is made, so that its first layout is already the one
        // for the tested width.
        m_window.resize(width, 900);
        auto *editor = qobject_cast<InvoiceCreateBill *>(makeInvoiceCreateBill(args));
        if (editor == nullptr) {
            return nullptr;
        }
        // This makes the window the editor's parent and therefore its owner until close() deletes
        // it.
        m_windowLayout->addWidget(editor);
        // wait() reports only signals emitted after it is called, so this relies on the start-up
        // load ending in the event loop and not inside the factory or addWidget().
        QSignalSpy started(editor, &InvoiceCreateBill::startupFinished);
        if (!started.wait(8000) || !widgetwaits::laidOut(editor)) {
            return nullptr;
        }
        return editor;
    }

    // Deletes at once and not through deleteLater(), so that no old editor is left when the next
    // init() reloads the cart it was showing.
    void close(InvoiceCreateBill *editor) {
        m_windowLayout->removeWidget(editor);
        delete editor;
    }

    // Compares the shared pointers and not the ids, so it also finds rows without ids and tells a
    // copied row from its original. Gives null while the row has no line: wait for the line before
    // using the result.
    SaleCartLine *lineOf(InvoiceCreateBill *editor, const StockRow &row) {
        for (SaleCartLine *line : editor->lines()) {
            if (line->row() == row) {
                return line;
            }
        }
        return nullptr;
    }

    // TANDIRO_BILLING_SHOTS has to be a string literal, as it is joined with the slash by the
    // compiler. The result of save() is not looked at, so a picture that cannot be written fails
    // no test.
    void shoot(QWidget *widget, const QString &name) {
        QDir().mkpath(QStringLiteral(TANDIRO_BILLING_SHOTS));
        widget->grab().save(QStringLiteral(TANDIRO_BILLING_SHOTS "/") + name + ".png");
    }

    // Sends real key events, as a user's typing would. Between the Backspace and the first digit
    // the field is empty; the queue is run only after the last key, so queued updates see the
    // finished number.
    void typeQuantity(SaleCartLine *line, const QString &text) {
        QLineEdit *field = line->quantityField();
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
        widgetwaits::runQueued();
    }

private Q_SLOTS:
    // The preference store is set up in the temporary directory before the token is put in it. The
    // window is shown here because isVisible() on a child is false while its window is hidden.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        PrefStore::init(m_dir.filePath("preferences.json"));
        PrefUtils::setToken(kEditorToken);
        registerBillingScreens();
        m_windowLayout = new QVBoxLayout(&m_window);
        // Without margins the editor is exactly as wide as the window, so the width given to
        // open() is the width it lays out for.
        m_windowLayout->setContentsMargins(0, 0, 0, 0);
        m_window.show();
    }

    // Runs before each data row as well as each plain test. If the cart does not load, Qt Test
    // skips the test function itself.
    void init() {
        cataloguetest::reset(kEditorToken);
        resetSaves(kEditorToken);
        QVERIFY(loadCart(*business(), kEditorToken));
    }

    // Two items through the state, a typed quantity and a unit change: the three figures.
    void figuresFollowTheCart_data() {
        // Both widths expect the same figures: the layout may change, the sums may not.
        QTest::addColumn<int>("width");
        QTest::newRow("narrow") << 420;
        QTest::newRow("wide") << 1280;
    }
    void figuresFollowTheCart() {
        QFETCH(int, width);
        InvoiceCreateBill *editor = open({}, width);
        QVERIFY(editor);
        // A sale works in bill mode 1. The test has not set it, so the editor must open with it in
        // place.
        QCOMPARE(business()->billMode(), 1);
        const StockRow tea = cartRow(*business(), 101);
        const StockRow soap = cartRow(*business(), 102);
        tea->is_inventory_manage = 1;  // offers the unit chip
        business()->updateqtyOfRow(tea, true);
        business()->updateqtyOfRow(soap, true);
        // The rows were changed on the state, and the editor's lines follow later. Widgets are
        // therefore polled, while the row's own values can be compared at once.
        QTRY_COMPARE(editor->lines().size(), 2);
        QTRY_COMPARE(shown(editor, "itemsTitle"), QStringLiteral("ITEMS(2)"));

        typeQuantity(lineOf(editor, soap), QStringLiteral("3"));
        QCOMPARE(soap->qtyController, QStringLiteral("3"));
        // A line rebuilt during typing would bring a new field without focus, and the user's next
        // digit would be lost.
        QVERIFY(lineOf(editor, soap)->quantityField()->hasFocus());  // the line was kept
        // A unit the item lacks changes nothing; the box of ten is taken.
        QVERIFY(!lineOf(editor, tea)->chooseBusinessUnit(UniListDatum{.id = 99}));
        QCOMPARE(tea->CustomsalePrice, QStringLiteral("50"));
        // Only the id is filled in, so the item's own unit list must supply the name and the price
        // of 480.
        QVERIFY(lineOf(editor, tea)->chooseBusinessUnit(UniListDatum{.id = 2}));
        QTRY_COMPARE(lineOf(editor, tea)->findChild<QPushButton *>("unitChip")->text(),
                     QStringLiteral("box \u25BE"));
        // 480 for the box + 3 x 118.
        QTRY_COMPARE(shown(editor, "itemsSubtotalValue"), QStringLiteral("\u20B9 834.00"));
        QTRY_COMPARE(shown(editor, "totalValue"), QStringLiteral("\u20B9 834.00"));
        QTRY_COMPARE(shown(editor, "netTotalValue"), QStringLiteral("\u20B9 834.00"));
        // The price of 118 includes 18 %: 118 / 1.18 is 100, leaving 18 of tax in halves of 9.00.
        // The figures are for one piece although the quantity is 3 by now.
        QCOMPARE(shown(lineOf(editor, soap), "gstBreakdown"),
                 QStringLiteral("(CGST 9.00%)  \u20B99.00 + (SGST 9.00%)  \u20B99.00"));
        QCOMPARE(shown(lineOf(editor, soap), "gstIncl"), QStringLiteral("GST Incl.(18.00%)"));

        // A charge of 100 at 18 % and a flat discount of 53.
        AdditionalChargeItem packing;
        packing.name = QStringLiteral("Packing");
        packing.amountText = QStringLiteral("100");
        packing.slabPercent = Decimal::fromWhole(18);
        business()->setAdditionalCharges({packing});
        editor->_discountAmtController()->setText(QStringLiteral("53"));
        // The charge enters with its tax, 100 x 1.18 = 118, and 834 + 118 = 952. The discount is
        // taken only from the net total: 952 - 53 = 899.
        QTRY_COMPARE(shown(editor, "totalValue"), QStringLiteral("\u20B9 952.00"));
        QTRY_COMPARE(shown(editor, "netTotalValue"), QStringLiteral("\u20B9 899.00"));
        QTRY_COMPARE(editor->netTotal(), Decimal::fromWhole(899));

        // The stepper and the field agree; 0 typed takes the line out at once.
        QTest::mouseClick(lineOf(editor, soap)->findChild<QPushButton *>("qtyPlus"),
                          Qt::LeftButton);
        QTRY_COMPARE(lineOf(editor, soap)->quantityField()->text(), QStringLiteral("4"));
        // Taken before the soap is removed, so that the picture has both lines.
        shoot(&m_window, QStringLiteral("invoice_create_bill_%1").arg(width));
        typeQuantity(lineOf(editor, soap), QStringLiteral("0"));
        QTRY_COMPARE(editor->lines().size(), 1);
        // Only the box of tea is left. The charge is still set but belongs to the total, not to
        // the items' subtotal.
        QTRY_COMPARE(shown(editor, "itemsSubtotalValue"), QStringLiteral("\u20B9 480.00"));
        close(editor);
    }

    // Nothing of an abandoned cart counts in a new bill: not batch lines, serials, typed
    // prices, units, charges, nor the copies and the state of an abandoned edit.
    void aNewBillAfterAnAbandonedCartStartsEmpty() {
        AddBusinesProvider &state = *business();
        // No editor is open yet, so the mode that opening one would give is set by hand.
        state.setBillMode(1);
        const ordered_json bill = {
            {"status", true},
            {"data",
             {{"bill", {{"id", 4700}, {"bill_type", 1}, {"bill_items", ordered_json::parse(R"([
                   {"stock_id":101,"unit_id":1,"unit_short_name":"pc","qty":2,"rate":50,"gst_pct":0},
                   {"stock_id":101,"unit_id":2,"unit_short_name":"box","qty":1,"rate":480,"gst_pct":0}])")}}}}}};
        // The reply has to be waiting on the server before getgetbill() asks for it.
        QVERIFY(scriptSave(kEditorToken, QStringLiteral("getbill"), bill));
        commontest::Outcome<bool> loaded;
        state.getgetbill(QStringLiteral("4700"), nullptr, loaded.completion());
        QVERIFY(loaded.wait() && loaded.value == true);
        state.prefillInvoiceForEdit(*state.billDetails());
        // Stock 101 is on the bill twice, by the piece and by the box, so six catalogue rows
        // become seven.
        QCOMPARE(state.stockList().size(), 7);  // a copy for the box line
        QVERIFY(state.editingBillId());

        const StockRow rice = cartRow(state, 103);
        state.changeBatchQty(rice->batches[0], 1, nullptr, *rice);
        const StockRow phone = cartRow(state, 106);
        phone->imei[0].isSelected = true;
        state.setBillQtyOfRow(phone, Decimal::fromWhole(1));
        const StockRow soap = cartRow(state, 102);
        // Written straight into the row, as a typed price is held there and not in the state.
        soap->CustomsalePrice = QStringLiteral("99");
        state.setAdditionalCharges({AdditionalChargeItem{.name = QStringLiteral("Delivery"),
                                                         .amountText = QStringLiteral("40")}});
        // Makes sure that there is something to clear; otherwise the checks below would pass on a
        // cart that was empty anyway.
        QVERIFY(state.subtotal() > Decimal());

        // Opening without isEdit is what empties the cart, even though an edit had been prefilled.
        InvoiceCreateBill *editor = open({}, 1280);
        QVERIFY(editor);
        QVERIFY(state.billItems().isEmpty());
        QCOMPARE(state.subtotal(), Decimal());
        QCOMPARE(state.stockList().size(), 6);
        QVERIFY(!state.editingBillId());
        QVERIFY(state.editBaseQty().isEmpty());
        QVERIFY(state.additionalCharges().isEmpty());
        // rice, phone and soap are the pointers taken before the editor opened, so the reset has
        // to clean those row objects in place.
        QVERIFY(!rice->batches[0].selectedQty);
        QVERIFY(!phone->imei[0].isSelected);
        QCOMPARE(soap->CustomsalePrice, QStringLiteral("118"));
        const StockRow tea = cartRow(state, 101);
        QVERIFY(std::none_of(tea->units.cbegin(), tea->units.cend(),
                             [](const Unit &u) { return u.selected; }));
        // A new sale has a party set, with id 0, where a new purchase has none.
        QVERIFY(state.selectedParty() && state.selectedParty()->id == 0);
        QVERIFY(editor->findChild<Nodata *>("noItems")->isVisible());
        QVERIFY(!editor->findChild<QWidget *>("bottomBar")->isVisible());
        // shown() reads the text of a hidden label too, so the zero is checked although the bill
        // is empty.
        QCOMPARE(shown(editor, "netTotalValue"), QStringLiteral("\u20B9 0.00"));

        // Soap added now is priced as the catalogue has it, not as typed before.
        state.updateqtyOfRow(soap, true);
        QCOMPARE(state.subtotal(), Decimal::fromWhole(118));
        close(editor);
    }

    // Typing into a row that carries neither a stock id nor a product id changes that row,
    // and never the row whose id is 1.
    void aRowWithoutIdsChangesOnlyItself() {
        const ordered_json rows =
            ordered_json::array({{{"stock_id", 1}, {"product_name", "One"}, {"sale_price", "10"}},
                                 {{"product_name", "Nameless"}, {"sale_price", "5"}}});
        // Replaces the cart that init() loaded. The first row has the id 1, the one an id-less row
        // could be mistaken for if a missing id were given a default.
        QVERIFY(loadCart(*business(), kEditorToken, rows));
        InvoiceCreateBill *editor = open({}, 1280);
        QVERIFY(editor);
        const StockRow one = business()->stockList().at(0);
        const StockRow nameless = business()->stockList().at(1);
        QVERIFY(!nameless->stock_id && !nameless->productId);
        // The two quantities differ, so that a change landing on the wrong row shows.
        business()->setBillQtyOfRow(one, Decimal::fromWhole(2));
        business()->setBillQtyOfRow(nameless, Decimal::fromWhole(1));
        QTRY_COMPARE(editor->lines().size(), 2);

        typeQuantity(lineOf(editor, nameless), QStringLiteral("4"));
        QCOMPARE(nameless->qtyController, QStringLiteral("4"));
        QCOMPARE(one->qtyController, QStringLiteral("2"));
        QTest::mouseClick(lineOf(editor, nameless)->findChild<QPushButton *>("qtyPlus"),
                          Qt::LeftButton);
        QTRY_COMPARE(nameless->qtyController, QStringLiteral("5"));
        QTRY_COMPARE(one->qtyController, QStringLiteral("2"));
        // 2 x 10 and 5 x 5.
        QTRY_COMPARE(shown(editor, "itemsSubtotalValue"), QStringLiteral("\u20B9 45.00"));
        QTest::mouseClick(lineOf(editor, nameless)->findChild<QPushButton *>("removeLine"),
                          Qt::LeftButton);
        // A removed line leaves its row with the quantity "0", not with an empty text.
        QTRY_COMPARE(nameless->qtyController, QStringLiteral("0"));
        QTRY_COMPARE(one->qtyController, QStringLiteral("2"));
        QTRY_COMPARE(editor->lines().size(), 1);
        close(editor);
    }

    // Batch lines step within what the batch has left in the chosen unit; an expired batch
    // does not move; the last one stepped out takes the line with it.
    void batchLinesStepWithinTheirStock() {
        InvoiceCreateBill *editor = open({}, 420);
        QVERIFY(editor);
        const StockRow rice = cartRow(*business(), 103);
        business()->changeBatchQty(rice->batches[1], 1, nullptr, *rice);  // B1032, 5 left
        QTRY_VERIFY(lineOf(editor, rice));
        SaleCartLine *line = lineOf(editor, rice);
        // A line counted by batches hides the free quantity field, since its quantity is the sum
        // of its batches.
        QVERIFY(!line->findChild<QWidget *>("qtyField")->isVisible());
        // One piece is chosen already, so six more clicks would make 7; the batch has 5 left and
        // the count must stop there. The queue is run after each click so that the next one meets
        // an updated line.
        for (int i = 0; i < 6; ++i) {
            QTest::mouseClick(line->findChild<QPushButton *>("batchPlus"), Qt::LeftButton);
            widgetwaits::runQueued();
        }
        QTRY_COMPARE(rice->batches[1].selectedQty, 5);
        QCOMPARE(rice->qtyController, QStringLiteral("5"));
        QCOMPARE(shown(line, "batchQty"), QStringLiteral("05"));
        QCOMPARE(shown(line, "batchFigures"), QStringLiteral("5 pc * \u20B9125.00"));
        QCOMPARE(shown(editor, "itemsSubtotalValue"), QStringLiteral("\u20B9 625.00"));
        // Called with the batch's index and not through a button, so the refusal must come from
        // the line's own step and not from a disabled control.
        line->_changeBatchQty(2, 1);  // expired
        QVERIFY(!rice->batches[2].selectedQty);
        shoot(&m_window, QStringLiteral("invoice_batch_line_420"));
        // Five steps go from 5 to 0, and the last one removes the line. The pointer line must not
        // be used after this loop.
        for (int i = 0; i < 5; ++i) {
            QTest::mouseClick(line->findChild<QPushButton *>("batchMinus"), Qt::LeftButton);
            widgetwaits::runQueued();
        }
        QTRY_VERIFY(editor->lines().isEmpty());
        // The price chosen with the batch has to go with its quantity, so that nothing of it is
        // left on the row.
        QVERIFY(!rice->batches[1].selectedQty && !rice->batches[1].selectedPrice);
        close(editor);
    }

    // "+" of a serial line steps up only when every serial is chosen, and opens the sheet
    // in either case; "-" only opens the sheet.
    void serialLinesStepThroughTheSheet_data() {
        QTest::addColumn<int>("chosen");
        QTest::addColumn<QString>("after");
        QTest::newRow("all serials chosen") << 2 << "3";
        QTest::newRow("one of two chosen") << 1 << "1";
    }
    void serialLinesStepThroughTheSheet() {
        QFETCH(int, chosen);
        QFETCH(QString, after);
        int sheets = 0;
        // Counts the calls instead of opening a sheet.
        saleBillHooks().openSerialSheet = [&sheets](QWidget *, const StockRow &) { ++sheets; };
        InvoiceCreateBill *editor = open({}, 420);
        QVERIFY(editor);
        const StockRow phone = cartRow(*business(), 106);
        for (int i = 0; i < chosen; ++i) {
            phone->imei[i].isSelected = true;
        }
        // The flags come first and the quantity second, because it is the quantity that puts the
        // line on the bill, and the line then shows one label for each chosen serial.
        business()->setBillQtyOfRow(phone, Decimal::fromWhole(chosen));
        QTRY_VERIFY(lineOf(editor, phone));
        SaleCartLine *line = lineOf(editor, phone);
        QCOMPARE(line->findChildren<QLabel *>("serialLine").size(), chosen);
        QTest::mouseClick(line->findChild<QPushButton *>("qtyPlus"), Qt::LeftButton);
        QCOMPARE(phone->qtyController, after);
        QCOMPARE(sheets, 1);
        // The quantity stays as it is: lowering it is left to the choice of serials in the sheet.
        QTest::mouseClick(line->findChild<QPushButton *>("qtyMinus"), Qt::LeftButton);
        QCOMPARE(phone->qtyController, after);
        QCOMPARE(sheets, 2);
        // The hook refers to the local counter, so it must not stay installed when this function
        // returns.
        resetSaleBillHooks();
        close(editor);
    }

    // An edited bill keeps the day it was made on either layout, until the user picks
    // another; the date control is there on both.
    void anEditKeepsItsDate_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("narrow") << 420;
        QTest::newRow("wide") << 1280;
    }
    void anEditKeepsItsDate() {
        QFETCH(int, width);
        const ordered_json bill = {{"status", true},
                                   {"data",
                                    {{"bill",
                                      {{"id", 4800},
                                       {"bill_type", 1},
                                       {"invoice_date", "2025-03-05"},
                                       {"gst_type", "igst"},
                                       {"discount_value", "0"},
                                       {"roundoff_amount", "0.40"},
                                       {"roundoff_type", "-"},
                                       {"note", "Deliver by noon"},
                                       {"bill_items", ordered_json::parse(R"([
                   {"stock_id":102,"qty":2,"rate":100,"gst_pct":18}])")}}}}}};
        QVERIFY(scriptSave(kEditorToken, QStringLiteral("getbill"), bill));
        commontest::Outcome<bool> loaded;
        business()->getgetbill(QStringLiteral("4800"), nullptr, loaded.completion());
        QVERIFY(loaded.wait() && loaded.value == true);
        business()->prefillInvoiceForEdit(*business()->billDetails());

        // isEdit is what keeps the prefilled cart; opened with empty arguments the editor would
        // clear it.
        InvoiceCreateBill *editor =
            open({.isEdit = true, .orderId = QStringLiteral("4800")}, width);
        QVERIFY(editor);
        QCOMPARE(editor->state()._billDate.date(), QDate(2025, 3, 5));
        auto *date = editor->findChild<QPushButton *>("billDate");
        QVERIFY(date && date->isVisible());
        QCOMPARE(date->text(), QStringLiteral("05/03/2025"));
        QCOMPARE(editor->state()._gstMode, saletotals::kIgst);
        QCOMPARE(editor->state()._editBillId, QStringLiteral("4800"));
        // A stored discount of 0 counts as no discount, so its section stays closed.
        QVERIFY(!editor->state()._discountAfterTaxOpen);
        QVERIFY(editor->state()._roundOffOn && !editor->state()._roundOffAdd);
        QCOMPARE(editor->_notesController()->text(), QStringLiteral("Deliver by noon"));
        // 2 x 118, less the stored round-off of 0.40.
        QCOMPARE(shown(editor, "totalValue"), QStringLiteral("\u20B9 236.00"));
        QCOMPARE(shown(editor, "netTotalValue"), QStringLiteral("\u20B9 235.60"));
        // With IGST the tax is one figure and not two halves: 18 % of the rate of 100, again for
        // one piece although two are sold.
        QCOMPARE(shown(editor->lines().first(), "gstBreakdown"),
                 QStringLiteral("IGST 18.00% @ 18.00"));
        shoot(&m_window, QStringLiteral("invoice_edit_%1").arg(width));

        editor->setBillDate(QDate(2025, 3, 7));
        QCOMPARE(editor->state()._billDate.date(), QDate(2025, 3, 7));
        // The same button is read as before, so the new date must be written into it and not into
        // a replacement.
        QCOMPARE(date->text(), QStringLiteral("07/03/2025"));
        close(editor);
    }

    // An edited bill whose batch item came back without its batch: the line stays, by its
    // own quantity, shown and stepped as a plain line's, and counts in the subtotal.
    void anEditedBatchLineWithoutItsBatchStays() {
        const ordered_json bill = {
            {"status", true},
            {"data",
             {{"bill", {{"id", 4810}, {"bill_type", 1}, {"bill_items", ordered_json::parse(R"([
                   {"stock_id":103,"unit_id":1,"unit_short_name":"pc","qty":2,"rate":110,"gst_pct":0}])")}}}}}};
        QVERIFY(scriptSave(kEditorToken, QStringLiteral("getbill"), bill));
        commontest::Outcome<bool> loaded;
        business()->getgetbill(QStringLiteral("4810"), nullptr, loaded.completion());
        QVERIFY(loaded.wait() && loaded.value == true);
        business()->prefillInvoiceForEdit(*business()->billDetails());

        InvoiceCreateBill *editor = open({.isEdit = true, .orderId = QStringLiteral("4810")}, 420);
        QVERIFY(editor);
        const StockRow rice = cartRow(*business(), 103);
        QTRY_VERIFY(lineOf(editor, rice));
        SaleCartLine *line = lineOf(editor, rice);
        QVERIFY(line->quantityField()->isVisible());
        QCOMPARE(line->quantityField()->text(), QStringLiteral("2"));
        // 2 x 110. The step below adds another 110, with no batch to limit it.
        QCOMPARE(shown(editor, "itemsSubtotalValue"), QStringLiteral("\u20B9 220.00"));
        QTest::mouseClick(line->findChild<QPushButton *>("qtyPlus"), Qt::LeftButton);
        QTRY_COMPARE(shown(editor, "itemsSubtotalValue"), QStringLiteral("\u20B9 330.00"));
        close(editor);
    }

    // A sale with two items in both palettes at a phone and a desktop width, in the
    // shipped faces.
    void looks() {
        AppFonts::loadFaces(qEnvironmentVariable("TANDIRO_BIN") +
                            QStringLiteral("/data/assets/fonts"));
        AppFonts::setDefaultFace(QStringLiteral("Manrope"));
        AppPaths::setAssetsDirectory(qEnvironmentVariable("TANDIRO_ASSETS"));
        bool translated = false;
        // The texts load asynchronously, so the wait below must end before an editor is built, or
        // it could be drawn without them.
        TranslationService::instance().initialize(QStringLiteral("en"), nullptr,
                                                  [&translated] { translated = true; });
        QVERIFY(QTest::qWaitFor([&translated] { return translated; }, 5000));
        InvoiceCreateBill *editor = nullptr;
        const QStringList faults = screenlooks::render(
            QStringLiteral("sale-bill"), m_window,
            [&] {
                // Keeps whatever width the window has when this callback runs.
                editor = open({}, m_window.width());
                // Inside a lambda QVERIFY leaves only the lambda, so a failed opening still
                // reaches the second callback with editor null.
                QVERIFY(editor);
                business()->updateqtyOfRow(cartRow(*business(), 101), true);
                business()->updateqtyOfRow(cartRow(*business(), 102), true);
            },
            [&] {
                if (editor != nullptr) {
                    close(editor);
                    editor = nullptr;
                }
                // Each look starts from an untouched cart again.
                QVERIFY(loadCart(*business(), kEditorToken));
            });
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(InvoiceCreateBillTest)
#include "test_invoice_create_bill.moc"
