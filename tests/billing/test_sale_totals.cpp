/*
 * Checks the money arithmetic of a sale bill with Qt Test: line amounts, additional charges with
 * their tax, grand and net totals, discount conversion, GST labels and the matching of saved
 * charge rates to slabs. Most cases are data rows that feed text values to the saletotals
 * functions and compare exact decimals or formatted text. The last case instead drives a loaded
 * cart through AddBusinesProvider step by step and then computes the figures from its state. The
 * preferences and token are set once for the run, while a new provider is made for each data row,
 * so no cart state passes from one row to the next through it.
 */
#include <QTemporaryDir>
#include <QTest>

#include "billing/SaleTotals.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "shared/BillCartTestSupport.h"

using namespace carttest;

namespace {

// One constant for the preferences token, the catalogue reset and the cart load, so the three
// agree on whose data is used.
const QString kTotalsToken = QStringLiteral("sale-totals-test");

// Dereferences the parse result unchecked, so pass only text that reads as a decimal. Rows with
// text such as "abc" hand it to the code under test as a plain string and never through here.
Decimal num(const QString &text) {
    return *Decimal::parse(QStringView(text));
}

// Builds a charge as the form would hold it: the amount stays raw text, so padding and emptiness
// reach the item's own reading of it. With an empty gst no slab is set, and the cess argument is
// then ignored.
AdditionalChargeItem charge(const QString &amount, const QString &gst = {},
                            const QString &cess = {}) {
    AdditionalChargeItem item;
    item.name = QStringLiteral("Packing");
    item.amountText = amount;
    if (!gst.isEmpty()) {
        item.slabPercent = num(gst);
        // A slab without cess gets a default Decimal, which keeps num() from being called on empty
        // text.
        item.slabCessPercent = cess.isEmpty() ? Decimal() : num(cess);
    }
    return item;
}

}  // namespace

// Qt Test runs init() and cleanup() around each data row, not just around each function, so a row
// may change the provider freely. The directory and the token from initTestCase() last for the
// whole class.
class SaleTotalsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Set between init() and cleanup() and null outside them, so the _data functions must not use
    // it.
    std::unique_ptr<AddBusinesProvider> m_provider;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // The store is pointed at a file in the temporary directory before the token is set, and
        // that directory is removed together with the test object.
        PrefStore::init(m_dir.filePath("preferences.json"));
        PrefUtils::setToken(kTotalsToken);
    }

    void init() {
        m_provider = std::make_unique<AddBusinesProvider>();
        // Tests that don't load a cart rely on this mode; cartStepsMoveTheFigures sets it again
        // after its load.
        m_provider->setBillMode(1);
    }
    void cleanup() { m_provider.reset(); }

    // The two half cases together fix the rounding rule as half away from zero. Half to even would
    // turn 0.125 into 0.12, and half towards plus infinity would turn -0.125 into -0.12.
    void moneyTexts_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("half") << "2.5"
                              << "2.50";
        QTest::newRow("whole") << "1180"
                               << "1180.00";
        QTest::newRow("half a paisa up") << "0.125"
                                         << "0.13";
        QTest::newRow("negative half away") << "-0.125"
                                            << "-0.13";
    }
    void moneyTexts() {
        QFETCH(QString, value);
        QFETCH(QString, text);
        QCOMPARE(saletotals::_fmt(num(value)), text);
    }

    // Line amounts: batch lines by their own prices, other rows by price x quantity; a
    // quantity that is not a bill quantity counts 0 here as in the cart's subtotal, so the
    // shown subtotal and the save never differ.
    void lineAmounts_data() {
        // The price and quantity columns are the raw texts of the row. The last column tells
        // whether the line is expected to count in the subtotal.
        QTest::addColumn<QString>("tracking");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("qty");
        QTest::addColumn<bool>("batches");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("inSubtotal");
        // The row's own price and quantity are decoys: 2 x 50 + 0 x 60 = 100, whereas 999 x 2
        // would give 1998.
        QTest::newRow("batches 2 at 50 and 0 at 60") << "batch"
                                                     << "999"
                                                     << "2" << true << "100" << true;
        // The tracking type alone does not select batch pricing: with an empty batch list the
        // amount falls back to 20 x 3 = 60.
        QTest::newRow("batch row without batches") << "batch"
                                                   << "20"
                                                   << "3" << false << "60" << true;
        QTest::newRow("plain 49.5 x 3") << "none"
                                        << "49.5"
                                        << "3" << false << "148.50" << true;
        QTest::newRow("letters as quantity") << "none"
                                             << "49.5"
                                             << "abc" << false << "0" << false;
        QTest::newRow("quantity 0") << "none"
                                    << "49.5"
                                    << "0" << false << "0" << false;
        // An unreadable price counts as 0, so a valid quantity of 2 still gives 0 and not an
        // error.
        QTest::newRow("unreadable price") << "none"
                                          << "abc"
                                          << "2" << false << "0" << true;
    }
    // Builds one row in memory and passes it directly to both functions; it is never added to the
    // provider's cart. Checking the line total and the one-row subtotal side by side catches a
    // change made to only one of them.
    void lineAmounts() {
        QFETCH(QString, tracking);
        QFETCH(QString, price);
        QFETCH(QString, qty);
        QFETCH(bool, batches);
        QFETCH(QString, amount);
        QFETCH(bool, inSubtotal);
        auto row = std::make_shared<StockListDatum>();
        row->tracking_type = tracking;
        row->CustomsalePrice = price;
        row->qtyController = qty;
        // Two batches, of which one is taken and one has quantity 0, show that amounts are summed
        // over batches and that an untouched batch adds nothing despite its price of 60.
        if (batches) {
            Batch taken;
            taken.selectedQty = 2;
            taken.selectedPrice = num(QStringLiteral("50"));
            Batch untouched;
            untouched.selectedQty = 0;
            untouched.selectedPrice = num(QStringLiteral("60"));
            row->batches = {taken, untouched};
        }
        QCOMPARE(saletotals::_lineTotalFor(*m_provider, *row), num(amount));
        QCOMPARE(saletotals::_calculateSubtotal(*m_provider, {row}),
                 inSubtotal ? num(amount) : Decimal());
    }

    void chargesCarryTheirTaxOnTop_data() {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("gst");
        QTest::addColumn<QString>("cess");
        QTest::addColumn<QString>("gstAmount");
        QTest::addColumn<QString>("cessAmount");
        QTest::addColumn<QString>("total");
        // Cess is taken on the amount, not on the amount plus GST: 1 % of 100 is 1, where 1 % of
        // 118 would be 1.18. The total is 100 + 18 + 1 = 119, and the spaces around the amount are
        // ignored.
        QTest::newRow("18% slab with 1% cess, padded text") << " 100 "
                                                            << "18"
                                                            << "1"
                                                            << "18"
                                                            << "1"
                                                            << "119";
        QTest::newRow("None (0%)") << "100"
                                   << ""
                                   << ""
                                   << "0"
                                   << "0"
                                   << "100";
        // An amount left empty counts as 0, so the slab's rates yield no tax and the charge adds
        // nothing to the bill.
        QTest::newRow("empty amount") << ""
                                      << "18"
                                      << "1"
                                      << "0"
                                      << "0"
                                      << "0";
        // The tax at paise, as every output prints it: two such charges make 21.10, the
        // sum of their rows, not 21.11.
        QTest::newRow("tax at paise") << "10.05"
                                      << "5"
                                      << ""
                                      << "0.50"
                                      << "0"
                                      << "10.55";
    }
    // Compares decimals, not formatted text, so the rounding must happen inside the item's own
    // getters. For 10.05 at 5 % the raw tax is 0.5025, and gstAmount() has to return 0.50 already.
    void chargesCarryTheirTaxOnTop() {
        QFETCH(QString, amount);
        QFETCH(QString, gst);
        QFETCH(QString, cess);
        QFETCH(QString, gstAmount);
        QFETCH(QString, cessAmount);
        QFETCH(QString, total);
        const AdditionalChargeItem item = charge(amount, gst, cess);
        QCOMPARE(item.gstAmount(), num(gstAmount));
        QCOMPARE(item.cessAmount(), num(cessAmount));
        QCOMPARE(item.total(), num(total));
    }

    // "Total" and "Net Total" from the items subtotal, the charges and the footer inputs.
    void billFigures_data() {
        QTest::addColumn<QString>("subtotal");
        QTest::addColumn<QList<AdditionalChargeItem>>("charges");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<bool>("roundOffOn");
        QTest::addColumn<bool>("roundOffAdd");
        QTest::addColumn<QString>("roundOff");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("net");
        // This charge adds 100 + 18 + 1 = 119 to a bill, which is the difference between subtotal
        // and total in the rows that use it.
        const QList<AdditionalChargeItem> packing{
            charge(QStringLiteral("100"), QStringLiteral("18"), QStringLiteral("1"))};
        QTest::newRow("items and a taxed charge") << "1000" << packing << "" << false << false << ""
                                                  << "1119.00"
                                                  << "1119.00";
        // The net total stops at 0 where 1119 - 1500 would be -381. The total above it stays at
        // 1119.00, because the discount only enters the net figure.
        QTest::newRow("discount beyond the total")
            << "1000" << packing << "1500" << false << false << ""
            << "1119.00"
            << "0.00";
        // The round-off text carries no sign; the add flag gives the direction. Here it is false,
        // so 1000.40 - 0.40 = 1000.00.
        QTest::newRow("round-off subtracts")
            << "1000.40" << QList<AdditionalChargeItem>{} << "" << true << false << "0.40"
            << "1000.40"
            << "1000.00";
        // The text may stay filled in while the switch is off, and it must then have no effect on
        // the net total.
        QTest::newRow("round-off off ignores its text")
            << "1000.40" << QList<AdditionalChargeItem>{} << "" << false << false << "0.40"
            << "1000.40"
            << "1000.40";
        QTest::newRow("round-off adds")
            << "999.60" << QList<AdditionalChargeItem>{} << "" << true << true << "0.40"
            << "999.60"
            << "1000.00";
        // The charge comes to 10.05 + 0.50 = 10.55, the total to 10.05 + 10.55 = 20.60, and the
        // discount of 0.5 leaves 20.10.
        QTest::newRow("discount and paise rounding")
            << "10.05"
            << QList<AdditionalChargeItem>{charge(QStringLiteral("10.05"), QStringLiteral("5"))}
            << "0.5" << false << false << ""
            << "20.60"
            << "20.10";
        // A subtotal below zero is raised to 0 before the charges are added, giving 119.00 and not
        // 114.00.
        QTest::newRow("negative subtotal counts 0") << "-5" << packing << "" << false << false << ""
                                                    << "119.00"
                                                    << "119.00";
    }
    void billFigures() {
        QFETCH(QString, subtotal);
        QFETCH(QList<AdditionalChargeItem>, charges);
        QFETCH(QString, discount);
        QFETCH(bool, roundOffOn);
        QFETCH(bool, roundOffAdd);
        QFETCH(QString, roundOff);
        QFETCH(QString, total);
        QFETCH(QString, net);
        // The footer inputs are filled by position: discount text, round-off on, round-off adds,
        // round-off text. Two neighbouring fields are booleans, so swapping them in the struct
        // would still compile here.
        const saletotals::SaleFigures figures = saletotals::saleFigures(
            num(subtotal), charges, {discount, roundOffOn, roundOffAdd, roundOff});
        QCOMPARE(saletotals::_fmt(figures.grandTotal), total);
        QCOMPARE(saletotals::_fmt(figures.netTotal), net);
    }

    void discountSidesFollowEachOther_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<bool>("percentTyped");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("other");
        // 1119 x 10 / 100 = 111.9, written with two decimals because the result goes straight into
        // the other input as text.
        QTest::newRow("10% of 1119") << "1119" << true << "10"
                                     << "111.90";
        QTest::newRow("55.95 of 1119") << "1119" << false << "55.95"
                                       << "5.00";
        // 1500 / 1119 is 134.048... %, shown as 134.05. The conversion lets a discount exceed 100
        // %; the limit at 0 is applied later, to the net total in saleFigures.
        QTest::newRow("1500 of 1119 is not bounded") << "1119" << false << "1500"
                                                     << "134.05";
        QTest::newRow("percent cleared") << "1119" << true << ""
                                         << "";
        // A typed 0 clears the percent side just as empty text clears the amount side, so the
        // result is an empty string and not "0.00".
        QTest::newRow("amount cleared") << "1119" << false << "0"
                                        << "";
        // With a base of 0 there is nothing to divide by; the answer is a plain "0.00", unlike the
        // empty text given for a cleared amount.
        QTest::newRow("amount on a base of 0") << "0" << false << "20"
                                               << "0.00";
    }
    // The flag names the side the user typed in, and the function for the opposite side supplies
    // the expected text.
    void discountSidesFollowEachOther() {
        QFETCH(QString, base);
        QFETCH(bool, percentTyped);
        QFETCH(QString, typed);
        QFETCH(QString, other);
        QCOMPARE(percentTyped ? saletotals::discountAmountForPercent(num(base), typed)
                              : saletotals::discountPercentForAmount(num(base), typed),
                 other);
    }

    // The tax inside one unit's GST-inclusive price, split or whole.
    void gstLabels_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("label");
        // The price already contains the tax, so it is price x rate / (100 + rate): 118 x 18 / 118
        // = 18, split into 9.00 and 9.00. Taking 18 % of 118 would wrongly give 21.24.
        QTest::newRow("CGST+SGST 18 on 118")
            << saletotals::kCgstSgst << "18"
            << "118" << QStringLiteral("(CGST 9.00%)  \u20B99.00 + (SGST 9.00%)  \u20B99.00");
        QTest::newRow("IGST 18 on 118") << saletotals::kIgst << "18"
                                        << "118"
                                        << "IGST 18.00% @ 18.00";
        QTest::newRow("IGST 5 on 105") << saletotals::kIgst << "5"
                                       << "105"
                                       << "IGST 5.00% @ 5.00";
        // Both the rate and the amount are halved: 5 % becomes 2.50 % twice, and the 5.00 inside
        // 105 becomes 2.50 twice.
        QTest::newRow("CGST+SGST 5 on 105")
            << saletotals::kCgstSgst << "5"
            << "105" << QStringLiteral("(CGST 2.50%)  \u20B92.50 + (SGST 2.50%)  \u20B92.50");
        // A rate of 0 still produces the full label with zero amounts, not an empty text.
        QTest::newRow("cess only")
            << saletotals::kCgstSgst << "0"
            << "50" << QStringLiteral("(CGST 0.00%)  \u20B90.00 + (SGST 0.00%)  \u20B90.00");
        // 12 % of 99.99: 10.7132..., halves 5.3566...: each rounded once.
        QTest::newRow("halves rounded once")
            << saletotals::kCgstSgst << "12"
            << "99.99" << QStringLiteral("(CGST 6.00%)  \u20B95.36 + (SGST 6.00%)  \u20B95.36");
    }
    // Labels are compared character by character, including the double spaces before the rupee
    // sign. The split halves are rounded separately, so at 12 % on 99.99 they show 5.36 twice,
    // adding to 10.72, although the whole tax of 10.7132... would round to 10.71.
    void gstLabels() {
        QFETCH(QString, mode);
        QFETCH(QString, rate);
        QFETCH(QString, price);
        QFETCH(QString, label);
        QCOMPARE(saletotals::_buildItemGstLabel(num(rate), num(price), mode), label);
    }

    // A charge loaded from a saved bill knows only its rate, held in savedGstPct until
    // matchPendingGstRates() settles it. The function changes the list in place, gives a charge
    // its slab where the rate is found and clears the pending rate in either case.
    void pendingChargeRatesMatchSlabs() {
        // Two slabs share the rate 18, and the first in list order must win. The texts "5.00" and
        // "18.00" also show that rates are matched as numbers, since the charges hold 5 and 18.
        const QList<Result> slabs{
            {.label = QStringLiteral("GST 5"), .gst_percent = QStringLiteral("5.00")},
            {.label = QStringLiteral("GST 18"),
             .gst_percent = QStringLiteral("18.00"),
             .cess_percent = QStringLiteral("1")},
            {.label = QStringLiteral("Again 18"), .gst_percent = QStringLiteral("18")}};
        // The first charge has a rate that is among the slabs, the second a rate that is not, and
        // the third already has a slab and no pending rate.
        QList<AdditionalChargeItem> charges(3);
        charges[0].amountText = QStringLiteral("100");
        charges[0].savedGstPct = num(QStringLiteral("18"));
        charges[1].amountText = QStringLiteral("100");
        charges[1].savedGstPct = num(QStringLiteral("7"));
        charges[2].amountText = QStringLiteral("100");  // typed, not loaded: keeps its slab
        charges[2].slabPercent = num(QStringLiteral("5"));

        // The slabs did not load: each charge keeps the rate it was saved with.
        QList<AdditionalChargeItem> waiting = charges;
        // Works on a copy, because the call clears the pending rates that the second call below
        // still needs.
        saletotals::matchPendingGstRates(waiting, {});
        QCOMPARE(waiting[0].gstPercent(), num(QStringLiteral("18")));
        // Without slabs there is no cess to pick up, so the total is 118 here and 119 once the
        // slab with 1 % cess is found.
        QCOMPARE(waiting[0].total(), num(QStringLiteral("118")));
        QCOMPARE(waiting[1].total(), num(QStringLiteral("107")));
        QVERIFY(!waiting[0].savedGstPct && !waiting[0].slabLabel);

        // The originals are still pending at this point, so this is a first match and not a
        // repeat.
        saletotals::matchPendingGstRates(charges, slabs);
        QCOMPARE(charges[0].slabLabel, QStringLiteral("GST 18"));
        QCOMPARE(charges[0].total(), num(QStringLiteral("119")));
        QVERIFY(!charges[0].savedGstPct);
        // No 7 % slab: still 7 %, without a slab.
        QVERIFY(!charges[1].slabLabel);
        QCOMPARE(charges[1].gstPercent(), num(QStringLiteral("7")));
        QCOMPARE(charges[1].total(), num(QStringLiteral("107")));
        QVERIFY(!charges[1].savedGstPct);
        // The charge without a pending rate is left as it was: 100 + 5 % = 105.
        QCOMPARE(charges[2].total(), num(QStringLiteral("105")));
    }

    // Steps on the cart through the business state, then the figures the editor shows,
    // with one packing charge of 100 at 18 % and 1 % cess on top. Tea 50 a piece, 480 a
    // box; soap 118 at 18 %; rice by batch (B1031 at 110 a piece, 7 left; packs of 3).
    void cartStepsMoveTheFigures_data() {
        // Steps are space-separated words: "up id", "qty id quantity", "unit id unitId", "batch id
        // index +/-", "batchunit id index unitId", "remove id" and "igst". Batches are addressed
        // by index, units by id.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("subtotal");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("soapGst");  // the soap line's label in the step's mode
        QTest::newRow("one tea") << QStringList{"up 101"} << "50.00"
                                 << "169.00"
                                 << "";
        // Choosing a unit keeps the quantity of 2 and changes the price from 50 to 480, hence
        // 960.00; with the charge of 119 the total is 1079.00.
        QTest::newRow("tea in boxes, two")
            << QStringList{"up 101", "up 101", "unit 101 2"} << "960.00"
            << "1079.00"
            << "";
        // The subtotal is 3 x 118 = 354, but the label still shows 9.00 + 9.00, because it
        // describes one unit and not the whole line.
        QTest::newRow("soap typed 3, CGST+SGST")
            << QStringList{"qty 102 3"} << "354.00"
            << "473.00" << QStringLiteral("(CGST 9.00%)  \u20B99.00 + (SGST 9.00%)  \u20B99.00");
        QTest::newRow("soap and tea, IGST")
            << QStringList{"qty 102 2", "up 101", "igst"} << "286.00"
            << "405.00"
            << "IGST 18.00% @ 18.00";
        QTest::newRow("two rice from one batch")
            << QStringList{"batch 103 0 +", "batch 103 0 +"} << "220.00"
            << "339.00"
            << "";
        // The quantity stays 1 after the switch, now meaning one pack of 3 pieces at 110, so the
        // subtotal becomes 330.
        QTest::newRow("rice batch in packs")
            << QStringList{"batch 103 0 +", "batchunit 103 0 3"} << "330.00"
            << "449.00"
            << "";
        // Stepping down to 0 empties the subtotal, yet the charge remains and makes up the whole
        // total of 119.00.
        QTest::newRow("batch stepped back out")
            << QStringList{"batch 103 0 +", "batch 103 0 -"} << "0.00"
            << "119.00"
            << "";
        QTest::newRow("removed line")
            << QStringList{"up 101", "qty 102 1", "remove 101"} << "118.00"
            << "237.00"
            << QStringLiteral(
                   "(CGST 9.00%)  \u20B99.00 + (SGST "
                   "9.00%)  \u20B99.00");
    }
    // Reloads the cart, replays the row's steps on the provider and then compares the provider's
    // subtotal, the recomputed sum, the total and, where expected, the soap label. An unknown step
    // word is silently skipped, so a typing error shows up only as a wrong figure.
    void cartStepsMoveTheFigures() {
        QFETCH(QStringList, steps);
        QFETCH(QString, subtotal);
        QFETCH(QString, total);
        QFETCH(QString, soapGst);
        cataloguetest::reset(kTotalsToken);
        QVERIFY(loadCart(*m_provider, kTotalsToken));
        m_provider->setBillMode(1);
        m_provider->setAdditionalCharges(
            {charge(QStringLiteral("100"), QStringLiteral("18"), QStringLiteral("1"))});
        QString mode = saletotals::kCgstSgst;
        for (const QString &step : steps) {
            const QStringList p = step.split(QLatin1Char(' '));
            // A step without an id, such as "igst", gets a null row, so its branch must not touch
            // the row. The row is looked up afresh for each step and not kept across changes to
            // the cart.
            const StockRow row = p.size() > 1 ? cartRow(*m_provider, p[1].toLongLong()) : nullptr;
            if (p[0] == QLatin1String("up")) {
                m_provider->updateqtyOfRow(row, true);
            } else if (p[0] == QLatin1String("qty")) {
                m_provider->setBillQtyOfRow(row, num(p[2]));
            } else if (p[0] == QLatin1String("unit")) {
                // Only the id is filled in; the box price of 480 behind the expected 960.00 is not
                // part of this argument.
                m_provider->selectUnitOfRow(row, Unit{.unitId = p[2].toLongLong()});
            } else if (p[0] == QLatin1String("batch")) {
                // Must be a reference: changeBatchQty() has to work on the batch inside the cart
                // row, and a copy would leave the row unchanged.
                Batch &batch = row->batches[p[2].toInt()];
                const Unit *unit = business::BillCartGroup::chosenUnit(*row);
                m_provider->changeBatchQty(batch, p[3] == QLatin1String("+") ? 1 : -1, unit, *row);
            } else if (p[0] == QLatin1String("batchunit")) {
                const qint64 id = p[3].toLongLong();
                // The result is dereferenced without a check against cend(), so a step may only
                // name a unit that the row has.
                const auto unit = std::find_if(row->units.cbegin(), row->units.cend(),
                                               [id](const Unit &u) { return u.unitId == id; });
                m_provider->changeBatchUnit(*row, row->batches[p[2].toInt()], *unit);
            } else if (p[0] == QLatin1String("remove")) {
                m_provider->removeCartRow(row);
            } else if (p[0] == QLatin1String("igst")) {
                // Only the label's mode changes. The provider isn't told, and the amounts stay the
                // same because the tax is already inside the prices.
                mode = saletotals::kIgst;
            }
        }
        QCOMPARE(saletotals::_fmt(m_provider->subtotal()), subtotal);
        // The state's running subtotal and the editor's own sum agree.
        QCOMPARE(saletotals::_calculateSubtotal(*m_provider, m_provider->stockList()),
                 m_provider->subtotal());
        // Empty footer inputs mean no discount and no round-off, so the total is the subtotal plus
        // 119.
        const saletotals::SaleFigures figures =
            saletotals::saleFigures(m_provider->subtotal(), m_provider->additionalCharges(), {});
        QCOMPARE(saletotals::_fmt(figures.grandTotal), total);
        // The soap row is looked up for all data rows but dereferenced only when a label is
        // expected.
        const StockRow soap = cartRow(*m_provider, 102);
        if (!soapGst.isEmpty()) {
            QCOMPARE(saletotals::_buildItemGstLabel(*soap->gst_percent, m_provider->rowPrice(*soap),
                                                    mode),
                     soapGst);
        }
    }
};

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// after it; without that include the test does not link.
QTEST_MAIN(SaleTotalsTest)
#include "test_sale_totals.moc"
