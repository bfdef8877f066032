/*
 * Checks how business records and two kinds of category list are read from replies and written
 * back. The tables change one value of a fixture per row and let cases::runCase compare the
 * outcome, either the key of the error or the written text. Two further slots work on the records
 * themselves: one for the registration test and a mapping built in code, the other for a selection
 * mark that must not reach the JSON.
 */
#include <QTest>

#include "models/MyBusinessModel.h"
#include "models/SubChildCategoryModal.h"
#include "models/SuperCategoryModel.h"
#include "support/ModelCases.h"

using cases::failsAt;
using cases::readsAs;

class BusinessTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void roundTrips() {
        cases::checkRoundTrip<MyBusinessModel>("business/my_business.json");
        cases::checkRoundTrip<SuperCategoryModel>("categories/super_categories.json");
        cases::checkRoundTrip<SubChildCategoryModal>("categories/sub_categories.json");
    }

    void businessCases_data() {
        cases::addColumns();
        // The status may be a whole number or a text holding one, and is written as a number. The
        // fraction 3.0 is refused even though its value is whole, and an absent status is null.
        readsAs("status text", "/data/0/status", R"("3")", "/data/0/status", "3");
        failsAt("status word", "/data/0/status", R"("active")", "data[0].status");
        failsAt("status fraction", "/data/0/status", "3.0", "data[0].status");
        readsAs("no status", "/data/0/status", "<absent>", "/data/0/status", "null");
        // The flag is turned into text whatever its kind: 1 becomes "1", and an absent flag
        // becomes the text "null" with quotes.
        readsAs("food type flag absent", "/data/0/category_mappings/0/is_food_type_allow",
                "<absent>", "/data/0/category_mappings/0/is_food_type_allow", R"("null")");
        readsAs("food type flag number", "/data/0/category_mappings/0/is_food_type_allow", "1",
                "/data/0/category_mappings/0/is_food_type_allow", R"("1")");
        readsAs("no mappings", "/data/0/category_mappings", "null", "/data/0/category_mappings",
                "[]");
        failsAt("mapping text", "/data/0/category_mappings/0", R"("Grocery")",
                "data[0].category_mappings[0]");
        // Null stands for an empty list, but an object in the list's place is an error, even an
        // empty one.
        failsAt("mappings object", "/data/0/category_mappings", "{}", "data[0].category_mappings");
        failsAt("date number", "/data/0/createdAt", "1701408600", "data[0].createdAt");
        failsAt("date slashes", "/data/0/end_date", R"("31/03/2025")", "data[0].end_date");
        // 05:30 at an offset of +05:30 is midnight UTC, so the written date has hour 00 and ends
        // in Z.
        readsAs("date with offset", "/data/0/start_date", R"("2024-04-01T05:30:00+05:30")",
                "/data/0/start_date", R"("2024-04-01T00:00:00.000Z")");
        failsAt("business id text", "/data/0/business_id", R"("42")", "data[0].business_id");
        failsAt("name number", "/data/0/bussiness_name", "42", "data[0].bussiness_name");
        // This field keeps any JSON as it came; a list goes through unchanged.
        readsAs("any keeps lists", "/data/0/payment_methods", R"(["cash"])",
                "/data/0/payment_methods", R"(["cash"])");
        readsAs("no businesses", "/data", "<absent>", "/data", "[]");
    }
    void businessCases() { cases::runCase<MyBusinessModel>("business/my_business.json"); }

    void gstRegistration() {
        const auto model =
            MyBusinessModel::fromJson(*cases::loadFixture("business/my_business.json"));
        QVERIFY2(model.ok(), qPrintable(model.errorText()));
        QVERIFY(model->data[0].isGstRegistered());
        QVERIFY(!model->data[1].isGstRegistered());  // "2"
        MybusinessDatum unknown;
        // A business with nothing filled in counts as registered, so only a known value such as
        // the "2" above turns the answer to false.
        QVERIFY(unknown.isGstRegistered());
        // A mapping the business state makes itself leaves the food-type flag none.
        const CategoryMapping local{.id = 17, .name = QStringLiteral("Grocery"), .category_id = 17};
        // The whole text is compared, so key order counts as well. The flag is a real null here,
        // unlike the quoted "null" that an absent key of a reply gives.
        QCOMPARE(QString::fromStdString(rules::dump(local.toJson())),
                 QStringLiteral(R"({"id":17,"icon":null,"name":"Grocery","slug":null,"type":null,)"
                                R"("category_id":17,"is_food_type_allow":null})"));
    }

    void categoryCases_data() {
        cases::addColumns();
        // Here the status is a text and a number is refused, the reverse of what the business
        // table expects for a value written as a number.
        failsAt("status number", "/data/0/status", "1", "data[0].status");
        readsAs("status text", "/data/0/status", R"("1")", "/data/0/status", R"("1")");
        readsAs("icon number", "/data/0/icon", "3", "/data/0/icon", "3");
        readsAs("no icon", "/data/0/icon", "<absent>", "/data/0/icon", "null");
        readsAs("no categories", "/data", "<absent>", "/data", "[]");
        failsAt("id text", "/data/1/id", R"("2")", "data[1].id");
        failsAt("date no date", "/data/0/updatedAt", R"("soon")", "data[0].updatedAt");
        failsAt("category no object", "/data/0", "1", "data[0]");
    }
    void categoryCases() { cases::runCase<SuperCategoryModel>("categories/super_categories.json"); }

    void subCategoryCases_data() {
        cases::addColumns();
        failsAt("status number", "/data/0/status", "1", "data[0].status");
        readsAs("no categories", "/data", "null", "/data", "[]");
        // The count is strict: a text of digits isn't converted, unlike the status of a business.
        failsAt("count text", "/data/0/business_count", R"("412")", "data[0].business_count");
    }
    void subCategoryCases() {
        cases::runCase<SubChildCategoryModal>("categories/sub_categories.json");
    }

    void selectionIsNotWritten() {
        auto model =
            SuperCategoryModel::fromJson(*cases::loadFixture("categories/super_categories.json"));
        QVERIFY2(model.ok(), qPrintable(model.errorText()));
        QVERIFY(!model->data[0].isSelected);
        // The mark is set to true before writing; with the default false the last check would pass
        // even if the mark leaked into the JSON.
        model->data[0].isSelected = true;
        // Only the single record goes through toJson and fromJson, so the result doesn't depend on
        // the list around it.
        const auto again = SuperCategoryDatum::fromJson(model->data[0].toJson());
        QVERIFY(again.ok());
        QVERIFY(!again->isSelected);
    }
};

QTEST_GUILESS_MAIN(BusinessTest)
#include "test_business.moc"
