#include <QTemporaryDir>
#include <QTest>

#include "billing/PurchaseReturnLines.h"
#include "billing/PurchaseTotals.h"
#include "billing/SaleReturnLines.h"
#include "billing/SaleTotals.h"
#include "billview/figures/BillFigures.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "shared/BillCartTestSupport.h"

namespace {

Decimal lineAmountsNum(const QString &text) {
    return *Decimal::parse(QStringView(text));
}

// A cart row of `qty` at `price`, as the sale and the purchase editors hold it.
StockRow lineAmountsRow(const QString &price, const QString &qty) {
    auto row = std::make_shared<StockListDatum>();
    row->tracking_type = QStringLiteral("none");
    row->CustomsalePrice = price;
    row->CustomsalepurchasePrice = price;
    row->qtyController = qty;
    return row;
}

}  // namespace

// One rule for a line's amount: price x quantity at paise. Each editor's subtotal and the
// saved bill's printed subtotal are the sums of the amounts their lines show, so a weighed
// line (0.333 kg at 149.99 is 49.946667) counts 49.95 everywhere, and three of them 149.85,
// not the 149.84 of their unrounded sum.
class LineAmountsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        PrefStore::init(m_dir.filePath("preferences.json"));
        PrefUtils::setToken(QStringLiteral("line-amounts-test"));
    }

    void oneRuleEverywhere_data() {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("qty");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("subtotal");
        QTest::newRow("0.333 kg at 149.99, three lines") << "149.99"
                                                         << "0.333" << 3 << "49.95"
                                                         << "149.85";
        QTest::newRow("1.5 kg at 33.33, two lines") << "33.33"
                                                    << "1.5" << 2 << "50.00"
                                                    << "100.00";
        QTest::newRow("whole units are exact") << "49.5"
                                               << "3" << 2 << "148.50"
                                               << "297.00";
    }
    void oneRuleEverywhere() {
        QFETCH(QString, price);
        QFETCH(QString, qty);
        QFETCH(int, lines);
        QFETCH(QString, line);
        QFETCH(QString, subtotal);
        const Decimal p = lineAmountsNum(price);
        const Decimal q = lineAmountsNum(qty);
        QCOMPARE(BillFigures::lineAt(p, q), lineAmountsNum(line));

        QList<StockRow> rows;
        for (int i = 0; i < lines; ++i) {
            rows << lineAmountsRow(price, qty);
        }
        // The sale editor.
        AddBusinesProvider sale;
        sale.setBillMode(1);
        QCOMPARE(saletotals::_lineTotalFor(sale, *rows.first()), lineAmountsNum(line));
        QCOMPARE(saletotals::_calculateSubtotal(sale, rows), lineAmountsNum(subtotal));
        // The purchase editor.
        QCOMPARE(purchasetotals::_subtotal(rows), lineAmountsNum(subtotal));
        // The debit note, whose batches keep their fractions.
        QList<PurchaseReturnLineItem> debit;
        for (int i = 0; i < lines; ++i) {
            PurchaseReturnLineItem item;
            item.trackingType = QStringLiteral("batch");
            PurchaseReturnBatchLine batch;
            batch.price = p;
            batch.purchasedQty = q;
            batch.returnQty = q;
            item.batchLines = {batch};
            debit << item;
        }
        QCOMPARE(purchasereturn::lineTotal(debit.first()), lineAmountsNum(line));
        QCOMPARE(purchasereturn::_subtotal(debit), lineAmountsNum(subtotal));

        // The saved bill, rates before tax: its lines and the subtotal every output prints.
        Bill bill;
        bill.is_gst = 1;
        bill.total_amount = lineAmountsNum(subtotal);
        for (int i = 0; i < lines; ++i) {
            BillItem item;
            item.product_name = QStringLiteral("Rice");
            item.rate = p;
            item.qty = q;
            item.gst_pct = Decimal();
            bill.bill_items << item;
        }
        BillViewSettings settings;
        settings.isPermissionIdOn = [](qint64 id, bool defaultValue) {
            return id == BillFigures::kSwitchGstDetails ? true : defaultValue;
        };
        const BillFigures figures(bill, settings);
        QCOMPARE(BillFigures::_lineAmount(bill.bill_items.first(), false), lineAmountsNum(line));
        const BillSums sums = figures._sums();
        QCOMPARE(sums.subtotal, lineAmountsNum(subtotal));
        QVERIFY(sums.roundOff.isZero());
    }

    // A credit note's lines are whole units at a rate with GST on top: each line at paise.
    void creditNoteLinesAtPaise() {
        ReturnLineItem item;
        item.rate = lineAmountsNum(QStringLiteral("10.005"));
        item.billedQty = 1;
        item.returnQty = 1;
        QCOMPARE(item.lineTotal(), lineAmountsNum(QStringLiteral("10.01")));
        QCOMPARE(salereturn::subtotal({item, item}), lineAmountsNum(QStringLiteral("20.02")));
    }
};

QTEST_MAIN(LineAmountsTest)
#include "test_line_amounts.moc"
