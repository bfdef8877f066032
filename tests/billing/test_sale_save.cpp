/*
 * Checks how a sale bill is saved, first as plain functions and then through the real editor
 * window. The table tests call firstRefusal, figuresRefusal and saleRequest directly with
 * hand-made values, so they need no widgets. The window tests fill a cart, drive the editor by
 * clicks and typing, press "saveBill" and then read back what the test server recorded for the
 * shared token. Before each test or data row, init() rebuilds the state they share: hooks,
 * recorded saves, sheet counter and window. Replacement hooks must therefore be installed after it
 * and before the save is pressed.
 */
#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "billing/BillFooterSections.h"
#include "billing/BillingScreens.h"
#include "billing/SaleBillHooks.h"
#include "billing/SaleBillSave.h"
#include "billing/SaleBillTestSupport.h"
#include "components/TextEditingController.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"

using namespace salebilltest;
using carttest::cartRow;

namespace {

// The same token is set in the preferences, passed to both resets and to prepareBusiness, and used
// to look up recorded saves. If one of these used another token, savesSeen would be asked about a
// different session.
const QString kSaveToken = QStringLiteral("sale-bill-save-test");
// Comes back as the text "7332" in the "bussiness_id" field that the server test expects.
constexpr qint64 kSaveBusiness = 7332;

// The amount stays text, as typed, so a row can pass a blank, "0" or a name made of one space.
AdditionalChargeItem saveCharge(const QString &name, const QString &amount) {
    AdditionalChargeItem charge;
    charge.name = name;
    charge.amountText = amount;
    return charge;
}

// The request's fields that are not blank, as "name=value".
QStringList requestFields(const business::InvoiceAddRequest &r) {
    // The order of the add calls is the order of the strings in the theRequest rows, which are
    // compared as whole lists. A field that is missing from a row is thereby proved blank or
    // unset.
    QStringList out;
    // Unset and empty values are both dropped, so the rows cannot tell one from the other.
    const auto add = [&out](const char *name, const std::optional<QString> &value) {
        if (value && !value->isEmpty()) {
            out << QString::fromLatin1(name) + QLatin1Char('=') + *value;
        }
    };
    add("collect", r.collectAmount);
    add("received", r.receivedAmount);
    add("discount", r.discount);
    add("party_id", r.party_id);
    add("party_name", r.party_name);
    add("party_mobileno", r.party_mobileno);
    add("payment_mode", r.payment_mode);
    add("payment_status", r.payment_status);
    add("roundoff_amount", r.roundoff_amount);
    add("roundoff_type", r.roundoff_type);
    add("total", r.total_amount);
    add("order_id", r.order_id);
    add("id", r.id);
    add("gst_type", r.gst_type);
    if (r.isEdit) {
        out << QStringLiteral("isEdit");
    }
    return out;
}

// The figures match the window tests: 236 + 118 = 354, less 10 % (35.40), is 318.60. receivedOn is
// left alone here, although a received text of 100 is present, so each kind decides whether that
// amount counts. parse() results are dereferenced at once, so the literals must be valid decimals.
salesave::SaleSaveValues baseValues() {
    salesave::SaleSaveValues v;
    v.netTotal = *Decimal::parse(QStringLiteral("318.60"));
    // The total is not negative, so flooring it at zero changes nothing and both values are equal.
    v.netBeforeFloor = v.netTotal;
    v.receivedText = QStringLiteral("100");
    v.discount = *Decimal::parse(QStringLiteral("35.40"));
    v.gstMode = QStringLiteral("CGST + SGST");
    v.billDate = QDate(2025, 3, 5);
    // The 41 seconds are there on purpose: theRequest expects "09:07:00", which shows that seconds
    // are replaced by zero.
    v.savedAt = QTime(9, 7, 41);
    v.partyId = 55;
    v.partyName = QStringLiteral("Asha Traders");
    v.partyContact = QStringLiteral("9800000001");
    v.paymentMethodId = 11;
    v.paymentModeName = QStringLiteral("cash");
    return v;
}

}  // namespace

// Qt Test runs the private slots as tests and feeds each one from the slot of the same name ending
// in _data. The helpers above the slots are not run by themselves.
class SaleSaveTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Built in init() and destroyed in cleanup(), so an editor pointer taken from it must not be
    // kept beyond one test or row.
    std::unique_ptr<EditorWindow> m_window;
    // Outlives the single tests, hence the clearing of its log in init(). Screens opened after a
    // save are checked through that log.
    carttest::SaveScreensLog m_screens;
    // Counts how often the customer sheet hook was called, which shows whether a repeated press
    // asked for the customer again.
    int m_sheets = 0;

    void click(QWidget *root, const char *name) {
        auto *widget = root->findChild<QWidget *>(QString::fromLatin1(name));
        // On a missing widget this returns from click() only. The test is marked as failed, but
        // the calling function carries on with its next line.
        QVERIFY2(widget, name);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        widgetwaits::runQueued();
    }

    // Two soaps (236), "Packing" 100 at 18 % (118), 10 % off after tax: 318.60.
    InvoiceCreateBill *billWithChargeAndDiscount() {
        // Returns null when the editor does not open or the line does not arrive in time, so
        // callers check the result with QVERIFY before using it.
        InvoiceCreateBill *editor = m_window->open({}, 1280);
        if (!editor) {
            return nullptr;
        }
        saleState().setBillQtyOfRow(cartRow(saleState(), 102), Decimal::fromWhole(2));
        // The editor picks up the cart change some time later, so the charge and discount are
        // entered only once the line is there.
        if (!QTest::qWaitFor([editor] { return editor->lines().size() == 1; },
                             widgetwaits::kTimeoutMs)) {
            return nullptr;
        }
        click(editor, "chargesHeader");
        typeInto(fieldNamed(editor, "chargeName"), QStringLiteral("Packing"));
        typeInto(fieldNamed(editor, "chargeAmount"), QStringLiteral("100"));
        auto *slab = editor->findChild<QComboBox *>("chargeSlab");
        // Setting the index from code does not emit activated(), which Qt sends only for a choice
        // made by the user, so the signal is sent by hand. Index 3 is the 18 % slab, seen later as
        // gst_pct 18.0.
        slab->setCurrentIndex(3);
        Q_EMIT slab->activated(3);
        click(editor, "discountHeader");
        typeInto(fieldNamed(editor, "discountPercent"), QStringLiteral("10"));
        // Fixes the date so that the expected "2025-03-05" does not depend on the day the test
        // runs.
        editor->setBillDate(QDate(2025, 3, 5));
        return editor;
    }

    // Returns without waiting for anything, so two calls in a row act as a quick double press.
    void pressSave(InvoiceCreateBill *editor) {
        QTest::mouseClick(editor->findChild<QPushButton *>("saveBill"), Qt::LeftButton);
    }

private Q_SLOTS:
    // Runs once, before the first init(). The preference store is pointed at a file in the
    // temporary folder before the token is set.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        PrefStore::init(m_dir.filePath("preferences.json"));
        PrefUtils::setToken(kSaveToken);
        registerBillingScreens();
    }

    // Runs before every test function and every data row. The three resets come first, so the
    // clock and sheet hooks set below are the ones in force during the test.
    void init() {
        resetSaleBillHooks();
        resetBillFooterSeams();
        resetSaleSaveSeams();
        m_sheets = 0;
        // A fixed clock makes the invoice time predictable: 09:07:41 is sent as "09:07:00".
        saleSaveSeams().clock = [] { return QTime(9, 7, 41); };
        // Answers at once in place of a dialog, so no test has to operate the customer sheet. An
        // empty optional means that no customer was given.
        saleSaveSeams().customerDetails =
            [this](QWidget *, std::function<void(std::optional<QVariantMap>)> done) {
                ++m_sheets;
                done(std::nullopt);  // "Skip"
            };
        m_screens.log.clear();
        m_screens.attach(saleState());
        cataloguetest::reset(kSaveToken);
        carttest::resetSaves(kSaveToken);
        QVERIFY(prepareBusiness(kSaveToken, kSaveBusiness));
        m_window = std::make_unique<EditorWindow>();
    }
    void cleanup() { m_window.reset(); }

    // The checks before anything is waited for, in their order: the first that fails speaks.
    void checksBeforeWaiting_data() {
        QTest::addColumn<bool>("items");
        QTest::addColumn<QString>("chargeName");
        QTest::addColumn<QString>("chargeAmount");
        QTest::addColumn<bool>("party");
        QTest::addColumn<bool>("accounts");
        QTest::addColumn<QString>("message");
        // Every later check would fail here too: a nameless charge of 40, no party and no account.
        // Getting the item message proves that this check comes first.
        QTest::newRow("no line, whatever else")
            << false << ""
            << "40" << false << false << "Please add at least one item";
        // The name is a single space, so this also shows that a name of blanks counts as missing.
        // Party and account are missing as well, which places the charge check before theirs.
        QTest::newRow("an amount without a name")
            << true << " "
            << "40" << false << false << "Please enter charge name";
        // A charge of "0" is not refused, so the next failing check, the party, gives the message.
        QTest::newRow("a name without an amount passes")
            << true << "Packing"
            << "0" << false << false << "Please select a Party";
        QTest::newRow("no party") << true << ""
                                  << "" << false << false << "Please select a Party";
        QTest::newRow("no account") << true << ""
                                    << "" << true << false << "Please add payment method first";
        // The charge row is wholly blank, and an untouched charge row does not stop a save.
        QTest::newRow("all there") << true << ""
                                   << "" << true << true << "";
    }
    void checksBeforeWaiting() {
        QFETCH(bool, items);
        QFETCH(QString, chargeName);
        QFETCH(QString, chargeAmount);
        QFETCH(bool, party);
        QFETCH(bool, accounts);
        QFETCH(QString, message);
        salesave::SaleSaveCheckInputs inputs;
        inputs.hasItems = items;
        inputs.charges = {saveCharge(chargeName, chargeAmount)};
        inputs.hasParty = party;
        inputs.hasPaymentAccount = accounts;
        // No refusal is an empty optional, which value_or turns into the empty text used in the
        // passing rows.
        QCOMPARE(salesave::firstRefusal(inputs).value_or(QString()), message);
    }

    // The checks on the figures: a negative net total first, then a new bill's received
    // amount above its net total.
    void checksOnTheFigures_data() {
        QTest::addColumn<QString>("beforeFloor");
        QTest::addColumn<QString>("received");
        QTest::addColumn<QString>("net");
        QTest::addColumn<bool>("isEdit");
        QTest::addColumn<QString>("message");
        // The net passed in is already floored to 0.00, so the refusal must be decided from, and
        // must quote, the value before the floor.
        QTest::newRow("round-off past the total")
            << "-0.40"
            << "0"
            << "0.00" << false
            << "The net total cannot be below \u20B9 0.00 (it is \u20B9 -0.40): lower the "
               "discount or the round-off";
        // Editing lifts only the limit on the received amount; a negative total is still refused.
        QTest::newRow("negative, even when editing")
            << "-200.00"
            << "0"
            << "0.00" << true
            << "The net total cannot be below \u20B9 0.00 (it is \u20B9 -200.00): lower the "
               "discount or the round-off";
        // Together with the next row this pins the limit to the paisa: 1000.01 against 1000.00 is
        // refused, 1000.00 is accepted.
        QTest::newRow("0.01 over") << "1000.00"
                                   << "1000.01"
                                   << "1000.00" << false
                                   << "Received amount cannot be greater than the total amount "
                                      "(\u20B9 1000.00)";
        QTest::newRow("equal") << "1000.00"
                               << "1000.00"
                               << "1000.00" << false << "";
        // The same kind of excess that stops a new bill, here 1200 against 1000.00, passes when an
        // existing bill is edited.
        QTest::newRow("over while editing") << "1000.00"
                                            << "1200"
                                            << "1000.00" << true << "";
        // Only totals below zero are refused, so a bill discounted down to nothing can be saved.
        QTest::newRow("exactly 0") << "0.00"
                                   << "0"
                                   << "0.00" << false << "";
    }
    void checksOnTheFigures() {
        QFETCH(QString, beforeFloor);
        QFETCH(QString, received);
        QFETCH(QString, net);
        QFETCH(bool, isEdit);
        QFETCH(QString, message);
        QCOMPARE(salesave::figuresRefusal(*Decimal::parse(beforeFloor), *Decimal::parse(received),
                                          *Decimal::parse(net), isEdit)
                     .value_or(QString()),
                 message);
    }

    // What each kind of bill hands to InvoiceAdd.
    void theRequest_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("fields");
        const QStringList common{"discount=35.40", "total=318.60", "gst_type=cgst_sgst"};
        QTest::newRow("named party, cash, received open")
            << "named"
            << QStringList{
                   "collect=100.00",    "received=100.00",         "discount=35.40",
                   "party_id=55",       "party_name=Asha Traders", "party_mobileno=9800000001",
                   "payment_mode=11",   "payment_status=cash",     "total=318.60",
                   "gst_type=cgst_sgst"};
        // The 100 that was entered stays as the amount to collect, while received is 0.00 and the
        // status becomes "due".
        QTest::newRow("named party, UPI: due, nothing received")
            << "named upi"
            << QStringList{
                   "collect=100.00",    "received=0.00",           "discount=35.40",
                   "party_id=55",       "party_name=Asha Traders", "party_mobileno=9800000001",
                   "payment_mode=2",    "payment_status=due",      "total=318.60",
                   "gst_type=cgst_sgst"};
        // The received text of 100 has no effect for a walk-in: both amounts are the full 318.60.
        // The party id of 0 is left out of the request.
        QTest::newRow("walk-in, UPI: all received, the mode as status")
            << "walk-in upi" << QStringList{"collect=318.60",     "received=318.60",
                                            "discount=35.40",     "party_name=Walk In Customer",
                                            "party_mobileno=0",   "payment_mode=2",
                                            "payment_status=upi", "total=318.60",
                                            "gst_type=cgst_sgst"};
        // The id from the sheet replaces the walk-in name and the "0" mobile number, neither of
        // which may appear.
        QTest::newRow("found by the customer sheet")
            << "sheet" << QStringList{"collect=318.60", "received=318.60",   "discount=35.40",
                                      "party_id=77",    "payment_mode=11",   "payment_status=cash",
                                      "total=318.60",   "gst_type=cgst_sgst"};
        // receivedOn is off here, so received is 0.00 while collect still carries the 100. The
        // round-off "0.4" becomes "0.40" with its sign in a separate field, and the total stays
        // 318.60 because the net total given is passed on without adding the round-off again.
        QTest::newRow("edit, IGST, round-off added") << "edit"
                                                     << QStringList{"collect=100.00",
                                                                    "received=0.00",
                                                                    "discount=35.40",
                                                                    "party_id=55",
                                                                    "party_name=Asha Traders",
                                                                    "party_mobileno=9800000001",
                                                                    "payment_mode=11",
                                                                    "payment_status=cash",
                                                                    "roundoff_amount=0.40",
                                                                    "roundoff_type=+",
                                                                    "total=318.60",
                                                                    "order_id=4800",
                                                                    "id=4800",
                                                                    "gst_type=igst",
                                                                    "isEdit"};
    }
    void theRequest() {
        QFETCH(QString, kind);
        QFETCH(QStringList, fields);
        salesave::SaleSaveValues v = baseValues();
        // Set for the two "named" kinds only. The kind texts are matched by whole word, prefix or
        // suffix, so a new row must use a text that these tests recognise.
        v.receivedOn = kind == QLatin1String("named") || kind == QLatin1String("named upi");
        if (kind.endsWith(QLatin1String("upi"))) {
            v.paymentMethodId = 2;
            v.paymentModeName = QStringLiteral("upi");
        }
        // The sheet case starts as a walk-in and then gets its party id below, so name and contact
        // are filled in and the request has to drop them.
        if (kind.startsWith(QLatin1String("walk-in")) || kind == QLatin1String("sheet")) {
            v.walkIn = true;
            v.partyId = 0;
            v.partyName = QStringLiteral("Walk In Customer");
            v.partyContact = QStringLiteral("0");
        }
        if (kind == QLatin1String("sheet")) {
            v.sheetPartyId = QStringLiteral("77");
        }
        if (kind == QLatin1String("edit")) {
            v.isEdit = true;
            v.orderId = QStringLiteral("4800");
            v.editBillId = QStringLiteral("4800");
            v.gstMode = QStringLiteral("IGST");
            v.roundOffOn = true;
            v.roundOffAdd = true;
            v.roundOffText = QStringLiteral("0.4");
        }
        const business::InvoiceAddRequest request = salesave::saleRequest(v);
        QCOMPARE(requestFields(request), fields);
        // These values are the same for every kind and are therefore checked here and not repeated
        // in each row.
        QCOMPARE(request.invoice_date, QStringLiteral("2025-03-05"));
        QCOMPARE(request.invoice_time, QStringLiteral("09:07:00"));
        QCOMPARE(request.billType, QStringLiteral("1"));
        QVERIFY(request.loaderAlreadyShown);
    }

    // A walk-in sale with a charge, a discount and UPI: the server gets exactly these
    // fields, in this order; the cart is emptied and the bill view opens.
    void aWalkInBillReachesTheServerFieldByField() {
        InvoiceCreateBill *editor = billWithChargeAndDiscount();
        QVERIFY(editor);
        auto *box = editor->findChild<QPushButton *>("paymentModeBox");
        QTest::mouseClick(box, Qt::LeftButton);
        // The sheet is looked up under the navigator, as it is not a child of the editor.
        QWidget *sheet = widgetwaits::shownChild<QWidget>(m_window->navigator(),
                                                          QStringLiteral("paymentModeSheet"));
        QVERIFY(sheet);
        for (QPushButton *row : sheet->findChildren<QPushButton *>("paymentModeRow")) {
            // The three spaces after the name are part of the match, so a mode whose name merely
            // begins with UPI is not picked. If no row matches, the wait below fails.
            if (row->text().startsWith(QStringLiteral("UPI   "))) {
                row->click();
            }
        }
        QTRY_COMPARE(editor->state()._paymentModeName, QStringLiteral("upi"));
        // Waits until the charge and discount have reached the total, so the save does not start
        // from older figures.
        QTRY_COMPARE(labelText(editor, "netTotalValue"), QStringLiteral("\u20B9 318.60"));

        pressSave(editor);
        pressSave(editor);  // the second press is ignored
        // First the request must arrive, then the saving flag must drop, and only then is the
        // count taken. Counting earlier could miss a second request still on its way.
        QVERIFY(QTest::qWaitFor([] { return !carttest::savesSeen(kSaveToken).empty(); }, 8000));
        QTRY_VERIFY_WITH_TIMEOUT(!editor->state()._isSaving, 5000);
        QTest::qWait(100);  // the second press is to send nothing: a bounded look
        const ordered_json seen = carttest::savesSeen(kSaveToken);
        QCOMPARE(seen.size(), size_t(1));
        // One call for two presses: the second press did not bring up the customer sheet again.
        QCOMPARE(m_sheets, 1);  // switch 5 is on by its default
        const ordered_json &request = seen.front();
        // The whole list is compared, so an extra field fails as much as a missing one. The mobile
        // number "0" that saleRequest gives a walk-in, for example, is not among the fields sent.
        const QStringList expectedOrder{"bussiness_id",
                                        "bill_type",
                                        "is_gst",
                                        "status",
                                        "products",
                                        "party_name",
                                        "payment_mode",
                                        "payment_status",
                                        "gst_type",
                                        "discount_value",
                                        "discount_type",
                                        "received_amount",
                                        "total_amount",
                                        "invoice_date",
                                        "invoice_time",
                                        "extra_charges[0][charge_name]",
                                        "extra_charges[0][amount]",
                                        "extra_charges[0][gst_pct]"};
        QStringList order;
        for (const auto &name : request["order"]) {
            order << commontest::text(name);
        }
        QCOMPARE(order, expectedOrder);
        const ordered_json &fields = request["fields"];
        // Names are spelled as the server receives them, including "bussiness_id". Amounts differ
        // in form: the discount keeps two decimals as "35.40", while charge values arrive as
        // "100.0" and "18.0". The products are compared separately below.
        const QList<std::pair<QString, QString>> expected{
            {"bussiness_id", "7332"},
            {"bill_type", "1"},
            {"is_gst", "1"},
            {"status", "1"},
            {"party_name", "Walk In Customer"},
            {"payment_mode", "2"},
            {"payment_status", "upi"},
            {"gst_type", "cgst_sgst"},
            {"discount_value", "35.40"},
            {"discount_type", "flat"},
            // A UPI bill is collected after the save.
            {"received_amount", "0"},
            {"total_amount", "318.60"},
            {"invoice_date", "2025-03-05"},
            {"invoice_time", "09:07:00"},
            {"extra_charges[0][charge_name]", "Packing"},
            {"extra_charges[0][amount]", "100.0"},
            {"extra_charges[0][gst_pct]", "18.0"}};
        // The name is put on both sides so that a failure message tells which field differs.
        for (const auto &[name, value] : expected) {
            QCOMPARE(
                QStringLiteral("%1=%2").arg(name, commontest::text(fields[name.toStdString()])),
                QStringLiteral("%1=%2").arg(name, value));
        }
        // The quantity is text but stock_reduce_qty is a number, and the rate is before tax: 2 x
        // 100 plus 18 % makes the 236 on the bill.
        QCOMPARE(commontest::dump(carttest::productsOf(request)),
                 commontest::dump(ordered_json::parse(R"([{"stock_id":102,"quantity":"2",
                     "product_name":"Soap","rate":100.0,"hsn":"3401","gst_pct":18.0,
                     "stock_reduce_qty":2,"imei_items":[],"batch":[]}])")));
        QVERIFY(request["files"].empty());

        QVERIFY(saleState().billItems().isEmpty());
        QVERIFY(saleState().additionalCharges().isEmpty());
        // Exactly one entry is allowed, so the screen after the save opened once despite the two
        // presses.
        QCOMPARE(m_screens.log, QStringList{QStringLiteral("after:90001")});
    }

    // A customer found by mobile number in the sheet: the bill carries that party's id and
    // neither a name nor a mobile number.
    void aWalkInCustomerFoundInTheSheet() {
        // Replaces the "Skip" answer from init() for this test only; the next init() resets it.
        saleSaveSeams().customerDetails =
            [this](QWidget *, std::function<void(std::optional<QVariantMap>)> done) {
                ++m_sheets;
                done(QVariantMap{{"name", "Ravi"}, {"mobile", "9811111111"}, {"id", "77"}});
            };
        InvoiceCreateBill *editor = billWithChargeAndDiscount();
        QVERIFY(editor);
        pressSave(editor);
        QVERIFY(QTest::qWaitFor([] { return !carttest::savesSeen(kSaveToken).empty(); }, 8000));
        const ordered_json fields = carttest::savesSeen(kSaveToken).front()["fields"];
        QCOMPARE(commontest::text(fields["party_id"]), QStringLiteral("77"));
        // The sheet also returned "Ravi" and a number, so their absence shows that the id alone
        // identifies the customer.
        QVERIFY(!fields.contains("party_name") && !fields.contains("party_mobileno"));
        QCOMPARE(commontest::text(fields["payment_status"]), QStringLiteral("cash"));
        // No payment mode was chosen, so this is a cash bill and the full total counts as received
        // at once, unlike the "0" sent for UPI.
        QCOMPARE(commontest::text(fields["received_amount"]), QStringLiteral("318.60"));
    }

    // Refusals through the button: their message in the snack bar, nothing sent, the cart
    // kept and "Save Bill" usable again.
    void refusalsSendNothing_data() {
        // The setup text selects a branch in refusalsSendNothing; a text without a branch would
        // leave a valid bill and no refusal.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("message");
        QTest::newRow("no party") << "no party"
                                  << "Please select a Party";
        QTest::newRow("a charge without a name") << "nameless charge"
                                                 << "Please enter charge name";
        // One soap is 118, less a round-off of 264, which gives -146.00.
        QTest::newRow("round-off larger than the total")
            << "round-off"
            << "The net total cannot be below \u20B9 0.00 (it is \u20B9 -146.00): "
               "lower the discount or the round-off";
        QTest::newRow("received above the total")
            << "received"
            << "Received amount cannot be greater than the total amount (\u20B9 "
               "118.00)";
    }
    void refusalsSendNothing() {
        QFETCH(QString, setup);
        QFETCH(QString, message);
        InvoiceCreateBill *editor = m_window->open({}, 1280);
        QVERIFY(editor);
        saleState().setBillQtyOfRow(cartRow(saleState(), 102), Decimal::fromWhole(1));  // 118
        QTRY_COMPARE(editor->lines().size(), 1);
        if (setup == QLatin1String("no party")) {
            // Clearing the selection is needed to reach this refusal, since the setups that leave
            // the party alone get past the party check.
            saleState().setSelectedParty(std::nullopt);
        } else if (setup == QLatin1String("nameless charge")) {
            saleState().setAdditionalCharges({saveCharge(QString(), QStringLiteral("40"))});
        } else if (setup == QLatin1String("round-off")) {
            click(editor, "roundOffHeader");
            // No sign is chosen, and the expected -146.00 shows that the amount is deducted.
            typeInto(fieldNamed(editor, "roundOffAmount"), QStringLiteral("264"));
        } else if (setup == QLatin1String("received")) {
            PartyListDatum party;
            party.id = 55;
            party.party_name = QStringLiteral("Asha Traders");
            // A named party is used because a walk-in's received amount is expected to be its
            // whole total, which could not exceed it.
            saleState().setSelectedParty(party);
            // Typed before the total came down (the field refuses it once over).
            editor->state()._receivedOn = true;
            editor->_receivedController()->setText(QStringLiteral("150"));
        }
        widgetwaits::runQueued();
        pressSave(editor);
        QTRY_COMPARE_WITH_TIMEOUT(m_window->snackBar(), message, 5000);
        // The message alone is not enough: the saving flag and the loader must also be cleared, or
        // the user could not correct the bill and try again.
        QTRY_VERIFY_WITH_TIMEOUT(!editor->state()._isSaving, 3000);
        QVERIFY(!editor->state()._saveLoaderShown);
        QTest::qWait(100);  // nothing is to be sent: a bounded look
        // Relies on init() having cleared the recorded saves, so anything found here was sent by
        // this row.
        QVERIFY(carttest::savesSeen(kSaveToken).empty());
        QCOMPARE(saleState().billItems().size(), 1);
        QVERIFY(editor->findChild<QPushButton *>("saveBill")->isEnabled());
    }
};

// Supplies main() with a QApplication, which the widget tests need. The .moc include below is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(SaleSaveTest)
#include "test_sale_save.moc"
