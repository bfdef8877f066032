/*
 * Drives the purchase bill editor, its totals, its save request and its code scanning against the
 * shared cart state and a test server. Each test call gets a new window, freshly loaded rows and
 * hooks that replace sheets, pickers, the camera and the clock with recorders or ready answers.
 * The usual path is to open an editor, fill the cart through the state, click or type, and read
 * labels, the logs or what the server received. The cart must be filled after a new purchase is
 * opened, because opening one empties it. An edit goes the other way: load, prefill, then open.
 */
#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "billing/BillDiscountRule.h"
#include "billing/BillingScreens.h"
#include "billing/PurchaseBillHooks.h"
#include "billing/PurchaseBillSave.h"
#include "billing/PurchaseInvoiceCreateBill.h"
#include "billing/PurchaseItemsCard.h"
#include "billing/PurchaseTotals.h"
#include "billing/SaleBillTestSupport.h"
#include "billing/SaleCodeScan.h"
#include "billing/SaleScanHooks.h"
#include "billing/tables/BillEditorScreens.h"
#include "components/TextEditingController.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "shared/ManualTimers.h"

using namespace salebilltest;
using carttest::cartRow;

namespace {

// Stored as the token and passed to each reset, cart load, scripted reply and query of received
// saves, so all of them have to use this one value.
const QString kPurchaseToken = QStringLiteral("purchase-bill-test");
// Expected back as text in the bussiness_id field of the save.
constexpr qint64 kPurchaseBusiness = 7335;

// The cart rows with purchase prices and codes: tea 40 (barcode 8901001, SKU T-1), soap 90
// (SKU SHARED), rice by batch at 95 with its first batch sold out and bought at 92, sugar
// (barcode SHARED), a phone with serials.
ordered_json purchaseRows() {
    // Changes the common rows by position, so it depends on their order: 0 is stock 101, 1 is 102,
    // 2 is 103 and 5 is 106. SHARED is put on two rows, as a SKU on an earlier one and as a
    // barcode on a later one, to show which of them a scan takes.
    ordered_json rows = carttest::cartRows();
    rows[0]["barcode"] = "8901001";
    rows[0]["sku"] = "T-1";
    rows[1]["barcode"] = "5550001";
    rows[1]["sku"] = "SHARED";
    rows[2]["purchase_price"] = "95";
    rows[2]["barcode"] = "8903003";
    rows[2]["batches"][0]["expiry_date"] = "2027-01-31";
    // Nothing is left of this batch, yet a purchase must be able to add to it. The tests below
    // rely on that.
    rows[2]["batches"][0]["qty_remaining"] = 0;
    rows[2]["batches"][0]["purchase_price"] = "92";
    rows[3]["barcode"] = "SHARED";
    rows[5]["barcode"] = "8906006";
    // Gives the phone a cess besides its GST, so that the tests can see that the GST label does
    // not count it in.
    rows[5]["cess_percent"] = 1;
    return rows;
}

// The 3 asks for a purchase editor, the same number that the state then shows as its bill mode.
// The arguments are captured by value, so the factory does not depend on the caller's copy.
// Another kind of screen gives null, which the callers check.
PurchaseInvoiceCreateBill *purchaseEditorOf(EditorWindow &window, const BillEditorArgs &args,
                                            int width) {
    return window.openEditor<PurchaseInvoiceCreateBill>(
        QStringLiteral("PurchaseInvoiceCreateBill"),
        [args] {
            return qobject_cast<PurchaseInvoiceCreateBill *>(makeBillEditor(3, args).screen);
        },
        width);
}

// No tax slab is set, so a charge made here counts with its bare amount: 100 adds 100.
AdditionalChargeItem purchaseCharge(const QString &name, const QString &amount) {
    AdditionalChargeItem charge;
    charge.name = name;
    charge.amountText = amount;
    return charge;
}

// Returns what the purchase endpoint recorded, including the attached files. An answer that is not
// an object gives an empty array, so that the caller's size check fails instead of an access to a
// missing key.
ordered_json purchaseSeen(const QString &token) {
    const ordered_json answer =
        commontest::call(HttpMethod::get, QStringLiteral("test/purchasebill/seen"),
                         ordered_json{{"token", token.toStdString()}});
    return answer.is_object() ? answer.value("requests", ordered_json::array())
                              : ordered_json::array();
}

// Keeps a field that was not sent apart from one sent empty, which would look the same as plain
// text. A value that is not a JSON string makes get() throw.
QString fieldOf(const ordered_json &request, const char *name) {
    const ordered_json &fields = request["fields"];
    return fields.contains(name) ? QString::fromStdString(fields[name].get<std::string>())
                                 : QStringLiteral("<absent>");
}

}  // namespace

// The cart state is shared by all tests here, and the hooks are global with lambdas that capture
// this object. That is why init() sets up both from scratch before each call.
class PurchaseBillTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Held by pointer so that each test can have its own window, and so that cleanup() can destroy
    // the editor at a chosen moment.
    std::unique_ptr<EditorWindow> m_window;
    // Records what the state does after a save, as entries such as "after:90001".
    carttest::SaveScreensLog m_screens;
    // The sheets asked for, in order, as the kind and the stock id: "batch:103" or "serial:106".
    QStringList m_sheets;
    // Taken from the editor when it builds its camera view. Calling it plays a scanned code, so
    // the scanner has to be switched on first.
    std::function<void(const QString &)> m_cameraCode;

    // Takes the index-th widget of that name, for names that recur on each line, and runs the
    // queue so that the result can be read at once. A widget that is not found fails the test, but
    // QVERIFY2 returns only from this helper and the caller's next line still runs.
    void click(QWidget *root, const char *name, int index = 0) {
        const QList<QWidget *> found = root->findChildren<QWidget *>(QString::fromLatin1(name));
        QVERIFY2(index < found.size(), name);
        QWidget *widget = found.at(index);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        widgetwaits::runQueued();
    }

    PurchaseInvoiceCreateBill *openNew(int width = 1280) {
        return purchaseEditorOf(*m_window, BillEditorArgs{}, width);
    }

    // Tea x5 at 40 and a charge of 100: a discount base of 300.
    PurchaseInvoiceCreateBill *openWithBase300() {
        PurchaseInvoiceCreateBill *editor = openNew();
        if (editor) {
            // Filled after opening, because opening a new purchase would empty the cart again. 5 x
            // 40 is 200, and the untaxed charge makes it 300.
            saleState().setBillQtyOfRow(cartRow(saleState(), 101), Decimal::fromWhole(5));
            saleState().setAdditionalCharges({purchaseCharge("Freight", "100")});
            widgetwaits::runQueued();
        }
        return editor;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // The store is pointed at the temporary directory before the token is written to it.
        PrefStore::init(m_dir.filePath("preferences.json"));
        PrefUtils::setToken(kPurchaseToken);
        registerBillingScreens();
    }

    void init() {
        // Removes the hooks of the test before, such as its pickers, and only then are the ones
        // common to all tests put in.
        resetPurchaseBillHooks();
        m_sheets.clear();
        // The row's id is dereferenced without a check, so these recorders suit only rows that
        // have a stock id.
        purchaseBillHooks().openBatchSheet = [this](QWidget *, const StockRow &row) {
            m_sheets << QStringLiteral("batch:%1").arg(*row->stock_id);
        };
        purchaseBillHooks().openSerialSheet = [this](QWidget *, const StockRow &row) {
            m_sheets << QStringLiteral("serial:%1").arg(*row->stock_id);
        };
        // A clock that stands still makes the saved time predictable. Its 41 seconds are there to
        // show that the save drops them: it sends 09:07:00.
        purchaseBillHooks().clock = [] { return QDateTime(QDate(2024, 3, 9), QTime(9, 7, 41)); };
        // Stands in for the camera: it keeps the callback for the test and returns an empty
        // widget, owned by the parent it is given.
        saleScanHooks().cameraView = [this](QWidget *parent,
                                            std::function<void(const QString &)> onCode) {
            m_cameraCode = std::move(onCode);
            return new QWidget(parent);
        };
        // The log is emptied before it is attached again, so it holds only the entries of the
        // coming test.
        m_screens.log.clear();
        m_screens.attach(saleState());
        cataloguetest::reset(kPurchaseToken);
        carttest::resetSaves(kPurchaseToken);
        // The purchase endpoint keeps its own record besides the list of saves, so it needs a
        // reset of its own.
        commontest::call(HttpMethod::post, QStringLiteral("test/purchasebill/reset"),
                         ordered_json{{"token", kPurchaseToken.toStdString()}});
        MybusinessDatum business;
        business.id = kPurchaseBusiness;
        business.business_id = kPurchaseBusiness;
        saleState().setSelectedBusiness(business);
        // The rows with purchase prices and codes take the place of the default ones; without them
        // the scans and the prices below would find nothing to match.
        QVERIFY(carttest::loadCart(saleState(), kPurchaseToken, purchaseRows()));
        m_window = std::make_unique<EditorWindow>();
    }
    // Runs after a failed test too. The window goes first, and the editor with it, so that no
    // editor is left when the camera hook is taken away.
    void cleanup() {
        m_window.reset();
        saleScanHooks().cameraView = nullptr;
    }

    // The line price: a typed purchase price above 0, else the catalogue's, else 0.
    void linePrice_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("catalogue");
        QTest::addColumn<QString>("price");
        // Prices are compared as formatted text, so 55.5 has to come out with two decimals.
        QTest::newRow("typed") << "55.5"
                               << "40"
                               << "55.50";
        QTest::newRow("empty") << ""
                               << "40"
                               << "40.00";
        QTest::newRow("zero") << "0"
                              << "40"
                              << "40.00";
        QTest::newRow("negative") << "-3"
                                  << "40"
                                  << "40.00";
        // An empty catalogue text does not parse and leaves the price unset, which must end as 0
        // and not as an error.
        QTest::newRow("neither") << ""
                                 << ""
                                 << "0.00";
    }
    void linePrice() {
        QFETCH(QString, typed);
        QFETCH(QString, catalogue);
        QFETCH(QString, price);
        // A bare row is enough, as the rule reads the price from the row and needs neither the
        // cart nor an editor.
        StockListDatum row;
        row.CustomsalepurchasePrice = typed;
        row.purchasePrice = Decimal::parse(catalogue);
        QCOMPARE(purchasetotals::_fmt(purchasetotals::_effectivePrice(row)), price);
    }

    // The figures on a base of 300 as the two discount fields and the round-off move them.
    // A typed amount is taken as typed (100 stays 100.00); a percentage counts within 0 and
    // 100 while its field keeps what was typed.
    void totals_data() {
        // percent and amount are what is typed, at most one of them in a row; the Shown columns
        // are what both fields hold afterwards. The field that was typed into keeps its text and
        // the other one is worked out from the base of 300.
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("roundOffOpen");
        QTest::addColumn<bool>("plus");
        QTest::addColumn<QString>("roundOff");
        QTest::addColumn<QString>("percentShown");
        QTest::addColumn<QString>("amountShown");
        QTest::addColumn<QString>("net");
        QTest::newRow("percent 10") << "10"
                                    << "" << false << false << ""
                                    << "10"
                                    << "30.00"
                                    << "270.00";
        // Counts as 100 %, so the discount is the entire 300 and the net stops at 0.
        QTest::newRow("percent 150 takes the base") << "150"
                                                    << "" << false << false << ""
                                                    << "150"
                                                    << "300.00"
                                                    << "0.00";
        QTest::newRow("percent -5 takes nothing") << "-5"
                                                  << "" << false << false << ""
                                                  << "-5"
                                                  << "0.00"
                                                  << "300.00";
        // 100 of 300 is 33.33 %. Working back from that rounded figure would give 99.99, so the
        // typed amount itself has to be the one that counts.
        QTest::newRow("typed amount stays as typed") << ""
                                                     << "100" << false << false << ""
                                                     << "33.33"
                                                     << "100"
                                                     << "200.00";
        // The percentage field mirrors the sign, -20 / 300 = -6.67 %, but the discount counted is
        // 0, so a negative amount cannot raise the bill.
        QTest::newRow("negative amount leaves the base") << ""
                                                         << "-20" << false << false << ""
                                                         << "-6.67"
                                                         << "-20"
                                                         << "300.00";
        // 400 / 300 shows as 133.33 %, while the discount counted stops at the base: the net is
        // 0.00 and not -100.00.
        QTest::newRow("amount above the base") << ""
                                               << "400" << false << false << ""
                                               << "133.33"
                                               << "400"
                                               << "0.00";
        QTest::newRow("round-off up") << ""
                                      << "" << true << true << "0.40"
                                      << ""
                                      << ""
                                      << "300.40";
        // The limit holds for the discount only. 300 - 297 leaves 3, and a round-off of 5 takes it
        // to -2. The editor shows such a net; it is the save that refuses it.
        QTest::newRow("round-off down past the rest") << ""
                                                      << "297" << true << false << "5"
                                                      << "99.00"
                                                      << "297"
                                                      << "-2.00";
        // The 5 stays in its field but is left out while the section is closed, unlike a discount,
        // which counts even when collapsed.
        QTest::newRow("collapsed round-off counts nothing") << ""
                                                            << "" << false << false << "5"
                                                            << ""
                                                            << ""
                                                            << "300.00";
    }
    void totals() {
        QFETCH(QString, percent);
        QFETCH(QString, amount);
        QFETCH(bool, roundOffOpen);
        QFETCH(bool, plus);
        QFETCH(QString, roundOff);
        QFETCH(QString, percentShown);
        QFETCH(QString, amountShown);
        QFETCH(QString, net);
        PurchaseInvoiceCreateBill *editor = openWithBase300();
        QVERIFY(editor);
        // Only the field under test is written, since each of the two fields fills in the other.
        if (!percent.isEmpty()) {
            editor->_discountPctController()->setText(percent);
        }
        if (!amount.isEmpty()) {
            editor->_discountAmtController()->setText(amount);
        }
        // The flags are plain values, so they are set before the text: whatever is recalculated
        // when the text changes then sees the right sign and an open section.
        editor->state()._roundOffOpen = roundOffOpen;
        editor->state()._roundOffPlus = plus;
        editor->_roundOffController()->setText(roundOff);
        QTRY_COMPARE(editor->_baseBeforeDiscount(), Decimal::fromWhole(300));
        QTRY_COMPARE(editor->_discountPctController()->text(), percentShown);
        QTRY_COMPARE(editor->_discountAmtController()->text(), amountShown);
        QTRY_COMPARE(purchasetotals::_fmt(editor->_grandTotal()), net);
        QTRY_COMPARE(labelText(editor, "netTotalValue"), QStringLiteral("\u20B9 ") + net);
        // The total stands before discount and round-off and the subtotal before the charges as
        // well, so these two stay at 300 and 200 in each data row.
        QTRY_COMPARE(labelText(editor, "totalValue"), QStringLiteral("\u20B9 300.00"));
        QTRY_COMPARE(labelText(editor, "subtotalValue"), QStringLiteral("\u20B9 200.00"));
    }

    // Collapsing the charges or the discount changes no figure; a set percentage follows a
    // new line.
    void collapsedSectionsStillCount() {
        // Starts from the base of 300, on which 10 % takes 30.
        PurchaseInvoiceCreateBill *editor = openWithBase300();
        QVERIFY(editor);
        click(editor, "chargesHeader");  // opens; the charge is there already
        QVERIFY(editor->state()._chargesOpen);
        click(editor, "discountHeader");
        typeInto(fieldNamed(editor, "discountPercent"), QStringLiteral("10"));
        QCOMPARE(labelText(editor, "netTotalValue"), QStringLiteral("\u20B9 270.00"));
        click(editor, "chargesHeader");
        click(editor, "discountHeader");
        QVERIFY(!editor->state()._chargesOpen && !editor->state()._discountOpen);
        QCOMPARE(labelText(editor, "netTotalValue"), QStringLiteral("\u20B9 270.00"));
        // The base grows to 390 and the discount with it, to 39, which leaves 351. A discount kept
        // as the amount of 30 would give 360.
        saleState().updateqtyOfRow(cartRow(saleState(), 102), true);  // soap at 90
        QTRY_COMPARE(labelText(editor, "netTotalValue"), QStringLiteral("\u20B9 351.00"));
        // The discount row's delete keeps the charges (the sale's takes them).
        click(editor, "discountHeader");
        click(editor, "discountDelete");
        QCOMPARE(saleState().additionalCharges().size(), qsizetype(1));
        // With the discount gone the full base counts: tea 200, soap 90 and freight 100.
        QCOMPARE(labelText(editor, "netTotalValue"), QStringLiteral("\u20B9 390.00"));
    }

    // A new purchase starts from nothing, whatever an earlier bill left in the cart.
    void newPurchaseResetsTheWholeCart() {
        AddBusinesProvider &state = saleState();
        // The leftovers come from a sale, in mode 1, so the test also covers the change from one
        // kind of bill to the other.
        state.setBillMode(1);
        const StockRow tea = cartRow(state, 101);
        state.updateqtyOfRow(tea, true);
        state.selectUnitOfRow(tea, tea->units.at(1));  // the box at 480
        // The typed price and the serial's flag are set on the rows directly, so the reset has to
        // go through the rows and not just empty the state's list of items.
        tea->CustomsalepurchasePrice = QStringLiteral("55");
        const StockRow rice = cartRow(state, 103);
        state.changeBatchQty(rice->batches[0], 1, &rice->units.at(0), *rice);
        const StockRow phone = cartRow(state, 106);
        phone->imei[0].isSelected = true;
        state.setBillQtyOfRow(phone, Decimal::fromWhole(1));
        state.setAdditionalCharges({purchaseCharge("Old", "20")});
        PartyListDatum party;
        party.id = 9;
        party.party_name = QStringLiteral("Old Party");
        state.setSelectedParty(party);
        // Without this the checks below could pass on a cart that never held anything.
        QVERIFY(!state.billItems().isEmpty());

        PurchaseInvoiceCreateBill *editor = openNew();
        QVERIFY(editor);
        QCOMPARE(state.billMode(), 3);
        QVERIFY(state.billItems().isEmpty());
        // A purchase starts with no party at all, so that saving without one can be refused.
        QVERIFY(!state.selectedParty());
        QVERIFY(state.additionalCharges().isEmpty());
        QCOMPARE(state.subtotal(), Decimal());
        QVERIFY(!tea->units.at(0).selected && !tea->units.at(1).selected);
        // The typed 55 is replaced by the catalogue's purchase price, written with two decimals.
        QCOMPARE(tea->CustomsalepurchasePrice.value_or(QString()), QStringLiteral("40.00"));
        // An unset quantity and a quantity of 0 both pass: either way nothing of the batch is
        // counted.
        QCOMPARE(rice->batches.at(0).selectedQty.value_or(0), 0);
        QVERIFY(!phone->imei.at(0).isSelected);
        QCOMPARE(labelText(editor, "supplierName"), QStringLiteral("Select Supplier"));
        QCOMPARE(labelText(editor, "purchasedTitle"), QStringLiteral("Purchased Items (0)"));
        QCOMPARE(labelText(editor, "netTotalValue"), QStringLiteral("\u20B9 0.00"));
        // The three sections start closed, as there is nothing in them; a prefilled edit opens
        // them instead.
        QVERIFY(!editor->state()._chargesOpen && !editor->state()._discountOpen &&
                !editor->state()._roundOffOpen);
    }

    // The checks in their order; nothing reaches the server.
    void refusals_data() {
        QTest::addColumn<bool>("line");
        QTest::addColumn<bool>("supplier");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("message");
        // Both the item and the supplier are missing here, and the message about the item must
        // win.
        QTest::newRow("nothing") << false << false << ""
                                 << "Please add at least one item";
        QTest::newRow("a line, no supplier") << true << false << ""
                                             << "Please select a Supplier";
        // Tea at 40 less 38 leaves 2, and the round-off of 5 below takes it to -3.00. The message
        // names the figure, so the sum is checked together with the refusal.
        QTest::newRow("round-off below 0")
            << true << true << "38"
            << "The net total cannot be below \u20B9 0.00 (it is \u20B9 -3.00): lower the "
               "discount or the round-off";
    }
    void refusals() {
        QFETCH(bool, line);
        QFETCH(bool, supplier);
        QFETCH(QString, amount);
        QFETCH(QString, message);
        PurchaseInvoiceCreateBill *editor = openNew();
        QVERIFY(editor);
        if (line) {
            saleState().updateqtyOfRow(cartRow(saleState(), 101), true);
        }
        if (supplier) {
            PartyListDatum party;
            party.id = 77;
            party.party_name = QStringLiteral("Mehta Wholesale");
            saleState().setSelectedParty(party);
        }
        if (!amount.isEmpty()) {
            editor->_discountAmtController()->setText(amount);
            // Only the section is opened. The sign is left as a new bill has it, which is minus.
            editor->state()._roundOffOpen = true;
            editor->_roundOffController()->setText(QStringLiteral("5"));
        }
        widgetwaits::runQueued();
        click(editor, "savePurchaseBill");
        QCOMPARE(m_window->snackBar(), message);
        QTest::qWait(100);  // nothing is to be sent: a bounded look
        // The message alone does not prove that the save stopped, so the server's own list is read
        // as well.
        QVERIFY(carttest::savesSeen(kPurchaseToken).empty());
    }

    // What the editor hands to the save, from the values read at that moment.
    void request_data() {
        QTest::addColumn<bool>("roundOffOpen");
        QTest::addColumn<QString>("invoiceNumber");
        QTest::addColumn<QString>("billId");
        QTest::addColumn<QStringList>("expected");
        // A collapsed round-off is sent as two empty texts although a 5 is typed, while a number
        // made of blanks is not set at all.
        QTest::newRow("collapsed round-off, blank number")
            << false << "  "
            << "" << QStringList{"roundoff=", "type=", "number=<none>", "order=<none>"};
        // The typed 5 gets two decimals, the blanks around the number are cut, and the sign is
        // minus because plus was not chosen.
        QTest::newRow("open round-off, a number, an edit")
            << true << " INV-9 "
            << "90007" << QStringList{"roundoff=5.00", "type=-", "number=INV-9", "order=90007"};
    }
    void request() {
        QFETCH(bool, roundOffOpen);
        QFETCH(QString, invoiceNumber);
        QFETCH(QString, billId);
        QFETCH(QStringList, expected);
        // The request is built from plain values, with no editor or server involved, so each rule
        // can be checked by itself.
        purchasesave::PurchaseSaveValues v;
        v.discount = Decimal::fromWhole(100);
        v.netTotal = Decimal::fromWhole(900);
        v.roundOffOpen = roundOffOpen;
        v.roundOffText = QStringLiteral("5");
        v.billDate = QDate(2024, 3, 5);
        v.savedAt = QTime(9, 7, 41);
        v.note = QStringLiteral("  fragile  ");
        // An empty column stands for a new purchase, which has no order id at all rather than an
        // empty one.
        v.billId = billId.isEmpty() ? std::nullopt : std::optional<QString>(billId);
        v.businessId = QStringLiteral("7335");
        // No supplier goes out as "0", not as an empty party id.
        v.supplierId = 0;
        v.invoiceNumber = invoiceNumber;
        const business::InvoiceAddRequest r = purchasesave::purchaseRequest(v);
        // The extra parentheses keep the commas inside the braces from being taken as arguments of
        // the macro. The seconds of the time are dropped and the note is trimmed.
        QCOMPARE((QStringList{r.billType, r.payment_mode, r.payment_status.value_or(""),
                              r.selectedPaymentMode, r.gst_type, r.receivedAmount, r.collectAmount,
                              r.discount, r.total_amount, r.invoice_date, r.invoice_time,
                              r.note.value_or(""), r.party_id, r.utr}),
                 (QStringList{"3", "1", "due", "due", "cgst_sgst", "0", "0", "100.00", "900.00",
                              "2024-03-05", "09:07:00", "fragile", "0", ""}));
        const QStringList got{QStringLiteral("roundoff=") + r.roundoff_amount.value_or("<none>"),
                              QStringLiteral("type=") + r.roundoff_type.value_or("<none>"),
                              QStringLiteral("number=") + r.invoice_number.value_or("<none>"),
                              QStringLiteral("order=") + r.order_id.value_or("<none>")};
        QCOMPARE(got, expected);
        // The isEdit flag stays off in the edit row too: here only the order id tells an edit from
        // a new purchase.
        QVERIFY(!r.isEdit && !r.id && !r.party_name && !r.party_mobileno);
    }

    // A supplier picked in the party picker, two items (one by batch), a charge, an attached
    // photo and the supplier's invoice number, saved against the test server.
    void savesAPurchaseWithItsDocument() {
        PurchaseInvoiceCreateBill *editor = openNew();
        QVERIFY(editor);
        PartyListDatum supplier;
        supplier.id = 77;
        supplier.party_name = QStringLiteral("Mehta Wholesale");
        supplier.contact_number = QStringLiteral("9800000002");
        // Answers at once, so the supplier is in place when the click returns. The supplier is
        // captured by value because the hook stays installed after this function has ended.
        purchaseBillHooks().pickSupplier =
            [supplier](QWidget *, std::function<void(const std::optional<PartyListDatum> &)> done) {
                done(supplier);
            };
        const QString photo = m_dir.filePath(QStringLiteral("delivery.png"));
        QImage picture(64, 40, QImage::Format_RGB32);
        picture.fill(QColor(0x3F, 0x51, 0xB5));
        // A real picture is written, since its bytes are compared further down with what the
        // server received.
        QVERIFY(picture.save(photo));
        purchaseBillHooks().pickAttachment =
            [photo](QWidget *, std::function<void(const std::optional<QString> &)> done) {
                done(photo);
            };

        AddBusinesProvider &state = saleState();
        // Each call adds one piece, so two calls make the quantity 2.
        state.updateqtyOfRow(cartRow(state, 101), true);
        state.updateqtyOfRow(cartRow(state, 101), true);
        const StockRow rice = cartRow(state, 103);
        // This batch is sold out. In a purchase it still takes pieces, because they are coming in
        // and not going out.
        state.changeBatchQty(rice->batches[0], 1, &rice->units.at(0), *rice);
        state.changeBatchQty(rice->batches[0], 1, &rice->units.at(0), *rice);
        state.setAdditionalCharges({purchaseCharge("Freight", "50")});
        click(editor, "changeSupplier");
        QCOMPARE(labelText(editor, "supplierName"), QStringLiteral("Mehta Wholesale"));
        // The country code is added for display only: the supplier was given without it.
        QCOMPARE(labelText(editor, "supplierContact"), QStringLiteral("+91 9800000002"));
        click(editor, "attachBox");
        QCOMPARE(labelText(editor, "attachType"), QStringLiteral("Image"));
        QCOMPARE(labelText(editor, "attachName"), QStringLiteral("delivery.png"));
        // The object name belongs to a wrapping widget, so the input is looked up inside it.
        typeInto(fieldNamed(editor->findChild<QWidget *>("supplierInvoiceNo"), QString()),
                 QStringLiteral("SUP-4471"));
        // A day other than the clock's, so the save shows that the picked date is sent and not the
        // current one. The time still comes from the clock.
        editor->setBillDate(QDate(2024, 3, 5));
        // Tea 2 x 40, rice 2 x 92 (what its sold-out batch is bought at, not its sale price
        // of 110) and freight 50.
        QCOMPARE(labelText(editor, "netTotalValue"), QStringLiteral("\u20B9 314.00"));

        // Connected before the click so that a save that ends during it is recorded too.
        QSignalSpy finished(editor, &PurchaseInvoiceCreateBill::saveFinished);
        click(editor, "savePurchaseBill");
        // click() runs the queue, so the signal may have come already. wait() sees only later ones
        // and would then time out, hence the count first.
        QVERIFY(finished.count() || finished.wait(8000));
        QCOMPARE(finished.first().first().toBool(), true);

        const ordered_json saves = carttest::savesSeen(kPurchaseToken);
        // Exactly one, so a click must not send the bill twice.
        QCOMPARE(saves.size(), size_t(1));
        const ordered_json &save = saves[0];
        const QStringList got{fieldOf(save, "bill_type"),
                              fieldOf(save, "payment_status"),
                              fieldOf(save, "payment_mode"),
                              fieldOf(save, "invoice_number"),
                              fieldOf(save, "party_id"),
                              fieldOf(save, "bussiness_id"),
                              fieldOf(save, "gst_type"),
                              fieldOf(save, "total_amount"),
                              fieldOf(save, "invoice_date"),
                              fieldOf(save, "invoice_time"),
                              fieldOf(save, "received_amount"),
                              fieldOf(save, "discount_value"),
                              fieldOf(save, "extra_charges[0][charge_name]")};
        // Nothing was received and there is no discount, and both fields are left out of the form
        // instead of being sent as zero.
        QCOMPARE(got, (QStringList{"3", "due", "1", "SUP-4471", "77", "7335", "cgst_sgst", "314.00",
                                   "2024-03-05", "09:07:00", "<absent>", "<absent>", "Freight"}));
        const ordered_json products = carttest::productsOf(save);
        QCOMPARE(products.size(), size_t(2));
        QCOMPARE(products[1]["batch"].size(), size_t(1));
        // The dump shows the kind of number as well: rate and price go out as decimals, the batch
        // quantity as an integer. Both money figures are the batch's 92 and not the item's 95.
        QCOMPARE(rules::dump(products[1]["rate"]), std::string("92.0"));
        QCOMPARE(rules::dump(products[1]["batch"][0]["price"]), std::string("92.0"));
        QCOMPARE(rules::dump(products[1]["batch"][0]["qty"]), std::string("2"));

        // The document as the server received it: the very bytes of the file.
        const ordered_json seen = purchaseSeen(kPurchaseToken);
        QCOMPARE(seen.size(), size_t(1));
        const ordered_json &files = seen[0]["files"];
        QCOMPARE(files.size(), size_t(1));
        QFile file(photo);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QCOMPARE(QString::fromStdString(files[0]["name"]), QStringLiteral("document_image"));
        QCOMPARE(QString::fromStdString(files[0]["filename"]), QStringLiteral("delivery.png"));
        QCOMPARE(files[0]["size"].get<qint64>(), qint64(bytes.size()));
        // The server answers with the size and a digest, so equal bytes can be shown without
        // sending the file back.
        QCOMPARE(QString::fromStdString(files[0]["sha256"]),
                 QString::fromLatin1(
                     QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));

        // The business state emptied the bill; the editor forgets the number and the file.
        QVERIFY(state.billItems().isEmpty());
        QVERIFY(editor->_invoiceNumberController()->text().isEmpty());
        QVERIFY(!editor->state()._attachment);
        QVERIFY(m_screens.log.contains(QStringLiteral("after:90001")));
    }

    // An edit shows the saved date, discount (as an amount), round-off and note, opens the
    // charges, and starts with an empty supplier invoice number, which it does not send.
    void editPrefillsTheSavedBill() {
        AddBusinesProvider &state = saleState();
        // The note holds the word null between blanks, which has to be shown as an empty note and
        // not as text.
        const ordered_json bill{
            {"id", 90042},
            {"order_id", "90042"},
            {"bill_type", 3},
            {"party_id", 77},
            {"party_name", "Mehta Wholesale"},
            {"contact_number", "9800000002"},
            {"invoice_date", "2024-02-11"},
            {"discount_value", "50"},
            {"roundoff_amount", "0.25"},
            {"roundoff_type", "+"},
            {"note", " null "},
            {"extra_charges", ordered_json::array({{{"charge_name", "Freight"},
                                                    {"amount", "100"},
                                                    {"gst_pct", "0"},
                                                    {"gst_amount", 0}}})},
            {"bill_items",
             ordered_json::array(
                 {{{"stock_id", 101}, {"product_name", "Tea"}, {"qty", 5}, {"rate", 40}}})}};
        // Scripted before the load below, which takes this reply.
        QVERIFY(carttest::scriptSave(kPurchaseToken, QStringLiteral("getbill"),
                                     ordered_json{{"status", true}, {"data", {{"bill", bill}}}}));
        commontest::Outcome<bool> loaded;
        state.getgetbill(QStringLiteral("90042"), nullptr, loaded.completion());
        QVERIFY(loaded.wait() && loaded.value == true);
        // Fills the cart, the supplier and the charges from the bill. It needs billDetails(), so
        // the load must have ended well before it is called.
        state.prefillInvoiceForEdit(*state.billDetails());

        PurchaseInvoiceCreateBill *editor =
            purchaseEditorOf(*m_window, BillEditorArgs{true, QStringLiteral("90042")}, 1280);
        QVERIFY(editor);
        // Each section has a stored value, so each starts open, and the "+" of the bill sets the
        // sign.
        QVERIFY(editor->state()._chargesOpen && editor->state()._discountOpen &&
                editor->state()._roundOffOpen && editor->state()._roundOffPlus);
        QCOMPARE(editor->state()._billDate.date(), QDate(2024, 2, 11));
        // Day, month and year as the sale writes them.
        QCOMPARE(editor->findChild<QPushButton *>("billDate")->text(),
                 QStringLiteral("11/02/2024"));
        QCOMPARE(editor->_discountAmtController()->text(), QStringLiteral("50.00"));
        // 50 of the base of 300. The percentage is derived for display, while the stored amount
        // stays the one that counts.
        QCOMPARE(editor->_discountPctController()->text(), QStringLiteral("16.67"));
        QCOMPARE(editor->_roundOffController()->text(), QStringLiteral("0.25"));
        QVERIFY(editor->_notesController()->text().isEmpty());
        QVERIFY(editor->_invoiceNumberController()->text().isEmpty());
        // The name comes from the bill itself; no supplier has been picked here.
        QCOMPARE(labelText(editor, "supplierName"), QStringLiteral("Mehta Wholesale"));
        // Tea 5 x 40 and freight 100, less 50, plus 0.25.
        QCOMPARE(labelText(editor, "netTotalValue"), QStringLiteral("\u20B9 250.25"));

        QSignalSpy finished(editor, &PurchaseInvoiceCreateBill::saveFinished);
        click(editor, "savePurchaseBill");
        QVERIFY(finished.count() || finished.wait(8000));
        const ordered_json saves = carttest::savesSeen(kPurchaseToken);
        QCOMPARE(saves.size(), size_t(1));
        // An empty number is left out of the form, not sent as an empty text.
        QCOMPARE(fieldOf(saves[0], "invoice_number"), QStringLiteral("<absent>"));
        QCOMPARE(fieldOf(saves[0], "order_id"), QStringLiteral("90042"));
        // Must still be 50.00 after the round trip. Taken from the shown 16.67 % it would have
        // become 50.01.
        QCOMPARE(fieldOf(saves[0], "discount_value"), QStringLiteral("50.00"));
        QCOMPARE(fieldOf(saves[0], "roundoff_type"), QStringLiteral("+"));
        // Saving again must not move the bill to the clock's day.
        QCOMPARE(fieldOf(saves[0], "invoice_date"), QStringLiteral("2024-02-11"));
    }

    // An edited purchase's batch item: with the reply's batch details it is counted by its
    // batch line. Without them (or with an item whose batches the list does not hold) it
    // stays on the bill by its own quantity, which its row shows with the price and the
    // amount, and steps and adds up like a plain line's.
    void editedBatchLine_data() {
        // batchDetails is about the reply, listedBatches about the cart's row. Only when both are
        // there can the item be tied to a batch, so byBatch is true in the first case alone.
        QTest::addColumn<bool>("batchDetails");
        QTest::addColumn<bool>("listedBatches");
        QTest::addColumn<bool>("byBatch");
        QTest::newRow("with batch details") << true << true << true;
        QTest::newRow("reply without batch details") << false << true << false;
        QTest::newRow("item listed without batches") << true << false << false;
    }
    void editedBatchLine() {
        QFETCH(bool, batchDetails);
        QFETCH(bool, listedBatches);
        QFETCH(bool, byBatch);
        AddBusinesProvider &state = saleState();
        if (!listedBatches) {
            // Done before the prefill, which then finds no batch on the row to match.
            cartRow(state, 103)->batches.clear();
        }
        // The reply has one row per batch of a line, the batch named on the row.
        ordered_json rice{{"stock_id", 103}, {"product_name", "Rice"}, {"qty", "3"},
                          {"rate", "92"},    {"unit_id", 1},           {"unit_short_name", "pc"}};
        // Names the second batch of the rice, one that the row in the cart lists.
        if (batchDetails) {
            rice["batch_id"] = 1032;
            rice["batch_number"] = "B1032";
        }
        const ordered_json bill{{"id", 90043},
                                {"order_id", "90043"},
                                {"bill_type", 3},
                                {"party_id", 77},
                                {"party_name", "Mehta Wholesale"},
                                {"invoice_date", "2024-02-11"},
                                {"bill_items", ordered_json::array({rice})}};
        QVERIFY(carttest::scriptSave(kPurchaseToken, QStringLiteral("getbill"),
                                     ordered_json{{"status", true}, {"data", {{"bill", bill}}}}));
        commontest::Outcome<bool> loaded;
        state.getgetbill(QStringLiteral("90043"), nullptr, loaded.completion());
        QVERIFY(loaded.wait() && loaded.value == true);
        state.prefillInvoiceForEdit(*state.billDetails());
        PurchaseInvoiceCreateBill *editor =
            purchaseEditorOf(*m_window, BillEditorArgs{true, QStringLiteral("90043")}, 1280);
        QVERIFY(editor);
        QTRY_COMPARE(editor->itemsCard()->rows().size(), qsizetype(1));
        PurchaseItemRow *line = editor->itemsCard()->rows().at(0);
        // 3 x 92 in all three cases: the way the line is counted may differ, the money may not.
        QCOMPARE(labelText(editor, "subtotalValue"), QStringLiteral("\u20B9 276.00"));
        // The free quantity and the button for adding a batch are there only while the line has no
        // batch; otherwise the quantity belongs to the batch line.
        QCOMPARE(line->quantityField()->isVisible(), !byBatch);
        QCOMPARE(line->findChild<QWidget *>("addBatch")->isVisible(), !byBatch);
        if (byBatch) {
            QCOMPARE(labelText(line, "batchQty"), QStringLiteral("03"));
            // What follows steps and saves the line by its free quantity, which a line with a
            // batch does not show.
            return;
        }
        QCOMPARE(line->quantityField()->text(), QStringLiteral("3"));
        QCOMPARE(line->findChild<QPushButton *>("linePrice")->text(),
                 QStringLiteral(" \u20B992.00"));
        QCOMPARE(labelText(line, "lineAmount"), QStringLiteral("Amount: \u20B9276.00"));
        QTest::mouseClick(line->findChild<QPushButton *>("qtyPlus"), Qt::LeftButton);
        // One step adds one more piece at the billed rate: 4 x 92.
        QTRY_COMPARE(labelText(editor, "subtotalValue"), QStringLiteral("\u20B9 368.00"));
        // Fetched anew, because the row widgets may have been rebuilt after the step and the old
        // pointer cannot be relied on.
        line = editor->itemsCard()->rows().at(0);
        QCOMPARE(line->quantityField()->text(), QStringLiteral("4"));
        QCOMPARE(labelText(line, "lineAmount"), QStringLiteral("Amount: \u20B9368.00"));

        // The resave sends the line with its quantity, as a line without batches.
        QSignalSpy finished(editor, &PurchaseInvoiceCreateBill::saveFinished);
        click(editor, "savePurchaseBill");
        QVERIFY(finished.count() || finished.wait(8000));
        const ordered_json saves = carttest::savesSeen(kPurchaseToken);
        QCOMPARE(saves.size(), size_t(1));
        QCOMPARE(fieldOf(saves[0], "total_amount"), QStringLiteral("368.00"));
        // The products are read from the save itself, so this checks what was sent and not what
        // the editor shows.
        const ordered_json products = carttest::productsOf(saves[0]);
        QCOMPARE(products.size(), size_t(1));
        QCOMPARE(QString::fromStdString(products[0]["quantity"].get<std::string>()),
                 QStringLiteral("4"));
        // The batch key is still sent, as an empty list.
        QCOMPARE(products[0]["batch"].size(), size_t(0));
    }

    // The kind of an attached file by its extension.
    void attachmentKinds_data() {
        // The paths are plain texts and no such files are needed: only the name and its ending are
        // read.
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("image");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("name");
        // A backslash has to end a folder name on every platform, and the ending counts in either
        // case.
        QTest::newRow("pdf, Windows path") << "C:\\bills\\inv.PDF" << false << "PDF Document"
                                           << "inv.PDF";
        QTest::newRow("word") << "/tmp/q.docx" << false << "Word Document"
                              << "q.docx";
        QTest::newRow("photo") << "photo.HEIC" << true << "Image"
                               << "photo.HEIC";
        // The folder has a dot of its own, so the ending must be taken from the file name. A kind
        // without a label of its own shows its ending in capitals.
        QTest::newRow("other") << "/a.b/data.xlsx" << false << "XLSX"
                               << "data.xlsx";
    }
    void attachmentKinds() {
        QFETCH(QString, path);
        QFETCH(bool, image);
        QFETCH(QString, label);
        QFETCH(QString, name);
        QCOMPARE(purchasetotals::_isImagePath(path), image);
        QCOMPARE(purchasetotals::_fileTypeLabel(path), label);
        QCOMPARE(purchasetotals::fileNameOf(path), name);
    }

    // Lines: "-" from 1 and a cleared quantity take a line off; a serial line's "+" adds an
    // empty entry only once every listed serial is chosen, and opens the sheet either way.
    void lineSteps() {
        PurchaseInvoiceCreateBill *editor = openNew();
        QVERIFY(editor);
        AddBusinesProvider &state = saleState();
        state.updateqtyOfRow(cartRow(state, 101), true);
        state.updateqtyOfRow(cartRow(state, 102), true);
        QTRY_COMPARE(labelText(editor, "purchasedTitle"), QStringLiteral("Purchased Items (2)"));
        // The rows follow the order of the cart, so the tea comes first.
        PurchaseItemRow *tea = editor->itemsCard()->rows().at(0);
        QTest::mouseClick(tea->findChild<QPushButton *>("qtyMinus"), Qt::LeftButton);
        QTRY_COMPARE(labelText(editor, "purchasedTitle"), QStringLiteral("Purchased Items (1)"));
        // With the tea gone the soap has moved up to index 0, and it is looked up again.
        PurchaseItemRow *soap = editor->itemsCard()->rows().at(0);
        soap->quantityField()->setFocus();
        soap->quantityField()->selectAll();
        // With all the text selected one Backspace empties the field. An empty quantity removes
        // the line just as 0 would.
        QTest::keyClick(soap->quantityField(), Qt::Key_Backspace);
        QTRY_COMPARE(labelText(editor, "purchasedTitle"), QStringLiteral("Purchased Items (0)"));

        // The phone lists two serials: with one chosen "+" only opens the sheet.
        const StockRow phone = cartRow(state, 106);
        phone->imei[0].isSelected = true;
        // The quantity is set along with the serial's flag, because setting the flag alone does
        // not put the phone on the bill.
        state.setBillQtyOfRow(phone, Decimal::fromWhole(1));
        QTRY_COMPARE(editor->itemsCard()->rows().size(), qsizetype(1));
        PurchaseItemRow *line = editor->itemsCard()->rows().at(0);
        QTest::mouseClick(line->findChild<QPushButton *>("qtyPlus"), Qt::LeftButton);
        // Neither the quantity nor the list of serials may grow while a listed serial is still
        // free.
        QCOMPARE(phone->qtyController, QStringLiteral("1"));
        QCOMPARE(phone->imei.size(), qsizetype(2));
        phone->imei[1].isSelected = true;
        state.setBillQtyOfRow(phone, Decimal::fromWhole(2));
        widgetwaits::runQueued();
        // The line is fetched again after the queue has run, since the changed quantity may have
        // replaced its widget.
        line = editor->itemsCard()->rows().at(0);
        QTest::mouseClick(line->findChild<QPushButton *>("qtyPlus"), Qt::LeftButton);
        QCOMPARE(phone->qtyController, QStringLiteral("3"));
        QCOMPARE(phone->imei.size(), qsizetype(3));
        // The new entry goes in front, chosen and without a number, so the two listed serials move
        // to the indexes 1 and 2.
        QVERIFY(phone->imei.at(0).isSelected && phone->imei.at(0).cutomimeino.isEmpty());
        QCOMPARE(m_sheets, (QStringList{"serial:106", "serial:106"}));
        // The phone also has a cess of 1 %, which this label leaves out.
        QCOMPARE(labelText(line, "gstIncl"), QStringLiteral("GST Incl.(18.00%)"));
    }

    // Codes go the camera's way into the purchase rule: the exact trimmed barcode or SKU,
    // the first row in list order, sheets for serial and batch rows, a message otherwise.
    void scanMatching_data() {
        // raised is the stock id whose quantity goes up, with 0 for none. At most one of the sheet
        // and the message is expected.
        QTest::addColumn<QString>("code");
        QTest::addColumn<qint64>("raised");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("message");
        QTest::newRow("barcode with blanks") << " 8901001 " << qint64(101) << ""
                                             << "Tea added successfully";
        QTest::newRow("sku") << "T-1" << qint64(101) << ""
                             << "Tea added successfully";
        // Soap has the code as its SKU and sugar as its barcode. The list is searched row by row,
        // so the earlier soap wins; trying all barcodes first would give sugar.
        QTest::newRow("sku before a later barcode") << "SHARED" << qint64(102) << ""
                                                    << "Soap added successfully";
        QTest::newRow("batch row") << "8903003" << qint64(0) << "batch:103"
                                   << "";
        QTest::newRow("serial row") << "8906006" << qint64(0) << "serial:106"
                                    << "";
        // The beginning of the tea's barcode is not enough: the entire code has to be equal.
        QTest::newRow("part of a barcode") << "890100" << qint64(0) << ""
                                           << "No match for scanned code: 890100";
        // The prefix is not stripped here, so the code does not find the tea although its SKU is
        // T-1.
        QTest::newRow("no sale normalising") << "sku-t-1" << qint64(0) << ""
                                             << "No match for scanned code: sku-t-1";
    }
    void scanMatching() {
        QFETCH(QString, code);
        QFETCH(qint64, raised);
        QFETCH(QString, sheet);
        QFETCH(QString, message);
        PurchaseInvoiceCreateBill *editor = openNew(420);
        QVERIFY(editor);
        int pulses = 0;
        saleScanHooks().mediumImpact = [&pulses] { ++pulses; };
        click(editor, "activateScanner");
        QVERIFY(editor->codeScan()->_scannerActive());
        // Set only when the editor has asked for a camera view, so this also shows that the click
        // led to one.
        QVERIFY(m_cameraCode);
        m_cameraCode(code);
        // Each code gives one pulse, whether it added an item, opened a sheet or matched nothing.
        QTRY_COMPARE(pulses, 1);
        // The hook writes to the local counter and must be gone before this function returns.
        saleScanHooks().mediumImpact = nullptr;
        QCOMPARE(m_sheets.join(','), sheet);
        const QList<StockRow> items = saleState().billItems();
        // Serial and batch rows must not be added by the scan itself: their quantity comes from
        // the sheet.
        QCOMPARE(items.size(), qsizetype(raised ? 1 : 0));
        if (raised) {
            QCOMPARE(*items.first()->stock_id, raised);
            QCOMPARE(items.first()->qtyController, QStringLiteral("1"));
        }
        QCOMPARE(m_window->snackBar(), message);
    }

    // After a code, others are ignored for 1.2 s; 30 s without one switch the camera off.
    void scanGateAndIdleStop() {
        PurchaseInvoiceCreateBill *editor = openNew(1280);
        QVERIFY(editor);
        auto owned = std::make_unique<ManualTimers>();
        ManualTimers *clock = owned.get();
        // The scanner takes ownership and the raw pointer stays only to move the time, so it is
        // valid as long as the scanner keeps these timers. They go in before the scanner is
        // switched on, so that its waits run on the manual clock.
        editor->codeScan()->setTimers(std::move(owned));
        // A wide window still uses the camera: a purchase has no phone path.
        click(editor, "activateScanner");
        QVERIFY(editor->codeScan()->_scannerActive());
        const StockRow tea = cartRow(saleState(), 101);
        m_cameraCode(QStringLiteral("8901001"));
        // One millisecond short of 1.2 s: the soap's code must be dropped, leaving the tea at 1
        // and the soap at 0.
        clock->advance(std::chrono::milliseconds(1199));
        m_cameraCode(QStringLiteral("5550001"));
        QCOMPARE(tea->qtyController, QStringLiteral("1"));
        QCOMPARE(cartRow(saleState(), 102)->qtyController, QStringLiteral("0"));
        // Now the 1.2 s are complete. T-1 is the tea's SKU, so its quantity goes to 2 and shows
        // that codes are taken again.
        clock->advance(std::chrono::milliseconds(1));
        m_cameraCode(QStringLiteral("T-1"));
        QCOMPARE(tea->qtyController, QStringLiteral("2"));

        // The last code restarted the 30 s.
        clock->advance(std::chrono::milliseconds(29999));
        QVERIFY(editor->codeScan()->_scannerActive());
        clock->advance(std::chrono::milliseconds(1));
        QVERIFY(!editor->codeScan()->_scannerActive());
        QVERIFY(editor->findChild<QWidget *>("scannerInactive")->isVisible());
    }

    // The editor on both layouts, with plain, serial and batch lines, for a look.
    void pictures() {
        // Each width gets its own editor, and opening it empties the cart, so the second round
        // does not add to the first.
        for (const int width : {420, 1100}) {
            PurchaseInvoiceCreateBill *editor = openNew(width);
            QVERIFY(editor);
            AddBusinesProvider &state = saleState();
            state.updateqtyOfRow(cartRow(state, 101), true);
            const StockRow rice = cartRow(state, 103);
            for (int i = 0; i < 5; ++i) {
                // Five pieces in a sold-out batch, one at a time: no remaining stock limits a
                // purchase.
                state.changeBatchQty(rice->batches[0], 1, &rice->units.at(0), *rice);
            }
            const StockRow phone = cartRow(state, 106);
            phone->imei[0].isSelected = true;
            state.setBillQtyOfRow(phone, Decimal::fromWhole(1));
            PartyListDatum supplier;
            supplier.id = 77;
            supplier.party_name = QStringLiteral("Mehta Wholesale");
            supplier.contact_number = QStringLiteral("9800000002");
            state.setSelectedParty(supplier);
            // The file is not created here; the path alone is enough for the attachment to be
            // shown.
            editor->setAttachment(m_dir.filePath(QStringLiteral("invoice-scan.pdf")));
            click(editor, "discountHeader");
            typeInto(fieldNamed(editor, "discountPercent"), QStringLiteral("5"));
            // Plain, batch and serial lines in the order of the rows. The labels below rely on it:
            // 1 is the rice and 2 the phone.
            QTRY_COMPARE(editor->itemsCard()->rows().size(), qsizetype(3));
            const QList<PurchaseItemRow *> rows = editor->itemsCard()->rows();
            QCOMPARE(labelText(rows.at(1), "batchQty"), QStringLiteral("05"));
            QCOMPARE(labelText(rows.at(1), "batchExpiry"), QStringLiteral("Exp: 31 Jan 2027"));
            QCOMPARE(labelText(rows.at(2), "gstIncl"), QStringLiteral("GST Incl.(18.00%)"));
            // Made very tall so that much more of the page fits into one picture than a screen
            // would show.
            QVERIFY(widgetwaits::resizedTo(m_window->navigator(), QSize(width, 2300)));
            m_window->shoot(QStringLiteral("purchase-editor-%1").arg(width));
            // A new window for the next width. The old one, with its editor, is destroyed by the
            // assignment, so editor and rows must not be used after this line.
            m_window = std::make_unique<EditorWindow>();
        }
    }
};

QTEST_MAIN(PurchaseBillTest)
#include "test_purchase_bill.moc"
