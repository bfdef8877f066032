/*
 * Checks the module catalogue, a tree in which modules hold sub-modules of the same type, and the
 * small page record of a business wizard. Replies are read through fromJson, which goes down the
 * tree by itself, so a fault at any tested level fails the read and is named by its full path.
 * Lists of sub-category ids arrive as comma-separated text and are split on request. Very deep
 * replies are built in memory to show that the decoder turns them away before the recursive
 * reading starts.
 */
#include <QTest>

#include "models/BusinessPages.h"
#include "models/ModulewithSubmoduleModel.h"
#include "support/ModelCases.h"
#include "support/ReplyFixtures.h"

using namespace replyfixtures;

namespace {

// Stands in for a wizard screen.
class BusinessNamePage final : public QObject {
    Q_OBJECT
};

}  // namespace

class ModuleCatalogueTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fixtureReadsAndWritesBack() {
        cases::checkRoundTrip<ModulewithSubmoduleModel>("module_catalogue/modules.json");
        const auto read = ModulewithSubmoduleModel::fromJson(
            *cases::loadFixture("module_catalogue/modules.json"));
        QVERIFY(read);
        // The reference points into read, so read has to stay alive while it is used.
        const ModulewithsubListDatum &restaurant = read->data[1];
        // This goes from the module down two further levels, so it fails if reading stops after
        // the first nested list.
        QCOMPARE(restaurant.sub_modules[0].sub_modules[0].id, 4011);
        QCOMPARE(restaurant.sub_modules[0].sub_modules[0].subCategoryIdList(), QList<qint64>{14});
    }

    void subCategoryIds_data() {
        QTest::addColumn<QString>("datum");
        QTest::addColumn<QList<qint64>>("ids");
        // The text is split at commas and the pieces are trimmed. Empty pieces and the x are
        // dropped, while order and duplicates are kept: " 3, 7,x,, 7 " gives 3, 7, 7.
        QTest::newRow("pieces with blanks, junk and duplicates")
            << R"({"sub_category_ids":" 3, 7,x,, 7 "})" << QList<qint64>{3, 7, 7};
        QTest::newRow("single") << R"({"sub_category_ids":"12"})" << QList<qint64>{12};
        QTest::newRow("empty text") << R"({"sub_category_ids":""})" << QList<qint64>{};
        QTest::newRow("blanks") << R"({"sub_category_ids":"   "})" << QList<qint64>{};
        // Absent, empty and blank text all give an empty list, so a caller cannot tell them apart
        // from the list alone.
        QTest::newRow("absent") << R"({})" << QList<qint64>{};
        // A sign is allowed but a fraction is not: -2 and +4 are read, and 2.5 is dropped without
        // being cut to 2.
        QTest::newRow("signed and fraction pieces")
            << R"({"sub_category_ids":"-2,2.5,+4"})" << QList<qint64>{-2, 4};
    }
    void subCategoryIds() {
        QFETCH(QString, datum);
        QFETCH(QList<qint64>, ids);
        const auto read = ModulewithsubListDatum::fromJson(parse(datum.toUtf8().constData()));
        QVERIFY(read);
        QCOMPARE(read->subCategoryIdList(), ids);
    }

    void wrongKindsFailTheCatalogue_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("failedKey");
        QTest::newRow("id as text") << R"({"data":[{"id":"1"}]})"
                                    << "data[0].id";
        // A real number is refused where an integer is expected, even if it is whole.
        QTest::newRow("sort order as real") << R"({"data":[{"sort_order":1.0}]})"
                                            << "data[0].sort_order";
        // The ids have to come as text. A JSON list or a single number fails the read, while junk
        // inside the text is merely skipped.
        QTest::newRow("sub-category ids as list") << R"({"data":[{"sub_category_ids":[3]}]})"
                                                  << "data[0].sub_category_ids";
        QTest::newRow("sub-category ids as number") << R"({"data":[{"sub_category_ids":3}]})"
                                                    << "data[0].sub_category_ids";
        // Each level adds its own list index to the path, so the faulty entry can be found in a
        // large tree.
        QTest::newRow("deep sub-module")
            << R"({"data":[{"sub_modules":[{"sub_modules":[{"status":"1"}]}]}]})"
            << "data[0].sub_modules[0].sub_modules[0].status";
        QTest::newRow("status as number") << R"({"status":1})"
                                          << "status";
    }
    void wrongKindsFailTheCatalogue() {
        QFETCH(QString, reply);
        QFETCH(QString, failedKey);
        const auto read = ModulewithSubmoduleModel::fromJson(parse(reply.toUtf8().constData()));
        QVERIFY(!read);
        QCOMPARE(read.error().key(), failedKey);
    }

    void absentSubModulesAreEmpty() {
        const auto read = ModulewithsubListDatum::fromJson(parse(R"({"id":5})"));
        QVERIFY(read);
        QVERIFY(read->sub_modules.isEmpty());
        // Absent plain fields are written as null, but the missing sub-modules as an empty list.
        QCOMPARE(compact(read->toJson()),
                 QStringLiteral(R"({"id":5,"name":null,"icon":null,"slug":null,"status":null,)"
                                R"("business_required":null,"sort_order":null,)"
                                R"("sub_category_ids":null,"sub_modules":[]})"));
    }

    // Sub-modules are read recursively, so the decoder's depth limit is what keeps a
    // catalogue nested thousands deep from exhausting the stack: it is refused as
    // unreadable, while one just under the limit reads down to its last level.
    void deepCatalogues_data() {
        QTest::addColumn<int>("levels");
        QTest::addColumn<bool>("reads");
        QTest::newRow("10,000 levels") << 10000 << false;
        // Each level is an object in a list; the reply's object and its data list come first.
        QTest::newRow("just under the limit") << (rules::kMaxDepth - 1) / 2 << true;
        // L levels nest to a depth of 2L + 1, so the division gives the largest L that fits. With
        // a limit of 7, 3 levels reach depth 7 and pass, while 4 levels reach 9. An even limit
        // works too, because the division rounds down: 8 also gives 3.
        QTest::newRow("just past the limit") << (rules::kMaxDepth - 1) / 2 + 1 << false;
    }
    void deepCatalogues() {
        QFETCH(int, levels);
        QFETCH(bool, reads);
        QByteArray reply = R"({"data":[)";
        // Starts at 1 because the innermost entry is added separately below; 3 levels need two of
        // these openings.
        for (int i = 1; i < levels; ++i) {
            reply += R"({"id":1,"sub_modules":[)";
        }
        // The innermost entry has its own id, 2, so that the walk at the end can tell it from the
        // others, which have 1.
        reply += R"({"id":2})";
        for (int i = 1; i < levels; ++i) {
            // Closes one list and one object per opening, so this loop must run as often as the
            // first.
            reply += "]}";
        }
        reply += "]}";
        const auto decoded = rules::decode(reply);
        QCOMPARE(decoded.has_value(), reads);
        // A refused reply leaves nothing to read, so the row is complete here.
        if (!decoded) {
            return;
        }
        const auto read = ModulewithSubmoduleModel::fromJson(*decoded);
        QVERIFY2(read, qPrintable(read.errorText()));
        const ModulewithsubListDatum *datum = &read->data[0];
        // Walks down by pointer, so no subtree is copied. The size check comes before the access
        // to element 0.
        for (int i = 1; i < levels; ++i) {
            QCOMPARE(datum->sub_modules.size(), 1);
            datum = &datum->sub_modules[0];
        }
        QCOMPARE(datum->id, 2);
    }

    void businessPagesPrint() {
        auto *screen = new BusinessNamePage;
        BusinessPages page{QStringLiteral("Business name"), screen};
        QCOMPARE(page.toString(),
                 QStringLiteral("BusinessPages(pageName: Business name, page: BusinessNamePage)"));
        const QVariantMap map = page.toMap();
        QCOMPARE(map.value(QStringLiteral("pageName")).toString(), QStringLiteral("Business name"));
        // The map holds the object pointer itself, not its name, so it has to be checked while the
        // screen still exists.
        QCOMPARE(map.value(QStringLiteral("page")).value<QObject *>(), screen);
        // The record does not own the screen, so the test deletes it. Afterwards the record must
        // notice that the screen is gone and print null instead of following a stale pointer.
        delete screen;
        QCOMPARE(page.toString(),
                 QStringLiteral("BusinessPages(pageName: Business name, page: null)"));
    }
};

// The guiless main creates a QCoreApplication, so the test needs no display. The moc file is
// included after it because classes with Q_OBJECT are defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(ModuleCatalogueTest)
#include "test_module_catalogue.moc"
