/*
 * Scripts module catalogues and rights replies on the test server, loads them into
 * PermissionProvider and checks what it then answers: which sub-modules staff and owner may use,
 * what the rights editor shows and switches, when the cache may fill in, and what a save posts.
 * Most tests share the container's provider, which init resets, and load the catalogue before the
 * rights. The own flag of loadRights separates the signed-in device's rights and gate from the
 * rights being edited. The businesses listed in initTestCase give the editor its rows. Tests about
 * restarts and caches build separate providers.
 */
#include <QTemporaryDir>
#include <QTest>

#include "core/container/ProviderContainer.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "shared/BusinessTestSupport.h"
#include "state/AddBusinesProvider.h"
#include "state/PermissionProvider.h"
#include "state/business/DashboardGroup.h"

using namespace businesstest;
using commontest::Done;
using commontest::Outcome;

namespace {

const QString kToken = QStringLiteral("staff-rights-test");

// Point of sale (1) with new sale 10, stock 8, ledger 15 and 7 (only for sub-category 9);
// reports (4) with 40.
const ordered_json kCatalogue = {
    {"status", true},
    {"message", "Modules"},
    {"data",
     {{{"id", 4},
       {"name", "Reports"},
       {"icon", "reports"},
       {"sort_order", 2},
       {"sub_modules", {{{"id", 40}, {"name", "Sales"}, {"sort_order", 1}}}}},
      {{"id", 1},
       {"name", "Point of sale"},
       {"icon", "pos"},
       {"sort_order", 1},
       {"sub_modules",
        {{{"id", 10}, {"name", "New sale"}, {"sort_order", 1}},
         {{"id", 8}, {"name", "Stock"}, {"sort_order", 2}},
         {{"id", 15}, {"name", "Ledger"}, {"sort_order", 3}},
         {{"id", 7}, {"name", "Tables"}, {"sort_order", 4}, {"sub_category_ids", "4, 9"}}}}}}}};

// The rows as a list: a one-element brace list would be the element itself.
ordered_json reply(const std::vector<ordered_json> &rows,
                   const ordered_json &gate = ordered_json::object()) {
    ordered_json list = ordered_json::array();
    for (const ordered_json &one : rows) {
        list.push_back(one);
    }
    // The gate is keyed by business, then by sub-module: false under 42 and 8 locks sub-module 8
    // in business 42, whatever the permission rows allow. The default empty object locks nothing.
    return {{"success", true},
            {"message", "ok"},
            {"data", {{"pos_sub_modules", gate}, {"permission", list}}}};
}

// Takes JSON values and not fixed types, so a row can carry a business of 42 or "0" and a status
// of 1, "1", true or "true".
ordered_json row(const ordered_json &businessId, const ordered_json &moduleId,
                 const ordered_json &status, const ordered_json &permission) {
    // The extra braces around the module make it a list holding one object, which is the form the
    // provider reads.
    return {
        {"business_id", businessId},
        {"module", {{{"module_id", moduleId}, {"status", status}, {"permission", permission}}}}};
}

// The scripted answer goes out with HTTP 200 in each case, so a failing load is scripted through a
// false status in the body. Scripts are kept per token and route, not per device.
bool scriptBoot(const char *route, const ordered_json &body) {
    const ordered_json answer =
        call(HttpMethod::post, QStringLiteral("test/boot/script"),
             {{"token", kToken.toStdString()}, {"route", route}, {"status", 200}, {"body", body}});
    // The object check comes first because value() throws on JSON that is not an object; here that
    // case becomes a plain false for QVERIFY.
    return answer.is_object() && answer.value("status", false);
}

// JSON compared as text, in the order it was built.
QString js(const ordered_json &value) {
    return QString::fromStdString(value.dump());
}

// A business whose category mappings are "type:category" pairs, e.g. "2:3 1:9".
MybusinessDatum businessWith(qint64 businessId, const QString &mappings) {
    MybusinessDatum business;
    business.business_id = businessId;
    for (const QString &pair : mappings.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        CategoryMapping mapping;
        // The part before the colon is the type and the part after it the category: "2:3" gives
        // type 2, category 3. Text that is not a number would become 0.
        mapping.type = pair.section(QLatin1Char(':'), 0, 0).toLongLong();
        mapping.category_id = pair.section(QLatin1Char(':'), 1, 1).toLongLong();
        business.category_mappings.push_back(mapping);
    }
    return business;
}

}  // namespace

class StaffRightsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    QObject m_screen;

    // The container's one shared instance, so whatever a test leaves in it stays until init resets
    // it.
    static PermissionProvider *rights() { return appContainer().read(permissionProvider); }

    bool loadCatalogue(PermissionProvider &provider) {
        Outcome<bool> loaded;
        provider.getModuleswithSubmodules(nullptr, loaded.completion());
        return loaded.wait() && loaded.value == true;
    }

    // With own set, the reply is taken as the signed-in device's rights and gate; without it, as
    // the rights to edit. Both kinds use the same scripted route, so the body is scripted anew
    // before each load.
    bool loadRights(PermissionProvider &provider, const ordered_json &body, bool own) {
        if (!scriptBoot("permission", body)) {
            return false;
        }
        Outcome<bool> loaded;
        provider.getSinglepermission(
            own ? QStringLiteral("this-device") : QStringLiteral("staff-device"), own, nullptr,
            loaded.completion());
        return loaded.wait() && loaded.value == true;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_home.isValid());
        QVERIFY(PrefStore::init(m_home.filePath("preferences.json")));
        PrefUtils::setToken(kToken);
        reset(kToken);
        QVERIFY(scriptBoot("catalogue", kCatalogue));
        // The editor builds one entry per listed business (42, 57, 63).
        Outcome<bool> listed;
        appContainer()
            .read(addBusinesProvider)
            ->MyBusineesList(&m_screen, false, {}, listed.completion());
        // The list has to be in before the tests start, because the editor's rows and the category
        // checks without an override draw on it.
        QVERIFY(listed.wait());
        QCOMPARE(appContainer().read(addBusinesProvider)->businessList().size(), 3);
    }

    // A catalogue a test scripts answers until another replaces it: each starts from this.
    void init() {
        // QTest runs init before each data row as well. The row with an empty catalogue depends on
        // that: it must not see the catalogue loaded by the row before it.
        rights()->resetPermissionState();
        QVERIFY(scriptBoot("catalogue", kCatalogue));
    }

    void cleanupTestCase() {
        reset(kToken);
        // Drops the scripted answers, which the server would otherwise go on giving for this
        // token.
        call(HttpMethod::post, QStringLiteral("test/boot/reset"),
             {{"token", kToken.toStdString()}});
    }

    // query: "has <business> <module> <sub> staff|owner", "enabled <business>",
    // "flat" (the flattened rights), "subs <module> <business>".
    void theRightsAnswer_data() {
        QTest::addColumn<QByteArray>("catalogue");  // "" for an empty catalogue
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("business");  // the override's "type:category" mappings, or ""
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("expected");
        // The JSON travels through the data columns as bytes and is parsed again in the test.
        const QByteArray catalogue = QByteArray::fromStdString(kCatalogue.dump());
        const auto data = [](const std::vector<ordered_json> &rows, const ordered_json &gate = {}) {
            // A gate left out arrives as JSON null and is replaced by an empty object, so the
            // reply still has the form of one without locks.
            return QByteArray::fromStdString(
                reply(rows, gate.is_null() ? ordered_json::object() : gate).dump());
        };
        const ordered_json on10 = {{"10", {{"allow", true}, {"status", true}}}};

        // The row for business "0" vanishes. The rest is brought to one form: module 1 becomes the
        // text "1", status "1" becomes true, and the allow and status pair shrinks to one boolean.
        QTest::newRow("business 0 gives no entry")
            << catalogue << data({row("0", 1, 1, on10), row(42, 1, "1", on10)}) << QString()
            << "flat"
            << R"([{"module_id":"1","allow":true,"business_permission":{"42":{"10":true}}}])";
        // One business with the module on is enough for allow to be true. The rights in 57 are
        // kept as sent, even though the module's status there is 0.
        QTest::newRow("on in one business, off in another")
            << catalogue << data({row(42, 4, true, on10), row(57, 4, 0, on10)}) << QString()
            << "flat"
            << R"([{"module_id":"4","allow":true,"business_permission":{"42":{"10":true},"57":{"10":true}}}])";
        // Sub-module 10 has a null allow and takes true from its status; 8 has a real false, which
        // stands against a true status. The keys come out as 8, 10 although they were sent as 10,
        // 8.
        QTest::newRow("allow null falls back to status; allow false does not")
            << catalogue
            << data({row(42, 1, "true",
                         {{"10", {{"allow", nullptr}, {"status", true}}},
                          {"8", {{"allow", false}, {"status", true}}}})})
            << QString() << "flat"
            << R"([{"module_id":"1","allow":true,"business_permission":{"42":{"8":false,"10":true}}}])";

        // Covers the value forms a gate may hold: false locks, true leaves open, and the text
        // "true" counts as locked. The key x is no number and must not upset the loading.
        const ordered_json gate = {{"12", {{"7", false}, {"8", true}, {"x", false}}},
                                   {"13", {{"8", "true"}}}};
        const ordered_json all12 = {{"7", {{"allow", true}}}, {"8", {{"allow", true}}}};
        // The rows allow 7 and the question is asked for the owner, yet the answer is false: the
        // gate outranks both.
        QTest::newRow("gate locks 7 in 12")
            << catalogue << data({row(12, 1, 1, all12)}, gate) << QString() << "has 12 1 7 owner"
            << "false";
        QTest::newRow("gate leaves 8 in 12")
            << catalogue << data({row(12, 1, 1, all12)}, gate) << QString() << "has 12 1 8 owner"
            << "true";
        // Business 14 has no gate entry. It is also neither listed nor given an override, so there
        // are no categories to hold against the list 4, 9 of sub-module 7.
        QTest::newRow("gate leaves 7 elsewhere")
            << catalogue << data({row(14, 1, 1, all12)}, gate) << QString() << "has 14 1 7 staff"
            << "true";
        QTest::newRow("gate: the text true locks")
            << catalogue << data({}, gate) << QString() << "has 13 1 8 owner"
            << "false";
        // A sub-module the loaded catalogue does not know is let through, while with no catalogue
        // at all, as in the next row, even the ordinary 10 is refused.
        QTest::newRow("uncatalogued sub-module is available")
            << catalogue << data({}) << QString() << "has 42 1 99 owner"
            << "true";
        QTest::newRow("empty catalogue: nothing is available")
            << QByteArray() << data({}) << QString() << "has 42 1 10 owner"
            << "false";
        // Staff need the right itself: the rows grant just 10, so 8 is refused. The owner rows
        // nearby get true with no permission rows at all.
        QTest::newRow("staff without the right is refused")
            << catalogue << data({row(42, 1, 1, on10)}) << QString() << "has 42 1 8 staff"
            << "false";
        // Only mappings of type 2 are compared with a sub-module's categories, and one match is
        // enough. Here 2:9 matches the list 4, 9; below, 9 appears under type 1 and does not
        // count, while 3 and 5 match nothing.
        const QString fits = QStringLiteral("2:3 2:9");
        const QString misfits = QStringLiteral("2:3 2:5 1:9");
        QTest::newRow("sub-categories 4, 9 fit a business of 9")
            << catalogue << data({}) << fits << "has 70 1 7 owner"
            << "true";
        QTest::newRow("sub-categories 4, 9 do not fit 3 and 5")
            << catalogue << data({}) << misfits << "has 71 1 7 owner"
            << "false";
        // The ids follow the catalogue's sort_order and not their own size, hence 10, 8, 15.
        QTest::newRow("shown sub-modules drop the misfit")
            << catalogue << data({}) << misfits << "subs 1 71"
            << "10 8 15";
        QTest::newRow("shown sub-modules drop the locked")
            << catalogue << data({}, gate) << QString() << "subs 1 12"
            << "10 8 15";
        // Of the three keys, "new" is no number and 11 is not allowed, which leaves 10.
        QTest::newRow("enabled: true numeric keys only")
            << catalogue
            << data({row(42, 1, 1,
                         {{"10", {{"allow", true}}},
                          {"new", {{"allow", true}}},
                          {"11", {{"allow", false}}}})})
            << QString() << "enabled 42"
            << "10";
    }

    void theRightsAnswer() {
        QFETCH(QByteArray, catalogue);
        QFETCH(QByteArray, data);
        QFETCH(QString, business);
        QFETCH(QString, query);
        QFETCH(QString, expected);

        PermissionProvider &provider = *rights();
        if (!catalogue.isEmpty()) {
            QVERIFY(loadCatalogue(provider));
        }
        QVERIFY(loadRights(provider, ordered_json::parse(data.toStdString()), true));
        std::optional<MybusinessDatum> record;
        if (!business.isEmpty()) {
            // The record has id 70 even where the query asks about 71: an override counts through
            // its category mappings, not through its id.
            record = businessWith(70, business);
        }
        // Points into record, which lives to the end of the function. Null means no override was
        // given.
        const MybusinessDatum *override = record ? &*record : nullptr;

        // For "has 42 1 8 staff", words 1 to 4 are the business, the module, the sub-module and
        // the role. "subs" names the module first and the business second.
        const QStringList words = query.split(QLatin1Char(' '));
        QString actual;
        if (words[0] == QLatin1String("flat")) {
            actual = QString::fromStdString(provider.deviceRights().dump());
        } else if (words[0] == QLatin1String("has")) {
            actual =
                provider.hasSubPermission(words[1].toLongLong(), words[4] == QLatin1String("staff"),
                                          words[2], words[3], override)
                    ? QStringLiteral("true")
                    : QStringLiteral("false");
        } else if (words[0] == QLatin1String("enabled")) {
            QStringList ids;
            for (const qint64 id : provider.getEnabledSubModuleIds(words[1].toLongLong())) {
                ids << QString::number(id);
            }
            actual = ids.join(QLatin1Char(' '));
        } else if (words[0] == QLatin1String("subs")) {
            QStringList ids;
            for (const auto &sub :
                 provider.getSubModulesOf(words[1].toLongLong(), words[2].toLongLong(), override)) {
                // An entry without an id would show as 0 and fail the comparison, so it cannot
                // slip through unseen.
                ids << QString::number(sub.id.value_or(0));
            }
            actual = ids.join(QLatin1Char(' '));
        }
        // A query starting with an unknown word leaves actual empty, which matches none of the
        // expected texts.
        QCOMPARE(actual, expected);
    }

    void aStaffDeviceWithOnlyNewSaleEntersTheNewSale() {
        QVERIFY(loadCatalogue(*rights()));
        QVERIFY(loadRights(*rights(),
                           reply({row(42, 1, 1,
                                      {{"10", {{"allow", true}, {"status", true}}},
                                       {"8", {{"allow", false}, {"status", false}}}})}),
                           true));
        // Asked as staff, so the answer rests on the loaded rows; an owner would pass without
        // them.
        QVERIFY(rights()->hasSubPermission(42, true, QStringLiteral("1"), QStringLiteral("10")));
        QCOMPARE(resolvePosEntry(*rights(), 42), PosEntry::newSale);
    }

    void cachedRightsSurviveARestart() {
        QVERIFY(loadRights(*rights(), reply({row(42, 1, 1, {{"10", {{"allow", true}}}})}), true));
        const ordered_json loaded = rights()->deviceRights();

        // A new run: the store opened again from its files, a fresh state.
        QVERIFY(PrefStore::init(m_home.filePath("preferences.json")));
        PrefUtils::setToken(kToken);
        // This object has never spoken to the server, so equal rights below can have come only
        // from the store.
        PermissionProvider restarted;
        Outcome<bool> took;
        restarted.loadCachedDevicePermissionOnly(nullptr, took.completion());
        QVERIFY(took.wait());
        QCOMPARE(took.value, true);
        QVERIFY(restarted.rightsLoaded());
        QCOMPARE(js(restarted.deviceRights()), js(loaded));
    }

    void aCacheNeverReplacesAServerReply() {
        // The cache holds rights; the server then says this device has none.
        QVERIFY(loadRights(*rights(), reply({row(42, 1, 1, {{"10", {{"allow", true}}}})}), true));
        PermissionProvider fresh;
        // An empty list of rights is still a successful load. From here on the provider has an
        // answer, and that answer is "none".
        QVERIFY(loadRights(fresh, reply({}), true));
        // Puts rights into the cache after the load, so there is something to refuse. With an
        // empty cache the checks below would pass by themselves.
        PrefUtils::set_permission(QString::fromStdString(
            PermissionProvider::flattenModulePermissions(
                ordered_json::array({row(42, 1, 1, {{"10", {{"allow", true}}}})}))
                .dump()));
        Outcome<bool> took;
        fresh.loadCachedDevicePermissionOnly(nullptr, took.completion());
        QVERIFY(took.wait());
        QCOMPARE(took.value, false);
        QVERIFY(fresh.deviceRights().empty());

        // Nor does the cached catalogue replace one the server sent, even an empty one.
        PermissionProvider catalogued;
        QVERIFY(scriptBoot(
            "catalogue", {{"status", true}, {"message", "none"}, {"data", ordered_json::array()}}));
        QVERIFY(loadCatalogue(catalogued));
        // The route now reports a failure, so if the provider asked again, modules could come only
        // from the cache filled on the next line.
        QVERIFY(scriptBoot("catalogue", {{"status", false}, {"message", "down"}}));
        PrefUtils::set_modules_catalog(QString::fromStdString(kCatalogue.dump()));
        Done ended;
        catalogued.ensureModuleCatalogLoaded(nullptr, ended.completion());
        QVERIFY(ended.wait());
        QVERIFY(catalogued.moduleCatalog().isEmpty());
    }

    void editingAStaffDeviceLeavesTheOwnGate() {
        QVERIFY(loadCatalogue(*rights()));
        QVERIFY(loadRights(*rights(), reply({}, {{"42", {{"10", true}, {"8", false}}}}), true));
        // A copy, taken before the second load, so that a gate changed by it would show in the
        // comparison.
        const PermissionProvider::PosGate own = rights()->posGate();
        QVERIFY(loadRights(*rights(),
                           reply({row(42, 1, 1, {{"10", {{"allow", true}, {"status", true}}}})},
                                 {{"42", {{"10", false}}}, {"57", {{"15", false}}}}),
                           false));
        QVERIFY(rights()->posGate() == own);
        // The edited device's gate locks 10 in 42, so this would be false if that gate had
        // replaced the own one. Asking as owner leaves the permission rows out of it.
        QVERIFY(rights()->hasSubPermission(42, false, QStringLiteral("1"), QStringLiteral("10")));
        QVERIFY(!rights()->hasSubPermission(42, false, QStringLiteral("1"), QStringLiteral("8")));
    }

    void theEditorReadsAndSwitches() {
        QVERIFY(loadCatalogue(*rights()));
        // Own gate: 8 locked in 57.
        QVERIFY(loadRights(*rights(), reply({}, {{"57", {{"8", false}}}}), true));
        QVERIFY(loadRights(*rights(),
                           reply({row(42, 1, 1,
                                      {{"10", {{"allow", true}, {"status", true}}},
                                       {"8", {{"allow", true}, {"status", true}}}}),
                                  row(57, 4, true, {{"40", {{"allow", true}, {"status", true}}}})}),
                           false));
        const ordered_json &rows = rights()->editableRights();
        // One row per listed business, although the reply names just 42 and 57.
        QCOMPARE(rows.size(), std::size_t(3));
        // A status of 1 or true reads on, as it does for the signed-in device.
        QCOMPARE(js(rows[0]["module"][0]["module_id"]), js(ordered_json(1)));
        QCOMPARE(js(rows[0]["module"][0]["status"]), js(ordered_json(true)));
        // Rows follow the business list and modules the catalogue's sort_order, so row 1, module 1
        // is Reports (4) in 57. Row 2 is 63, which the reply left out and which therefore starts
        // off.
        QCOMPARE(js(rows[1]["module"][1]["status"]), js(ordered_json(true)));
        QCOMPARE(js(rows[2]["module"][0]["status"]), js(ordered_json(false)));

        // Module off: its listed sub-modules go off and stay off when it comes back on.
        rights()->onToggleChanged(42, 1, false, QStringLiteral("on"));
        // The key "on" switches the module itself; any other key used here is a sub-module id.
        rights()->onToggleChanged(42, 1, true, QStringLiteral("on"));
        // Status stands before allow because js compares text, so the order of the keys matters.
        const ordered_json off = {{"status", false}, {"allow", false}};
        QCOMPARE(js(rights()->editableRights()[0]["module"][0]["permission"]["10"]), js(off));
        QCOMPARE(js(rights()->editableRights()[0]["module"][0]["permission"]["8"]), js(off));
        QCOMPARE(js(rights()->editableRights()[0]["module"][0]["status"]), js(ordered_json(true)));

        // One sub-module on switches the module on; the last off switches it off.
        rights()->onToggleChanged(42, 1, true, QStringLiteral("15"));
        QCOMPARE(js(rights()->editableRights()[0]["module"][0]["status"]), js(ordered_json(true)));
        // 10 and 8 have been off since the module was switched off, which makes 15 the last one
        // on.
        rights()->onToggleChanged(42, 1, false, QStringLiteral("15"));
        QCOMPARE(js(rights()->editableRights()[0]["module"][0]["status"]), js(ordered_json(false)));

        // A sub-module the gate locks in 57 does not count.
        rights()->onToggleChanged(57, 1, true, QStringLiteral("8"));
        QCOMPARE(js(rights()->editableRights()[1]["module"][0]["status"]), js(ordered_json(false)));
        // The list leaves out 8, which is locked in 57; 10 and 15 are open there and turn the
        // module on.
        rights()->onSelectAllChanged(57, 1, true, {QStringLiteral("10"), QStringLiteral("15")});
        QCOMPARE(js(rights()->editableRights()[1]["module"][0]["status"]), js(ordered_json(true)));

        // Point of sale is on in 42 with nothing chosen.
        rights()->onToggleChanged(42, 1, true, QStringLiteral("on"));
        QCOMPARE(rights()->findModuleMissingSubModuleSelection().value_or(QString()),
                 QStringLiteral("Point of sale"));
        rights()->onToggleChanged(42, 1, true, QStringLiteral("10"));
        // Choosing 10 settles the last open case: in 57, Point of sale has 10 and 15 and Reports
        // has 40, while 63 has nothing on.
        QVERIFY(!rights()->findModuleMissingSubModuleSelection());
    }

    void aModuleWithEveryShownSubModuleHiddenDoesNotBlock() {
        QVERIFY(loadCatalogue(*rights()));
        // Sub-modules 10, 8, 15 locked in 42; 7 does not fit its categories.
        QVERIFY(loadRights(
            *rights(), reply({}, {{"42", {{"10", false}, {"8", false}, {"15", false}}}}), true));
        QVERIFY(loadRights(*rights(), reply({row(42, 1, 1, ordered_json::object())}), false));
        QCOMPARE(js(rights()->editableRights()[0]["module"][0]["status"]), js(ordered_json(true)));
        QVERIFY(rights()->getSubModulesOf(1, 42).isEmpty());
        // The module is on with nothing chosen, which is reported elsewhere. Here there is nothing
        // the user could choose, so reporting it would ask for the impossible.
        QVERIFY(!rights()->findModuleMissingSubModuleSelection());
    }

    void savingWithEveryModuleOffSendsNothing() {
        QVERIFY(loadCatalogue(*rights()));
        QVERIFY(loadRights(*rights(), reply({}), false));
        QStringList sheets;
        PermissionProvider::Screens screens;
        screens.openConfirmation = [&sheets](QObject *, const QString &, const QString &,
                                             int maxHeight) {
            sheets << QString::number(maxHeight);
        };
        rights()->setScreens(std::move(screens));
        // Clears the server's record, so that seen() below can show requests of this save alone.
        reset(kToken);
        Outcome<bool> saved;
        rights()->permissionupsert(&m_screen, 5, QStringLiteral("Till 2"), saved.completion());
        QVERIFY(saved.wait());
        QCOMPARE(saved.value, false);
        // The save ends with false after opening exactly one confirmation sheet, with a maximum
        // height of 200.
        QCOMPARE(sheets, QStringList{QStringLiteral("200")});
        QVERIFY(seen(kToken, QStringLiteral("permission/upsert")).empty());
        // The shared provider outlives this test, and the callback holds a reference to the local
        // sheets, so it has to be taken out before the function returns.
        rights()->setScreens({});
    }

    void aSavePostsTheEditedRights() {
        QVERIFY(loadCatalogue(*rights()));
        QVERIFY(loadRights(*rights(),
                           reply({row(42, 1, 1, {{"10", {{"allow", true}, {"status", true}}}})}),
                           false));
        // Switches on a right in a business the reply did not mention, so the posted body has to
        // carry edited rows as well as loaded ones.
        rights()->onToggleChanged(57, 4, true, QStringLiteral("40"));
        // Copied before the save, so the request is measured against the rights as they stood when
        // it began.
        const ordered_json edited = rights()->editableRights();
        int loadings = 0;
        int closed = 0;
        int reloads = 0;
        PermissionProvider::Screens screens;
        screens.showLoading = [&](QObject *) {
            // Returns the function that closes the loading display. The provider has to call it,
            // and the two counters check that one opening is matched by one closing.
            ++loadings;
            return std::function<void()>([&closed] { ++closed; });
        };
        screens.reloadLinkedDevices = [&reloads] { ++reloads; };
        rights()->setScreens(std::move(screens));
        reset(kToken);

        Outcome<bool> saved;
        rights()->permissionupsert(&m_screen, 5, QStringLiteral("Till 2"), saved.completion());
        QVERIFY(saved.wait());
        QCOMPARE(saved.value, true);
        QVERIFY(rights()->lastLoadOk());
        QCOMPARE(loadings, 1);
        QCOMPARE(closed, 1);
        QCOMPARE(reloads, 1);
        const ordered_json requests = seen(kToken, QStringLiteral("permission/upsert"));
        QCOMPARE(requests.size(), std::size_t(1));
        // The edited rows are expected whole, with the modules that are off, and not just the
        // changes.
        const ordered_json expected = {
            {"device_id", 5}, {"name", "Till 2"}, {"permission", edited}};
        // Compared as JSON: the server's objects list number-like keys in their own order.
        QVERIFY(nlohmann::json::parse(requests[0]["body"].dump()) ==
                nlohmann::json::parse(expected.dump()));
        // As in the test before, the callbacks refer to local counters and must not stay in the
        // shared provider.
        rights()->setScreens({});
    }
};

// Creates a GUI application object when the build links Qt's GUI or widgets module, and a core one
// otherwise.
QTEST_MAIN(StaffRightsTest)
#include "test_staff_rights.moc"
