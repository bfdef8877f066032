/*
 * Drives the sale bill editor's footer through simulated clicks and typing, then checks its
 * labels, its controllers and the bill state behind them. The cart, the accounts and the saved
 * bills come from scripted replies, and saleState() is shared between the tests and the editor, so
 * a change made on either side shows up in the other. Each test starts from the reset in init,
 * puts quantities in the cart, opens footer sections by their headers and reads the figures.
 * Charges add to the total, while discount and round-off act after it to give the net total. A few
 * tests call the price sheet and the account choice directly, without an editor.
 */
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

#include "billing/BillDiscountRule.h"
#include "billing/BillFooterSections.h"
#include "billing/BillingScreens.h"
#include "billing/PriceBottomSheet.h"
#include "billing/SaleBillHooks.h"
#include "billing/SaleBillTestSupport.h"
#include "billing/SaleCartLine.h"
#include "billing/SaleTotals.h"
#include "components/ChoiceList.h"
#include "components/TextEditingController.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "ui/AllDropdown.h"

using namespace salebilltest;
using carttest::cartRow;

namespace {

// The scripted replies are stored under this token, so the same value must go to PrefUtils and to
// the helpers that reset or script replies.
const QString kFooterToken = QStringLiteral("sale-bill-footer-test");
constexpr qint64 kFooterBusiness = 7331;
// The trailing space matters: the footer's value labels read "₹ 236.00", while the charge row's
// own label has no space ("₹118.00") and is therefore spelled out where it is checked.
const QString kRupee = QStringLiteral("\u20B9 ");

// A bill with a party selected shows the received amount part, which a walk-in bill hides, so
// tests that receive money select this one first.
PartyListDatum footerNamedParty() {
    PartyListDatum party;
    party.id = 55;
    party.party_name = QStringLiteral("Asha Traders");
    party.contact_number = QStringLiteral("9800000001");
    return party;
}

// The tab label and the UPI id are what the account choice turns on: "Cash" as tab label marks a
// cash account whatever its name, and a UPI account with a blank id counts as unusable.
PaymentMethodResult footerAccount(qint64 id, const QString &name, const QString &tab,
                                  const QString &upi, bool isDefault) {
    PaymentMethodResult account;
    account.id = id;
    account.name = name;
    account.tab_label = tab;
    account.upi_id = upi;
    account.is_default = isDefault;
    return account;
}

}  // namespace

class SaleFooterTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Built anew in init and dropped in cleanup, so no open editor carries over from one data row
    // to the next.
    std::unique_ptr<EditorWindow> m_window;

    // Opens a new bill with default options; tests of saved bills call m_window->open themselves
    // to pass isEdit and the order id.
    InvoiceCreateBill *open(int width = 1280) { return m_window->open({}, width); }

    // Finds the widget by object name anywhere below root and clicks its centre, then lets queued
    // work run so that the caller can read the outcome at once. A failed check returns from this
    // helper only; the test is marked as failed but the calling function goes on.
    void click(QWidget *root, const char *name) {
        auto *widget = root->findChild<QWidget *>(QString::fromLatin1(name));
        QVERIFY2(widget, name);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        widgetwaits::runQueued();
    }

    // Opens the sheet the way a user does, from the price button of the line that shows the given
    // row. Gives null when no sheet turns up within three seconds or its layout does not settle,
    // so callers must check the result.
    PriceBottomSheet *openPriceSheet(InvoiceCreateBill *editor, const StockRow &row) {
        for (SaleCartLine *line : editor->lines()) {
            if (line->row() == row) {
                QTest::mouseClick(line->findChild<QPushButton *>("linePrice"), Qt::LeftButton);
            }
        }
        PriceBottomSheet *sheet = nullptr;
        // The predicate stores what it finds in sheet on each poll, so the last poll leaves the
        // pointer ready for use after the wait.
        const bool opened = QTest::qWaitFor(
            [&] { return (sheet = m_window->navigator()->findChild<PriceBottomSheet *>()); }, 3000);
        if (!opened) {
            return nullptr;
        }
        return widgetwaits::laidOut(sheet) ? sheet : nullptr;
    }

    // Picks an account in the payment mode sheet by its name and waits for the sheet to go away.
    // The sheet is expected to close even when the choice is refused, as with a UPI account that
    // has no id.
    void chooseAccount(const QString &name) {
        auto *box = m_window->navigator()->findChild<QPushButton *>("paymentModeBox");
        QVERIFY(box);
        QTest::mouseClick(box, Qt::LeftButton);
        QWidget *sheet = widgetwaits::shownChild<QWidget>(m_window->navigator(),
                                                          QStringLiteral("paymentModeSheet"));
        QVERIFY(sheet);
        for (QPushButton *row : sheet->findChildren<QPushButton *>("paymentModeRow")) {
            // A row's text may carry more after the name, hence the match on the name plus a
            // space. The first match wins: "UPI" also matches a row that begins with "UPI QR", so
            // the order of the rows decides between those two.
            if (row->text().startsWith(name + QLatin1Char(' ')) || row->text() == name) {
                // Closing may hide the sheet or delete it. QPointer turns null on deletion, so the
                // wait below accepts both without touching a dead widget.
                const QPointer<QWidget> chosen(sheet);
                row->click();
                QTRY_VERIFY(!chosen || !chosen->isVisible());
                return;
            }
        }
        QFAIL("no such account row");
    }

private Q_SLOTS:
    // The preference store is pointed at the temporary directory before the token is set, so the
    // token is written there and not to a user's own preferences.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        PrefStore::init(m_dir.filePath("preferences.json"));
        PrefUtils::setToken(kFooterToken);
        registerBillingScreens();
    }

    // Qt Test runs this before each data row too, so rows do not build on one another. The hooks,
    // seams and scripted replies are reset first, then the business is prepared, and the window
    // comes last so that its editor starts from that state.
    void init() {
        resetSaleBillHooks();
        resetBillFooterSeams();
        cataloguetest::reset(kFooterToken);
        carttest::resetSaves(kFooterToken);
        QVERIFY(prepareBusiness(kFooterToken, kFooterBusiness));
        m_window = std::make_unique<EditorWindow>();
    }
    void cleanup() { m_window.reset(); }

    // A fresh session has not loaded the business's units (only the product form and the
    // unit list did): the line's unit chip loads them, then offers them; "Kilogram" (unit 2)
    // is the tea's box of ten.
    void unitChipLoadsTheUnitsItNeeds() {
        // Guards the premise: with units already in the state, the test could not show that the
        // chip loads them.
        QVERIFY(saleState().businessUnits().isEmpty());
        InvoiceCreateBill *editor = open();
        QVERIFY(editor);
        const StockRow tea = cartRow(saleState(), 101);
        tea->is_inventory_manage = 1;
        saleState().updateqtyOfRow(tea, true);
        QTRY_COMPARE(editor->lines().size(), qsizetype(1));
        auto *chip = editor->lines().first()->findChild<QPushButton *>("unitChip");
        QVERIFY(chip && chip->isVisible());
        QTest::mouseClick(chip, Qt::LeftButton);
        AllDropdown *page = nullptr;
        // The page appears only after the units have loaded, so this polls; top() is checked first
        // because it may be null, and the assignment keeps the page for the steps that follow.
        QTRY_VERIFY(m_window->top() &&
                    (page = qobject_cast<AllDropdown *>(m_window->top()->content())) != nullptr);
        QVERIFY(!saleState().businessUnits().isEmpty());
        QTRY_COMPARE(page->list()->choices()->rowCount(), 2);
        QCOMPARE(page->list()->choices()->label(1), QStringLiteral("Kilogram"));
        // The click goes to the list's viewport, so the row's rectangle supplies the position to
        // aim at. Row 1 is the one just checked to be "Kilogram".
        const QRect row = page->list()->rowRect(1);
        QTest::mouseClick(page->list()->viewport(), Qt::LeftButton, {}, row.center());
        // The chip shows the line's own short unit, not the label picked in the list, followed by
        // the drop-down arrow.
        QTRY_COMPARE(chip->text(), QStringLiteral("box \u25BE"));
    }

    // Each change below the cart moves the figures: a charge at 18 %, 10 % off after tax,
    // a round-off, a line price changed in the price sheet, and the account and amount
    // received. Every row runs the steps up to its own.
    void figuresFollowEachChange_data() {
        // The steps column is a depth, not a choice: a row with 3 runs the charge, the discount
        // and the round-off, and the three figures are those expected after the last of them.
        QTest::addColumn<int>("steps");
        QTest::addColumn<QString>("subtotal");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("net");
        // Two soaps at 118 with tax make 236.00; the charge of 100 plus 18 % adds 118.00, giving
        // 354.00. With no discount yet, the net total equals the total.
        QTest::newRow("charge 100 at 18 %") << 1 << "236.00"
                                            << "354.00"
                                            << "354.00";
        // The discount is taken from the total with tax and charge: 10 % of 354.00 is 35.40, which
        // leaves 318.60. The total itself stays as it was.
        QTest::newRow("10 % after tax") << 2 << "236.00"
                                        << "354.00"
                                        << "318.60";
        QTest::newRow("round-off less 0.60") << 3 << "236.00"
                                             << "354.00"
                                             << "318.00";
        // Two soaps at 100 make 200.00, and with the charge of 118.00 the total is 318.00. The
        // discount shrinks to 31.80, so the net total is 318.00 - 31.80 - 0.60 = 285.60.
        QTest::newRow("price sheet 118 to 100") << 4 << "200.00"
                                                << "318.00"
                                                << "285.60";
        // Receiving money changes the balance but none of these three figures, so they repeat the
        // row above.
        QTest::newRow("UPI and 100 received") << 5 << "200.00"
                                              << "318.00"
                                              << "285.60";
    }
    void figuresFollowEachChange() {
        QFETCH(int, steps);
        QFETCH(QString, subtotal);
        QFETCH(QString, total);
        QFETCH(QString, net);
        InvoiceCreateBill *editor = open();
        QVERIFY(editor);
        // Needed for the last step, since the received amount is hidden on a bill without a party.
        saleState().setSelectedParty(footerNamedParty());
        const StockRow soap = cartRow(saleState(), 102);
        saleState().setBillQtyOfRow(soap, Decimal::fromWhole(2));
        QTRY_COMPARE(editor->lines().size(), 1);

        click(editor, "chargesHeader");
        // Opening the section on a bill without charges adds the first charge row, which the
        // fields below then fill in.
        QCOMPARE(saleState().additionalCharges().size(), 1);
        typeInto(fieldNamed(editor, "chargeName"), QStringLiteral("Packing"));
        typeInto(fieldNamed(editor, "chargeAmount"), QStringLiteral("100"));
        auto *slab = editor->findChild<QComboBox *>("chargeSlab");
        QVERIFY(slab && slab->isVisible());
        // Slabs are picked by index, so the text is checked first; a reordered slab list fails
        // here and not later as a puzzling sum.
        QCOMPARE(slab->itemText(3), QStringLiteral("GST 18%"));
        slab->setCurrentIndex(3);
        // QComboBox emits activated for a user's choice but not for setCurrentIndex, so the signal
        // is sent by hand to imitate the pick.
        Q_EMIT slab->activated(3);
        QTRY_COMPARE(labelText(editor, "chargeWithGst"), QStringLiteral("\u20B9118.00"));
        if (steps >= 2) {
            click(editor, "discountHeader");
            typeInto(fieldNamed(editor, "discountPercent"), QStringLiteral("10"));
            QCOMPARE(editor->_discountAmtController()->text(), QStringLiteral("35.40"));
        }
        // The round-off is deducted unless the plus button is pressed, so typing 0.60 turns 318.60
        // into 318.00.
        if (steps >= 3) {
            click(editor, "roundOffHeader");
            typeInto(fieldNamed(editor, "roundOffAmount"), QStringLiteral("0.60"));
        }
        if (steps >= 4) {
            PriceBottomSheet *sheet = openPriceSheet(editor, soap);
            QVERIFY(sheet);
            // The sheet offers the line's current price with tax as a whole number, without the
            // decimals the footer labels show.
            QCOMPARE(sheet->priceController()->text(), QStringLiteral("118"));
            sheet->priceController()->setText(QStringLiteral("100"));
            click(sheet, "priceSheetSave");
            // The sheet must be gone before the figures are read, otherwise the lookups below
            // could run while the save is still closing it.
            QTRY_VERIFY(!m_window->navigator()->findChild<PriceBottomSheet *>());
            QCOMPARE(soap->CustomsalePrice, QStringLiteral("100"));
            // The percentage typed decides: its amount follows the new base.
            QTRY_COMPARE(editor->_discountAmtController()->text(), QStringLiteral("31.80"));
        }
        if (steps >= 5) {
            chooseAccount(QStringLiteral("UPI"));
            // The account is kept by id, and its name is kept in lower case as the payment mode:
            // "UPI" becomes "upi".
            QCOMPARE(editor->state()._paymentMethodId, 2);
            QCOMPARE(editor->state()._paymentModeName, QStringLiteral("upi"));
            click(editor, "receivedHeader");
            typeInto(fieldNamed(editor, "receivedAmount"), QStringLiteral("100"));
            // The balance is the net total less what was received: 285.60 - 100 = 185.60.
            QCOMPARE(labelText(editor, "balanceAmount"), kRupee + QStringLiteral("185.60"));
        }
        QTRY_COMPARE(labelText(editor, "itemsSubtotalValue"), kRupee + subtotal);
        QTRY_COMPARE(labelText(editor, "totalValue"), kRupee + total);
        QTRY_COMPARE(labelText(editor, "netTotalValue"), kRupee + net);
        // Compares the number behind the label too, so a label formatted correctly from another
        // value would not pass.
        QTRY_COMPARE(editor->netTotal(), *Decimal::parse(net));
    }

    // A typed amount stays the discount, in the form typed, whatever re-derives the other
    // side; a typed percentage follows the base. The other side is display only.
    void theTypedSideOfTheDiscountDecides_data() {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("derived");
        QTest::addColumn<QString>("net");
        QTest::addColumn<QString>("derivedForTwo");
        QTest::addColumn<QString>("netForTwo");
        // 10 of 333 is 3.003 %, shown as 3.00. At quantity 2 the base is 666, so the same 10 is
        // 1.50 % and the net total 656.00.
        QTest::newRow("10 typed on 333") << "333"
                                         << "discountAmount"
                                         << "10"
                                         << "3.00"
                                         << "323.00"
                                         << "1.50"
                                         << "656.00";
        // A discount above the bill stops the net total at 0.00 but is not cut down itself. That
        // shows at quantity 2, where the full 500 comes off 600 and leaves 100.00.
        QTest::newRow("500 typed on 300") << "300"
                                          << "discountAmount"
                                          << "500"
                                          << "166.67"
                                          << "0.00"
                                          << "83.33"
                                          << "100.00";
        // Here the percentage is fixed and the amount moves: 33.30 on 333, then 66.60 on 666.
        QTest::newRow("10 % on 333") << "333"
                                     << "discountPercent"
                                     << "10"
                                     << "33.30"
                                     << "299.70"
                                     << "66.60"
                                     << "599.40";
    }
    void theTypedSideOfTheDiscountDecides() {
        QFETCH(QString, price);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, derived);
        QFETCH(QString, net);
        QFETCH(QString, derivedForTwo);
        QFETCH(QString, netForTwo);
        // A single row without any tax field, so the price times the quantity is the whole base of
        // the discount.
        const ordered_json rows = ordered_json::array(
            {{{"stock_id", 1}, {"product_name", "Kettle"}, {"sale_price", price.toStdString()}}});
        QVERIFY(carttest::loadCart(saleState(), kFooterToken, rows));
        InvoiceCreateBill *editor = open();
        QVERIFY(editor);
        const StockRow kettle = saleState().stockList().first();
        saleState().setBillQtyOfRow(kettle, Decimal::fromWhole(1));
        click(editor, "discountHeader");
        typeInto(fieldNamed(editor, field), typed);
        // The field typed into decides which controller must keep its text and which one is
        // expected to be derived.
        const bool amountTyped = field == QLatin1String("discountAmount");
        TextEditingController *typedSide =
            amountTyped ? editor->_discountAmtController() : editor->_discountPctController();
        TextEditingController *otherSide =
            amountTyped ? editor->_discountPctController() : editor->_discountAmtController();
        // What a charge edit runs: the typed amount is never rewritten from a rounded
        // percentage (10 on 333 would become 9.99).
        editor->_calculateDiscountAndTaxes();
        QTRY_COMPARE(otherSide->text(), derived);
        QTRY_COMPARE(labelText(editor, "netTotalValue"), kRupee + net);
        // Compared as text, so even a rewrite of "10" to "10.00" would fail.
        QCOMPARE(typedSide->text(), typed);

        // Doubling the quantity doubles the base, which tells a fixed amount from a fixed
        // percentage. The queued work runs first so that the recalculation sees the editor after
        // the cart change.
        saleState().setBillQtyOfRow(kettle, Decimal::fromWhole(2));
        widgetwaits::runQueued();
        editor->_calculateDiscountAndTaxes();
        QTRY_COMPARE(otherSide->text(), derivedForTwo);
        QTRY_COMPARE(labelText(editor, "netTotalValue"), kRupee + netForTwo);
        QCOMPARE(typedSide->text(), typed);
        QCOMPARE(editor->netTotal(), *Decimal::parse(netForTwo));
    }

    // Amount fields take digits with one point and two decimals; the percent field only
    // digits and points.
    void amountFieldsRefuseOtherInput_data() {
        // The open column holds the object name of the section header that must be clicked before
        // the field can be typed into.
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        // The extra digit is refused, not rounded in: 12.345 leaves 12.34.
        QTest::newRow("charge, third decimal") << "chargesHeader"
                                               << "chargeAmount"
                                               << "12.345"
                                               << "12.34";
        // Just the offending key is dropped and typing goes on: after "1.2" the second point is
        // ignored and the 3 still fits as the second decimal.
        QTest::newRow("charge, second point") << "chargesHeader"
                                              << "chargeAmount"
                                              << "1.2.3"
                                              << "1.23";
        QTest::newRow("round-off, third decimal") << "roundOffHeader"
                                                  << "roundOffAmount"
                                                  << "12.345"
                                                  << "12.34";
        QTest::newRow("discount, letters") << "discountHeader"
                                           << "discountAmount"
                                           << "5a0"
                                           << "50";
        QTest::newRow("percent, letters") << "discountHeader"
                                          << "discountPercent"
                                          << "1x2.5"
                                          << "12.5";
    }
    void amountFieldsRefuseOtherInput() {
        QFETCH(QString, open);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        // The local string named open hides the helper of the same name, hence the explicit this.
        InvoiceCreateBill *editor = this->open();
        QVERIFY(editor);
        saleState().setBillQtyOfRow(cartRow(saleState(), 102), Decimal::fromWhole(1));
        // The temporary byte array lives until the end of this statement, so the pointer is valid
        // for the whole click but must not be kept beyond it.
        click(editor, open.toLatin1().constData());
        FormTextField *target = fieldNamed(editor, field);
        QVERIFY(target);
        typeInto(target, typed);
        QCOMPARE(target->text(), kept);
    }

    // The received amount stops at the net total with the message naming it; the balance
    // follows; a walk-in bill has no received amount at all.
    void theReceivedAmountStopsAtTheNetTotal() {
        InvoiceCreateBill *editor = open();
        QVERIFY(editor);
        saleState().setBillQtyOfRow(cartRow(saleState(), 102), Decimal::fromWhole(2));  // 236
        QTRY_COMPARE(editor->lines().size(), 1);
        // The part exists in the widget tree even for a walk-in bill and is merely hidden, so the
        // test looks at its visibility and not at its presence.
        QVERIFY(!editor->findChild<QWidget *>("receivedPart")->isVisible());  // walk-in
        saleState().setSelectedParty(footerNamedParty());
        QTRY_VERIFY(editor->findChild<QWidget *>("receivedPart")->isVisible());
        click(editor, "receivedHeader");
        FormTextField *received = fieldNamed(editor, "receivedAmount");
        typeInto(received, QStringLiteral("236.01"));
        // The limit is checked as the text grows: "236.0" is still within 236.00, and the final 1
        // would make 236.01, so that key alone is refused.
        QCOMPARE(received->text(), QStringLiteral("236.0"));
        QCOMPARE(m_window->snackBar(),
                 QStringLiteral("Received amount cannot be greater than the total amount (\u20B9 "
                                "236.00)"));
        // Typing would otherwise carry on after the "236.0" left in the field.
        clearField(received);
        typeInto(received, QStringLiteral("236.00"));
        // The limit is inclusive: paying exactly the net total is accepted and leaves a balance of
        // 0.00.
        QCOMPARE(received->text(), QStringLiteral("236.00"));
        QCOMPARE(labelText(editor, "balanceAmount"), kRupee + QStringLiteral("0.00"));
    }

    // The charge row shows the amount with GST only; "Total" takes the cess too. Deleting
    // the discount row takes the discount only; closing the round-off takes it off the net
    // total until it is opened again.
    void sectionsKeepAndDropWhatTheyShould() {
        InvoiceCreateBill *editor = open();
        QVERIFY(editor);
        // One soap at 118 with tax is the base for the sums that follow.
        saleState().setBillQtyOfRow(cartRow(saleState(), 102), Decimal::fromWhole(1));  // 118
        click(editor, "chargesHeader");
        typeInto(fieldNamed(editor, "chargeName"), QStringLiteral("Delivery"));
        typeInto(fieldNamed(editor, "chargeAmount"), QStringLiteral("100"));
        auto *slab = editor->findChild<QComboBox *>("chargeSlab");
        QCOMPARE(slab->itemText(4), QStringLiteral("GST 18% + Cess 1%"));
        slab->setCurrentIndex(4);
        Q_EMIT slab->activated(4);
        QTRY_COMPARE(labelText(editor, "chargeWithGst"), QStringLiteral("\u20B9118.00"));
        // The cess of 1 % on 100 is the difference between the two labels: 118 + 100 + 18 + 1 =
        // 237.00, while the charge row stops at 118.00.
        QTRY_COMPARE(labelText(editor, "totalValue"), kRupee + QStringLiteral("237.00"));
        click(editor, "chargesHeader");  // closed, still counted
        QCOMPARE(labelText(editor, "totalValue"), kRupee + QStringLiteral("237.00"));

        click(editor, "roundOffHeader");
        typeInto(fieldNamed(editor, "roundOffAmount"), QStringLiteral("0.50"));
        // Switches the round-off from deducting to adding, so 0.50 lifts 237.00 to 237.50.
        click(editor, "roundOffPlus");
        QCOMPARE(labelText(editor, "netTotalValue"), kRupee + QStringLiteral("237.50"));
        click(editor, "roundOffHeader");
        QCOMPARE(labelText(editor, "netTotalValue"), kRupee + QStringLiteral("237.00"));
        // Reopening must bring back both the amount and its plus sign; a reset sign would give
        // 236.50 instead.
        click(editor, "roundOffHeader");
        QCOMPARE(labelText(editor, "netTotalValue"), kRupee + QStringLiteral("237.50"));

        click(editor, "discountHeader");
        typeInto(fieldNamed(editor, "discountAmount"), QStringLiteral("7"));
        // 237.50 less the typed 7 gives 230.50, so the discount and the round-off apply together.
        QCOMPARE(labelText(editor, "netTotalValue"), kRupee + QStringLiteral("230.50"));
        click(editor, "discountDelete");
        // The charge must survive the deletion of the discount, by count and by name, and the net
        // total must return to 237.50 with the round-off still in it.
        QCOMPARE(saleState().additionalCharges().size(), 1);
        QCOMPARE(saleState().additionalCharges()[0].name, QStringLiteral("Delivery"));
        QVERIFY(editor->_discountAmtController()->text().isEmpty());
        QCOMPARE(labelText(editor, "totalValue"), kRupee + QStringLiteral("237.00"));
        QCOMPARE(labelText(editor, "netTotalValue"), kRupee + QStringLiteral("237.50"));
    }

    // An empty discount row, focused or not, shows each field's sign once: a hint that
    // repeated the sign beside it read "% %" and "₹₹".
    void theEmptyDiscountRowShowsEachSignOnce() {
        InvoiceCreateBill *editor = open();
        QVERIFY(editor);
        click(editor, "discountHeader");
        // Gathers what a user could read in an empty field, the hint of its line edit plus its
        // visible labels, so that a sign can be counted across both.
        const auto shown = [](FormTextField *field) {
            QString text = field->editor()->placeholderText();
            for (const QLabel *label : field->findChildren<QLabel *>()) {
                if (label->isVisible()) {
                    text += QLatin1Char(' ') + label->text();
                }
            }
            return text;
        };
        const QList<std::pair<QString, QChar>> signs{{QStringLiteral("discountPercent"), u'%'},
                                                     {QStringLiteral("discountAmount"), u'\u20B9'}};
        for (const auto &[name, sign] : signs) {
            FormTextField *field = fieldNamed(editor, name);
            QVERIFY2(field && field->isVisible(), qPrintable(name));
            QVERIFY(field->text().isEmpty());
            QCOMPARE(shown(field).count(sign), 1);
            // Counted again with focus, because a field may show its hint or its labels
            // differently once it is active.
            field->editor()->setFocus();
            widgetwaits::runQueued();
            QCOMPARE(shown(field).count(sign), 1);
        }
        widgetwaits::applyLayouts();
        m_window->shoot(QStringLiteral("sale_footer_empty_discount"));
    }

    // The account a bill shows: a missing or unusable choice falls back to the cash one,
    // else the default, else the first.
    void theShownAccount_data() {
        QTest::addColumn<QList<PaymentMethodResult>>("accounts");
        QTest::addColumn<qint64>("chosen");
        QTest::addColumn<qint64>("shown");
        const PaymentMethodResult card = footerAccount(31, "Card terminal", "Card", "", true);
        const PaymentMethodResult cash = footerAccount(11, "Counter", "Cash", "", false);
        // The id is a single space, not an empty string, so this account also covers the rule that
        // a blank id counts as none.
        const PaymentMethodResult upiNoId = footerAccount(23, "UPI", "UPI", " ", false);
        const PaymentMethodResult upi = footerAccount(2, "Shop", "UPI", "shop@ok", false);
        // A chosen id of 0 matches no account here and stands for no choice. The cash account wins
        // although the card one is the default and comes first.
        QTest::newRow("cash by tab label before the default")
            << QList{card, cash, upiNoId} << qint64(0) << qint64(11);
        QTest::newRow("default when no cash") << QList{card, upiNoId} << qint64(0) << qint64(31);
        // Account 23 is in the list but cannot be used, and there is no cash account, so the
        // default, 31, takes its place.
        QTest::newRow("a UPI choice without id is replaced")
            << QList{card, upiNoId} << qint64(23) << qint64(31);
        QTest::newRow("a usable choice stays") << QList{card, cash, upi} << qint64(2) << qint64(2);
        // With nothing usable left, the first account is still shown, so a list that is not empty
        // gives an account.
        QTest::newRow("only unusable: the first") << QList{upiNoId} << qint64(0) << qint64(23);
    }
    void theShownAccount() {
        QFETCH(QList<PaymentMethodResult>, accounts);
        QFETCH(qint64, chosen);
        QFETCH(qint64, shown);
        const std::optional<PaymentMethodResult> account =
            billpayment::shownAccount(accounts, chosen);
        // The result is optional, so it is checked before the id is read from it.
        QVERIFY(account);
        QCOMPARE(account->id, shown);
    }

    // A new bill starts on Cash; the UPI account without id cannot be chosen.
    void thePaymentModeSheet() {
        InvoiceCreateBill *editor = open();
        QVERIFY(editor);
        saleState().setBillQtyOfRow(cartRow(saleState(), 102), Decimal::fromWhole(1));
        // No account has been picked yet: 11 is the cash account that the editor selected by
        // itself when it opened.
        QCOMPARE(editor->state()._paymentMethodId, 11);
        QCOMPARE(editor->state()._paymentModeName, QStringLiteral("cash"));
        chooseAccount(QStringLiteral("UPI QR"));
        QCOMPARE(m_window->snackBar(), QStringLiteral("Please add UPI ID first"));
        // The refusal leaves the earlier choice in place and does not clear it.
        QCOMPARE(editor->state()._paymentMethodId, 11);
        chooseAccount(QStringLiteral("Card terminal"));
        QCOMPARE(editor->state()._paymentMethodId, 31);
        QCOMPARE(editor->state()._paymentModeName, QStringLiteral("card terminal"));
        QTRY_COMPARE(editor->findChild<QPushButton *>("paymentModeBox")->text(),
                     QStringLiteral("Card terminal  \u25BE"));
    }

    // Without accounts the block offers to add one; once the accounts page closes the list
    // is loaded again and its cash account chosen.
    void noAccountOffersToAddOne() {
        // The account list is scripted per business, so the replies are registered under the
        // business id and not under the token.
        const QString scope = QString::number(kFooterBusiness);
        QVERIFY(commontest::script(scope, QStringLiteral("payment/methods/list"),
                                   QStringLiteral("common/payment_methods_none.json")));
        commontest::Outcome<bool> emptied;
        // Loads the empty list into the shared account state before the editor opens, so that no
        // accounts from an earlier load are there to be chosen.
        saleAccounts().getpayment_method_list(nullptr, emptied.completion());
        QVERIFY(emptied.wait() && saleAccounts().paymentMethods().isEmpty());
        int pages = 0;
        // Stands in for the accounts page: it swaps the scripted reply and reports the page as
        // closed straight away. The reply must be swapped before closed() is called, because
        // closing triggers the reload. It holds pages by reference, so it must not be called after
        // this test has returned.
        billFooterSeams().openPaymentCollection = [&pages, scope](QWidget *,
                                                                  std::function<void()> closed) {
            ++pages;
            QVERIFY(commontest::script(scope, QStringLiteral("payment/methods/list"),
                                       QStringLiteral("common/payment_methods_sale_bill.json")));
            closed();
        };
        InvoiceCreateBill *editor = open();
        QVERIFY(editor);
        // Waits out the load first, so that the id of 0 below means there is no account and not
        // that the list is still on its way.
        QTRY_VERIFY(!saleAccounts().isMethodListLoading());
        QCOMPARE(editor->state()._paymentMethodId, 0);
        auto *prompt = editor->findChild<QWidget *>("addPaymentMethod");
        QTRY_VERIFY(prompt->isVisible());
        click(editor, "addPaymentMethodButton");
        QCOMPARE(pages, 1);
        // The reload picks the cash account without another click, after which the prompt is
        // hidden again.
        QTRY_COMPARE(editor->state()._paymentMethodId, 11);
        QCOMPARE(editor->state()._paymentModeName, QStringLiteral("cash"));
        QTRY_VERIFY(!prompt->isVisible());
    }

    // A saved bill keeps its payment: the box is inert, the received amount read-only and
    // its header does not toggle.
    void anEditedBillKeepsItsPayment() {
        // One soap at 100 plus 18 % makes 118.00; the bill also stores a discount of 10, a
        // received amount of 50 and payment by account 31, which is not the account a new bill
        // would start on.
        const ordered_json bill = {
            {"status", true},
            {"data",
             {{"bill",
               {{"id", 4810},
                {"bill_type", 1},
                {"party_id", 55},
                {"party_name", "Asha Traders"},
                {"received_amount", 50},
                {"discount_value", "10"},
                {"payments", ordered_json::array({{{"payment_mode_id", 31}}})},
                {"bill_items", ordered_json::parse(R"([{"stock_id":102,"qty":1,"rate":100,
                    "gst_pct":18}])")}}}}}};
        QVERIFY(carttest::scriptSave(kFooterToken, QStringLiteral("getbill"), bill));
        commontest::Outcome<bool> loaded;
        saleState().getgetbill(QStringLiteral("4810"), nullptr, loaded.completion());
        QVERIFY(loaded.wait() && loaded.value == true);
        // The editor shows what the shared state holds, so the bill is loaded and prefilled before
        // the window is opened in edit mode.
        saleState().prefillInvoiceForEdit(*saleState().billDetails());
        InvoiceCreateBill *editor =
            m_window->open({.isEdit = true, .orderId = QStringLiteral("4810")}, 1280);
        QVERIFY(editor);
        QCOMPARE(editor->state()._paymentMethodId, 31);
        auto *box = editor->findChild<QPushButton *>("paymentModeBox");
        QVERIFY(!box->isEnabled());
        // The arrow that follows the account name on a new bill is absent here, since the box
        // cannot be opened.
        QCOMPARE(box->text(), QStringLiteral("Card terminal"));
        // Checked before and after the click: the part starts open because money was received, and
        // the header must not close it.
        QVERIFY(editor->state()._receivedOn);
        click(editor, "receivedHeader");
        QVERIFY(editor->state()._receivedOn);
        FormTextField *received = fieldNamed(editor, "receivedAmount");
        QCOMPARE(received->text(), QStringLiteral("50.00"));
        typeInto(received, QStringLiteral("9"));
        // The key typed is ignored and the stored 50 stays, shown with two decimals.
        QCOMPARE(received->text(), QStringLiteral("50.00"));
        // The stored discount is an amount and stays one: 118 less 10.
        QCOMPARE(editor->_discountAmtController()->text(), QStringLiteral("10.00"));
        QCOMPARE(labelText(editor, "netTotalValue"), kRupee + QStringLiteral("108.00"));
        // The stored payment counts towards the balance: 108.00 - 50.00 = 58.00.
        QCOMPARE(labelText(editor, "balanceAmount"), kRupee + QStringLiteral("58.00"));
    }

    // An edited bill's charge saved at a rate no slab has keeps that rate: shown, counted
    // and sent.
    void anEditedChargeKeepsItsStoredRate() {
        // The charge of 100 is stored at 7 %, a rate the slab list does not offer, so opening the
        // bill must not move it to another slab.
        const ordered_json bill = {
            {"status", true},
            {"data",
             {{"bill",
               {{"id", 4811},
                {"bill_type", 1},
                {"extra_charges",
                 ordered_json::parse(
                     R"([{"charge_name":"Delivery","amount":"100","gst_pct":"7","gst_amount":7}])")},
                {"bill_items", ordered_json::parse(R"([{"stock_id":102,"qty":1,"rate":100,
                    "gst_pct":18}])")}}}}}};
        QVERIFY(carttest::scriptSave(kFooterToken, QStringLiteral("getbill"), bill));
        commontest::Outcome<bool> loaded;
        saleState().getgetbill(QStringLiteral("4811"), nullptr, loaded.completion());
        QVERIFY(loaded.wait() && loaded.value == true);
        saleState().prefillInvoiceForEdit(*saleState().billDetails());
        InvoiceCreateBill *editor =
            m_window->open({.isEdit = true, .orderId = QStringLiteral("4811")}, 1280);
        QVERIFY(editor);
        QCOMPARE(saleState().additionalCharges().size(), 1);
        QCOMPARE(saleState().additionalCharges()[0].gstPercent(), Decimal::fromWhole(7));
        auto *slab = editor->findChild<QComboBox *>("chargeSlab");
        QVERIFY(slab);
        // The combo box gets an entry of its own for the stored rate, written with two decimals
        // unlike the regular slabs such as "GST 18%".
        QCOMPARE(slab->currentText(), QStringLiteral("GST 7.00%"));
        QCOMPARE(labelText(editor, "chargeWithGst"), QStringLiteral("\u20B9107.00"));
        // The soap's 118.00 plus the charge with its own tax, 107.00, makes 225.00.
        QCOMPARE(labelText(editor, "totalValue"), kRupee + QStringLiteral("225.00"));
        // Picking the kept entry again changes nothing.
        Q_EMIT slab->activated(slab->currentIndex());
        QCOMPARE(saleState().additionalCharges()[0].gstPercent(), Decimal::fromWhole(7));
    }

    // The price sheet opens with the price as a whole number and checks what is typed.
    void thePriceSheetChecks_data() {
        // An empty refusal stands for an accepted price, because the test turns a missing refusal
        // into an empty string before comparing.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal");
        // Spaces alone count as no entry at all, which has a different message from text that is
        // not a number.
        QTest::newRow("blank") << "  "
                               << "salereq";
        QTest::newRow("letters") << "12a"
                                 << "validsale";
        QTest::newRow("below 1") << "0.5"
                                 << "Sale price must be at least 1";
        // The lower limit is inclusive, so exactly 1 passes where 0.5 is refused.
        QTest::newRow("1") << "1"
                           << "";
        QTest::newRow("12.75") << "12.75"
                               << "";
    }
    void thePriceSheetChecks() {
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        QCOMPARE(PriceBottomSheet::priceRefusal(typed).value_or(QString()), refusal);
    }
    void thePriceSheetOpensWith_data() {
        // The missing column is needed because a string column cannot express an absent price;
        // when it is set, the test passes an empty optional and ignores the stored text.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("missing");
        QTest::addColumn<QString>("shown");
        // Half rounds up, so 99.5 opens as 100. The rounding concerns the opening text; a typed
        // price such as 12.75 keeps its decimals.
        QTest::newRow("99.5 rounds up") << "99.5" << false << "100";
        QTest::newRow("missing is 0") << "" << true << "0";
        QTest::newRow("unreadable is empty") << "abc" << false << "";
    }
    void thePriceSheetOpensWith() {
        QFETCH(QString, stored);
        QFETCH(bool, missing);
        QFETCH(QString, shown);
        QCOMPARE(PriceBottomSheet::openingPrice(missing ? std::nullopt : std::optional(stored)),
                 shown);
    }

    // A line's price is stored as typed, a batch's as a number and only on that batch; a
    // sheet whose line moved while it was open still changes its own row and no other.
    void thePriceSheetChangesOnlyItsOwnRow() {
        InvoiceCreateBill *editor = open();
        QVERIFY(editor);
        const StockRow tea = cartRow(saleState(), 101);
        const StockRow soap = cartRow(saleState(), 102);
        const StockRow rice = cartRow(saleState(), 103);
        // Soap and two batches of rice go into the cart while tea stays out, so that tea can later
        // be added in front of soap.
        saleState().setBillQtyOfRow(soap, Decimal::fromWhole(1));
        saleState().changeBatchQty(rice->batches[0], 1, nullptr, *rice);
        saleState().changeBatchQty(rice->batches[1], 1, nullptr, *rice);
        widgetwaits::runQueued();

        // The sheets here are built directly and saved by a call, without the navigator. The batch
        // passed in decides what is edited; with null, as for soap below, the sheet edits the
        // line's own price.
        PriceBottomSheet batchSheet(1, rice, &rice->batches[1]);
        QTRY_COMPARE(batchSheet.findChild<QLabel *>("priceSheetTitle")->text(),
                     QStringLiteral("Sale Price Update (#B1032)"));
        QTRY_COMPARE(batchSheet.priceController()->text(), QStringLiteral("125"));
        batchSheet.priceController()->setText(QStringLiteral("12.75"));
        QVERIFY(batchSheet.save());
        QCOMPARE(rice->batches[1].selectedPrice, *Decimal::parse(QStringLiteral("12.75")));
        // The first batch of the same product must keep its price of 110.
        QCOMPARE(rice->batches[0].selectedPrice, Decimal::fromWhole(110));

        // The sheet is given soap's position, 0, along with the row itself. Once tea is added that
        // position belongs to tea, so a save that went by position would change the wrong line.
        PriceBottomSheet lineSheet(0, soap, nullptr);
        widgetwaits::runQueued();
        lineSheet.nameController()->clear();
        lineSheet.priceController()->setText(QStringLiteral("12.75"));
        // A valid price does not make up for an empty name: the save is refused and the name error
        // is set.
        QVERIFY(!lineSheet.save());
        QCOMPARE(lineSheet.nameError(), QStringLiteral("enterpname"));
        lineSheet.nameController()->setText(QStringLiteral("Soap"));
        // Tea comes in ahead of soap while the sheet is open.
        saleState().setBillQtyOfRow(tea, Decimal::fromWhole(1));
        // Taken after tea joined the cart and before the save, so a difference later can come only
        // from the save.
        const std::optional<QString> teaPrice = tea->CustomsalePrice;
        QVERIFY(lineSheet.save());
        QCOMPARE(soap->CustomsalePrice, QStringLiteral("12.75"));
        QCOMPARE(tea->CustomsalePrice, teaPrice);
        // 50 + 12.75 + 110 + 12.75
        QCOMPARE(saleState().subtotal(), *Decimal::parse(QStringLiteral("185.50")));
    }

    // The editor with every section open, narrow and wide, for a look.
    void pictures_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("narrow") << 420;
        QTest::newRow("wide") << 1280;
    }
    // Fills in the same bill as the third step of the figures test, plus a received amount and a
    // note, and saves one picture per width.
    void pictures() {
        QFETCH(int, width);
        InvoiceCreateBill *editor = open(width);
        QVERIFY(editor);
        saleState().setSelectedParty(footerNamedParty());
        saleState().setBillQtyOfRow(cartRow(saleState(), 102), Decimal::fromWhole(2));
        click(editor, "chargesHeader");
        typeInto(fieldNamed(editor, "chargeName"), QStringLiteral("Packing"));
        typeInto(fieldNamed(editor, "chargeAmount"), QStringLiteral("100"));
        auto *slab = editor->findChild<QComboBox *>("chargeSlab");
        slab->setCurrentIndex(3);
        Q_EMIT slab->activated(3);
        click(editor, "discountHeader");
        typeInto(fieldNamed(editor, "discountPercent"), QStringLiteral("10"));
        click(editor, "roundOffHeader");
        typeInto(fieldNamed(editor, "roundOffAmount"), QStringLiteral("0.60"));
        click(editor, "receivedHeader");
        typeInto(fieldNamed(editor, "receivedAmount"), QStringLiteral("100"));
        typeInto(fieldNamed(editor, "notesField"), QStringLiteral("Deliver by noon"));
        // Waits for the final figure, 354.00 - 35.40 - 0.60, so that the picture is not taken
        // halfway through an update.
        QTRY_COMPARE(labelText(editor, "netTotalValue"), kRupee + QStringLiteral("318.00"));
        widgetwaits::applyLayouts();
        if (auto *scroll = editor->findChild<QScrollArea *>()) {
            // Gives the scrolled content its full size first, so that the scroll to the notes at
            // the next line works with up-to-date positions.
            scroll->widget()->adjustSize();
            scroll->ensureWidgetVisible(editor->findChild<QWidget *>("notesSection"));
        }
        widgetwaits::applyLayouts();
        m_window->shoot(QStringLiteral("sale_footer_%1").arg(width));
    }
};

// Supplies main with an application object for the widgets and runs the class. The .moc file is
// included after it because a Q_OBJECT class declared in a .cpp file needs its generated code in
// the same translation unit.
QTEST_MAIN(SaleFooterTest)
#include "test_sale_footer.moc"
