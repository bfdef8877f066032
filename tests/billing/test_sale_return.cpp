/*
 * Drives the credit note editor and its two pickers as a user would, and checks the pure functions
 * behind them with tables of rows. The editor tests open a window, choose a party, pick one of its
 * sale bills, tick items in the sheet that follows and press save, then read back from the test
 * server what was sent. Screens and tests share the business state, the tally of saved returns and
 * a server scope named by one token, so the set-up before each test has to bring them back to a
 * known start. Loading and saving finish later than the click that starts them, so steps that
 * depend on them wait for a visible result first.
 */
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include "billing/BillDiscountRule.h"
#include "billing/BillFooterSections.h"
#include "billing/BillingScreens.h"
#include "billing/SaleBillTestSupport.h"
#include "billing/SaleReturnCreateBill.h"
#include "billing/SaleReturnLines.h"
#include "billing/SaleReturnPickers.h"
#include "billing/SaleReturnSave.h"
#include "billing/SaleReturnTally.h"
#include "billing/tables/BillEditorScreens.h"
#include "components/TextEditingController.h"
#include "core/base/Notices.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "ui/ScreenNotices.h"

using namespace salebilltest;

namespace {

// The same token goes into the preferences, the catalogue reset, the business set-up and the test
// calls that empty and read the list of saves. They have to agree, or a test would count saves
// from another scope.
const QString kReturnToken = QStringLiteral("sale-return-test");
constexpr qint64 kReturnBusiness = 7336;

// Malformed JSON throws out of parse. A row that parses but is refused by the reader becomes an
// empty BillItem, so a mistake in a test row shows up later as unexpected values in the caller.
BillItem itemOf(const char *json) {
    rules::ReadResult<BillItem> read = BillItem::fromJson(ordered_json::parse(json));
    return read.ok() ? std::move(read).value() : BillItem{};
}

// Works as itemOf does, for a row of the bill list: a refused row becomes an empty bill.
InvoiceBill listedBill(const char *json) {
    rules::ReadResult<InvoiceBill> read = InvoiceBill::fromJson(ordered_json::parse(json));
    return read.ok() ? std::move(read).value() : InvoiceBill{};
}

// Gives the words used in the "kind" column. Batch is asked first, and a line that is neither
// batch nor serial tracked counts as plain, whatever tracking type it was built with.
QString kindOf(const ReturnLineItem &line) {
    return line.isBatchTracked()  ? QStringLiteral("batch")
           : line.isImeiTracked() ? QStringLiteral("serial")
                                  : QStringLiteral("plain");
}

// Each entry holds the posted form under "fields" and the server's verdict under "refused", which
// is null for an accepted save and a text for a refused one. Refused saves are in the list too, so
// its size counts attempts, not stored notes.
ordered_json returnSaves() {
    const ordered_json answer =
        commontest::call(HttpMethod::get, QStringLiteral("test/salereturn/seen"),
                         ordered_json{{"token", kReturnToken.toStdString()}});
    // value() throws on anything that is not a JSON object, hence the check before it. An answer
    // of another kind reads as an empty list.
    return answer.is_object() ? answer.value("requests", ordered_json::array())
                              : ordered_json::array();
}

// Searches the whole tree below root, not just its direct children, and gives the first match or
// null. Without a name the type alone decides. The root itself must not be null.
template <typename T>
T *findIn(QWidget *root, const QString &name = {}) {
    return name.isEmpty() ? root->findChild<T *>() : root->findChild<T *>(name);
}

// QVERIFY leaves only this helper when the widget is null: the test is marked as failed, but the
// caller goes on with its next step. Queued work is run before returning, so a caller can check
// the direct effect of a click, such as a snack bar, on its next line.
void clickOn(QWidget *widget) {
    QVERIFY(widget);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    widgetwaits::runQueued();
}

}  // namespace

// Private slots are the tests, run in the order they are declared; a slot ending in _data fills
// the table for the slot of the same name. init and cleanup run around each row of such a table,
// not once per table, so rows cannot see each other's saves.
class SaleReturnTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Editors and sheets are handed out as plain pointers from this window. A test that puts a new
    // window here, to start a second return, must not touch the pointers it got from the old one.
    std::unique_ptr<EditorWindow> m_window;
    // Records what happens after a save. Tests look for "after:" followed by the id of the saved
    // note, and take its absence as a sign that no bill view was opened.
    carttest::SaveScreensLog m_screens;

    // The 2 is the bill type, the same value the saves carry in bill_type. The arguments are
    // copied into the builder, so it does not depend on how long the caller's object lives.
    SaleReturnCreateBill *openReturn(const BillEditorArgs &args, int width = 1280) {
        return m_window->openEditor<SaleReturnCreateBill>(
            QStringLiteral("SaleReturnCreateBill"),
            [args] { return makeBillEditor(2, args).screen; }, width);
    }

    // The bill picker's row of an order id, tapped.
    bool pickBill(SaleReturnCreateBill *editor, const QString &orderId) {
        // The card opens the sheet inside the window's navigator, so the sheet is looked up there
        // and not below the editor. It is held in a QPointer because it can be destroyed while
        // events run, and the pointer then turns null.
        clickOn(findIn<QWidget>(editor, QStringLiteral("originalBillCard")));
        QPointer<OriginalBillPickerSheet> sheet =
            widgetwaits::shownChild<OriginalBillPickerSheet>(m_window->navigator());
        if (!sheet) {
            return false;
        }
        // The list arrives from the server, so wait for rows. The wait also ends when the sheet
        // goes away, and the second test of the pointer turns that case into a failure instead of
        // a use of a deleted sheet.
        if (!QTest::qWaitFor([&sheet] { return !sheet || !sheet->shown().isEmpty(); },
                             widgetwaits::kTimeoutMs) ||
            !sheet) {
            return false;
        }
        // Row rectangles are needed below, and they mean something only once the list has been
        // laid out with its rows.
        widgetwaits::applyLayouts();
        auto *list = findIn<QListWidget>(sheet, QStringLiteral("billList"));
        // Row n of the list widget is taken to be entry n of shown(), so both must keep the same
        // order.
        for (qsizetype row = 0; row < sheet->shown().size(); ++row) {
            if (sheet->shown().at(row).order_id == orderId) {
                // visualItemRect is in viewport coordinates, so the click goes to the viewport and
                // not to the list around it. True means the row was clicked; the load it starts is
                // still to come.
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                  list->visualItemRect(list->item(int(row))).center());
                return true;
            }
        }
        return false;
    }

    SelectItemsFromBillSheet *openedItemSheet() {
        return widgetwaits::shownChild<SelectItemsFromBillSheet>(m_window->navigator());
    }

    // The item sheet's card of a product.
    static QWidget *cardOf(SelectItemsFromBillSheet *sheet, const QString &product) {
        // Null when the sheet has no card for the product, which is also how a test proves that an
        // item is no longer offered. findChildren includes hidden cards, so a card that is merely
        // filtered out is still found.
        for (QWidget *card : sheet->findChildren<QWidget *>(QStringLiteral("returnItemCard"))) {
            if (labelText(card, QStringLiteral("itemName")) == product) {
                return card;
            }
        }
        return nullptr;
    }

    // Party 77's sale ORD-502: Soap lowered from 3 to 2 and Rice (two batches) ticked.
    SaleReturnCreateBill *returnWithTwoItems(int width = 1280) {
        // Problems are reported as a null pointer because QVERIFY ends with a bare return, which
        // does not compile in a function that has a result. Callers therefore verify the pointer
        // before they use it.
        SaleReturnCreateBill *editor = openReturn({}, width);
        if (!editor) {
            return nullptr;
        }
        PartyListDatum party;
        party.id = 77;
        party.party_name = QStringLiteral("Asha Traders");
        // A new return starts with the walk-in customer and the picker lists only bills of the
        // chosen party. So the party is set after the editor is open and before the picker is;
        // otherwise ORD-502 would not be in the list.
        saleState().setSelectedParty(party);
        if (!pickBill(editor, QStringLiteral("ORD-502"))) {
            return nullptr;
        }
        SelectItemsFromBillSheet *sheet = openedItemSheet();
        if (!sheet) {
            return nullptr;
        }
        QWidget *soap = cardOf(sheet, QStringLiteral("Soap"));
        QWidget *rice = cardOf(sheet, QStringLiteral("Rice"));
        if (!soap || !rice) {
            return nullptr;
        }
        // "−" also ticks the item.
        QTest::mouseClick(findIn<QPushButton>(soap, QStringLiteral("sheetMinus")), Qt::LeftButton);
        // Ticking Rice without touching its batches returns both of them in full, 2 and 1, which
        // makes 3 in the save.
        QTest::mouseClick(findIn<QCheckBox>(rice, QStringLiteral("itemTick")), Qt::LeftButton);
        QTest::mouseClick(findIn<QPushButton>(sheet, QStringLiteral("addSelectedItems")),
                          Qt::LeftButton);
        // The lines reach the editor after the click, so their number is the sign that the sheet
        // has handed them over. Layout is awaited too, because the tests go on to click inside the
        // editor.
        const bool added = QTest::qWaitFor([editor] { return editor->state().lines.size() == 2; },
                                           widgetwaits::kTimeoutMs);
        return added && widgetwaits::laidOut(editor) ? editor : nullptr;
    }

private Q_SLOTS:
    // Runs once, before the first test. Preferences go to a temporary folder, so the run neither
    // reads nor changes those of the user, and the folder is removed with the test object.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        PrefStore::init(m_dir.filePath("preferences.json"));
        PrefUtils::setToken(kReturnToken);
        registerBillingScreens();
    }

    // Runs before each test and each data row. If a check here fails, QTest skips the test it was
    // preparing.
    void init() {
        resetBillFooterSeams();
        // Each test's server scope starts empty: so does what this app saved.
        SaleReturnTally::instance().clear();
        // A fixed clock makes the sent time predictable: 11:04:09 goes out as 11:04:00, with the
        // seconds set to zero.
        salereturnsave::returnSaveClock() = [] { return QTime(11, 4, 9); };
        m_screens.log.clear();
        m_screens.attach(saleState());
        cataloguetest::reset(kReturnToken);
        // Empties the server's list of saves for this token. Without it the checks for exactly one
        // save, or for none, would count those of earlier tests, and earlier returns would use up
        // what ORD-502 has left.
        commontest::call(HttpMethod::post, QStringLiteral("test/salereturn/reset"),
                         ordered_json{{"token", kReturnToken.toStdString()}});
        QVERIFY(prepareBusiness(kReturnToken, kReturnBusiness));
        // The business state outlives a single test. Charges left over from one return would be
        // added to the total of the next.
        saleState().setAdditionalCharges({});
        // Built last, so the window starts on state that has already been reset.
        m_window = std::make_unique<EditorWindow>();
    }

    // Also runs after a failed test, so the old window is gone before init resets the state its
    // screens were using.
    void cleanup() { m_window.reset(); }

    // --- Lines as pure logic

    void lineKinds_data() {
        // An empty tracking text and a returnQty of -1 stand for "not given" and are turned into
        // nullopt by the test. "entries" counts batch and serial lines together, since a line has
        // at most one of the two kinds here.
        QTest::addColumn<QByteArray>("item");
        QTest::addColumn<QString>("tracking");
        QTest::addColumn<int>("returnQty");  // -1: none given
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qlonglong>("billed");
        QTest::addColumn<qlonglong>("returned");
        QTest::addColumn<QString>("total");
        QTest::addColumn<int>("entries");

        // 2.5 becomes 3, and with no return quantity given the whole of it is returned: 3 x 100
        // plus 18 % is 354.00.
        QTest::newRow("2.5 billed rounds up")
            << QByteArray(R"({"stock_id":1,"qty":"2.5","rate":"100","gst_pct":"18"})") << "" << -1
            << "plain" << 3LL << 3LL << "354.00" << 0;
        // 0.4 would round to 0, but a plain line bills at least 1: 1 x 100 plus 18 % is 118.00.
        QTest::newRow("0.4 billed is 1")
            << QByteArray(R"({"stock_id":1,"qty":"0.4","rate":"100","gst_pct":"18"})") << "" << -1
            << "plain" << 1LL << 1LL << "118.00" << 0;
        QTest::newRow("no quantity is 1")
            << QByteArray(R"({"stock_id":1})") << "" << -1 << "plain" << 1LL << 1LL << "0.00" << 0;
        // A given return quantity is kept between 1 and what was billed, so 0 is raised to 1 here
        // and 9 of 3 is lowered to 3 in the next row.
        QTest::newRow("return 0 gives 1") << QByteArray(R"({"stock_id":1,"qty":"3","rate":"10"})")
                                          << "" << 0 << "plain" << 3LL << 1LL << "10.00" << 0;
        QTest::newRow("return above billed gives billed")
            << QByteArray(R"({"stock_id":1,"qty":"3","rate":"10"})") << "" << 9 << "plain" << 3LL
            << 3LL << "30.00" << 0;
        // Batches 1, 3 and 5 stay, with quantities 3, 2 and 1, so 6 are returned although the line
        // says 5. A batch without its own rate takes the line's: 3 x 10 + 2 x 20 + 1 x 7 = 77.00.
        QTest::newRow("batches: 2.5 is 3, text 2.5 out, text 2 in, 0.4 out")
            << QByteArray(R"({"stock_id":1,"qty":"5","rate":"7","gst_pct":"0","inovicebatch":[
                {"batch_id":1,"batch_qty":2.5,"batch_rate":10},
                {"batch_id":2,"batch_qty":"2.5","batch_rate":10},
                {"batch_id":"3","batch_qty":"2","batch_rate":"20"},
                {"batch_id":4,"batch_qty":0.4},
                {"batch_id":5,"batch_qty":1}]})")
            << "batch" << -1 << "batch" << 5LL << 6LL << "77.00" << 3;
        // The only batch rounds to 0 and is dropped. With no batch left the line falls back to its
        // own quantity and rate, 2 x 10, instead of becoming a batch line that can return nothing.
        QTest::newRow("batch-tracked without a batch of 1 is plain")
            << QByteArray(
                   R"({"stock_id":1,"qty":"2","rate":"10","inovicebatch":[{"batch_id":1,"batch_qty":0.4}]})")
            << "batch" << -1 << "plain" << 2LL << 2LL << "20.00" << 0;
        // Two were billed but just one serial can be named, so the billed quantity stays 2 while 1
        // is returned, at 100 plus 18 %.
        QTest::newRow("serials: an empty number is skipped")
            << QByteArray(R"({"stock_id":1,"qty":"2","rate":"100","gst_pct":"18","item":[
                {"imei_id":61,"imei_number":"A1"},{"imei_id":62,"imei_number":""}]})")
            << "imei_serial" << -1 << "serial" << 2LL << 1LL << "118.00" << 1;
        QTest::newRow("serial-tracked without serials is plain")
            << QByteArray(R"({"stock_id":1,"qty":"2","rate":"100","gst_pct":"18","item":[]})")
            << "imei_serial" << 1 << "plain" << 2LL << 1LL << "118.00" << 0;
        // The tracking type decides, not the data: batches in the bill row are left unread unless
        // the type is "batch".
        QTest::newRow("another tracking type ignores batches")
            << QByteArray(
                   R"({"stock_id":1,"qty":"1","rate":"10","inovicebatch":[{"batch_id":1,"batch_qty":1}]})")
            << "none" << -1 << "plain" << 1LL << 1LL << "10.00" << 0;
    }

    void lineKinds() {
        QFETCH(QByteArray, item);
        QFETCH(QString, tracking);
        QFETCH(int, returnQty);
        // The two sentinels of the table become nullopt here, because "not given" and 0 mean
        // different things: no quantity returns everything billed, 0 returns 1.
        const ReturnLineItem line = ReturnLineItem::fromBillItem(
            itemOf(item.constData()),
            tracking.isEmpty() ? std::nullopt : std::optional<QString>(tracking),
            returnQty < 0 ? std::nullopt : std::optional<qint64>(returnQty));
        QTEST(kindOf(line), "kind");
        QTEST(qlonglong(line.billedQty), "billed");
        QTEST(qlonglong(line.effectiveReturnQty()), "returned");
        QTEST(salereturn::money(line.lineTotal()), "total");
        QTEST(int(line.batchLines.size() + line.imeiLines.size()), "entries");
        QVERIFY(!line.productName.isEmpty());
    }

    // The three steppers share one ceiling, the billed quantity, but differ at the bottom: a plain
    // line stops at 1, a batch may go to 0. A message appears only when "+" is refused; stopping
    // at the bottom is silent.
    void steppers_data() {
        QTest::addColumn<QString>("stepper");
        QTest::addColumn<qlonglong>("current");
        QTest::addColumn<qlonglong>("billed");
        QTest::addColumn<int>("step");
        QTest::addColumn<qlonglong>("result");
        QTest::addColumn<QString>("message");
        const QString line = QStringLiteral("Cannot return more than billed quantity");
        const QString batch = QStringLiteral("Cannot return more than billed batch quantity");
        QTest::newRow("line + at billed") << "line" << 3LL << 3LL << 1 << 3LL << line;
        QTest::newRow("line + below") << "line" << 2LL << 3LL << 1 << 3LL << "";
        QTest::newRow("line - stops at 1") << "line" << 1LL << 3LL << -1 << 1LL << "";
        QTest::newRow("batch - stops at 0") << "batch" << 0LL << 2LL << -1 << 0LL << "";
        QTest::newRow("batch + at billed") << "batch" << 2LL << 2LL << 1 << 2LL << batch;
        QTest::newRow("batch - lowers") << "batch" << 2LL << 2LL << -1 << 1LL << "";
        // The sheet can show 0 of 0, as it does for an item billed at 0.4. Its lower limit of 1
        // must not lift such an item on "-", so 0 stays 0, while 1 of 3 stays 1.
        QTest::newRow("sheet 0 of 0: + refused") << "sheet" << 0LL << 0LL << 1 << 0LL << line;
        QTest::newRow("sheet 0 of 0: - unchanged") << "sheet" << 0LL << 0LL << -1 << 0LL << "";
        QTest::newRow("sheet - stops at 1") << "sheet" << 1LL << 3LL << -1 << 1LL << "";
    }

    void steppers() {
        QFETCH(QString, stepper);
        QFETCH(qlonglong, current);
        QFETCH(qlonglong, billed);
        QFETCH(int, step);
        // Any stepper name other than "line" and "batch" runs the sheet's, so a misspelt name in
        // the table would test the wrong function.
        const salereturn::StepResult r =
            stepper == QLatin1String("line")    ? salereturn::stepPlain(current, billed, step)
            : stepper == QLatin1String("batch") ? salereturn::stepBatch(current, billed, step)
                                                : salereturn::stepSheet(current, billed, step);
        QTEST(qlonglong(r.quantity), "result");
        // No refusal is compared as an empty text, which is what the table holds for steps that
        // are allowed.
        QTEST(r.refusal.value_or(QString()), "message");
    }

    // Lines at 0 are sent as they are, with empty lists; rates before GST; each line with
    // the HSN the sale carried.
    void productsForTheSave() {
        ReturnLineItem serial = ReturnLineItem::fromBillItem(
            itemOf(R"({"stock_id":106,"product_name":"Phone","qty":"1","rate":"400","gst_pct":"18",
                       "hsn_code":" 8517 ","item":[{"imei_id":61,"imei_number":"3566-1"}]})"),
            QStringLiteral("imei_serial"));
        // Unticking the one serial leaves a serial line that returns nothing. It must still be
        // sent, with quantity "0" and an empty imei_items list.
        serial.imeiLines[0].selected = false;
        ReturnLineItem batch = ReturnLineItem::fromBillItem(
            itemOf(R"({"stock_id":103,"product_name":"Rice","qty":"2","rate":"110","gst_pct":"0",
                       "inovicebatch":[{"batch_id":1031,"batch_number":"B1031","unit_short_name":"pc",
                                        "batch_qty":2,"batch_rate":110}]})"),
            QStringLiteral("batch"));
        // The batch counterpart: the batch stays in the line at 0, yet is left out of the list
        // that is sent.
        batch.batchLines[0].returnQty = 0;
        // This row has no name and no HSN, so it shows the defaults, "Item" and an empty text. The
        // 2 is the return quantity out of 3 billed.
        const ReturnLineItem plain = ReturnLineItem::fromBillItem(
            itemOf(R"({"stock_id":102,"qty":"3","rate":"100.00","gst_pct":"18"})"), std::nullopt,
            2);
        ordered_json sent = ordered_json::array();
        // The products come back one by one; they are gathered into an array so a single
        // comparison covers their order as well.
        for (const rules::Json &map : salereturn::returnProductsForApi({serial, batch, plain})) {
            sent.push_back(map);
        }
        // Quantities go out as text while rate and gst_pct are numbers. The rate is the one before
        // GST, 100 and not 118, and the HSN " 8517 " loses the spaces around it.
        const ordered_json expected = ordered_json::parse(R"([
            {"stock_id":106,"product_name":"Phone","quantity":"0","rate":400,"gst_pct":18,"hsn":"8517",
             "imei_items":[]},
            {"stock_id":103,"product_name":"Rice","quantity":"0","rate":110,"gst_pct":0,"hsn":"",
             "batch":[]},
            {"stock_id":102,"product_name":"Item","quantity":"2","rate":100.00,"gst_pct":18,"hsn":""}])");
        // Compared as numbers: 110 and 110.0 are the same value.
        QVERIFY2(sent == expected, sent.dump().c_str());

        // With the same lines switched back on, the lists must fill again, so leaving entries out
        // depends on the current quantity or tick and does not alter the line.
        batch.batchLines[0].returnQty = 2;
        serial.imeiLines[0].selected = true;
        const QList<rules::Json> again = salereturn::returnProductsForApi({serial, batch});
        // Comparing the dumped text also fixes the order of the keys and that imei_id goes out as
        // a number.
        QCOMPARE(QString::fromStdString(again.at(0)["imei_items"].dump()),
                 QStringLiteral(R"([{"imei_id":61,"imei_number":"3566-1"}])"));
        // The sale's unit_short_name goes out as "unit" and batch_rate as "price"; the quantity
        // inside a batch is a number, unlike the text on the line.
        QVERIFY(
            again.at(1)["batch"] ==
            ordered_json::parse(
                R"([{"batch_id":1031,"batch_number":"B1031","qty":2,"unit":"pc","price":110}])"));
    }

    // A return's share of the sale's flat discount or round-off: by what the returned
    // lines are worth against the sale's items, the whole of it for the whole bill.
    void saleShare_data() {
        QTest::addColumn<QString>("whole");
        QTest::addColumn<QString>("part");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("share");
        // The share is whole x part / base: 20 x 581 / 1643 = 7.072, shown as 7.07. The round-off
        // below works alike, 0.40 x 581 / 1643 = 0.141.
        QTest::newRow("a third of the bill") << "20"
                                             << "581"
                                             << "1643"
                                             << "7.07";
        QTest::newRow("a round-off") << "0.40"
                                     << "581"
                                     << "1643"
                                     << "0.14";
        QTest::newRow("the whole bill") << "20"
                                        << "1643"
                                        << "1643"
                                        << "20.00";
        QTest::newRow("nothing returned") << "20"
                                          << "0"
                                          << "1643"
                                          << "0.00";
        // A base of 0 cannot be divided by, so the whole amount is kept.
        QTest::newRow("no base known") << "20"
                                       << "100"
                                       << "0"
                                       << "20.00";
    }
    void saleShare() {
        QFETCH(QString, whole);
        QFETCH(QString, part);
        QFETCH(QString, base);
        QFETCH(QString, share);
        // The parse result is dereferenced directly, so each text in these columns has to be a
        // valid number.
        const auto dec = [](const QString &t) { return *Decimal::parse(QStringView(t)); };
        QCOMPARE(salereturn::money(salereturn::shareOf(dec(whole), dec(part), dec(base))), share);
    }

    // "shown" is the plain sum of subtotal, less discount, plus charges, and may fall below 0.
    // "net" first keeps subtotal less discount at 0 or above, then adds charges and the round-off.
    void figures_data() {
        QTest::addColumn<QString>("subtotal");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("charges");
        QTest::addColumn<bool>("roundOn");
        QTest::addColumn<bool>("roundPlus");
        QTest::addColumn<QString>("roundOff");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("net");
        // Shown is 300 - 500 = -200, while for the net total the part below 0 is cut off before
        // the charges are added.
        QTest::newRow("discount above the subtotal: base 0") << "300"
                                                             << "500"
                                                             << "0" << false << false << ""
                                                             << "-200.00"
                                                             << "0.00";
        // Here the two differ by the cut alone: shown is 0 - 50 + 20 = -30, net is 0 + 20 = 20.
        QTest::newRow("no lines, 50 off, charges 20") << "0"
                                                      << "50"
                                                      << "20" << false << false << ""
                                                      << "-30.00"
                                                      << "20.00";
        // A round-off amount counts only while its switch is on: with roundOn false the 0.5 is
        // ignored and the net stays 100.
        QTest::newRow("round-off folded") << "100"
                                          << "0"
                                          << "0" << false << false << "0.5"
                                          << "100.00"
                                          << "100.00";
        // With the switch on, roundPlus false takes the amount off: 100 - 0.5 = 99.50. The shown
        // total stays as it was, since it is the figure before round-off.
        QTest::newRow("round-off minus") << "100"
                                         << "0"
                                         << "0" << true << false << "0.5"
                                         << "100.00"
                                         << "99.50";
        // The round-off stays a text up to this point because it is what was typed; one that is
        // not a number counts as 0.
        QTest::newRow("round-off plus, not a number") << "100"
                                                      << "0"
                                                      << "0" << true << true << "x"
                                                      << "100.00"
                                                      << "100.00";
        QTest::newRow("halves away from zero") << "0.125"
                                               << "0"
                                               << "0" << false << false << ""
                                               << "0.13"
                                               << "0.13";
        // As a binary double 1.005 is slightly below its written value and would round to 1.00.
        // The decimal type holds it exactly, so the half is rounded up.
        QTest::newRow("exact, so 1.005 is 1.01") << "1.005"
                                                 << "0"
                                                 << "0" << false << false << ""
                                                 << "1.01"
                                                 << "1.01";
    }

    void figures() {
        QFETCH(QString, subtotal);
        QFETCH(QString, discount);
        QFETCH(QString, charges);
        QFETCH(bool, roundOn);
        QFETCH(bool, roundPlus);
        QFETCH(QString, roundOff);
        const salereturn::ReturnFigureInputs in{*Decimal::parse(subtotal),
                                                *Decimal::parse(discount),
                                                *Decimal::parse(charges),
                                                roundOn,
                                                roundPlus,
                                                roundOff};
        QTEST(salereturn::money(salereturn::shownTotal(in)), "shown");
        QTEST(salereturn::money(salereturn::grandTotal(in)), "net");
    }

    // --- The pickers

    void billFilter_data() {
        // A bill can be picked when it is a sale (bill_type 1), not yet marked as returned,
        // belongs to the chosen party and matches the search. Each refusal row breaks one of these
        // conditions.
        QTest::addColumn<QByteArray>("bill");
        QTest::addColumn<int>("party");  // -1: no party
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("shown");
        const QByteArray walkIn(R"({"id":1,"order_id":"ORD-1","bill_type":1,"party_id":0})");
        const QByteArray party77(
            R"({"id":2,"order_id":"ord-505x","bill_type":1,"party_id":77,"party_name":"bharat stores"})");
        // No party at all is treated like the walk-in customer, whose id is 0, so both of the
        // first two rows show the bill.
        QTest::newRow("walk-in sale, no party") << walkIn << -1 << "" << true;
        QTest::newRow("walk-in sale, walk-in party") << walkIn << 0 << "" << true;
        QTest::newRow("walk-in sale, named party") << walkIn << 77 << "" << false;
        QTest::newRow("party sale, walk-in") << party77 << 0 << "" << false;
        QTest::newRow("party sale, its party") << party77 << 77 << "" << true;
        QTest::newRow("party sale, another party") << party77 << 78 << "" << false;
        QTest::newRow("party id as text")
            << QByteArray(R"({"id":3,"order_id":"A","bill_type":1,"party_id":"77"})") << 77 << ""
            << true;
        QTest::newRow("a credit note")
            << QByteArray(R"({"id":4,"order_id":"R","bill_type":2,"party_id":0})") << 0 << ""
            << false;
        QTest::newRow("a sale already returned")
            << QByteArray(R"({"id":5,"order_id":"S","bill_type":1,"party_id":0,"return_status":2})")
            << 0 << "" << false;
        // The search text is trimmed and compared without regard to case, and a part of the order
        // id is enough: " ORD-505 " finds "ord-505x".
        QTest::newRow("capitals find the order id") << party77 << 77 << " ORD-505 " << true;
        QTest::newRow("capitals find the party") << party77 << 77 << "BHARAT" << true;
        QTest::newRow("no match") << party77 << 77 << "zzz" << false;
    }

    void billFilter() {
        QFETCH(QByteArray, bill);
        QFETCH(int, party);
        QFETCH(QString, search);
        std::optional<PartyListDatum> chosen;
        // Only a negative number means no party. 0 must become a real choice, because the walk-in
        // customer has that id.
        if (party >= 0) {
            chosen = PartyListDatum{};
            chosen->id = party;
        }
        QTEST(salereturn::billPickable(listedBill(bill.constData()), chosen, search), "shown");
    }

    // The sheet loads the business's bill list itself and lists what the party may return.
    void billPickerSheet() {
        // An id of -1 stands for a bill without one, so such a row would show up in the comparison
        // instead of being skipped.
        const auto idsShown = [](const OriginalBillPickerSheet &sheet) {
            QList<qint64> ids;
            for (const InvoiceBill &bill : sheet.shown()) {
                ids << bill.id.value_or(-1);
            }
            return ids;
        };
        saleState().setDefaultCashParty();
        OriginalBillPickerSheet walkIn;
        walkIn.resize(420, 600);
        // The sheet starts its load by itself, with nothing set up by the test, so the first rows
        // have to be waited for.
        QTRY_VERIFY(!walkIn.shown().isEmpty());
        QCOMPARE(idsShown(walkIn), (QList<qint64>{501, 506}));

        PartyListDatum party;
        party.id = 77;
        saleState().setSelectedParty(party);
        OriginalBillPickerSheet named;
        named.resize(420, 600);
        named.show();
        // Compared without a wait: the list has been loaded by now, so a second sheet has to offer
        // the party's bills as soon as it is shown.
        QCOMPARE(idsShown(named), (QList<qint64>{502, 507}));
        QCOMPARE(labelText(&named, QStringLiteral("billTitle")), QStringLiteral("Bill #ORD-502"));
        // Saving a picture into a folder that does not exist merely returns false, so the folder
        // is made first.
        QDir().mkpath(QStringLiteral(TANDIRO_BILLING_SHOTS));
        named.grab().save(QStringLiteral(TANDIRO_BILLING_SHOTS "/sale-return-bill-picker.png"));
        // The id travels as text, not as a number. It is the same "502" the editor keeps as
        // saleBillId and sends in ref_bill_id.
        QCOMPARE(
            OriginalBillPickerSheet::choiceOf(named.shown().first()),
            (QVariantMap{{"orderId", QStringLiteral("ORD-502")}, {"id", QStringLiteral("502")}}));

        // The sheet stays open while the party changes, so it has to filter its rows again by
        // itself and show the empty message.
        party.id = 99;
        saleState().setSelectedParty(party);
        QTRY_VERIFY(named.shown().isEmpty());
        QCOMPARE(labelText(&named, QStringLiteral("billListEmpty")),
                 QStringLiteral("No bills found for this party"));
    }

    // Bills are listed by the number printed on them; a row without one by its order id.
    void billPickerTitleIsThePrintedNumber() {
        InvoiceBill bill;
        bill.id = 502;
        bill.order_id = QStringLiteral("ORD-502");
        bill.invoice_id = QStringLiteral("INV-17");
        QCOMPARE(salereturn::billPickerTitle(bill), QStringLiteral("Bill #INV-17"));
        // The number already begins with the prefix, so it is not added twice. The bare "18" that
        // follows does get it and becomes INV-18.
        bill.invoice_prefix = QStringLiteral("INV-");
        QCOMPARE(salereturn::billPickerTitle(bill), QStringLiteral("Bill #INV-17"));
        bill.invoice_id = QStringLiteral("18");
        QCOMPARE(salereturn::billPickerTitle(bill), QStringLiteral("Bill #INV-18"));
        // An empty number counts as none. The prefix is still set here, but it must not be put in
        // front of the order id.
        bill.invoice_id.clear();
        QCOMPARE(salereturn::billPickerTitle(bill), QStringLiteral("Bill #ORD-502"));
        // The last resort when neither a printed number nor an order id is there: the row's own
        // id.
        bill.order_id.reset();
        QCOMPARE(salereturn::billPickerTitle(bill), QStringLiteral("Bill #502"));
    }

    void itemSheet_data() {
        QTest::addColumn<bool>("withStock");
        QTest::newRow("stock rows known") << true;
        QTest::newRow("empty stock list") << false;
    }

    // Tracking tags and chips come from the stock rows; lines already on the return open
    // ticked with their quantity; 0.4 billed shows 0 and still returns 1.
    void itemSheet() {
        QFETCH(bool, withStock);
        const QList<BillItem> items{
            itemOf(
                R"({"stock_id":103,"product_name":"Rice","qty":"2","rate":"110","inovicebatch":[{"batch_id":1,"batch_qty":2}]})"),
            itemOf(
                R"({"stock_id":102,"product_name":"Soap","qty":"3","rate":"100","gst_pct":"18"})"),
            itemOf(R"({"stock_id":104,"product_name":"Sugar","qty":"0.4","rate":"40"})")};
        QList<StockRow> stock;
        // Adds one stock row to the list. The sheet matches it to a bill item by stock_id and
        // takes the tracking type and the category from it.
        const auto row = [&stock](qint64 id, const char *tracking, qint64 category) {
            auto datum = std::make_shared<StockListDatum>();
            datum->stock_id = id;
            datum->tracking_type = QString::fromLatin1(tracking);
            datum->sub_category_id = category;
            stock << datum;
        };
        if (withStock) {
            row(103, "batch", 5);
            row(102, "none", 6);
            row(104, "none", 6);
        }
        // Soap is already on the return with 2 of its 3, so the sheet must open with it ticked at
        // 2 and not at the full 3.
        const ReturnLineItem current = ReturnLineItem::fromBillItem(items.at(1), std::nullopt, 2);
        SelectItemsFromBillSheet sheet(QStringLiteral("Bill #ORD-502"), items, {current}, stock);
        QCOMPARE(labelText(&sheet, QStringLiteral("itemSheetTitle")),
                 QStringLiteral("Select Items From Bill #ORD-502"));
        if (withStock) {
            sheet.resize(420, 560);
            QDir().mkpath(QStringLiteral(TANDIRO_BILLING_SHOTS));
            sheet.grab().save(QStringLiteral(TANDIRO_BILLING_SHOTS "/sale-return-item-sheet.png"));
        }
        // Rice alone is tracked by batch. Without stock rows nothing says so, and it is treated as
        // a plain item even though its bill row carries a batch.
        QCOMPARE(sheet.findChildren<QLabel *>(QStringLiteral("trackingTag")).size(),
                 withStock ? 1 : 0);
        // A batch item has no stepper of its own on the card, so knowing the stock leaves two plus
        // buttons for three items.
        QCOMPARE(sheet.findChildren<QPushButton *>(QStringLiteral("sheetPlus")).size(),
                 withStock ? 2 : 3);
        // ticked, quantity and listed go by the item's place in the list given to the sheet: 0 is
        // Rice, 1 Soap, 2 Sugar.
        QVERIFY(!sheet.ticked(0));
        QVERIFY(sheet.ticked(1));
        QCOMPARE(sheet.quantity(1), 2);
        QCOMPARE(sheet.quantity(2), 0);
        // "All" and one chip per sub-category, each "Uncategorized".
        QStringList chips;
        for (QPushButton *chip :
             sheet.findChildren<QPushButton *>(QStringLiteral("categoryChip"))) {
            chips << chip->text();
        }
        // Soap and Sugar share category 6, so three items give two category chips. With no stock
        // there are no categories, and even "All" is left out.
        QCOMPARE(chips, withStock ? (QStringList{"All", "Uncategorized", "Uncategorized"})
                                  : QStringList{});
        if (withStock) {
            // The filter is taken off again before the search is tried, so that the search result
            // depends on the text alone.
            sheet.setCategoryFilter(6);
            QCOMPARE(sheet.listed(), (QList<qsizetype>{1, 2}));
            sheet.setCategoryFilter(std::nullopt);
        }
        findIn<QLineEdit>(&sheet, QStringLiteral("itemSearch"))->setText(QStringLiteral("SUG"));
        QCOMPARE(sheet.listed(), (QList<qsizetype>{2}));

        // Ticked while filtered: the sugar line returns 1 and the rice line every batch.
        clickOn(
            findIn<QCheckBox>(sheet.findChildren<QWidget *>(QStringLiteral("returnItemCard")).at(2),
                              QStringLiteral("itemTick")));
        // Brings Rice back into the list before its box is clicked.
        findIn<QLineEdit>(&sheet, QStringLiteral("itemSearch"))->clear();
        clickOn(
            findIn<QCheckBox>(sheet.findChildren<QWidget *>(QStringLiteral("returnItemCard")).at(0),
                              QStringLiteral("itemTick")));
        // The ticks survive the filtering, and the lines come in the order of the bill: Rice is
        // first although Sugar was ticked before it.
        const QList<ReturnLineItem> lines = sheet.selectedLines();
        QCOMPARE(lines.size(), 3);
        QCOMPARE(kindOf(lines.at(0)),
                 withStock ? QStringLiteral("batch") : QStringLiteral("plain"));
        QCOMPARE(lines.at(1).returnQty, 2);
        QCOMPARE(lines.at(2).effectiveReturnQty(), 1);
    }

    // --- The editor

    // A party's sale bill, two items with one lowered, "Save Credit Note": the server sees
    // the lines, the sale in ref_bill_id and no order_id. A failed load on the way keeps
    // the return as it was, and a typed discount amount goes out as typed.
    void saveCreditNoteForAPartysSale() {
        SaleReturnCreateBill *editor = returnWithTwoItems();
        QVERIFY(editor);
        QCOMPARE(labelText(editor, QStringLiteral("saleBillLabel")),
                 QStringLiteral("Bill #ORD-502"));
        QCOMPARE(labelText(editor, QStringLiteral("partyName")), QStringLiteral("Asha Traders"));
        QCOMPARE(labelText(editor, QStringLiteral("partyContact")),
                 QStringLiteral("+91 9800000077"));
        QCOMPARE(labelText(editor, QStringLiteral("itemsHeading")),
                 QStringLiteral("Returned Items (2)"));
        // Rice 2 x 110 + 1 x 125, Soap 2 x 118: 581 of the 1643 the sale's items were
        // worth, so the share of its 20 off (7.07) and of its 0.40 down (0.14); its 30
        // delivery.
        QCOMPARE(labelText(editor, QStringLiteral("subtotalValue")),
                 QStringLiteral("\u20B9 581.00"));
        // The sale's 20 off, shared out: 20 x 581 / 1643 = 7.07. Total is then 581 - 7.07 + 30 =
        // 603.93, and the net total takes the 0.14 off as well, giving 603.79.
        QCOMPARE(editor->_discountAmtController()->text(), QStringLiteral("7.07"));
        QCOMPARE(labelText(editor, QStringLiteral("totalValue")), QStringLiteral("\u20B9 603.93"));
        QCOMPARE(labelText(editor, QStringLiteral("netTotalValue")),
                 QStringLiteral("\u20B9 603.79"));

        // The second batch is at what was billed.
        QList<QPushButton *> batchPlus = editor->findChildren<QPushButton *>("batchPlus");
        // Both buttons belong to Rice, one per batch. The second batch was billed 1 and already
        // returns 1, so one more is refused.
        QCOMPARE(batchPlus.size(), 2);
        clickOn(batchPlus.at(1));
        QCOMPARE(m_window->snackBar(),
                 QStringLiteral("Cannot return more than billed batch quantity"));

        // Another bill whose load fails: lines, ids and label stay. The load begins a turn
        // after the pick, behind a loading overlay that takes the keys: wait for it to end.
        bool loadBegan = false;
        // Notes whether a load was ever seen running. Testing for "not loading" alone would
        // succeed at once, before the load has even started.
        const QMetaObject::Connection loads =
            QObject::connect(&saleState(), &AddBusinesProvider::changed, editor,
                             [&loadBegan] { loadBegan = loadBegan || saleState().billLoading(); });
        QVERIFY(pickBill(editor, QStringLiteral("ORD-FAIL")));
        QTRY_VERIFY(loadBegan && !saleState().billLoading());
        // The handler writes to a local variable, so it is removed as soon as the wait is over.
        QObject::disconnect(loads);
        QTRY_COMPARE(editor->state().lines.size(), 2);
        // The id of the sale must not move to the bill that failed to load, or the note would be
        // saved against the wrong sale.
        QTRY_COMPARE(editor->state().saleBillId, std::optional<QString>(QStringLiteral("502")));
        QTRY_COMPARE(labelText(editor, QStringLiteral("saleBillLabel")),
                     QStringLiteral("Bill #ORD-502"));

        // 10 typed on 581 stays 10.00 (a rounded 1.72 % would take 9.99), whatever the
        // share was.
        FormTextField *amount = fieldNamed(editor, QStringLiteral("discountAmount"));
        QVERIFY(amount && amount->isVisible());
        // The field still holds the share of 7.07. Typing without clearing would add to that text
        // instead of replacing it.
        clearField(amount);
        typeInto(amount, QStringLiteral("10"));
        // 581 - 10 + 30 - 0.14 = 600.86: a typed discount replaces the share, while the round-off
        // keeps its own.
        QTRY_COMPARE(labelText(editor, QStringLiteral("netTotalValue")),
                     QStringLiteral("\u20B9 600.86"));
        // 10 of 581 is 1.7212 %, rounded for display. The amount must not be worked out again from
        // this figure.
        QCOMPARE(editor->_discountPctController()->text(), QStringLiteral("1.72"));
        m_window->shoot(QStringLiteral("sale-return-wide"));

        clickOn(findIn<QPushButton>(editor, QStringLiteral("saveCreditNote")));
        // The save is answered later, so the log is waited for before the server's list is read.
        // 9101 is the id this server scope gives to the first saved return.
        QTRY_VERIFY(m_screens.log.contains(QStringLiteral("after:9101")));
        const ordered_json saves = returnSaves();
        QCOMPARE(int(saves.size()), 1);
        const ordered_json &fields = saves[0]["fields"];
        QVERIFY2(saves[0]["refused"].is_null(), saves[0]["refused"].dump().c_str());
        QVERIFY(!fields.contains("order_id"));
        QCOMPARE(fields.value("ref_bill_id", ""), std::string("502"));
        QCOMPARE(fields.value("bill_type", ""), std::string("2"));
        QCOMPARE(fields.value("party_id", ""), std::string("77"));
        QCOMPARE(fields.value("payment_status", ""), std::string("cash"));
        QCOMPARE(fields.value("discount_value", ""), std::string("10.00"));
        // The round-off is sent in two parts, a sign and an amount without one, so 0.14 has to be
        // read together with the "-".
        QCOMPARE(fields.value("roundoff_type", ""), std::string("-"));
        QCOMPARE(fields.value("roundoff_amount", ""), std::string("0.14"));
        QCOMPARE(fields.value("total_amount", ""), std::string("600.86"));
        QCOMPARE(fields.value("invoice_time", ""), std::string("11:04:00"));
        QCOMPARE(fields.value("extra_charges[0][charge_name]", ""), std::string("Delivery"));
        // The form carries text only, so the products arrive as a JSON text and are parsed before
        // comparing.
        const ordered_json products =
            ordered_json::parse(fields.value("products", std::string("[]")));
        // Rice comes first, as on the sale, although Soap was clicked first. Its quantity is the
        // sum of its batches, 2 + 1, and its rate is the line's 110 while the second batch keeps
        // its own price of 125.
        const ordered_json expected = ordered_json::parse(R"([
            {"stock_id":103,"product_name":"Rice","quantity":"3","rate":110.00,"gst_pct":0,"hsn":"",
             "batch":[{"batch_id":1031,"batch_number":"B1031","qty":2,"unit":"pc","price":110.00},
                      {"batch_id":1032,"batch_number":"B1032","qty":1,"unit":"pc","price":125.00}]},
            {"stock_id":102,"product_name":"Soap","quantity":"2","rate":100.00,"gst_pct":18,"hsn":""}])");
        QVERIFY2(products == expected, products.dump().c_str());
    }

    // What a saved return took back is not offered again: ORD-502 sold Soap 3 and Rice 3;
    // after a return of Soap 2 and all the Rice, a new return of it offers Soap 1 and no
    // Rice, and steps no higher. A return the app cannot know of (saved elsewhere) is the
    // server's to refuse: nothing is kept.
    void aFurtherReturnOffersWhatIsLeft() {
        SaleReturnCreateBill *first = returnWithTwoItems();
        QVERIFY(first);
        clickOn(findIn<QPushButton>(first, QStringLiteral("saveCreditNote")));
        // The second return may start only once the first is saved, because what is left is worked
        // out from it.
        QTRY_VERIFY(m_screens.log.contains(QStringLiteral("after:9101")));

        // A fresh window with an empty editor; the pointer to the first editor must not be used
        // after this.
        m_window = std::make_unique<EditorWindow>();
        SaleReturnCreateBill *editor = openReturn({}, 1280);
        QVERIFY(editor);
        PartyListDatum party;
        party.id = 77;
        party.party_name = QStringLiteral("Asha Traders");
        saleState().setSelectedParty(party);
        QVERIFY(pickBill(editor, QStringLiteral("ORD-502")));
        SelectItemsFromBillSheet *sheet = openedItemSheet();
        QVERIFY(sheet);
        // All 3 of Rice went back with the first return, so there is no card for it, instead of a
        // card at 0. Phone was not part of that return and is still offered.
        QVERIFY(!cardOf(sheet, QStringLiteral("Rice")));
        QVERIFY(cardOf(sheet, QStringLiteral("Phone")));
        QWidget *soap = cardOf(sheet, QStringLiteral("Soap"));
        QVERIFY(soap);
        QCOMPARE(labelText(soap, QStringLiteral("sheetQty")), QStringLiteral("1"));
        // 1 is all that is left of the 3, so "+" changes nothing. The press still ticks the item:
        // no other step selects Soap, yet it is the line that gets added.
        clickOn(findIn<QPushButton>(soap, QStringLiteral("sheetPlus")));
        QCOMPARE(labelText(soap, QStringLiteral("sheetQty")), QStringLiteral("1"));
        clickOn(findIn<QPushButton>(sheet, QStringLiteral("addSelectedItems")));
        QTRY_COMPARE(editor->state().lines.size(), 1);
        QCOMPARE(editor->state().lines.at(0).productName, QStringLiteral("Soap"));
        // The billed quantity of the new line is what is left, not the 3 on the sale, so the
        // editor's steppers stop at 1 as well.
        QCOMPARE(editor->state().lines.at(0).billedQty, 1);

        // Another device's return is unknown here; the server counts both and refuses, and
        // the editor keeps its lines.
        SaleReturnTally::instance().clear();
        m_window = std::make_unique<EditorWindow>();
        SaleReturnCreateBill *again = returnWithTwoItems();
        QVERIFY(again);
        clickOn(findIn<QPushButton>(again, QStringLiteral("saveCreditNote")));
        // The refused save counts as a second request, so its arrival can be waited for although
        // no note comes of it.
        QTRY_COMPARE(int(returnSaves().size()), 2);
        const ordered_json saves = returnSaves();
        QVERIFY2(saves[1]["refused"].is_string(), saves.dump().c_str());
        // 9102 would be the id of a second stored note. The log still holds 9101 from the first
        // save, so the test asks for this id and not for an empty log.
        QVERIFY(!m_screens.log.contains(QStringLiteral("after:9102")));
        QCOMPARE(again->state().lines.size(), 2);
    }

    // The server refuses a return of more than the sale has left (another device's return
    // took the rest): its own message shows on the editor, which keeps its lines and opens
    // no bill view. The business state's notices reach the screen through the presenter
    // the app installs at start-up, installed here as well.
    void aRefusedReturnShowsTheServersMessage() {
        installNoticePresenter();
        // The presenter is global to the program. The guard takes it out on each way out of the
        // test, including the early return of a failed check, so later tests run without it.
        const auto uninstall = qScopeGuard([] { setNoticePresenter({}); });
        SaleReturnCreateBill *first = returnWithTwoItems();
        QVERIFY(first);
        clickOn(findIn<QPushButton>(first, QStringLiteral("saveCreditNote")));
        QTRY_VERIFY(m_screens.log.contains(QStringLiteral("after:9101")));

        // As in the test before: the app forgets the first return, so the refusal has to come from
        // the server.
        SaleReturnTally::instance().clear();
        m_window = std::make_unique<EditorWindow>();
        SaleReturnCreateBill *again = returnWithTwoItems();
        QVERIFY(again);
        clickOn(findIn<QPushButton>(again, QStringLiteral("saveCreditNote")));
        // 3 of Rice were sold and 3 have been returned, so 0 are left. The wait is needed because
        // the text arrives with the server's answer.
        QTRY_COMPARE(m_window->snackBar(), QStringLiteral("Only 0 Rice left to return on ORD-502"));
        const ordered_json saves = returnSaves();
        QCOMPARE(int(saves.size()), 2);
        QVERIFY2(saves[1]["refused"].is_string(), saves.dump().c_str());
        QVERIFY(!m_screens.log.contains(QStringLiteral("after:9102")));
        QCOMPARE(again->state().lines.size(), 2);
    }

    // The discount of a return stays within 0 % to 100 % and within the subtotal, on screen
    // and at the server: Rice and Soap 581, delivery 30, round-off cleared.
    void discountCaps_data() {
        // The amount in the field and the amount sent are separate columns, because they differ
        // once a typed amount is above the subtotal.
        QTest::addColumn<QString>("field");  // discountPercent or discountAmount
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shownAmount");
        QTest::addColumn<QString>("discountValue");
        QTest::addColumn<QString>("totalAmount");
        // 10 % of 581 is 58.10, and 581 - 58.10 + 30 = 552.90.
        QTest::newRow("10 %") << "discountPercent"
                              << "10"
                              << "58.10"
                              << "58.10"
                              << "552.90";
        // 150 % is held at 100 %, so the amount field shows 581.00, the items come to 0 and the 30
        // delivery is left.
        QTest::newRow("150 % is the whole subtotal") << "discountPercent"
                                                     << "150"
                                                     << "581.00"
                                                     << "581.00"
                                                     << "30.00";
        // What was typed stays in the field as 700, but no more than the subtotal of 581 is taken
        // off and sent.
        QTest::newRow("an amount above the subtotal") << "discountAmount"
                                                      << "700"
                                                      << "700"
                                                      << "581.00"
                                                      << "30.00";
    }
    void discountCaps() {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, shownAmount);
        QFETCH(QString, discountValue);
        QFETCH(QString, totalAmount);
        SaleReturnCreateBill *editor = returnWithTwoItems();
        QVERIFY(editor);
        // The editor opens with the sale's shares filled in. The round-off goes first so it cannot
        // blur the totals, then both discount fields, since a value in one is reflected in the
        // other.
        clearField(fieldNamed(editor, QStringLiteral("roundOffAmount")));
        clearField(fieldNamed(editor, QStringLiteral("discountAmount")));
        clearField(fieldNamed(editor, QStringLiteral("discountPercent")));
        typeInto(fieldNamed(editor, field), typed);
        QCOMPARE(editor->_discountAmtController()->text(), shownAmount);
        QTRY_COMPARE(labelText(editor, QStringLiteral("netTotalValue")),
                     QStringLiteral("\u20B9 ") + totalAmount);
        clickOn(findIn<QPushButton>(editor, QStringLiteral("saveCreditNote")));
        QTRY_VERIFY(m_screens.log.contains(QStringLiteral("after:9101")));
        const ordered_json saves = returnSaves();
        QCOMPARE(int(saves.size()), 1);
        const ordered_json &fields = saves[0]["fields"];
        QCOMPARE(QString::fromStdString(fields.value("discount_value", "")), discountValue);
        QCOMPARE(QString::fromStdString(fields.value("total_amount", "")), totalAmount);
    }

    // A net total below 0 (a round-off taken off more than is left) is refused, as on the
    // other bills, and nothing is sent.
    void aNegativeNetTotalIsRefused() {
        SaleReturnCreateBill *editor = returnWithTwoItems();
        QVERIFY(editor);
        clearField(fieldNamed(editor, QStringLiteral("discountAmount")));
        // A discount of the whole subtotal brings the items to 0, and 30 for delivery remains. The
        // round-off keeps the minus it took over from the sale, so 40 more gives 30 - 40 = -10.
        typeInto(fieldNamed(editor, QStringLiteral("discountAmount")), QStringLiteral("581"));
        clearField(fieldNamed(editor, QStringLiteral("roundOffAmount")));
        typeInto(fieldNamed(editor, QStringLiteral("roundOffAmount")), QStringLiteral("40"));
        QTRY_COMPARE(labelText(editor, QStringLiteral("netTotalValue")),
                     QStringLiteral("\u20B9 -10.00"));
        clickOn(findIn<QPushButton>(editor, QStringLiteral("saveCreditNote")));
        QTRY_VERIFY(
            m_window->snackBar().startsWith(QStringLiteral("The net total cannot be below")));
        QTest::qWait(100);  // nothing is to be sent: a bounded look
        // Read after a short wait, since a save sent by mistake would need a moment to reach the
        // server.
        QCOMPARE(int(returnSaves().size()), 0);
    }

    // Narrow window: the same editor with its lines, for a look.
    void narrowEditorPicture() {
        SaleReturnCreateBill *editor = returnWithTwoItems(420);
        QVERIFY(editor);
        m_window->shoot(QStringLiteral("sale-return-narrow"));
        // The window is 420 wide instead of 1280. The net total is the same, so the layout has no
        // effect on the figures.
        QCOMPARE(labelText(editor, QStringLiteral("netTotalValue")),
                 QStringLiteral("\u20B9 603.79"));
    }

    // A saved credit note opened by its bill card's edit: its date, note, refund method and
    // sale stay, and the save names the note itself in order_id.
    void editKeepsStoredValues() {
        // The list names the referred sale by its order id.
        commontest::Outcome<bool> listed;
        saleState().getgetbilllist(business::BillListQuery{}, nullptr, listed.completion());
        QVERIFY(listed.wait() && listed.value == true);
        commontest::Outcome<bool> loaded;
        // The note is loaded by its order id, RET-9001, while the save below names it by its
        // numeric id, 9001.
        saleState().getgetbill(QStringLiteral("RET-9001"), nullptr, loaded.completion());
        QVERIFY(loaded.wait() && loaded.value == true);
        // Copies the loaded note into the shared state. It has to come before the editor is
        // opened, because editingBillId is read from that state on the next line.
        saleState().prefillInvoiceForEdit(*saleState().billDetails());
        SaleReturnCreateBill *editor =
            openReturn(BillEditorArgs{true, saleState().editingBillId()}, 420);
        QVERIFY(editor);
        // The button shows the day first, so this is 10 February; the save sends the same day as
        // 2025-02-10.
        QCOMPARE(findIn<QPushButton>(editor, QStringLiteral("returnDate"))->text(),
                 QStringLiteral("10/02/2025"));
        QCOMPARE(editor->_notesController()->text(), QStringLiteral("Damaged on arrival"));
        QCOMPARE(labelText(editor, QStringLiteral("refundMethod")), QStringLiteral("Upi"));
        QCOMPARE(labelText(editor, QStringLiteral("saleBillLabel")),
                 QStringLiteral("Bill #ORD-502"));
        QCOMPARE(editor->state().lines.size(), 1);
        // The limit of an edited line is the 2 stored in the note, not the quantity on the sale it
        // refers to.
        QCOMPARE(editor->state().lines.first().billedQty, 2);
        // An edit can only lower what the note holds.
        clickOn(findIn<QPushButton>(editor, QStringLiteral("linePlus")));
        QCOMPARE(m_window->snackBar(), QStringLiteral("Cannot return more than billed quantity"));
        // Lowers the line from 2 to 1, the quantity expected in the save.
        clickOn(findIn<QPushButton>(editor, QStringLiteral("lineMinus")));

        clickOn(findIn<QPushButton>(editor, QStringLiteral("saveCreditNote")));
        // The id is the note's own: the save changed the existing note and did not create a new
        // one.
        QTRY_VERIFY(m_screens.log.contains(QStringLiteral("after:9001")));
        const ordered_json saves = returnSaves();
        QCOMPARE(int(saves.size()), 1);
        QVERIFY2(saves[0]["refused"].is_null(), saves[0]["refused"].dump().c_str());
        const ordered_json &fields = saves[0]["fields"];
        QCOMPARE(fields.value("order_id", ""), std::string("9001"));
        QCOMPARE(fields.value("ref_bill_id", ""), std::string("502"));
        QCOMPARE(fields.value("invoice_date", ""), std::string("2025-02-10"));
        QCOMPARE(fields.value("note", ""), std::string("Damaged on arrival"));
        // The method is shown with a capital as "Upi" and sent in lower case.
        QCOMPARE(fields.value("payment_status", ""), std::string("upi"));
        QCOMPARE(ordered_json::parse(fields.value("products", std::string("[]")))[0].value(
                     "quantity", ""),
                 std::string("1"));
    }

    // Nothing is sent without a line; a new return starts with the walk-in customer, who
    // is sent as party 0.
    void refusalsAndWalkIn() {
        SaleReturnCreateBill *editor = openReturn({});
        QVERIFY(editor);
        QCOMPARE(labelText(editor, QStringLiteral("partyName")),
                 QStringLiteral("Walk In Customer"));
        QCOMPARE(labelText(editor, QStringLiteral("partyContact")), QString());
        QCOMPARE(labelText(editor, QStringLiteral("saleBillLabel")),
                 QStringLiteral("Select Bill No."));
        clickOn(findIn<QPushButton>(editor, QStringLiteral("saveCreditNote")));
        // The refusal comes from the editor itself, before anything is sent, so the message is
        // there right after the click.
        QCOMPARE(m_window->snackBar(), QStringLiteral("Please add at least one returned item"));
        QCOMPARE(int(returnSaves().size()), 0);

        QVERIFY(pickBill(editor, QStringLiteral("ORD-501")));
        SelectItemsFromBillSheet *sheet = openedItemSheet();
        QVERIFY(sheet);
        // Ticks the first item of the sheet; which one it is does not matter here, one line is
        // enough to allow the save.
        clickOn(findIn<QCheckBox>(sheet, QStringLiteral("itemTick")));
        clickOn(findIn<QPushButton>(sheet, QStringLiteral("addSelectedItems")));
        QTRY_COMPARE(editor->state().lines.size(), 1);
        clickOn(findIn<QPushButton>(editor, QStringLiteral("saveCreditNote")));
        QTRY_VERIFY(m_screens.log.contains(QStringLiteral("after:9101")));
        const ordered_json saves = returnSaves();
        QCOMPARE(int(saves.size()), 1);
        const ordered_json &fields = saves[0]["fields"];
        QCOMPARE(fields.value("party_id", ""), std::string("0"));
        QCOMPARE(fields.value("ref_bill_id", ""), std::string("501"));
        // order_id marks an edit of a stored note, so a new return must leave it out altogether,
        // not send it empty.
        QVERIFY(!fields.contains("order_id"));
    }
};

// Supplies main with a widget application. The class is declared in this source file, so the code
// moc generates for it has to be included below, or Q_OBJECT would not link.
QTEST_MAIN(SaleReturnTest)
#include "test_sale_return.moc"
