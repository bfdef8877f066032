/*
 * Exercises the bill cart end to end: a provider loads catalogue rows, the tests change
 * quantities, units, batches and serials through it or write to its rows directly, and then
 * compare the bill lines, prices and subtotal. Qt Test calls init before every test function and
 * data row, so each starts from a reset catalogue, a new provider and bill mode 1. Tests of
 * purchase pricing switch to mode 3 themselves. A signal spy, where used, shows whether a refused
 * operation stayed silent.
 */
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "shared/BillCartTestSupport.h"
#include "state/business/CartFigures.h"

using namespace carttest;
using business::BillCartGroup;

namespace {

// Shared by the preferences, the catalogue reset and the cart load. All three must use the same
// token, or a test would load a catalogue other than the one just reset.
const QString kToken = QStringLiteral("bill-cart-test");

// Dereferences the parse result unchecked, so only text known to parse may be passed. That is why
// the quantity rows keep bad input such as "abc" in the quantity column and never in the expected
// subtotal.
Decimal dec(const char *text) {
    return *Decimal::parse(std::string_view(text));
}

}  // namespace

class BillCartTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Lives for one test function or data row: init makes it and cleanup destroys it, so no
    // selection or typed price leaks into the next.
    std::unique_ptr<AddBusinesProvider> m_provider;

    StockRow row(qint64 id) const { return cartRow(*m_provider, id); }
    // The row ids of the bill in bill order, so comparisons check order as well as content. A row
    // without an id appears as -1 instead of dropping out, which makes the comparison fail
    // visibly.
    QList<qint64> billIds() const {
        QList<qint64> ids;
        for (const StockRow &r : m_provider->billItems()) {
            ids << BillCartGroup::rowId(*r).value_or(-1);
        }
        return ids;
    }
    // Returns a reference, so writing through it changes the batch in the row itself. Assign it to
    // a plain Batch when a test needs a scratch copy.
    Batch &batch(qint64 stock, int index) { return row(stock)->batches[index]; }

private Q_SLOTS:
    // Runs once before all tests. The preferences are pointed at a file in the temporary folder
    // before the token is written, so that the token lands there.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        PrefStore::init(m_dir.filePath("preferences.json"));
        PrefUtils::setToken(kToken);
    }

    // The reset comes before the load, so that the new provider reads the catalogue in its
    // starting state and not as the previous test left it.
    void init() {
        cataloguetest::reset(kToken);
        m_provider = std::make_unique<AddBusinesProvider>();
        QVERIFY(loadCart(*m_provider, kToken));
        m_provider->setBillMode(1);
    }

    void cleanup() { m_provider.reset(); }

    // One reading of a quantity text for the bill lines and both subtotals.
    void quantityTextsCountAlikeInTheBillAndTheSubtotal_data() {
        QTest::addColumn<QString>("qty");
        QTest::addColumn<bool>("inBill");
        QTest::addColumn<QString>("subtotal");  // tea at 50
        QTest::newRow("whole") << "2" << true << "100";
        QTest::newRow("two decimals (edited 2.50)") << "2.50" << true << "125";
        // Three decimals are still accepted: 0.125 x 50 = 6.25.
        QTest::newRow("grams of a kilogram") << "0.125" << true << "6.25";
        QTest::newRow("padded") << " 3 " << true << "150";
        QTest::newRow("empty") << "" << false << "0";
        QTest::newRow("letters") << "abc" << false << "0";
        QTest::newRow("zero") << "0" << false << "0";
        QTest::newRow("negative") << "-1" << false << "0";
        // One decimal too many makes the whole text count as nothing. It is not rounded to 1.001
        // or cut to 1.
        QTest::newRow("four decimals") << "1.0005" << false << "0";
    }
    void quantityTextsCountAlikeInTheBillAndTheSubtotal() {
        QFETCH(QString, qty);
        QFETCH(bool, inBill);
        QFETCH(QString, subtotal);
        // Price and quantity are written straight to the row, as typing would leave them, without
        // updateqty. Membership of the bill must therefore follow from the quantity text alone.
        row(101)->CustomsalePrice = QStringLiteral("50");
        row(101)->qtyController = qty;
        QCOMPARE(billIds(), inBill ? QList<qint64>{101} : QList<qint64>{});
        m_provider->calulate_item_subtotal();
        QCOMPARE(m_provider->subtotal(), dec(subtotal.toLatin1()));
        // The second way to a subtotal must read the same text to the same amount as the first.
        m_provider->recalculateSubtotal();
        QCOMPARE(m_provider->subtotal(), dec(subtotal.toLatin1()));
    }

    // The opposite direction, number to text: a whole number loses its decimals, a half is padded
    // to two, and a third decimal is kept.
    void quantityTextsAreWrittenBack_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << "2.0"
                               << "2";
        QTest::newRow("half") << "2.5"
                              << "2.50";
        QTest::newRow("three decimals") << "0.125"
                                        << "0.125";
    }
    void quantityTextsAreWrittenBack() {
        QFETCH(QString, value);
        QFETCH(QString, text);
        QCOMPARE(business::cartfigures::quantityText(dec(value.toLatin1())), text);
    }

    void steppingAQuantityChoosesTheBaseUnitOnce() {
        StockRow tea = row(101);
        // Differs from this unit's sale price of 480, so pricing a sale from the wrong field would
        // show in the check after the unit is chosen.
        tea->units[1].purchasePrice = dec("400");
        QSignalSpy changed(m_provider.get(), &AddBusinesProvider::changed);
        // The first step from nothing does three things at once: it sets the quantity to 1,
        // chooses the first unit and takes over that unit's price.
        m_provider->updateqty(101, true);
        QCOMPARE(tea->qtyController, QStringLiteral("1"));
        QVERIFY(tea->isSelected.value_or(false));
        QVERIFY(tea->units[0].selected);
        QCOMPARE(tea->CustomsalePrice, QStringLiteral("50"));
        QVERIFY(changed.count() > 0);

        // A chosen unit and its typed price stay.
        m_provider->selectUnitByIndex(101, Unit{.unitId = 2});
        // The unit passed in carries only an id, so the 480 has to come from the row's own unit
        // with that id.
        QVERIFY(tea->units[1].selected && !tea->units[0].selected);
        QCOMPARE(tea->CustomsalePrice, QStringLiteral("480"));
        tea->CustomsalePrice = QStringLiteral("470");
        // Another step must not choose the base unit again, which would put the price back to 50.
        // With the typed price kept, the subtotal is 2 x 470 = 940.
        m_provider->updateqty(101, true);
        QCOMPARE(tea->qtyController, QStringLiteral("2"));
        QCOMPARE(tea->CustomsalePrice, QStringLiteral("470"));
        QCOMPARE(m_provider->subtotal(), dec("940"));

        // Down from 2 to 0, which also deselects the line. The further step below must stay at 0
        // and not go negative.
        m_provider->updateqty(101, false);
        m_provider->updateqty(101, false);
        QCOMPARE(tea->qtyController, QStringLiteral("0"));
        QVERIFY(!tea->isSelected.value_or(true));
        m_provider->updateqty(101, false);
        QCOMPARE(tea->qtyController, QStringLiteral("0"));

        // A kilogram line steps by whole kilograms from where it is.
        row(104)->qtyController = QStringLiteral("1.5");
        m_provider->updateqty(104, true);
        QCOMPARE(row(104)->qtyController, QStringLiteral("2.50"));
        m_provider->updateqty(104, false);
        m_provider->updateqty(104, false);
        QCOMPARE(row(104)->qtyController, QStringLiteral("0.50"));
        // Less than a whole step is left, so 0.50 goes to 0 and not to -0.50.
        m_provider->updateqty(104, false);
        QCOMPARE(row(104)->qtyController, QStringLiteral("0"));
    }

    void thePurchaseSidePricesWithPurchasePrices() {
        // Mode 3 fills the separate purchase price field, and the subtotal follows that price: 40,
        // where the sale side gives 50.
        m_provider->setBillMode(3);
        m_provider->updateqty(101, true);
        QCOMPARE(row(101)->CustomsalepurchasePrice, QStringLiteral("40"));
        QCOMPARE(m_provider->subtotal(), dec("40"));
    }

    // Ids no row has, or that the operation does not look at, change nothing and tell nobody.
    void unknownIdsChangeNothing() {
        // The spy is made after init has loaded the cart, so it counts only signals from the calls
        // below.
        QSignalSpy changed(m_provider.get(), &AddBusinesProvider::changed);
        m_provider->setBillQty(QStringLiteral("999"), 4);
        m_provider->toggleItemSelection(9105, true);  // by stock id only
        m_provider->selectUnitByIndex(101, Unit{.unitId = 77});
        m_provider->selectUnitByIndex(102, Unit{.unitId = 1});  // a row without units
        QCOMPARE(changed.count(), 0);
        QVERIFY(!row(9105)->isSelected.value_or(false));

        m_provider->setBillQty(QStringLiteral("9105"), 4);  // by product id
        QCOMPARE(row(9105)->qtyController, QStringLiteral("4"));
        QCOMPARE(changed.count(), 1);
    }

    void removingALineClearsItsBatchesAndSerials() {
        m_provider->changeBatchQty(batch(103, 0), 1, &row(103)->units[0], *row(103));
        // The flag is set before the call because the braces copy the serial into the list; set
        // afterwards, it would be absent from the copy.
        row(106)->imei[0].isSelected = true;
        m_provider->updateSelectedSerials({row(106)->imei[0]}, 106);
        QCOMPARE(billIds(), (QList<qint64>{103, 106}));
        m_provider->removeItemByProductId(103);
        m_provider->removeItemByProductId(106);
        QVERIFY(billIds().isEmpty());
        // Removal has to reach into the row: both the batch's quantity and its price must be
        // unset, and the serial unmarked, not just the line hidden.
        QVERIFY(!batch(103, 0).selectedQty && !batch(103, 0).selectedPrice);
        QVERIFY(!row(106)->imei[0].isSelected);
        QCOMPARE(m_provider->subtotal(), Decimal());
    }

    void aTypedPriceGoesToTheLineAtItsPosition() {
        row(101)->qtyController = QStringLiteral("1");
        row(102)->qtyController = QStringLiteral("2");
        // The 1 is a position among the bill lines counted from 0, not an id. With 101 and 102 in
        // the bill it means 102. The 50 for row 101 comes from the row as loaded, since no price
        // is typed for it here.
        m_provider->updateSalePrice(1, QStringLiteral("100.50"));
        QCOMPARE(row(102)->CustomsalePrice, QStringLiteral("100.50"));
        QCOMPARE(m_provider->subtotal(), dec("251"));  // 50 + 2 x 100.50
    }

    void theWalkInCustomerBecomesTheParty() {
        m_provider->setDefaultCashParty();
        const PartyListDatum &party = *m_provider->selectedParty();
        QCOMPARE(party.id, 0);
        QCOMPARE(party.party_name, QStringLiteral("Walk In Customer"));
        QCOMPARE(party.contact_number, QStringLiteral("0"));
        QCOMPARE(party.party_type, 1);
        QCOMPARE(party.gst_number, QString());
    }

    // --- Batch lines

    void batchPricesPerUnit_data() {
        QTest::addColumn<QString>("conversion");  // "" for none
        QTest::addColumn<bool>("unitPricing");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("mrp");       // "" for none
        QTest::addColumn<qint64>("available");  // of 7 left
        // A piece costs 110, so a pack of 3 costs 330, and 7 left make 2 full packs; the odd piece
        // is not offered.
        QTest::newRow("pack of 3") << "3" << false << "330"
                                   << "" << qint64(2);
        // The available quantity depends on the conversion, so a 0 must act as 1: all 7 stay
        // available at the single price of 110.
        QTest::newRow("conversion 0 counts as 1") << "0" << false << "110"
                                                  << "" << qint64(7);
        QTest::newRow("no conversion counts as 1") << "" << false << "110"
                                                   << "" << qint64(7);
        // The batch's entry for this unit gives 299 instead of the computed 330, and also supplies
        // the MRP. The available count still follows the conversion: 2 packs.
        QTest::newRow("the batch's own unit price wins") << "3" << true << "299"
                                                         << "320" << qint64(2);
    }
    void batchPricesPerUnit() {
        QFETCH(QString, conversion);
        QFETCH(bool, unitPricing);
        QFETCH(QString, price);
        QFETCH(QString, mrp);
        QFETCH(qint64, available);
        // A copy, so the pricing and MRP set below stay out of the provider's row.
        Batch b = batch(103, 0);
        Unit unit{.unitId = 3};
        if (!conversion.isEmpty()) {
            unit.conversionQty = conversion.toLongLong();
        }
        if (unitPricing) {
            b.unit_pricing = {Unit{.mrp = dec("320"), .unitId = 3, .salePrice = dec("299")}};
        }
        QCOMPARE(BillCartGroup::priceForBatch(b, &unit), dec(price.toLatin1()));
        QCOMPARE(BillCartGroup::availableQtyForBatch(b, &unit), available);
        const std::optional<Decimal> shownMrp = BillCartGroup::mrpForBatch(b, &unit);
        QCOMPARE(shownMrp.has_value(), !mrp.isEmpty());
        if (shownMrp) {
            QCOMPARE(*shownMrp, dec(mrp.toLatin1()));
        }
        // With an MRP on the batch itself, every data row must yield one, including those that had
        // none above. Only its presence is checked, not its amount.
        b.mrp = dec("120");
        QVERIFY(BillCartGroup::mrpForBatch(b, &unit).has_value());
    }

    void steppingABatchStopsAtWhatIsLeft() {
        StockRow rice = row(103);
        const Unit pack = rice->units[1];  // 3 a pack: 2 of the 7 left
        QSignalSpy changed(m_provider.get(), &AddBusinesProvider::changed);
        m_provider->changeBatchQty(batch(103, 0), 1, &pack, *rice);
        m_provider->changeBatchQty(batch(103, 0), 1, &pack, *rice);
        const int afterTwo = changed.count();
        // A third pack would need 9 of the 7 pieces. The step is refused without a signal, so
        // listeners are not told of a change that did not happen.
        m_provider->changeBatchQty(batch(103, 0), 1, &pack, *rice);
        QCOMPARE(changed.count(), afterTwo);
        QCOMPARE(batch(103, 0).selectedQty, 2);
        QCOMPARE(batch(103, 0).selectedUnitName, QStringLiteral("pack"));
        QCOMPARE(batch(103, 0).selectedPrice, dec("330"));
        // The line quantity adds up the batches' own counts whatever their units: 2 packs and 1
        // piece make 3, not 7.
        m_provider->changeBatchQty(batch(103, 1), 1, &rice->units[0], *rice);
        QCOMPARE(rice->qtyController, QStringLiteral("3"));
        QVERIFY(rice->isSelected.value_or(false));
        QCOMPARE(m_provider->subtotal(), dec("785"));  // 2 x 330 + 125

        // Expired, or sold beyond its stock: nothing to step.
        m_provider->changeBatchQty(batch(103, 2), 1, &rice->units[0], *rice);
        QVERIFY(!batch(103, 2).selectedQty);
        // Stock sold below zero blocks further steps up but leaves the 2 already chosen alone.
        batch(103, 0).qty_remaining = -4;
        m_provider->changeBatchQty(batch(103, 0), 1, &pack, *rice);
        QCOMPARE(batch(103, 0).selectedQty, 2);

        // Three rounds are more than either batch holds (2 and 1), so the surplus steps also try
        // to go below zero. At the end the batch's quantity and unit name must be unset, not zero
        // or blank. Stepping down has to work even though the first batch's stock is negative.
        for (int i = 0; i < 3; ++i) {
            m_provider->changeBatchQty(batch(103, 0), -1, &pack, *rice);
            m_provider->changeBatchQty(batch(103, 1), -1, &rice->units[0], *rice);
        }
        QVERIFY(!batch(103, 0).selectedQty && !batch(103, 0).selectedUnitName);
        QCOMPARE(rice->qtyController, QStringLiteral("0"));
        QVERIFY(!rice->isSelected.value_or(true));
    }

    // A purchase costs a batch at what it is bought for, and restocks: a sold-out batch
    // takes any quantity, in steps and by a unit switch.
    void aPurchaseCostsABatchAndRestocksIt_data() {
        QTest::addColumn<QString>("batchPurchase");  // "" for none
        QTest::addColumn<bool>("packPricing");
        QTest::addColumn<int>("unit");  // of rice: 0 pieces, 1 packs of 3
        QTest::addColumn<QString>("price");
        QTest::newRow("the batch's purchase price") << "92" << false << 0 << "92";
        // 92 a piece x 3 = 276.
        QTest::newRow("a pack of it") << "92" << false << 1 << "276";
        // The batch's own pack price of 260 wins over the computed 276, and its sale price of 330
        // must not be used.
        QTest::newRow("the batch's own pack price") << "92" << true << 1 << "260";
        QTest::newRow("no batch price: the unit's") << "" << false << 1 << "270";
    }
    void aPurchaseCostsABatchAndRestocksIt() {
        QFETCH(QString, batchPurchase);
        QFETCH(bool, packPricing);
        QFETCH(int, unit);
        QFETCH(QString, price);
        m_provider->setBillMode(3);
        StockRow rice = row(103);
        Batch &sold = batch(103, 1);
        sold.qty_remaining = 0;
        if (!batchPurchase.isEmpty()) {
            sold.purchasePrice = dec(batchPurchase.toLatin1());
        }
        if (packPricing) {
            sold.unit_pricing = {
                Unit{.unitId = 3, .salePrice = dec("330"), .purchasePrice = dec("260")}};
        }
        const Unit chosen = rice->units[unit];
        // Three steps on a batch with nothing left: each must be accepted, as buying adds stock.
        for (int i = 0; i < 3; ++i) {
            m_provider->changeBatchQty(sold, 1, &chosen, *rice);
        }
        QCOMPARE(sold.selectedQty, 3);
        QCOMPARE(sold.selectedPrice, dec(price.toLatin1()));
        QCOMPARE(m_provider->subtotal(), dec(price.toLatin1()) * Decimal::fromWhole(3));

        Batch &empty = batch(103, 0);
        empty.qty_remaining = 0;
        // Switching the unit of a batch not yet in the bill enters it with 1, so the line goes
        // from 3 to 4.
        m_provider->changeBatchUnit(*rice, empty, rice->units[1]);
        QCOMPARE(empty.selectedQty, 1);
        QCOMPARE(rice->qtyController, QStringLiteral("4"));

        // A sale still stops at what is left.
        m_provider->setBillMode(1);
        // The 3 bought units stay selected after the mode changes, but with 0 left a sale may not
        // add a fourth.
        m_provider->changeBatchQty(sold, 1, &chosen, *rice);
        QCOMPARE(sold.selectedQty, 3);
    }

    // Switching units takes the checks of stepping a batch in.
    void switchingABatchUnit_data() {
        QTest::addColumn<qint64>("remaining");
        QTest::addColumn<bool>("expired");
        QTest::addColumn<int>("qty");  // afterwards; 0 for not in the bill
        QTest::newRow("enters with 1") << qint64(7) << false << 1;
        QTest::newRow("expired stays out") << qint64(7) << true << 0;
        // The pack holds 3, so 2 left make no full pack and the batch may not enter, though single
        // pieces remain.
        QTest::newRow("less than a pack left stays out") << qint64(2) << false << 0;
        QTest::newRow("negative remaining stays out") << qint64(-3) << false << 0;
    }
    void switchingABatchUnit() {
        QFETCH(qint64, remaining);
        QFETCH(bool, expired);
        QFETCH(int, qty);
        StockRow rice = row(103);
        batch(103, 0).qty_remaining = remaining;
        batch(103, 0).is_expired = expired ? 1 : 0;
        m_provider->changeBatchUnit(*rice, batch(103, 0), rice->units[1]);
        // An unset quantity is read as 0 here, so a batch kept out passes whether its quantity is
        // unset or zero.
        QCOMPARE(batch(103, 0).selectedQty.value_or(0), qty);
        QCOMPARE(rice->qtyController, qty > 0 ? QString::number(qty) : QStringLiteral("0"));
        if (qty > 0) {
            QCOMPARE(batch(103, 0).selectedPrice, dec("330"));
            QCOMPARE(batch(103, 0).selectedUnitName, QStringLiteral("pack"));
        }
    }

    void aBatchPriceCanBeOverridden() {
        StockRow rice = row(103);
        m_provider->changeBatchQty(batch(103, 0), 1, &rice->units[0], *rice);
        m_provider->changeBatchQty(batch(103, 0), 1, &rice->units[0], *rice);
        // The typed price replaces the batch's price for both pieces: 2 x 105.5 = 211.
        m_provider->updateBatchSalePrice(0, QStringLiteral("B1031"), QStringLiteral("105.5"));
        QCOMPARE(m_provider->subtotal(), dec("211"));
        // Text that is no number must leave the last good price standing, not clear it or set it
        // to zero.
        m_provider->updateBatchSalePrice(0, QStringLiteral("B1031"), QStringLiteral("cheap"));
        QCOMPARE(batch(103, 0).selectedPrice, dec("105.5"));
    }
};

// Runs with a QCoreApplication, enough for a test that makes no widgets. The moc include below is
// needed because the Q_OBJECT class is defined in this source and not in a header.
QTEST_GUILESS_MAIN(BillCartTest)
#include "test_bill_cart.moc"
