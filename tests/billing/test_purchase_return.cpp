/*
 * Tests the debit note for returned purchases from the pure functions up to the editor on screen.
 * The lower tests feed bill JSON or hand-made lines to the conversion, step, products and refusal
 * functions and compare short texts. The editor tests load a stored note into the shared provider,
 * push the editor into a window, work its widgets and then read back the request the test server
 * recorded under one token. The provider and that server record outlive a single test, so both are
 * set up anew before each one, and the selected business and cart have to be in place before an
 * editor opens.
 */
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "billing/BillDiscountRule.h"
#include "billing/BillingScreens.h"
#include "billing/OriginalPurchaseBillPickerSheet.h"
#include "billing/PurchaseReturnCreateBill.h"
#include "billing/PurchaseReturnSave.h"
#include "billing/SaleBillTestSupport.h"
#include "billing/SaleTotals.h"
#include "billing/tables/BillEditorScreens.h"
#include "billview/settle/BillInvoiceCard.h"
#include "components/TextEditingController.h"
#include "core/base/AppPaths.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "core/theme/AppFonts.h"
#include "state/business/CartFigures.h"
#include "ui/PanelNavigationProvider.h"

using namespace salebilltest;
using commontest::call;

namespace {

// The key under which the test server keeps this suite's catalogue, saves and list requests; the
// resets and the look-ups have to use the same one.
const QString kReturnToken = QStringLiteral("purchase-return-test");
// Used both to ask for the bill list and as the selected business, which is why the saved request
// is expected to carry bussiness_id 3701.
constexpr qint64 kReturnBusiness = 3701;

// The provider comes from the app container and is shared by the tests, so whatever one test loads
// stays there until init loads the cart again.
AddBusinesProvider &returnState() {
    return *appContainer().read(addBusinesProvider);
}
PanelNavigationProvider &returnPanels() {
    return *appContainer().read(panelNavProvider);
}

// Text that is not JSON throws in the parse, while JSON that BillItem refuses gives an empty item;
// a row with a wrong shape therefore shows up as a differing line, not as a read error.
BillItem billItem(const char *json) {
    auto read = BillItem::fromJson(ordered_json::parse(json));
    return read ? read.value() : BillItem{};
}

// A line in a few words: "plain Tea 3/3 @40", "batch B1 3/3, B2 2.50/2.50", "imei 61 a, - b".
QString describe(const PurchaseReturnLineItem &line) {
    using business::cartfigures::quantityText;
    QStringList parts;
    // Batches are asked about first, then serial units, and anything else is written as plain, so
    // the first word of the text also tells how the line is tracked.
    if (line.isBatchTracked()) {
        for (const PurchaseReturnBatchLine &b : line.batchLines) {
            parts << b.batchNumber.value_or(QStringLiteral("-")) + QLatin1Char(' ') +
                         quantityText(b.returnQty) + QLatin1Char('/') +
                         quantityText(b.purchasedQty) + QStringLiteral(" @") +
                         saletotals::_fmt(b.price);
        }
        return QStringLiteral("batch ") + parts.join(QStringLiteral(", "));
    }
    if (line.isImeiTracked()) {
        for (const PurchaseReturnImeiLine &u : line.imeiLines) {
            // A unit may lack an id; the dash keeps its place, so a unit without an id can be told
            // from one that was left out.
            parts << (u.imeiId ? QString::number(*u.imeiId) : QStringLiteral("-")) +
                         QLatin1Char(' ') + u.imeiNumber;
        }
        return QStringLiteral("imei ") + parts.join(QStringLiteral(", "));
    }
    // Chained arg calls fill the lowest marker still left, so a product name containing a marker
    // such as %2 would have it filled in too. Test names have to stay free of them.
    return QStringLiteral("plain %1 %2/%3 @%4")
        .arg(line.productName)
        .arg(line.returnQty)
        .arg(line.purchasedQty)
        .arg(saletotals::_fmt(line.rate));
}

// The array keeps its fields in the order they were added, so comparing the dumped text checks
// field order and number form (90.0 against "0") as well as the values.
QString dumpProducts(const QList<rules::Json> &products) {
    ordered_json list = ordered_json::array();
    for (const rules::Json &p : products) {
        list.push_back(p);
    }
    return QString::fromStdString(list.dump());
}

// The rows differ in id and order id alone: type 4 and supplier 801 are fixed, which makes them
// debit notes of a supplier the picker is then asked about.
InvoiceBill listRow(const char *orderId, qint64 id) {
    auto read = InvoiceBill::fromJson(ordered_json{{"id", id},
                                                   {"order_id", orderId},
                                                   {"bill_type", 4},
                                                   {"party_id", 801},
                                                   {"party_name", "Mehta Traders"},
                                                   {"total_amount", "230.00"}});
    return read ? read.value() : InvoiceBill{};
}

// Asks the test server which bill lists were requested under the token, in order, so a test can
// tell a reused list from a new load. An answer that is not an object counts as no lists.
ordered_json listsAsked() {
    const ordered_json answer = call(HttpMethod::get, QStringLiteral("test/preturn/seen"),
                                     ordered_json{{"token", kReturnToken.toStdString()}});
    return answer.is_object() ? answer.value("lists", ordered_json::array())
                              : ordered_json::array();
}

}  // namespace

// Qt Test runs the private slots as tests, with init and cleanup around each one and around each
// row of a data table. A slot ending in _data fills the table for the slot of the same name.
class PurchaseReturnTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Made in init and destroyed in cleanup, so each test has its own window; the helpers below
    // use it without a null check and work only between the two.
    std::unique_ptr<Navigator> m_nav;
    // Collects what the save does with the screens, as texts such as "overlay closed" and
    // "after:...". The tests wait on these to know that a save has run to its end.
    carttest::SaveScreensLog m_screens;

    QString snackBar() const { return NoticeHost::forWindow(m_nav.get())->currentSnackBarText(); }

    // The pictures are for looking at; no test compares them. The folder is fixed at build time
    // and made on first use.
    void shoot(const QString &name) const {
        QDir().mkpath(QStringLiteral(TANDIRO_BILLING_SHOTS));
        m_nav->grab().save(QStringLiteral(TANDIRO_BILLING_SHOTS "/") + name + ".png");
    }

    // QVERIFY here returns from this helper, not from the test that called it: a missing widget
    // marks the test failed, but the test goes on to its next line.
    static void click(QWidget *widget) {
        QVERIFY(widget);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        widgetwaits::runQueued();
    }

    // The bill list as the dashboard leaves it: every kind of bill.
    static bool loadAllKinds() {
        // Types 3 and 4 are purchase bills and debit notes. Both are loaded on purpose, so the
        // picker has something to filter out.
        business::BillListQuery query;
        query.business_id = QString::number(kReturnBusiness);
        query.bill_type = QStringLiteral("3,4");
        commontest::Outcome<bool> loaded;
        returnState().getgetbilllist(query, nullptr, loaded.completion());
        // The wait has to come first, as the value is filled in by the completion. The count of 4
        // guards the test data: with a different list the picker checks would prove little.
        return loaded.wait() && loaded.value == true && returnState().billList().size() == 4;
    }

    // The debit note DN-5201 loaded and copied into the cart, as the bill card does.
    static bool loadDebitNote() {
        commontest::Outcome<bool> loaded;
        returnState().getgetbill(QStringLiteral("DN-5201"), nullptr, loaded.completion());
        // The details are checked here because the next step dereferences them; a load that
        // reports success without details also counts as failed.
        if (!loaded.wait() || loaded.value != true || !returnState().billDetails()) {
            return false;
        }
        returnState().prefillInvoiceForEdit(*returnState().billDetails());
        return true;
    }

    // The editor as a page of the window, width wide.
    PurchaseReturnCreateBill *openEditor(int width, QWidget *made = nullptr) {
        m_nav->resize(width, 1300);
        // An editor the bill card has already made is used as it is. A null or a widget of another
        // class casts to null, and then a new editor is made for bill type 4 in edit mode.
        auto *editor = qobject_cast<PurchaseReturnCreateBill *>(made);
        if (!editor) {
            BillEditorArgs args{true, returnState().editingBillId()};
            editor = qobject_cast<PurchaseReturnCreateBill *>(makeBillEditor(4, args).screen);
        }
        if (!editor) {
            return nullptr;
        }
        // The spy is set before the page is pushed, since startup may finish during the push and a
        // later spy would miss the signal.
        QSignalSpy started(editor, &PurchaseReturnCreateBill::startupFinished);
        // Giving the editor the page's parent hands its ownership to the window's widget tree, so
        // it goes when the window is destroyed and the tests never delete it.
        m_nav->pushPage(QStringLiteral("PurchaseReturnCreateBill"), [editor](QWidget *parent) {
            editor->setParent(parent);
            return editor;
        });
        // startupDone is asked first: if startup is already over, no further signal would come and
        // the wait would run its full 4 seconds and fail.
        if ((!editor->startupDone() && !started.wait(4000)) || !widgetwaits::laidOut(editor)) {
            return nullptr;
        }
        return editor;
    }

    // Opens the original-bill picker of the editor and answers the sheet.
    OriginalPurchaseBillPickerSheet *openPicker(PurchaseReturnCreateBill *editor) {
        click(editor->findChild<QPushButton *>(QStringLiteral("purchaseBillCard")));
        OriginalPurchaseBillPickerSheet *sheet = nullptr;
        // The sheet need not exist right after the click, so the window is searched again and
        // again until it turns up or the wait runs out. Callers get null in that case and have to
        // check for it.
        if (!QTest::qWaitFor([&] {
                return (sheet = m_nav->findChild<OriginalPurchaseBillPickerSheet *>()) != nullptr;
            })) {
            return nullptr;
        }
        return widgetwaits::laidOut(sheet) ? sheet : nullptr;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // The preferences go to a temporary folder, so a run leaves the user's own untouched. This
        // comes before setToken, which stores into them.
        PrefStore::init(m_dir.filePath("preferences.json"));
        PrefUtils::setToken(kReturnToken);
        AppPaths::setAssetsDirectory(qEnvironmentVariable("TANDIRO_ASSETS"));
        AppFonts::loadFaces(qEnvironmentVariable("TANDIRO_BIN") +
                            QStringLiteral("/data/assets/fonts"));
        registerBillingScreens();
        // Every push counts: the tests are after the editor, not the panel's debounce.
        auto now = std::make_shared<std::int64_t>(0);
        // Each reading of the clock is a million further on than the last. The lambda holds a
        // share of the counter, which keeps it alive after this function returns.
        returnPanels().setClock([now] { return *now += 1'000'000; });
    }

    void init() {
        resetPurchaseReturnSaveSeams();
        // Set after the seams are reset, as the reset would otherwise drop it. The fixed 9:07:41
        // makes the sent time predictable: the save test expects 09:07:00, with the seconds cut to
        // zero.
        purchaseReturnSaveSeams().clock = [] { return QTime(9, 7, 41); };
        m_screens.log.clear();
        m_screens.attach(returnState());
        // The server's catalogue and its record of saves are emptied under the token, so a test
        // that expects exactly one save does not count those of an earlier test.
        cataloguetest::reset(kReturnToken);
        carttest::resetSaves(kReturnToken);
        MybusinessDatum business;
        business.id = kReturnBusiness;
        business.business_id = kReturnBusiness;
        // The business is chosen before the cart is loaded. The cart load also brings the stock
        // list that decides whether a line is plain, by batch or by serial.
        returnState().setSelectedBusiness(business);
        QVERIFY(carttest::loadCart(returnState(), kReturnToken));
        m_nav = std::make_unique<Navigator>();
        m_nav->setKey(navigatorKey);
        m_nav->show();
        // Mouse clicks and layout need a window that is really on screen, so no test starts before
        // it is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(m_nav.get()));
    }

    void cleanup() {
        // The window goes first, taking the pages pushed into it along; the panel provider lives
        // on in the container and is only cleared, so the next test finds no current panel.
        m_nav.reset();
        returnPanels().reset();
    }

    // A bill line as a debit note line: the purchased quantity bounds the return; batches and
    // serial units come only for a product the stock list tracks so. Stock 101 is plain, 103
    // by batch, 106 by serial; 999 is not in the stock list.
    void linesFromBillItems_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("line");
        // Three fallbacks show in one row: no name gives "Item", no quantity gives 1, and a
        // missing quantity is thus not the same as a quantity of 0.
        QTest::newRow("no qty: one") << R"({"stock_id":101,"rate":40})"
                                     << "plain Item 1/1 @40.00";
        // A plain line counts whole pieces, so 2.5 becomes 3 as both the bought and the returned
        // quantity. The missing rate reads as 0.00.
        QTest::newRow("2.5 rounds up") << R"({"stock_id":101,"product_name":"Tea","qty":2.5})"
                                       << "plain Tea 3/3 @0.00";
        // 0.4 rounds to 0, yet the line stays in the list at 0/0 and is not dropped. The rate
        // given as text, "12.5", reads like a number.
        QTest::newRow("0.4 rounds to nothing") << R"({"stock_id":101,"product_name":"Tea",
            "qty":0.4,"rate":"12.5"})"
                                               << "plain Tea 0/0 @12.50";
        // "3.0" and "2.5" used to leave their batch out; they read as the cart reads them.
        QTest::newRow("batch quantities as texts and numbers")
            << R"({"stock_id":103,"qty":8.5,"rate":90,"inovicebatch":[
                {"batch_number":"B1","batch_qty":"3","batch_rate":"95"},
                {"batch_number":"B2","batch_qty":"3.0"},
                {"batch_number":"B3","batch_qty":"2.5","batch_rate":"120.50"},
                {"batch_number":"B4","batch_qty":"0"},
                {"batch_number":"B5","batch_qty":"x"},
                {"batch_number":"B6"}]})"
            << "batch B1 3/3 @95.00, B2 3/3 @90.00, B3 2.50/2.50 @120.50";
        // Its one batch has quantity 0 and is left out. With no batch remaining, the line falls
        // back to plain and takes the item's own quantity of 2.
        QTest::newRow("every batch left out: plain")
            << R"({"stock_id":103,"product_name":"Rice","qty":2,"rate":90,
                   "inovicebatch":[{"batch_qty":"0"}]})"
            << "plain Rice 2/2 @90.00";
        // The item carries both batches and serial units, but its stock id is unknown, so neither
        // is used: tracking is decided by the stock list, not by what the bill line brings.
        QTest::newRow("not in the stock list: plain")
            << R"({"stock_id":999,"product_name":"Gift","qty":1,"rate":10,
                   "inovicebatch":[{"batch_qty":2}],"item":[{"imei_id":1,"imei_number":"a"}]})"
            << "plain Gift 1/1 @10.00";
        // Unit 62 has an empty number and unit 64 none, so both go. Unit "c" has a number but no
        // id and stays, shown with a dash: the number is what a unit needs.
        QTest::newRow("serial units without a number left out")
            << R"({"stock_id":106,"qty":3,"item":[{"imei_id":61,"imei_number":"a"},
                   {"imei_id":62,"imei_number":""},{"imei_number":"c"},{"imei_id":64}]})"
            << "imei 61 a, - c";
    }
    void linesFromBillItems() {
        QFETCH(QString, item);
        QFETCH(QString, line);
        // The stock list is the one init loaded with the cart, so the ids in the rows have to
        // match the test catalogue.
        const QList<PurchaseReturnLineItem> lines = purchasereturn::linesFromBillItems(
            {billItem(item.toUtf8().constData())}, returnState().stockList());
        QCOMPARE(lines.size(), 1);
        QCOMPARE(describe(lines.first()), line);
    }

    // The limits of the steps and what a refused step says.
    void steps() {
        using purchasereturn::kMoreBatch;
        using purchasereturn::kMorePlain;
        PurchaseReturnLineItem plain;
        plain.purchasedQty = 2;
        plain.returnQty = 2;
        // At 2 of 2 a step up returns the message to show and leaves the quantity alone; a step
        // that is carried out returns nullopt, as the check further down shows.
        QCOMPARE(purchasereturn::stepPlain(plain, true), std::optional(kMorePlain));
        QCOMPARE(plain.returnQty, 2);
        purchasereturn::stepPlain(plain, false);
        purchasereturn::stepPlain(plain, false);
        QCOMPARE(plain.returnQty, 1);  // never below 1 by stepping
        QCOMPARE(purchasereturn::stepPlain(plain, true), std::nullopt);
        QCOMPARE(plain.returnQty, 2);

        // A default line has 0 bought and 0 returned. Up is refused at the limit, and down must
        // not lift it to the floor of 1 that holds for other plain lines.
        PurchaseReturnLineItem nothing;  // a 0.4 line: neither step moves it
        QCOMPARE(purchasereturn::stepPlain(nothing, true), std::optional(kMorePlain));
        purchasereturn::stepPlain(nothing, false);
        QCOMPARE(nothing.returnQty, 0);

        // A batch of 2.5 steps down to 0 and back up to what was bought, never past it.
        PurchaseReturnBatchLine batch;
        batch.purchasedQty = *Decimal::parse(QStringLiteral("2.5"));
        batch.returnQty = batch.purchasedQty;
        QCOMPARE(purchasereturn::stepBatch(batch, true), std::optional(kMoreBatch));
        QStringList seen;
        for (bool up : {false, false, false, false, true, true, true}) {
            purchasereturn::stepBatch(batch, up);
            seen << business::cartfigures::quantityText(batch.returnQty);
        }
        // Traced from 2.50: down to 1.50 and 0.50, then held at 0 twice; up to 1 and 2, and the
        // last step stops at 2.50 instead of 3. Having passed 0, the values no longer carry the
        // half until the limit brings it back.
        QCOMPARE(seen.join(' '), QStringLiteral("1.50 0.50 0 0 1 2 2.50"));
    }

    // The products array: every line, a batch line at 0 with its quantity text 0 and no
    // batches, only the chosen serial units, rates as fractions.
    void productsArray() {
        const QList<PurchaseReturnLineItem> lines = purchasereturn::linesFromBillItems(
            {billItem(R"({"stock_id":103,"product_name":"Rice","qty":2,"rate":90,"gst_pct":5,
                          "inovicebatch":[{"batch_id":"1031","batch_number":"B1","batch_qty":2,
                                           "unit_short_name":"pc","batch_rate":90}]})"),
             billItem(R"({"stock_id":106,"product_name":"Phone","qty":2,"rate":100,
                          "gst_pct":18,"item":[{"imei_id":61,"imei_number":"a"},
                                               {"imei_id":62,"imei_number":"b"}]})"),
             billItem(R"({"product_name":"Loose","qty":1,"rate":"7.25"})")},
            returnState().stockList());
        // The steps change the lines in place, so they work on a copy and the converted lines stay
        // as they were.
        QList<PurchaseReturnLineItem> changed = lines;
        // Two steps take the batch from 2 to 0, the case where the line is still sent but its
        // batch array is empty.
        purchasereturn::stepBatch(changed[0].batchLines[0], false);
        purchasereturn::stepBatch(changed[0].batchLines[0], false);
        // Unticking unit 61 leaves 62 alone in the request, and the quantity follows the ticked
        // units: "1", although 2 were bought.
        changed[1].imeiLines[0].selected = false;
        // A line without a stock id is sent with null, not left out, and a missing tax rate goes
        // as 0.0. Quantities are texts while rates are numbers.
        QCOMPARE(
            dumpProducts(purchasereturn::_returnProductsForApi(changed)),
            QStringLiteral(R"([{"stock_id":103,"product_name":"Rice","quantity":"0","rate":90.0,)"
                           R"("gst_pct":5.0,"batch":[]},)"
                           R"({"stock_id":106,"product_name":"Phone","quantity":"1","rate":100.0,)"
                           R"("gst_pct":18.0,"imei_items":[{"imei_id":62,"imei_number":"b"}]},)"
                           R"({"stock_id":null,"product_name":"Loose","quantity":"1","rate":7.25,)"
                           R"("gst_pct":0.0}])"));
        // Rice adds nothing at 0, one ticked phone adds 100 and the loose item 7.25, so the
        // subtotal is 107.25 and follows what is returned, not what was bought.
        QCOMPARE(purchasereturn::_subtotal(changed),
                 Decimal::fromWhole(100) + *Decimal::parse(QStringLiteral("7.25")));
        // The batch at full quantity, and a fractional one as a fraction.
        changed[0].batchLines[0].returnQty = *Decimal::parse(QStringLiteral("1.5"));
        // The same 1.5 goes out in two forms: "1.50" as text for the line and 1.5 as a number for
        // its batch. The batch id, given as text, is sent as a number.
        QCOMPARE(dumpProducts(purchasereturn::_returnProductsForApi({changed[0]})),
                 QStringLiteral(
                     R"([{"stock_id":103,"product_name":"Rice","quantity":"1.50","rate":90.0,)"
                     R"("gst_pct":5.0,"batch":[{"batch_id":1031,"batch_number":"B1","qty":1.5,)"
                     R"("unit":"pc","price":90.0}]}])"));
    }

    // The save's checks in their order; a negative net total is refused (it used to go out).
    void saveRefusals_data() {
        QTest::addColumn<bool>("lines");
        QTest::addColumn<bool>("supplier");
        QTest::addColumn<QString>("net");
        QTest::addColumn<QString>("message");
        // This row breaks all three rules at once and the next one two, so the message that comes
        // back proves the order of the checks: lines, supplier, net total.
        QTest::newRow("no line") << false << false << "-2.00"
                                 << "Please fetch and add items to return";
        QTest::newRow("no supplier") << true << false << "-2.00"
                                     << "Please select a Supplier";
        QTest::newRow("below 0")
            << true << true << "-2.00"
            << "The net total cannot be below \u20B9 0.00 (it is \u20B9 -2.00): lower the "
               "discount or the round-off";
        // An empty message stands for no refusal. Zero is the edge of the rule: only a total below
        // it is refused.
        QTest::newRow("0 goes") << true << true << "0.00"
                                << "";
    }
    void saveRefusals() {
        QFETCH(bool, lines);
        QFETCH(bool, supplier);
        QFETCH(QString, net);
        QFETCH(QString, message);
        purchasereturnsave::DebitNoteValues v;
        if (lines) {
            // A default line is enough, since the check asks whether there are lines and not what
            // they hold.
            v.lines = {PurchaseReturnLineItem{}};
        }
        v.hasSupplier = supplier;
        v.netTotal = *Decimal::parse(net);
        QCOMPARE(purchasereturnsave::firstRefusal(v).value_or(QString()), message);
    }

    // The original-bill picker offers the supplier's purchase bills only: the debit note of
    // the same supplier in the list is never offered. A list loaded elsewhere is not loaded
    // again; an empty one is loaded with purchase bills.
    void pickerOffersPurchaseBillsOnly() {
        QVERIFY(loadAllKinds());
        const qsizetype asked = qsizetype(listsAsked().size());
        // The sheet has no parent here, so the unique_ptr owns it and deletes it even when a check
        // returns early.
        auto *sheet = new OriginalPurchaseBillPickerSheet(801);
        std::unique_ptr<QWidget> owner(sheet);
        QStringList shown;
        for (const InvoiceBill &bill : sheet->shown()) {
            shown << bill.order_id.value_or(QString());
        }
        QCOMPARE(shown, (QStringList{"PB-5101", "PB-5102"}));
        QCOMPARE(sheet->rows()->count(), 2);
        // The same number of requests as before the sheet was made shows that it used the list
        // already in the provider.
        QCOMPARE(qsizetype(listsAsked().size()), asked);

        // Spaces around the search text are ignored and a part of the order id is enough, so "
        // 5102 " finds PB-5102.
        sheet->search()->setText(QStringLiteral(" 5102 "));
        QCOMPARE(sheet->shown().size(), 1);
        // The supplier does have a debit note, DN-5201, whose id matches this text; the empty
        // result shows that searching does not get round the limit to purchase bills.
        sheet->search()->setText(QStringLiteral("DN-"));
        QVERIFY(sheet->shown().isEmpty());
        // The sheet itself was never shown, so isVisible would be false for anything in it.
        // isVisibleTo asks whether the hint would show if the sheet did.
        QVERIFY(sheet->findChild<QWidget *>(QStringLiteral("pickerEmpty"))->isVisibleTo(sheet));
        // The supplier name is searched too, without regard to case: "mehta" finds both bills of
        // Mehta Traders.
        sheet->search()->setText(QStringLiteral("mehta"));
        QCOMPARE(sheet->shown().size(), 2);

        // A supplier with only a debit note, or none at all, has nothing to pick.
        QList<InvoiceBill> onlyNotes{listRow("DN-1", 1), listRow("DN-2", 2)};
        QVERIFY(purchasereturn::pickerRows(onlyNotes, 801, QString()).isEmpty());
        QVERIFY(purchasereturn::pickerRows(returnState().billList(), 803, QString()).isEmpty());

        // The list is emptied before the next sheet is made, as that is what makes the sheet load
        // for itself. The old sheet is destroyed first, so it is not around to see the change.
        returnState().clearBillLists();
        owner.reset();
        auto *fresh = new OriginalPurchaseBillPickerSheet(801);
        owner.reset(fresh);
        // The load is answered later, so the rows are waited for. The last request then has to
        // name type 3 alone, unlike the "3,4" asked for at the start.
        QTRY_COMPARE(fresh->shown().size(), 2);
        QCOMPARE(QString::fromStdString(listsAsked().back().get<std::string>()),
                 QStringLiteral("3"));
    }

    // Editing a saved debit note through the bill card: the note's own lines and fields,
    // then the purchase bill picked again, a batch lowered and "Save Debit Note".
    void editPickLowerAndSave() {
        QVERIFY(loadAllKinds());
        auto *page = new QWidget;
        m_nav->resize(460, 1300);
        m_nav->pushPage(QStringLiteral("/"), [page](QWidget *parent) {
            page->setParent(parent);
            return page;
        });
        // The row holds little more than ids, as a list row may; the lines, discount and note
        // checked below have to come from loading the bill.
        auto row = InvoiceBill::fromJson(ordered_json{
            {"id", 5201}, {"order_id", "DN-5201"}, {"bill_type", 4}, {"party_id", 801}});
        QVERIFY(row.ok());
        BillCardActions actions(row.value());
        actions._openEditInvoice(page);
        // Opening the editor follows an asynchronous load, so the panel is waited for and must not
        // be read straight after the call.
        QTRY_VERIFY(returnPanels().current().has_value());
        QCOMPARE(returnPanels().current()->name, QStringLiteral("PurchaseReturnCreateBill"));
        // The editor the card made is the one put on the page, so the checks below cover what the
        // card's route set up.
        PurchaseReturnCreateBill *editor = openEditor(
            460, qobject_cast<PurchaseReturnCreateBill *>(returnPanels().current()->screen.data()));
        QVERIFY(editor);
        QCOMPARE(editor->orderId(), std::optional<QString>(QStringLiteral("5201")));
        QCOMPARE(returnState().billMode(), 4);

        // The note as stored: its lines, supplier, bill, date, discount, round-off, note.
        QStringList lines;
        for (const PurchaseReturnLineItem &line : editor->lines()) {
            lines << describe(line);
        }
        // The stored note has two lines, Tea at 2 of 2 and one batch of rice. Picking the bill
        // further down replaces them, and Tea then counts 5.
        QCOMPARE(lines, (QStringList{"plain Tea 2/2 @40.00", "batch B1031 3/3 @90.00"}));
        QCOMPARE(labelText(editor, "supplierName"), QStringLiteral("Mehta Traders"));
        QCOMPARE(labelText(editor, "supplierContact"), QStringLiteral("+91 9800000001"));
        QCOMPARE(labelText(editor, "purchaseBillLabel"), QStringLiteral("Bill #PB-5101"));
        QCOMPARE(editor->findChild<QPushButton *>("returnDate")->text(),
                 QStringLiteral("05/03/2025"));
        QCOMPARE(editor->discountAmountField()->text(), QStringLiteral("50.00"));
        // The percentage is worked out from the stored amount: 50 of the base of 370 (goods 350
        // and freight 20) is 13.5135 %, shown as 13.51.
        QCOMPARE(editor->discountPercentField()->text(), QStringLiteral("13.51"));
        QVERIFY(editor->state().discountOpen && editor->state().chargesOpen);
        QVERIFY(editor->state().roundOffOn && !editor->state().roundOffAdd);
        QCOMPARE(editor->roundOffField()->text(), QStringLiteral("0.40"));
        QCOMPARE(editor->noteField()->text(), QStringLiteral("Damaged in transit"));
        // 80 + 270 of goods, 20 freight, 50 off, 0.40 taken off.
        QCOMPARE(labelText(editor, "subtotalValue"), QStringLiteral("\u20B9 350.00"));
        QCOMPARE(labelText(editor, "totalValue"), QStringLiteral("\u20B9 370.00"));
        // 370.00 less the discount of 50.00 and the round-off of 0.40 is 319.60; totalValue above
        // is taken before both of them.
        QCOMPARE(labelText(editor, "netTotalValue"), QStringLiteral("\u20B9 319.60"));

        // The picker: purchase bills of the supplier only.
        OriginalPurchaseBillPickerSheet *sheet = openPicker(editor);
        QVERIFY(sheet);
        QCOMPARE(sheet->shown().size(), 2);
        shoot(QStringLiteral("purchase_return_picker"));
        QSignalSpy fetched(editor, &PurchaseReturnCreateBill::itemsFetched);
        // visualItemRect gives viewport coordinates, so the click goes to the viewport and not to
        // the list widget. Row 0 is PB-5101, which the request later names as ref_bill_id 5101.
        QTest::mouseClick(sheet->rows()->viewport(), Qt::LeftButton, {},
                          sheet->rows()->visualItemRect(sheet->rows()->item(0)).center());
        QVERIFY(fetched.wait(4000));
        QCOMPARE(fetched.first().first().toBool(), true);
        QTRY_COMPARE(editor->lines().size(), 4);
        lines.clear();
        for (const PurchaseReturnLineItem &line : editor->lines()) {
            lines << describe(line);
        }
        QCOMPARE(lines, (QStringList{"plain Tea 5/5 @40.00",
                                     "batch B1031 3/3 @90.00, B1032 2.50/2.50 @120.00",
                                     "plain Gift Wrap 2/2 @10.00", "imei 61 3566-1, 62 3566-2"}));
        QTRY_COMPARE(labelText(editor, "itemsTitle"), QStringLiteral("Returned Items (4)"));
        QVERIFY(widgetwaits::resizedTo(m_nav.get(), QSize(420, 1300)));
        shoot(QStringLiteral("purchase_return_narrow"));

        // Lower the first batch from 3 to 2; a plus at the bought quantity is refused.
        QList<QPushButton *> minus = editor->findChildren<QPushButton *>("batchMinus");
        // Two batch lines give two minus buttons in line order; plain and serial lines have none
        // of this name, so index 0 is batch B1031 and index 1 is B1032.
        QCOMPARE(minus.size(), 2);
        click(minus.first());
        // B1032 stands at 2.50 of 2.50, so its plus is refused and the first batch keeps the 2 it
        // was lowered to. The quantity label pads it to "02".
        click(editor->findChildren<QPushButton *>("batchPlus").at(1));
        QCOMPARE(snackBar(), purchasereturn::kMoreBatch);
        QCOMPARE(labelText(editor, "batchQty"), QStringLiteral("02"));

        QVERIFY(widgetwaits::resizedTo(m_nav.get(), QSize(1280, 1300)));
        shoot(QStringLiteral("purchase_return_wide"));

        click(editor->findChild<QPushButton *>("saveDebitNote"));
        QTRY_COMPARE(carttest::savesSeen(kReturnToken).size(), size_t(1));
        // Picking the bill raised the base from 370 to 15974.24, yet the discount goes out as the
        // flat 50.00 of the stored note, not as 13.51 % of the new base. The note's date, freight
        // and round-off are kept as well.
        const ordered_json request = carttest::savesSeen(kReturnToken).at(0);
        const ordered_json &fields = request["fields"];
        // The marker tells a field that was not sent from one sent empty; received_amount and id
        // are expected to be absent, and the bill is named by order_id instead.
        const auto field = [&fields](const char *name) {
            return QString::fromStdString(fields.value(name, std::string("<absent>")));
        };
        // 200 tea, 180 + 300 rice, 20 gift wrap, 15254.24 phones, 20 freight, less 50.40.
        const QStringList expected{"bill_type=4",
                                   "order_id=5201",
                                   "ref_bill_id=5101",
                                   "party_id=801",
                                   "bussiness_id=3701",
                                   "payment_mode=1",
                                   "payment_status=cash",
                                   "gst_type=cgst_sgst",
                                   "discount_value=50.00",
                                   "discount_type=flat",
                                   "roundoff_type=-",
                                   "roundoff_amount=0.40",
                                   "total_amount=15923.84",
                                   "invoice_date=2025-03-05",
                                   "invoice_time=09:07:00",
                                   "note=Damaged in transit",
                                   "extra_charges[0][charge_name]=Freight",
                                   "received_amount=<absent>",
                                   "id=<absent>"};
        // Each pair is split at its first equals sign, and name and value are compared together,
        // so a failure names the field.
        for (const QString &pair : expected) {
            const QString name = pair.section(QLatin1Char('='), 0, 0);
            QCOMPARE(name + QLatin1Char('=') + field(name.toUtf8().constData()), pair);
        }
        // Rice is the batch case to watch: 2 of the first batch and 2.5 of the second give the
        // line quantity "4.50", while each batch keeps its own price, 90.0 and 120.0.
        QCOMPARE(QString::fromStdString(carttest::productsOf(request).dump()),
                 QStringLiteral(
                     R"([{"stock_id":101,"product_name":"Tea","quantity":"5","rate":40.0,)"
                     R"("gst_pct":0.0},)"
                     R"({"stock_id":103,"product_name":"Rice","quantity":"4.50","rate":90.0,)"
                     R"("gst_pct":0.0,"batch":[{"batch_id":1031,"batch_number":"B1031",)"
                     R"("qty":2,"unit":"pc","price":90.0},{"batch_id":1032,)"
                     R"("batch_number":"B1032","qty":2.5,"unit":"pc","price":120.0}]},)"
                     R"({"stock_id":999,"product_name":"Gift Wrap","quantity":"2","rate":10.0,)"
                     R"("gst_pct":5.0},)"
                     R"({"stock_id":106,"product_name":"Phone","quantity":"2","rate":7627.12,)"
                     R"("gst_pct":18.0,"imei_items":[{"imei_id":61,"imei_number":"3566-1"},)"
                     R"({"imei_id":62,"imei_number":"3566-2"}]}])"));
        // The server records the request before the client has dealt with the answer, so a
        // recorded save does not yet mean that the overlay is gone.
        QTRY_VERIFY(m_screens.log.contains(QStringLiteral("overlay closed")));
        QVERIFY(m_screens.log.last().startsWith(QStringLiteral("after:")));
    }

    // The discount of a debit note stays within 0 % to 100 % and within its base (the lines
    // and the freight, 370), on screen and at the server; round-off cleared.
    void discountCaps_data() {
        QTest::addColumn<QString>("field");  // discountPercent or discountAmount
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shownAmount");
        QTest::addColumn<QString>("discountValue");  // empty: not sent
        QTest::addColumn<QString>("totalAmount");    // empty: not sent
        // The base is 370 and the round-off is cleared: 10 % is 37.00, which leaves 333.00.
        QTest::newRow("10 %") << "discountPercent"
                              << "10"
                              << "37.00"
                              << "37.00"
                              << "333.00";
        // 150 % is held at 100 %, so the amount field itself shows 370.00. The net total is then
        // 0.00 and total_amount is left out of the request.
        QTest::newRow("150 % is the whole base") << "discountPercent"
                                                 << "150"
                                                 << "370.00"
                                                 << "370.00"
                                                 << "";
        // A typed amount stays in its field as 500, but 370.00 is what counts and what is sent, so
        // the net total is 0.00 and not -130.00.
        QTest::newRow("an amount above the base") << "discountAmount"
                                                  << "500"
                                                  << "500"
                                                  << "370.00"
                                                  << "";
    }
    void discountCaps() {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, shownAmount);
        QFETCH(QString, discountValue);
        QFETCH(QString, totalAmount);
        QVERIFY(loadDebitNote());
        PurchaseReturnCreateBill *editor = openEditor(460);
        QVERIFY(editor);
        // The loaded note brings a round-off of 0.40, a discount of 50.00 and its 13.51 %. All
        // three fields are emptied first, so the typed value alone decides the result.
        clearField(fieldNamed(editor, "roundOffAmount"));
        clearField(fieldNamed(editor, "discountAmount"));
        clearField(fieldNamed(editor, "discountPercent"));
        typeInto(fieldNamed(editor, field), typed);
        QCOMPARE(editor->discountAmountField()->text(), shownAmount);
        // An empty expected total means that the field is not sent; on screen the same case reads
        // 0.00.
        QCOMPARE(labelText(editor, "netTotalValue"),
                 QStringLiteral("\u20B9 ") +
                     (totalAmount.isEmpty() ? QStringLiteral("0.00") : totalAmount));
        click(editor->findChild<QPushButton *>("saveDebitNote"));
        QTRY_VERIFY(!m_screens.log.isEmpty() && m_screens.log.last().startsWith("after:"));
        const ordered_json saves = carttest::savesSeen(kReturnToken);
        QCOMPARE(saves.size(), size_t(1));
        const ordered_json &fields = saves[0]["fields"];
        // A field missing from the request reads as an empty text here, which is how the empty
        // columns of the table are met.
        QCOMPARE(QString::fromStdString(fields.value("discount_value", "")), discountValue);
        QCOMPARE(QString::fromStdString(fields.value("total_amount", "")), totalAmount);
    }

    // On the editor: a typed discount amount is applied as typed, a typed percentage follows
    // the base; a negative net total is shown and refused with nothing sent; a new supplier
    // forgets the bill and the lines; the picker needs a supplier with an id.
    void discountNetAndSupplier() {
        QVERIFY(loadDebitNote());
        PurchaseReturnCreateBill *editor = openEditor(460);
        QVERIFY(editor);
        FormTextField *percent = fieldNamed(editor, "discountPercent");
        FormTextField *amount = fieldNamed(editor, "discountAmount");
        QVERIFY(percent && amount);
        clearField(amount);
        typeInto(percent, QStringLiteral("10"));
        QCOMPARE(editor->discountAmountField()->text(), QStringLiteral("37.00"));
        // Unlike in the table above, the round-off is still on: 370 less 37 and 0.40 is 332.60.
        QCOMPARE(labelText(editor, "netTotalValue"), QStringLiteral("\u20B9 332.60"));
        clearField(percent);
        typeInto(amount, QStringLiteral("10"));
        QCOMPARE(editor->discountPercentField()->text(), QStringLiteral("2.70"));
        // The percentage shown is rounded: 10 of 370 is 2.7027 %, displayed as 2.70, and working
        // back from that would give 9.99. The amount has to stay exactly 10, so a typed amount
        // must not be derived from its percentage.
        QCOMPARE(editor->_discountAmount(editor->_baseBeforeDiscount()), Decimal::fromWhole(10));
        // The discount row goes, the freight stays.
        click(editor->findChild<QPushButton *>("discountDelete"));
        QCOMPARE(returnState().additionalCharges().size(), 1);
        // 370 less the round-off of 0.40, which stays on when the discount row is removed.
        QCOMPARE(labelText(editor, "netTotalValue"), QStringLiteral("\u20B9 369.60"));

        // Round-off past the total: shown as it is, refused on save.
        clearField(fieldNamed(editor, "roundOffAmount"));
        typeInto(fieldNamed(editor, "roundOffAmount"), QStringLiteral("400"));
        // 370 less 400 is -30. The display does not stop at 0, so the user sees why the save is
        // refused.
        QCOMPARE(labelText(editor, "netTotalValue"), QStringLiteral("\u20B9 -30.00"));
        click(editor->findChild<QPushButton *>("saveDebitNote"));
        QTRY_VERIFY(snackBar().startsWith(QStringLiteral("The net total cannot be below")));
        QTest::qWait(100);  // nothing is to be sent: a bounded look
        QCOMPARE(carttest::savesSeen(kReturnToken).size(), size_t(0));

        // The new supplier has a name but no id, which is what the picker is to refuse later on.
        PartyListDatum other;
        other.party_name = QStringLiteral("Ravi Stores");
        editor->changeSupplier(other);
        QTRY_VERIFY(editor->lines().isEmpty());
        QTRY_COMPARE(labelText(editor, "purchaseBillLabel"), QStringLiteral("Select Bill No."));
        QTRY_VERIFY(editor->findChild<QWidget *>("noItems")->isVisibleTo(editor));
        editor->_pickOriginalBillThenFetchItems();
        // A supplier is chosen and its name is set; the refusal comes from the missing id, without
        // which the bills could not be matched to it.
        QCOMPARE(snackBar(), QStringLiteral("Please select a Supplier first"));
        click(editor->findChild<QPushButton *>("saveDebitNote"));
        // The change of supplier emptied the lines, and the check for lines comes before the
        // others, so this message wins although the round-off of 400 was never cleared.
        QCOMPARE(snackBar(), QStringLiteral("Please fetch and add items to return"));

        // A bill without an order id cannot load; an empty bill says so.
        editor->choosePurchaseBill({{"id", "5102"}});
        QCOMPARE(snackBar(), QStringLiteral("Please select a bill first"));
        // The choice is taken over even though it cannot load: the label shows the id, while
        // loading the items needs the order id.
        QTRY_COMPARE(labelText(editor, "purchaseBillLabel"), QStringLiteral("Bill #5102"));
        QSignalSpy fetched(editor, &PurchaseReturnCreateBill::itemsFetched);
        editor->choosePurchaseBill({{"orderId", "PB-5102"}, {"id", "5102"}});
        // itemsFetched is sent for a bill without items too, so the wait ends and the message can
        // be read afterwards.
        QVERIFY(fetched.wait(4000));
        QCOMPARE(snackBar(), QStringLiteral("No items found on this bill"));
    }
};

// Makes the application object that widgets need and runs the slots above. The moc output is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(PurchaseReturnTest)
#include "test_purchase_return.moc"
