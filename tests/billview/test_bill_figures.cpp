/*
 * Checks the amounts, labels, tax rows and payment links that BillFigures derives from a bill,
 * using two fixture bills from the test server: bill_intra, taxed in halves, and bill_igst, taxed
 * as a whole. figuresFor() joins a bill with the fixture settings and the ids of the switches that
 * are on, and the tests compare the results as exact decimals or as printed text. Payment links
 * are also drawn as QR codes and read back with ZXing. The tests dereference the fixtures without
 * a check of their own, which is why initTestCase() loads them first.
 */
#include <QImage>
#include <QtTest>

#include <ZXing/ReadBarcode.h>

#include "billview/figures/BillFigures.h"
#include "billview/figures/UpiQr.h"
#include "billview/support/BillFixtures.h"

using namespace billtest;

namespace {

// Meant for literals known to parse, as the result is dereferenced unchecked.
Decimal dec(const char *text) {
    return *Decimal::parse(std::string_view(text));
}

// "pct:taxable:cgst:sgst:igst:total" per row, "|" between rows, figures at their exact value.
QString rowsText(const QList<GstBreakdownRow> &rows) {
    QStringList out;
    for (const GstBreakdownRow &r : rows) {
        QStringList f;
        for (const Decimal &d : {r.pct, r.taxableAmount, r.cgst, r.sgst, r.igst, r.totalAmount}) {
            // Cuts off a fraction of nothing but zeros, so "5.00" would become "5", while "49.5"
            // and a whole "60" stay as they are.
            f << BillFigures::_fmtQty(d.rounded(4)).remove(QRegularExpression("\\.0+$"));
        }
        out << f.join(QLatin1Char(':'));
    }
    return out.join(QLatin1Char('|'));
}

// An empty switch list turns all of them off. In these tests 9 brings the GST details, 6 the terms
// and 11 the payment link.
BillFigures figuresFor(const std::optional<Bill> &bill, QList<qint64> switches,
                       const QString &paymentMode = {}) {
    BillViewSettings settings;
    settings.isPermissionIdOn = switchesOn(std::move(switches));
    settings.invoiceSettings = fixtureSettings(QStringLiteral("invoice_settings"));
    settings.paymentAccounts = fixtureAccounts(QStringLiteral("upi_accounts"));
    settings.paymentMode = paymentMode;
    return BillFigures(bill, settings);
}

}  // namespace

class BillFiguresTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // When this fails, Qt Test does not run the test functions, so an unreachable server shows up
    // here and not as a row of wrong figures.
    void initTestCase() {
        QVERIFY(fixtureBill(QStringLiteral("bill_intra")));
        QVERIFY(fixtureBill(QStringLiteral("bill_igst")));
        QCOMPARE(fixtureAccounts(QStringLiteral("upi_accounts")).size(), 6);
        QVERIFY(fixtureSettings(QStringLiteral("invoice_settings")));
    }

    // Money has two decimals whatever the value; a quantity is rounded to two as well but loses
    // its trailing zeros.
    void texts_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("money");
        QTest::addColumn<QString>("quantity");
        QTest::newRow("whole") << "3"
                               << "3.00"
                               << "3";
        QTest::newRow("one decimal") << "12.5"
                                     << "12.50"
                                     << "12.5";
        QTest::newRow("two decimals") << "2.25"
                                      << "2.25"
                                      << "2.25";
        QTest::newRow("rounds up") << "1.999"
                                   << "2.00"
                                   << "2";
        // Needs true decimal arithmetic: as a binary double 2.675 lies just below the half and
        // would round to 2.67.
        QTest::newRow("half away from zero") << "2.675"
                                             << "2.68"
                                             << "2.68";
        QTest::newRow("tiny") << "0.001"
                              << "0.00"
                              << "0";
        QTest::newRow("zero") << "0"
                              << "0.00"
                              << "0";
        QTest::newRow("negative") << "-0.4"
                                  << "-0.40"
                                  << "-0.4";
        // A negative value that rounds to zero must not keep its sign as "-0.00".
        QTest::newRow("negative to zero") << "-0.001"
                                          << "0.00"
                                          << "0";
    }
    void texts() {
        QFETCH(QString, value);
        QFETCH(QString, money);
        QFETCH(QString, quantity);
        const Decimal d = *Decimal::parse(QStringView(value));
        QCOMPARE(BillFigures::_fmt(d), money);
        QCOMPARE(BillFigures::_fmtQty(d), quantity);
    }

    // The bill type picks the title and a missing type counts as a sale, but a table name
    // overrides both.
    void titles_data() {
        QTest::addColumn<QVariant>("type");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("title");
        QTest::newRow("no type") << QVariant() << ""
                                 << "SALE INVOICE";
        QTest::newRow("sale") << QVariant(1) << ""
                              << "SALE INVOICE";
        QTest::newRow("sale return") << QVariant(2) << ""
                                     << "SALE RETURN";
        QTest::newRow("purchase") << QVariant(3) << ""
                                  << "PURCHASE";
        // A table name of blanks counts as none, so the type still decides.
        QTest::newRow("purchase return") << QVariant(4) << "  "
                                         << "PURCHASE RETURN";
        QTest::newRow("other") << QVariant(9) << ""
                               << "UNKNOWN";
        // Type 3 alone would give "PURCHASE"; the table name wins.
        QTest::newRow("table bill") << QVariant(3) << "T4"
                                    << "Memo";
    }
    void titles() {
        QFETCH(QVariant, type);
        QFETCH(QString, table);
        QFETCH(QString, title);
        Bill bill;
        // For the row without a type the field is left untouched, which is not the same as setting
        // it to 0.
        if (type.isValid()) {
            bill.bill_type = type.toLongLong();
        }
        if (!table.isEmpty()) {
            bill.extra_data = ExtraData{};
            bill.extra_data->table_name = table;
        }
        QCOMPARE(BillFigures::_invoiceTitle(&bill), title);
        QCOMPARE(BillFigures::_invoiceTitle(nullptr), QStringLiteral("SALE INVOICE"));
    }

    void unitsAndNames() {
        // The first unit wins if it has text, otherwise the second is used. Underscores and runs
        // of blanks become single spaces, and each word gets a capital.
        QCOMPARE(BillFigures::_formatUnitLabel(QStringLiteral(" kilo_gram "), QStringLiteral("x")),
                 QStringLiteral("Kilo Gram"));
        QCOMPARE(BillFigures::_formatUnitLabel(QString(), QStringLiteral(" box  of_ten")),
                 QStringLiteral("Box Of Ten"));
        QCOMPARE(BillFigures::_formatUnitLabel(QString(), QString()), QString());

        const Bill bill = *fixtureBill(QStringLiteral("bill_intra"));
        const QList<BillItem> &items = bill.bill_items;
        // A unit prints once, either in the name or with the quantity: "Rice (Kilo Gram)" goes
        // with a bare "1.5", "Soap" with "2 Pcs". The loop runs over the fixture's items, so an
        // item added to bill_intra needs an entry in both lists.
        const QStringList names{"Soap", "Rice (Kilo Gram)", "Shampoo", "Water (Bottle)"};
        const QStringList quantities{"2 Pcs", "1.5", "3 Btl", "1"};
        for (int i = 0; i < items.size(); ++i) {
            QCOMPARE(BillFigures::_itemName(items[i]), names[i]);
            QCOMPARE(BillFigures::_qtyWithUnit(items[i]), quantities[i]);
        }
        // The batch's own unit, else the line's.
        const BillItem &shampoo = items[2];
        QCOMPARE(BillFigures::_batchQtyWithUnit(shampoo, shampoo.inovicebatch[0], dec("2")),
                 QStringLiteral("2 Btl"));
        QCOMPARE(BillFigures::_batchQtyWithUnit(shampoo, shampoo.inovicebatch[1], dec("1")),
                 QStringLiteral("1 Btl"));
        // Rice has its unit in the name, so its batch quantity stays bare, even with a batch taken
        // from another line.
        QCOMPARE(BillFigures::_batchQtyWithUnit(items[1], shampoo.inovicebatch[0], dec("0.5")),
                 QStringLiteral("0.5"));
        // Batched lines count their batch quantities.
        QCOMPARE(BillFigures::_totalQty(items), dec("7.5"));
    }

    void totals_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<bool>("gstDetails");
        // In the order of the totals' keys.
        QTest::addColumn<QString>("expected");
        // The net total is 630.01 + 59 for the charge with its tax + 102.0018 GST - 63.001
        // discount + 0.40 round-off = 728.4108. With 500 paid, 228.4108 stay due. The final 1 says
        // that there is a discount.
        QTest::newRow("intra, GST details, % discount, + round-off")
            << "bill_intra" << true
            << "630.01 50 9 102.0018 59 63.001 0.40 728.4108 728.4108 500 228.4108 1";
        // Without the GST details both tax figures are 0 and the charge counts as 50: 630.01 + 50
        // - 63.001 + 0.40 = 617.409.
        QTest::newRow("intra, tax-inclusive view")
            << "bill_intra" << false
            << "630.01 50 0 0 50 63.001 0.40 617.409 617.409 500 117.409 1";
        // 1100 + 20 + 292 - 50 - 0.60 = 1361.40. The 2000 paid exceed that, and the amount due
        // stops at 0 instead of going negative.
        QTest::newRow("inter-state, flat discount, - round-off, overpaid")
            << "bill_igst" << true << "1100 20 0 292 20 50 0.60 1361.40 1361.40 2000 0 1";
        QTest::newRow("inter-state, tax-inclusive view")
            << "bill_igst" << false << "1100 20 0 0 20 50 0.60 1069.40 1069.40 2000 0 1";
    }
    void totals() {
        QFETCH(QString, fixture);
        QFETCH(bool, gstDetails);
        QFETCH(QString, expected);
        const std::optional<Bill> bill = fixtureBill(fixture);
        const BillFigures figures =
            figuresFor(bill, gstDetails ? QList<qint64>{9} : QList<qint64>{});
        const BillTotals totals = figures._computeTotals(figures.bill());
        const auto entries = totals.entries();
        const QStringList values = expected.split(QLatin1Char(' '));
        // Both lengths are checked first, as the loop uses one index for both lists.
        QCOMPARE(entries.size(), 12);
        QCOMPARE(values.size(), 12);
        for (int i = 0; i < entries.size(); ++i) {
            // Compared as exact decimals and not as printed text, so 728.4108 may not come out as
            // 728.41. The message names the key that is off.
            QVERIFY2(
                entries[i].second == *Decimal::parse(QStringView(values[i])),
                qPrintable(entries[i].first + QStringLiteral(" = ") + entries[i].second.toString() +
                           QStringLiteral(", not ") + values[i]));
        }
        // Left out for the tax-inclusive view, whose total is meant to differ: 617.409 against
        // 728.4108 for bill_intra.
        if (gstDetails) {
            // With tax shown the figures meet the server's total to the paisa.
            QCOMPARE(BillFigures::_fmt(totals.netTotal),
                     BillFigures::_netTotalText(figures.bill()));
        }
    }

    void discounts_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<int>("has");
        // Without a type the value is a percentage of the subtotal: 10 % of 630.01 is 63.001.
        QTest::newRow("percent without type") << "10"
                                              << ""
                                              << "63.001" << 1;
        // The type is trimmed and compared without regard to case, so " Flat " takes 10 off as an
        // amount.
        QTest::newRow("flat in any case") << "10"
                                          << " Flat "
                                          << "10" << 1;
        QTest::newRow("other type is percent") << "10"
                                               << "pct"
                                               << "63.001" << 1;
        // Zero is judged by value and not by text, so "0.00" does not count as a discount.
        QTest::newRow("zero with decimals") << "0.00"
                                            << "flat"
                                            << "0" << 0;
        QTest::newRow("zero") << " 0 "
                              << ""
                              << "0" << 0;
        QTest::newRow("empty") << ""
                               << ""
                               << "0" << 0;
    }
    void discounts() {
        QFETCH(QString, value);
        QFETCH(QString, type);
        QFETCH(QString, amount);
        QFETCH(int, has);
        std::optional<Bill> bill = fixtureBill(QStringLiteral("bill_intra"));
        bill->discount_value = value;
        // An empty type is stored as JSON null, the way a bill without a discount type has it, and
        // not as an empty string.
        bill->discount_type = type.isEmpty() ? rules::Json() : rules::Json(type.toStdString());
        const BillFigures figures = figuresFor(bill, {});
        const BillTotals totals = figures._computeTotals(figures.bill());
        QCOMPARE(totals.discountAmt, dec(amount.toLatin1().constData()));
        QCOMPARE(totals.hasDiscount, Decimal::fromWhole(has));
    }

    void roundOffDirection() {
        // The stored round-off is 0.60 with a minus: 1362 - 0.60 = 1361.40, and with a plus 1362 +
        // 0.60 = 1362.60. A missing sign counts as plus.
        std::optional<Bill> bill = fixtureBill(QStringLiteral("bill_igst"));
        const BillFigures minus = figuresFor(bill, {9});
        bill->roundoff_type = rules::Json("+");
        const BillFigures plus = figuresFor(bill, {9});
        bill->roundoff_type = rules::Json();
        const BillFigures untyped = figuresFor(bill, {9});
        // Computed after bill has been changed twice, so this holds only if BillFigures keeps a
        // bill of its own.
        QCOMPARE(minus._computeTotals(minus.bill()).netTotal, dec("1361.40"));
        QCOMPARE(plus._computeTotals(plus.bill()).netTotal, dec("1362.60"));
        QCOMPARE(untyped._computeTotals(untyped.bill()).netTotal, dec("1362.60"));
        // The amount itself carries no sign; the direction is applied in the net total.
        QCOMPARE(plus._computeTotals(plus.bill()).roundoffAmount, dec("0.60"));
    }

    void grossAndSubtotal() {
        const std::optional<Bill> bill = fixtureBill(QStringLiteral("bill_intra"));
        const QList<BillItem> &items = bill->bill_items;
        QCOMPARE(BillFigures::_calculateGrossTotal(&*bill, &items, false), dec("791"));
        // Batched lines at their batch rates.
        QCOMPARE(BillFigures::_calculateGrossTotal(&*bill, &items, true), dec("680"));
        // A missing item list or bill gives 0 rather than a failure.
        QCOMPARE(BillFigures::_calculateGrossTotal(&*bill, nullptr, false), dec("0"));
        QCOMPARE(BillFigures::_calculateGrossTotal(nullptr, &items, false), dec("0"));

        // With the GST details off the rows include their tax: 732.00 is the 630.00 checked below
        // plus the 3 and 99 of GST that gstRows_data() expects.
        QCOMPARE(figuresFor(bill, {})._subtotalText(&*bill), QStringLiteral("732.00"));
        // The sum of the rows printed above it, not the stored 630.01.
        QCOMPARE(figuresFor(bill, {9})._subtotalText(&*bill), QStringLiteral("630.00"));
        // A line without its stored amount is priced with its tax.
        BillItem line = items[0];
        line.total_amount.reset();
        // 200 taxable plus 18 % is 200 + 36 = 236.
        QCOMPARE(BillFigures::_itemInclAmt(line), dec("236"));

        const ExtraCharge &charge = bill->extra_charges.at(0);
        // The rate used for the figures is 0 while the GST switch is off; _ecGstPctView() gives
        // the charge's rate without asking a switch.
        QCOMPARE(figuresFor(bill, {})._ecGstPct(charge), dec("0"));
        QCOMPARE(figuresFor(bill, {9})._ecGstPct(charge), dec("18"));
        QCOMPARE(BillFigures::_ecGstPctView(charge), dec("18"));
    }

    void gstRows_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<bool>("interState");
        QTest::addColumn<QString>("rows");
        // 18 %, 5 %, 18 % (taxed on its batches: 2 x 120 + 110) and 0 % in bill order.
        QTest::newRow("intra-state")
            << "bill_intra" << false << "5:60:1.5:1.5:0:3|18:550:49.5:49.5:0:99";
        // The whole tax goes into the IGST column: 12 % of 100 is 12 and 28 % of 1000 is 280,
        // together the 292 of the totals.
        QTest::newRow("inter-state")
            << "bill_igst" << true << "12:100:0:0:12:12|28:1000:0:0:280:280";
    }
    void gstRows() {
        QFETCH(QString, fixture);
        QFETCH(bool, interState);
        QFETCH(QString, rows);
        const std::optional<Bill> bill = fixtureBill(fixture);
        QCOMPARE(BillFigures::_isIgst(&*bill), interState);
        const BillFigures on = figuresFor(bill, {9});
        QCOMPARE(rowsText(on._gstRowsFor(bill->bill_items, BillFigures::_isIgst(&*bill))), rows);
        // With the GST switch off there are no rows at all, whatever the lines hold.
        QVERIFY(figuresFor(bill, {})._gstRowsFor(bill->bill_items, false).isEmpty());
        const rules::Json json = on._gstRowsFor(bill->bill_items, false).at(0).toJson();
        // The colons count the keys, seven of them. The order counts too: sorted by name, "cgst"
        // would come before "pct".
        QCOMPARE(QString::fromStdString(json.dump()).count(QLatin1Char(':')), 7);
        QCOMPARE(json.begin().key(), std::string("pct"));
    }

    // The key is the rate as text with at least one decimal, "18.0" or "12.5", so equal rates give
    // equal keys. A line without a rate, or with the switch off, gets a plain "0".
    void gstKeys() {
        const std::optional<Bill> bill = fixtureBill(QStringLiteral("bill_intra"));
        const BillFigures on = figuresFor(bill, {9});
        const BillFigures off = figuresFor(bill, {});
        const QStringList keys{"18.0", "5.0", "18.0", "0.0"};
        for (int i = 0; i < keys.size(); ++i) {
            QCOMPARE(on._gstKey(bill->bill_items[i]), keys[i]);
            QCOMPARE(off._gstKey(bill->bill_items[i]), QStringLiteral("0"));
        }
        BillItem half = bill->bill_items[0];
        half.gst_pct = dec("12.50");
        QCOMPARE(on._gstKey(half), QStringLiteral("12.5"));
        half.gst_pct.reset();
        QCOMPARE(on._gstKey(half), QStringLiteral("0"));
        // GST shows only if the switch is on and the rate is above zero; each of the next two
        // checks takes away one of these.
        QVERIFY(on._hasGstUi(QStringLiteral("18.0")));
        QVERIFY(!on._hasGstUi(QStringLiteral("0.0")));
        QVERIFY(!off._hasGstUi(QStringLiteral("18.0")));
        // Text that is no number and a null value mean no GST, while blanks around a number do no
        // harm.
        QVERIFY(!BillFigures::_hasGst(QStringLiteral("five")));
        QVERIFY(!BillFigures::_hasGst(rules::Json()));
        QVERIFY(BillFigures::_hasGst(rules::Json(" 5 ")));
    }

    // The one tax-mode rule: the state codes decide; without both, the stored mode stands.
    void interState_data() {
        QTest::addColumn<QString>("business");
        QTest::addColumn<QVariant>("party");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("igst");
        // Compared are the first two characters of both numbers: 27 with 27 is one state, 27 with
        // 29 is two.
        QTest::newRow("same state")
            << "27AAACS1234A1Z1" << QVariant("27ABCDE1234F1Z5") << "" << false;
        // The leading blank has to be trimmed first, or the code would read as " 2".
        QTest::newRow("other state")
            << "27AAACS1234A1Z1" << QVariant(" 29ABCDE1234F1Z5") << "" << true;
        QTest::newRow("letter case only") << "0aAAACS" << QVariant("0AXYZ") << "" << false;
        QTest::newRow("party without number") << "27AAACS" << QVariant() << "" << false;
        // Too short for a state code, so it counts as no number; with no stored mode either, the
        // tax is split in halves.
        QTest::newRow("one character") << "27AAACS" << QVariant("2") << "" << false;
        QTest::newRow("business without number") << "" << QVariant("29ABC") << "" << false;
        // Both codes are known here and overrule the stored mode, as they do in the next row the
        // other way round.
        QTest::newRow("other state saved with halves")
            << "27AAACS" << QVariant("29ABC") << "cgst_sgst" << true;
        QTest::newRow("same state saved as IGST")
            << "27AAACS" << QVariant("27ABC") << "igst" << false;
        QTest::newRow("no party number, saved as IGST")
            << "27AAACS" << QVariant() << "igst" << true;
        QTest::newRow("no business number, saved with halves")
            << "" << QVariant("29ABC") << "cgst_sgst" << false;
    }
    void interState() {
        QFETCH(QString, business);
        QFETCH(QVariant, party);
        QFETCH(QString, stored);
        QFETCH(bool, igst);
        Bill bill;
        bill.bussiness_gst_number = business;
        // A missing party number leaves the field as a new Bill has it, which differs from an
        // empty text.
        if (party.isValid()) {
            bill.gst_number = rules::Json(party.toString().toStdString());
        }
        if (!stored.isEmpty()) {
            bill.gst_type = rules::Json(stored.toStdString());
        }
        QCOMPARE(BillFigures::_isIgst(&bill), igst);
    }

    void termsAndLegalRows() {
        const std::optional<Bill> bill = fixtureBill(QStringLiteral("bill_intra"));
        // Switch 6 controls the terms. The result is a pair with the legal rows first, so the
        // order of the two names matters.
        const auto [legal, terms] = figuresFor(bill, {6})._getSettingsTermsAndLegal();
        QCOMPARE(terms, (QList<QString>{"Goods once sold will not be taken back.", "E. & O.E."}));
        QCOMPARE(legal.size(), 2);
        QCOMPARE(legal[0].label, QStringLiteral("FSSAI"));
        QCOMPARE(legal[1].value, QStringLiteral("DL-20B-11234"));
        // Legal rows print whatever the switches; terms only with theirs.
        const auto [legalOff, termsOff] = figuresFor(bill, {})._getSettingsTermsAndLegal();
        QCOMPARE(legalOff.size(), 2);
        QVERIFY(termsOff.isEmpty());
        // Settings left at their defaults have to work too and give no terms.
        QVERIFY(BillFigures(bill, {})._termsList().isEmpty());
    }

    void upiLink_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QList<qint64>>("switches");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("link");
        // The & and = in the shop's name have to be encoded as %26 and %3D, otherwise they would
        // split the link into wrong parameters.
        const QString shop = QStringLiteral("&pn=Sharma%20%26%20Sons%20%3D%20Best");
        const QString tail = QStringLiteral("&cu=INR&tn=PaymentFor_INV-58");
        const QList<qint64> upi{11};
        // Always for what is still due (228.41 of 728.41), never the whole total.
        QTest::newRow("default account")
            << "bill_intra" << upi << ""
            << "1"
            << "upi://pay?pa=default%40oksbi" + shop + "&am=228.41" + tail;
        QTest::newRow("account of the bill, encoded")
            << "bill_intra" << upi << "32"
            << "1"
            << "upi://pay?pa=sharma%26co%3D1%40okhdfc" + shop + "&am=228.41" + tail;
        // Account 40 leads to the same UPI id as account 32 in the row before.
        QTest::newRow("bank account: UPI id of its group")
            << "bill_intra" << upi << "40"
            << "1"
            << "upi://pay?pa=sharma%26co%3D1%40okhdfc" + shop + "&am=228.41" + tail;
        QTest::newRow("cash account: the default")
            << "bill_intra" << upi << "31"
            << "1"
            << "upi://pay?pa=default%40oksbi" + shop + "&am=228.41" + tail;
        QTest::newRow("unknown account: the default")
            << "bill_intra" << upi << "99"
            << "1"
            << "upi://pay?pa=default%40oksbi" + shop + "&am=228.41" + tail;
        // Switch 10 makes no difference to the link: the amount is the same 228.41 as with 11
        // alone.
        QTest::newRow("balance due as amount")
            << "bill_intra" << QList<qint64>{10, 11} << ""
            << "1"
            << "upi://pay?pa=default%40oksbi" + shop + "&am=228.41" + tail;
        QTest::newRow("switch off") << "bill_intra" << QList<qint64>{} << ""
                                    << "1"
                                    << "";
        // The status is trimmed before it is compared, so " 3 " still counts as cancelled.
        QTest::newRow("cancelled") << "bill_intra" << upi << ""
                                   << " 3 "
                                   << "";
        // This bill is overpaid, 2000 against 1361.40, so there is nothing to ask for and no link.
        QTest::newRow("nothing due") << "bill_igst" << QList<qint64>{10, 11} << ""
                                     << "1"
                                     << "";
        QTest::newRow("paid in full, due not shown") << "bill_igst" << upi << ""
                                                     << "1"
                                                     << "";
    }
    void upiLink() {
        QFETCH(QString, fixture);
        QFETCH(QList<qint64>, switches);
        QFETCH(QString, mode);
        QFETCH(QString, status);
        QFETCH(QString, link);
        std::optional<Bill> bill = fixtureBill(fixture);
        bill->status = status;
        const BillFigures figures = figuresFor(bill, switches, mode);
        // No link and an empty link compare as equal here, so rows without a link can expect an
        // empty text.
        QCOMPARE(figures._billUpiData().value_or(QString()), link);
        if (link.isEmpty()) {
            return;
        }
        // What a customer's phone reads from the printed code.
        const std::optional<QByteArray> png = UpiQr::_qrPngBytes(link);
        QVERIFY(png);
        // Converted to one grey byte per pixel, the layout that the Lum format below expects.
        QImage image = QImage::fromData(*png, "PNG").convertToFormat(QImage::Format_Grayscale8);
        QCOMPARE(image.size(), QSize(300, 300));
        // The view only points into the image's memory, so image has to outlive it. The line
        // length is passed along because QImage may pad its rows.
        const ZXing::ImageView view(image.constBits(), image.width(), image.height(),
                                    ZXing::ImageFormat::Lum, int(image.bytesPerLine()));
        const ZXing::Result read =
            ZXing::ReadBarcode(view, ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode));
        QVERIFY(read.isValid());
        QCOMPARE(QString::fromStdWString(read.text()), link);
        // The error correction level is part of what is expected, beside the text.
        QCOMPARE(QString::fromStdWString(read.ecLevel()), QStringLiteral("M"));
    }

    void upiLinkWithoutAccountsOrAmount() {
        std::optional<Bill> bill = fixtureBill(QStringLiteral("bill_intra"));
        BillViewSettings settings;
        settings.isPermissionIdOn = switchesOn({11});
        QVERIFY(!BillFigures(bill, settings)._billUpiData());  // no accounts
        settings.paymentAccounts = fixtureAccounts(QStringLiteral("upi_accounts"));
        // Keeps just the rows whose UPI id is the text "null", which has to count as no id.
        settings.paymentAccounts.removeIf(
            [](const PaymentMethodResult &row) { return row.upi_id != QStringLiteral("null"); });
        QVERIFY(!BillFigures(bill, settings)._billUpiData());  // only a "null" UPI id
        settings.paymentAccounts = fixtureAccounts(QStringLiteral("upi_accounts"));
        // Confirms that the restored accounts give a link again, so that each refusal below comes
        // from its own change.
        QVERIFY(BillFigures(bill, settings)._billUpiData());
        // The shop is paid only on a sale: not on a purchase or a return of any kind.
        for (const qint64 type : {2, 3, 4}) {
            // Works on a copy, as bill is needed as a sale again after the loop.
            std::optional<Bill> other = bill;
            other->bill_type = type;
            QVERIFY2(!BillFigures(other, settings)._billUpiData(),
                     qPrintable(QString::number(type)));
        }
        // Changes bill for good, so it has to come after the checks that still need an amount due.
        bill->balance_due_amount = dec("0");
        QVERIFY(!BillFigures(bill, settings)._billUpiData());
        QVERIFY(!BillFigures(std::nullopt, settings)._billUpiData());
        // Beyond the largest code.
        QVERIFY(!UpiQr::_qrPngBytes(QString(8000, QLatin1Char('x'))));
    }

    void defaultUpiRow() {
        const QList<PaymentMethodResult> rows = fixtureAccounts(QStringLiteral("upi_accounts"));
        // Gives -1 both for no row and for a row without an id, so a miss can be compared like an
        // id.
        const auto idOf = [](const std::optional<PaymentMethodResult> &row) {
            return row ? row->id.value_or(-1) : -1;
        };
        // Without any accounts there is no row, even if an id is asked for.
        QCOMPARE(idOf(BillFigures::_defaultUpiRow({}, QStringLiteral("32"), {})), -1);
        // The second argument goes before the third: 32 is chosen although 41 is given too. The
        // third counts once the second is missing, as the next check shows.
        QCOMPARE(
            idOf(BillFigures::_defaultUpiRow(rows, QStringLiteral("32"), QStringLiteral("41"))),
            32);
        QCOMPARE(idOf(BillFigures::_defaultUpiRow(rows, std::nullopt, QStringLiteral("41"))), 41);
        // An unknown id falls back to row 31 in the full list, and to 41 when just the third and
        // fourth rows are left.
        QCOMPARE(idOf(BillFigures::_defaultUpiRow(rows, QStringLiteral("77"), {})), 31);
        const QList<PaymentMethodResult> noDefault{rows[2], rows[3]};
        QCOMPARE(idOf(BillFigures::_defaultUpiRow(noDefault, QStringLiteral("77"), {})), 41);
    }
};

// No window is needed, since QImage works without a GUI application; the core application still
// provides the event loop that the fixture requests run on.
QTEST_GUILESS_MAIN(BillFiguresTest)
#include "test_bill_figures.moc"
