/*
 * Checks how device rights and the module catalogue are reshaped, cached and loaded. The first
 * tests feed JSON straight to the static functions; the later ones start a load on a fresh
 * provider, wait for its callback and then read the state, the stored preferences and the notices.
 * Preferences are emptied before each test because the provider takes cached rights and catalogues
 * from them.
 */
#include <QTest>

#include <nlohmann/json.hpp>

#include "core/base/Notices.h"
#include "core/container/ProviderContainer.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "state/AddBusinesProvider.h"
#include "state/PermissionProvider.h"
#include "support/BootTestSupport.h"

using Json = nlohmann::ordered_json;

namespace {

Json fixtureJson(const char *name) {
    // Parses the raw bytes of the fixture; malformed JSON throws instead of giving an empty value.
    const QByteArray bytes = boottest::fixture(QStringLiteral("boot/") + QLatin1String(name));
    return Json::parse(bytes.constBegin(), bytes.constEnd());
}

// Waits for an operation's completion.
struct Waiter {
    // Empty until the operation completes, so a completion with false is not mistaken for one
    // still pending.
    std::optional<bool> result;
    std::function<void(bool)> fn() {
        // The callback holds a pointer to this Waiter, which must therefore stay in place until
        // the operation has ended.
        return [this](bool ok) { result = ok; };
    }
    bool wait() {
        // Runs the event loop while waiting, and returns at once when the result is already there.
        // False means that 5 s passed, not that the operation failed.
        return QTest::qWaitFor([this] { return result.has_value(); }, 5000);
    }
};

}  // namespace

// The rights state against the test server's rights and catalogue replies.
class PermissionProviderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        PrefStore::init();
        PrefStore::clear();
        m_notices.clear();
        setNoticePresenter([this](const Notice &n) { m_notices << n.text; });
    }

    void flattensBusinessRowsPerModule() {
        const Json rows = fixtureJson("permission.json")["data"]["permission"];
        // The rows come per business and leave per module: module 1 gathers businesses 12 and 15,
        // module 4 has only 12. Numeric ids become text keys.
        const Json expected = Json::parse(R"([
            {"module_id": "1", "allow": true,
             "business_permission": {"12": {"9": true, "11": false}, "15": {"9": true, "12": false}}},
            {"module_id": "4", "allow": false, "business_permission": {"12": {"40": true}}}
        ])");
        // The dumps are compared as text and ordered_json keeps insertion order, so the order of
        // keys counts as well.
        QCOMPARE(PermissionProvider::flattenModulePermissions(rows).dump(), expected.dump());
    }

    void flatteningEdgeCases_data() {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("expected");
        QTest::newRow("not a list") << R"({"business_id": 1})"
                                    << "[]";
        QTest::newRow("no business id") << R"([{"module": [{"module_id": 1, "status": 1}]}])"
                                        << "[]";
        // One business with the module on is enough: 0 in business 1 and "TRUE" in business 3 give
        // allow true. A business without permissions still gets an empty entry.
        QTest::newRow("on in a later business")
            << R"([{"business_id": 1, "module": [{"module_id": 2, "status": 0}]},
                   {"business_id": 3, "module": [{"module_id": 2, "status": "TRUE"}]}])"
            << R"([{"module_id":"2","allow":true,"business_permission":{"1":{},"3":{}}}])";
        // The ids 1 and "1" are the same business. Its second row replaces the permissions, so 5
        // goes and 6 stays, but allow remains true although the second status is 0.
        QTest::newRow("same business again replaces")
            << R"([{"business_id": 1, "module": [{"module_id": 2, "status": 1,
                      "permission": {"5": {"allow": true}}}]},
                   {"business_id": "1", "module": [{"module_id": 2, "status": 0,
                      "permission": {"6": {"allow": true}}}]}])"
            << R"([{"module_id":"2","allow":true,"business_permission":{"1":{"6":true}}}])";
    }
    void flatteningEdgeCases() {
        QFETCH(QString, rows);
        QFETCH(QString, expected);
        const Json flat =
            PermissionProvider::flattenModulePermissions(Json::parse(rows.toStdString()));
        // The expected text is parsed and dumped again, so its spacing does not matter.
        QCOMPARE(QString::fromStdString(flat.dump()),
                 QString::fromStdString(Json::parse(expected.toStdString()).dump()));
    }

    void readsThePointOfSaleGate() {
        const auto gate = PermissionProvider::readPosGate(fixtureJson("permission.json")["data"]);
        // The gate uses numeric ids, business first and then permission. Business 15 has rights in
        // the flattened list of the same fixture but no entry here.
        const PermissionProvider::PosGate expected{{12, {{9, true}, {11, false}}}};
        QVERIFY(gate == expected);
        QVERIFY(PermissionProvider::readPosGate(Json("text")).empty());
    }

    void takesTheCachedRightsOnce() {
        PermissionProvider rights;
        Waiter empty;
        rights.loadCachedDevicePermissionOnly(this, empty.fn());
        QVERIFY(empty.wait());
        // False here means that no cached rights were taken; the rights stay unloaded, so a later
        // call can still take them.
        QCOMPARE(*empty.result, false);
        QVERIFY(!rights.rightsLoaded());

        PrefUtils::set_permission(QStringLiteral(R"([{"module_id":"1","allow":true}])"));
        Waiter cached;
        rights.loadCachedDevicePermissionOnly(this, cached.fn());
        QVERIFY(cached.wait());
        QCOMPARE(*cached.result, true);
        QVERIFY(rights.rightsLoaded());
        QCOMPARE(rights.deviceRights().size(), 1u);

        Waiter again;
        rights.loadCachedDevicePermissionOnly(this, again.fn());
        QVERIFY(again.wait());
        // The cache is still filled, but rights already loaded are not replaced from it, so the
        // answer is false again.
        QCOMPARE(*again.result, false);
    }

    void loadsThisDevicesRights() {
        PermissionProvider rights;
        int changes = 0;
        connect(&rights, &PermissionProvider::changed, this, [&changes] { ++changes; });
        const QString device = boottest::unique(QStringLiteral("dev"));
        Waiter run;
        // With true the reply becomes this device's own rights and is cached; the next test passes
        // false and gets the editor's copy instead.
        rights.getSinglepermission(device, true, this, run.fn());
        // Read before the event loop turns: a load in progress does not count as a good one.
        QVERIFY(!rights.lastLoadOk());
        QVERIFY(run.wait());
        QCOMPARE(*run.result, true);
        QVERIFY(rights.lastLoadOk());
        QVERIFY(rights.rightsLoaded());
        QCOMPARE(rights.deviceRights().size(), 2u);
        // The cache holds the same flattened form that is kept in memory, so it can be taken at
        // the next start without reshaping.
        QCOMPARE(PrefUtils::get_permission().dump(), rights.deviceRights().dump());
        QVERIFY(rights.posGate().count(12) == 1);
        QVERIFY(rights.editableRights().empty());
        QVERIFY(changes >= 2);
        // The device id is unique to this run, so the server's count holds no asks from other
        // tests.
        QCOMPARE(boottest::permissionAsks(device)["asks"].size(), 1u);
    }

    void editingAnotherDeviceLeavesOwnRights() {
        // The editor lays the reply out per listed business.
        Waiter listed;
        // The list is loaded into the app-wide business provider, and it has to be there before
        // the rights reply is laid out.
        appContainer().read(addBusinesProvider)->MyBusineesList(this, false, {}, listed.fn());
        QVERIFY(listed.wait());
        const auto businesses = appContainer().read(addBusinesProvider)->businessList().size();
        QVERIFY(businesses > 0);
        PermissionProvider rights;
        Waiter run;
        rights.getSinglepermission(boottest::unique(QStringLiteral("dev")), false, this, run.fn());
        QVERIFY(run.wait());
        QCOMPARE(*run.result, true);
        QVERIFY(!rights.rightsLoaded());
        QVERIFY(rights.deviceRights().empty());
        QCOMPARE(rights.editableRights().size(), size_t(businesses));
        // Another device's rights must not reach the cache, or the next start would take them for
        // its own.
        QVERIFY(PrefUtils::get_permission().empty());
    }

    void aRefusedDeviceShowsTheServersMessage() {
        PermissionProvider rights;
        PrefUtils::set_permission(QStringLiteral(R"([{"module_id":"1","allow":true}])"));
        Waiter cached;
        rights.loadCachedDevicePermissionOnly(this, cached.fn());
        QVERIFY(cached.wait());
        Waiter run;
        rights.getSinglepermission(QStringLiteral("unknown"), true, this, run.fn());
        QVERIFY(run.wait());
        QCOMPARE(*run.result, false);
        QVERIFY(!rights.lastLoadOk());
        // Exactly one notice, with the server's own words.
        QCOMPARE(m_notices, QStringList{QStringLiteral("Device not found")});
        QCOMPARE(rights.deviceRights().size(), 1u);  // the cached rights stay
    }

    void catalogueLoadIsSharedAndTakesTheCacheFirst() {
        // A cached catalogue, out of order: taken at once, sorted.
        Json cached = fixtureJson("modules_catalog.json");
        cached["data"].erase(1);  // only "Reports" left
        // Appended last but with sort order 0, so id 7 comes first only if the cached list is
        // sorted when taken.
        cached["data"].push_back({{"id", 7}, {"sort_order", 0}});
        PrefUtils::set_modules_catalog(QString::fromStdString(cached.dump()));

        PermissionProvider rights;
        int first = 0;
        int second = 0;
        rights.ensureModuleCatalogLoaded(this, [&first] { ++first; });
        QVERIFY(rights.moduleCatalogLoading());
        // No event has been handled since the call, so these two entries can only come from the
        // cache.
        QCOMPARE(rights.moduleCatalog().size(), 2);
        QCOMPARE(*rights.moduleCatalog().first().id, 7);
        // Made while the first load runs: the call joins it, and one load answers both callbacks.
        rights.ensureModuleCatalogLoaded(this, [&second] { ++second; });
        QVERIFY(QTest::qWaitFor([&] { return first == 1 && second == 1; }, 5000));
        QVERIFY(!rights.moduleCatalogLoading());
        // The server's catalogue replaced it, sorted, and was cached as it came.
        QCOMPARE(rights.moduleCatalog().size(), 2);
        QCOMPARE(*rights.moduleCatalog().at(0).id, 1);
        QCOMPARE(*rights.moduleCatalog().at(1).id, 4);
        // The cache keeps the reply in the server's own order; sorting applies only to the list in
        // memory.
        QCOMPARE(PrefUtils::get_modules_catalog()->dump(),
                 fixtureJson("modules_catalog.json").dump());
        QVERIFY(rights.lastLoadOk());

        // Once ended, the next call loads again.
        rights.ensureModuleCatalogLoaded(this, [&first] { ++first; });
        QVERIFY(rights.moduleCatalogLoading());
        QVERIFY(QTest::qWaitFor([&] { return first == 2; }, 5000));
        // Callbacks belong to one load: the third call answers its own and does not run the second
        // one again.
        QCOMPARE(second, 1);
    }

private:
    QStringList m_notices;
};

// Runs on a QCoreApplication without a display, so no test here may create a widget.
QTEST_GUILESS_MAIN(PermissionProviderTest)
#include "test_permissions.moc"
