/*
 * Checks a product list whose fields are mostly read leniently: keys fall back to other keys,
 * texts turn into numbers and unusable values often become null. The table slot changes a fixture
 * and compares what is written, while parseInt is tried on bare JSON values. The last slot looks
 * at the decimals in the records, since the written numbers no longer show their trailing zeros.
 */
#include <QTest>

#include "models/ProductListModel.h"
#include "support/ModelCases.h"

using cases::failsAt;
using cases::readsAs;

class CatalogueTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void roundTrips() { cases::checkRoundTrip<ProductListModel>("catalogue/product_list.json"); }

    void cases_data() {
        cases::addColumns();
        // The product id is taken from id when its own key is absent, so both keys are patched
        // together: with product_id gone and id set to 7, product_id is written as 7.
        readsAs("product id from id", "/data/0/product_id|/data/0/id", "<absent>|7",
                "/data/0/product_id", "7");
        readsAs("no ids", "/data/0/product_id|/data/0/id", "<absent>|<absent>", "/data/0/id",
                "null");
        readsAs("product name from name", "/data/0/product_name", "null", "/data/0/product_name",
                R"("Masala Tea 250g")");
        // The error names the key that was really read. The name came from the fallback, so the
        // failure is at name and not at product_name.
        failsAt("fallback name number", "/data/0/product_name|/data/0/name", "<absent>|5",
                "data[0].name");
        // Prices keep their paise.
        readsAs("price text", "/data/0/unit_price", R"("149.90")", "/data/0/unit_price", "149.9");
        readsAs("price fraction", "/data/0/unit_price", "149.9", "/data/0/unit_price", "149.9");
        readsAs("price whole", "/data/0/unit_price", "149", "/data/0/unit_price", "149");
        // A price that can't be understood becomes null, and the product stays in the list instead
        // of failing the reply.
        readsAs("price word", "/data/0/unit_price", R"("MRP")", "/data/0/unit_price", "null");
        readsAs("price flag", "/data/0/unit_price", "true", "/data/0/unit_price", "null");
        readsAs("purchase price text", "/data/0/purchase_price", R"("120.55")",
                "/data/0/purchase_price", "120.55");
        // Stock is cut to a whole number, not rounded: both 12.7 and "12.50" give 12.
        readsAs("stock fraction cut", "/data/0/current_stock", "12.7", "/data/0/current_stock",
                "12");
        readsAs("stock text cut", "/data/0/current_stock", R"("12.50")", "/data/0/current_stock",
                "12");
        readsAs("status word", "/data/0/status", R"("live")", "/data/0/status", "null");
        readsAs("category number as text", "/data/0/category_id", "3", "/data/0/category_id",
                R"("3")");
        // The text is made from the number as it was sent, so 5.0 becomes "5.0" and keeps its
        // fraction.
        readsAs("tax fraction as text", "/data/0/tax", "5.0", "/data/0/tax", R"("5.0")");
        readsAs("created no date", "/data/0/createdAt", R"("yesterday")", "/data/0/createdAt",
                "null");
        failsAt("created number", "/data/0/createdAt", "1707552000", "data[0].createdAt");
        // The description is checked only when the short one is absent. In the next row "Strong"
        // is present, so the same 5 is ignored and the product reads.
        failsAt("description number", "/data/0/short_description|/data/0/description", "<absent>|5",
                "data[0].description");
        readsAs("short description lets any description pass",
                "/data/0/short_description|/data/0/description", R"("Strong"|5)", "/data/0/id",
                "2201");
        // Money keeps its paise.
        readsAs("variant price with paise", "/data/0/variants/0/unit_price", "99.5",
                "/data/0/variants/0/unit_price", "99.5");
        // Variant prices are stricter than those of the product: a text that holds a number is
        // refused here.
        failsAt("variant price text", "/data/0/variants/0/purchase_price", R"("120")",
                "data[0].variants[0].purchase_price");
        readsAs("no variants", "/data/0/variants", "<absent>", "/data/0/variants", "[]");
        readsAs("no paging", "/pagination", "<absent>", "/pagination", "null");
        failsAt("paging as list", "/pagination", "[]", "pagination");
        failsAt("product no object", "/data/1", "2202", "data[1]");
    }
    void cases() { cases::runCase<ProductListModel>("catalogue/product_list.json"); }

    void parseInt_data() {
        QTest::addColumn<QString>("value");
        // None is shown as -1 in this table, so a value that really parses to -1 couldn't be told
        // apart from a failure.
        QTest::addColumn<qint64>("expected");  // -1: none
        QTest::newRow("null") << "null" << qint64(-1);
        QTest::newRow("whole") << "12" << qint64(12);
        QTest::newRow("fraction") << "12.7" << qint64(12);
        // The cut goes towards zero: -12.7 gives -12, where rounding down would give -13.
        QTest::newRow("negative fraction") << "-12.7" << qint64(-12);
        QTest::newRow("text") << R"("12")" << qint64(12);
        QTest::newRow("fraction text") << R"("12.50")" << qint64(12);
        QTest::newRow("word") << R"("twelve")" << qint64(-1);
        QTest::newRow("flag") << "true" << qint64(-1);
        QTest::newRow("list") << "[12]" << qint64(-1);
    }
    void parseInt() {
        QFETCH(QString, value);
        QFETCH(qint64, expected);
        const auto parsed = ProductListModel::parseInt(*rules::decode(value.toUtf8()));
        QCOMPARE(parsed.value_or(-1), expected);
    }

    void pricesStayExact() {
        const auto model =
            ProductListModel::fromJson(*cases::loadFixture("catalogue/product_list.json"));
        QVERIFY2(model.ok(), qPrintable(model.errorText()));
        // The price keeps its two decimals in the record, although the written JSON number is
        // 149.9. Multiplying by three keeps them too: 149.90 becomes 449.70.
        QCOMPARE(model->data[0].unit_price->toString(), QStringLiteral("149.90"));
        QCOMPARE(model->data[1].purchasePrice->toString(), QStringLiteral("28.00"));
        QCOMPARE((*model->data[0].unit_price * Decimal::fromWhole(3)).toString(),
                 QStringLiteral("449.70"));
    }
};

QTEST_GUILESS_MAIN(CatalogueTest)
#include "test_catalogue.moc"
