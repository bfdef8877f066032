#include <QTest>

#include <algorithm>
#include <ctime>

#include "catalogue/itemlist/rules/ItemListRules.h"

using namespace itemlist;

namespace {

// This thread's CPU time: the suite runs many programs at once, and a keystroke's cost is
// the work it does, not how long the machine made it wait.
qint64 threadMicros() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// A catalogue of n rows with the names, codes and HSNs a shop has.
QList<StockRow> bigCatalogue(int n) {
    const char *names[] = {"Masala Tea", "Sharp Pencil",  "Basmati Rice", "Moong Dal",
                           "Cow Ghee",   "Filter Coffee", "Jeera",        "Skim Milk"};
    QList<StockRow> rows;
    rows.reserve(n);
    for (int i = 0; i < n; ++i) {
        auto row = std::make_shared<StockListDatum>();
        row->stock_id = i + 1;
        row->product_name =
            QString::fromLatin1(names[i % 8]) + QLatin1Char(' ') + QString::number(i);
        row->variant_name = i % 3 == 0 ? QStringLiteral("500 g") : QString();
        row->sku = QStringLiteral("SKU-%1").arg(i);
        row->hsn = QStringLiteral("09%1").arg(i % 100, 2, 10, QLatin1Char('0'));
        row->barcode = i % 2 == 0 ? rules::Json(std::to_string(8901000000000LL + i))
                                  : rules::Json(8901000000000LL + i);
        row->product_type = 1;
        row->tracking_type = QStringLiteral("none");
        rows.append(row);
    }
    return rows;
}

}  // namespace

// The item list's search over a catalogue of 20,000 rows, one keystroke at a time.
class ItemFilterSpeedTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // One keystroke over 20,000 rows stays within the frame the benchmark allows (16 ms),
    // taken as the median of a word being typed.
    void aKeystrokeOver20000RowsFitsAFrame() {
        const QList<StockRow> rows = bigCatalogue(20000);
        const QStringList keystrokes = {"m",    "ma",   "mas", "masa",  "masal",  "masala",
                                        "s",    "sk",   "sku", "sku-1", "sku-19", "890",
                                        "8901", "0912", "500", "zz"};
        QList<qint64> micros;
        qsizetype matched = 0;
        ItemSearchIndex index;
        for (const QString &text : keystrokes) {
            const qint64 start = threadMicros();
            const QList<StockRow> shown =
                index.filter(rows, {StockType::StockAdd, kAllMenuLabels, text});
            micros << threadMicros() - start;
            matched += shown.size();
        }
        QVERIFY(matched > 0);
        std::sort(micros.begin(), micros.end());
        const qint64 median = micros.at(micros.size() / 2);
        qInfo() << "filter of 20,000 rows, median keystroke (us):" << median;
        QVERIFY2(median < 16000, qPrintable(QString::number(median)));
    }
};

QTEST_GUILESS_MAIN(ItemFilterSpeedTest)
#include "test_item_filter_speed.moc"
