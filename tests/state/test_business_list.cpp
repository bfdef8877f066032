/*
 * Checks how AddBusinesProvider loads the list of businesses, picks the current one and refreshes
 * what depends on it, and how the device's rights steer that choice and the entry screen. Each
 * test starts with a reset server state and without a remembered business or device type in the
 * preferences. loadList and loadRights wrap the asynchronous calls and return once these have
 * ended; a test then compares the provider's state with the requests the server saw. A scripted
 * reply goes to the next request on its route, which is how the overtaking tests give the first of
 * two calls a late answer and the second the usual one.
 */
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "shared/BusinessTestSupport.h"
#include "state/AddBusinesProvider.h"
#include "state/PermissionProvider.h"

using namespace businesstest;
using commontest::Done;
using commontest::Outcome;
using commontest::ScreenRecorder;

namespace {

const QString kToken = QStringLiteral("business-list-test");
const QString kList = QStringLiteral("my_bussinesses");
const QString kDashboard = QStringLiteral("billing_analytics");
const QString kDues = QStringLiteral("due-list");

// Gives -1 both for no business and for one without a business_id, testing each optional before it
// is read. The ids expected here are positive, so -1 cannot pass for a match.
qint64 businessIdOf(const std::optional<MybusinessDatum> &business) {
    return business && business->business_id ? *business->business_id : -1;
}

// Steps through dashboard, data and total_products and gives -1 as soon as one is absent, so
// missing figures fail a comparison instead of being read from an empty optional.
qint64 productsOf(const AddBusinesProvider &provider) {
    const auto &dashboard = provider.posDashboard();
    return dashboard && dashboard->data && dashboard->data->total_products
               ? *dashboard->data->total_products
               : -1;
}

// This device's rights as the rights reply would give them, for one business row.
ordered_json rightsReply(const ordered_json &rows,
                         const ordered_json &gate = ordered_json::object()) {
    // The rows go under permission and the gate under pos_sub_modules. A caller that leaves the
    // gate out sends an empty object, which locks nothing.
    return {{"success", true},
            {"message", "ok"},
            {"data", {{"pos_sub_modules", gate}, {"permission", rows}}}};
}

// One business, by its business_id, with module 1 switched on and the given sub-modules under it.
// array is named outright because the JSON library otherwise guesses between object and array from
// the shape of the braces, and a list of one element is easily taken for something else.
ordered_json posRow(qint64 businessId, const ordered_json &subModules) {
    return ordered_json::array(
        {{{"business_id", businessId},
          {"module",
           ordered_json::array({{{"module_id", 1}, {"status", 1}, {"permission", subModules}}})}}});
}

// Posts the reply inline, with no fixture file, as the answer for the permission route. is_object
// is asked first because value throws on JSON that is not an object; a script that was not
// accepted gives false, which fails the caller.
bool scriptRights(const ordered_json &reply) {
    const ordered_json answer = call(HttpMethod::post, QStringLiteral("test/boot/script"),
                                     {{"token", kToken.toStdString()},
                                      {"route", "permission"},
                                      {"status", 200},
                                      {"body", reply}});
    return answer.is_object() && answer.value("status", false);
}

}  // namespace

class BusinessListTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<AddBusinesProvider> m_provider;
    std::unique_ptr<ScreenRecorder> m_notices;
    // Names of the screens the provider asked to open, filled by the callback set in init and
    // emptied there before each test.
    QStringList m_opened;
    QObject m_screen;

    // The list's own result, as its completion told it.
    bool m_listed = false;

    // Returns whether the load ended with exactly one completion, not whether it succeeded; the
    // success goes to m_listed. A test of a failing list can so require true from here and false
    // from m_listed.
    bool loadList(const QString &preferred = {}, bool openIntro = false) {
        Outcome<bool> loaded;
        m_provider->MyBusineesList(&m_screen, openIntro, preferred, loaded.completion());
        const bool ended = loaded.wait() && loaded.calls == 1;
        m_listed = loaded.value == true;
        return ended;
    }

    // The device's rights loaded into rights from a scripted reply; the catalogue first,
    // since nothing is available without one.
    bool loadRights(PermissionProvider &rights, const ordered_json &reply) {
        Outcome<bool> catalogue;
        rights.getModuleswithSubmodules(nullptr, catalogue.completion());
        // The order of the operands matters: the catalogue has ended, it was good, and only then
        // is the rights reply scripted, in time for the request below.
        if (!catalogue.wait() || catalogue.value != true || !scriptRights(reply)) {
            return false;
        }
        Outcome<bool> loaded;
        rights.getSinglepermission(QStringLiteral("device-biz"), true, nullptr,
                                   loaded.completion());
        return loaded.wait() && loaded.value == true;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // The preferences live in the temporary folder, so what the tests remember is removed with
        // it.
        PrefStore::init(m_dir.filePath("preferences.json"));
        PrefUtils::setToken(kToken);
    }

    void init() {
        reset(kToken);
        // These two keys sit in the preferences and outlive a provider. Left in place, a business
        // remembered by one row or a staff type set by another would alter the next test's
        // outcome.
        PrefStore::remove(QStringLiteral("lastSelectedBusinessId"));
        PrefStore::remove(QStringLiteral("type"));
        m_provider = std::make_unique<AddBusinesProvider>();
        m_notices = std::make_unique<ScreenRecorder>();
        m_opened.clear();
        business::Screens screens;
        // Notes the screen's name in place of opening it and calls done at once, so a load that
        // waits for the screen can go on.
        screens.openIntro = [this](QObject *, Completion<> done) {
            m_opened << QStringLiteral("InvoiceIntroScreen");
            done();
        };
        m_provider->setScreens(std::move(screens));
    }

    void cleanup() {
        m_notices.reset();
        m_provider.reset();
        // Drops what the test scripted but did not use, after the provider that could still send
        // requests is gone.
        call(HttpMethod::post, QStringLiteral("test/boot/reset"),
             {{"token", kToken.toStdString()}});
    }

    void theListChoosesTheCurrentBusiness_data() {
        // The rows spell out the order of choice: a preferred id found in the list; with none
        // preferred, the remembered id; then the first active business; then simply the first. In
        // the fifth row 99 is preferred but not listed, and 57 wins even though 63 is remembered.
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("preferred");
        QTest::addColumn<QString>("remembered");  // "-": none stored
        QTest::addColumn<qint64>("chosen");
        const QString three = QStringLiteral("business_state/businesses.json");
        // The first of the three (42) is inactive.
        QTest::newRow("preferred id") << three << "63"
                                      << "57" << qint64(63);
        QTest::newRow("remembered id") << three << ""
                                       << "63" << qint64(63);
        QTest::newRow("remembered id unknown: first active") << three << ""
                                                             << "99" << qint64(57);
        QTest::newRow("nothing remembered: first active") << three << ""
                                                          << "-" << qint64(57);
        QTest::newRow("preferred id unknown: the remembered one does not count")
            << three << "99"
            << "63" << qint64(57);
        QTest::newRow("none active: first") << "business_state/businesses_inactive.json"
                                            << ""
                                            << "-" << qint64(42);
    }

    void theListChoosesTheCurrentBusiness() {
        QFETCH(QString, fixture);
        QFETCH(QString, preferred);
        QFETCH(QString, remembered);
        QFETCH(qint64, chosen);
        // The dash skips the store, leaving the state init made, which is not the same as storing
        // an empty id.
        if (remembered != QLatin1String("-")) {
            PrefUtils::setLastSelectedBusinessId(remembered);
        }
        QVERIFY(script(kToken, kList, {fixture}));

        QVERIFY(loadList(preferred));
        // Both sides go through toString so that a mismatch is reported in words.
        QCOMPARE(toString(m_provider->businessFetchState()), toString(BusinessFetchState::loaded));
        QVERIFY(m_listed);
        QVERIFY(!m_provider->businessListLoading());
        QCOMPARE(businessIdOf(m_provider->selectedBusiness()), chosen);
        QCOMPARE(m_provider->selectedBusinessId(), QString::number(chosen));
        // The choice is written back however it was made: the rows that remember or prefer the
        // unknown 99 end with 57 stored.
        QCOMPARE(PrefUtils::getLastSelectedBusinessId(), std::optional(QString::number(chosen)));
        // The chosen business's figures, and only its.
        const ordered_json asked = seen(kToken, kDashboard);
        QCOMPARE(asked.size(), 1u);
        QCOMPARE(commontest::text(asked[0]["params"]["businessId"]), QString::number(chosen));
        QCOMPARE(productsOf(*m_provider), qint64(312));
        // The list request is a form with nothing in it.
        const ordered_json lists = seen(kToken, kList);
        QCOMPARE(lists.size(), 1u);
        QCOMPARE(partsOf(lists[0]), QStringList());
    }

    // A load that keeps the current business keeps its lists; one that ends on another
    // business, preferred or remembered, empties them: they were the other one's.
    void aPreferredIdClearsTheListsAndNoneKeepsThem() {
        QVERIFY(loadList());
        // Loads dues so that there is something to lose. Both businesses get two entries, so the
        // size tells a kept list from an emptied one, but not one business's dues from the
        // other's.
        const auto loadDues = [this](const char *business) {
            Outcome<bool> dues;
            m_provider->getduepartylist(QString::fromLatin1(business), nullptr, dues.completion());
            return dues.wait() && m_provider->duePartyList().size() == 2;
        };
        QVERIFY(loadDues("57"));
        QVERIFY(loadList());  // the same business: the lists stay
        QCOMPARE(businessIdOf(m_provider->selectedBusiness()), qint64(57));
        QCOMPARE(m_provider->duePartyList().size(), 2);

        // Alters only the stored id while 57 is still current. The next load follows the stored id
        // and not the business in memory, which brings about a change without a preferred id.
        PrefUtils::setLastSelectedBusinessId(QStringLiteral("63"));
        QVERIFY(loadList());  // another business: the lists of 57 go
        QCOMPARE(businessIdOf(m_provider->selectedBusiness()), qint64(63));
        QVERIFY(m_provider->duePartyList().isEmpty());
        // Filled again, this time for 63, so that the load with a preferred id has entries to
        // clear.
        QVERIFY(loadDues("63"));

        QVERIFY(loadList(QStringLiteral("57")));
        QCOMPARE(businessIdOf(m_provider->selectedBusiness()), qint64(57));
        QVERIFY(m_provider->duePartyList().isEmpty());
        QVERIFY(m_provider->billList().isEmpty());
        // Paging is back at its start as well: page 1, more to come, nothing loaded. Otherwise the
        // bills of the new business would continue from the page reached in the old one.
        QCOMPARE(m_provider->billListPage(), qint64(1));
        QVERIFY(m_provider->billListHasMore());
        QVERIFY(!m_provider->billListLoaded());
    }

    void anEmptyListOpensTheIntroOnlyForAnOwner_data() {
        QTest::addColumn<bool>("staff");
        QTest::addColumn<bool>("openIntro");
        QTest::addColumn<bool>("opened");
        QTest::newRow("owner, asked") << false << true << true;
        QTest::newRow("staff device, asked") << true << true << false;
        QTest::newRow("owner, not asked") << false << false << false;
    }

    void anEmptyListOpensTheIntroOnlyForAnOwner() {
        QFETCH(bool, staff);
        QFETCH(bool, openIntro);
        QFETCH(bool, opened);
        if (staff) {
            PrefUtils::setType();
        }
        Done read;
        // The provider was built in init, before the type was stored, so pospermission brings
        // isStaff up to date before the list is asked for.
        m_provider->pospermission(read.completion());
        QVERIFY(read.wait());
        QCOMPARE(m_provider->isStaff(), staff);
        QVERIFY(script(kToken, kList, {QStringLiteral("business_state/businesses_empty.json")}));

        QVERIFY(loadList({}, openIntro));
        // An empty list is a good answer and not a failure: it has a state of its own and the
        // completion still says true. Without a business there is no id to ask figures for, hence
        // no dashboard request.
        QCOMPARE(toString(m_provider->businessFetchState()), toString(BusinessFetchState::empty));
        QVERIFY(m_listed);
        QVERIFY(!m_provider->selectedBusiness());
        QCOMPARE(m_opened.size(), opened ? 1 : 0);
        QVERIFY(seen(kToken, kDashboard).empty());
    }

    // The screen that asked closes while the dashboard figures are on their way: the list
    // still ends loaded, and only the screen's own callback is dropped.
    void aScreenClosedMidLoadLeavesTheListLoaded() {
        // With no fixture named the usual reply is served, only 400 ms late; the 312 products are
        // still expected below.
        QVERIFY(script(kToken, kDashboard, {.fixture = {}, .delayMs = 400}));
        auto screen = std::make_unique<QObject>();
        Outcome<bool> loaded;
        // The screen is given twice: as the context of the load and as the owner of the
        // completion. The second is what makes the callback vanish with the screen.
        m_provider->MyBusineesList(screen.get(), false, {}, loaded.completion(screen.get()));
        // Waits until the dashboard request has reached the server, which puts the closing of the
        // screen after the list reply and before the figures.
        QTRY_COMPARE(seen(kToken, kDashboard).size(), 1u);
        QVERIFY(m_provider->businessListLoading());
        screen.reset();
        // No completion will come to wait on, so the loading flag is polled, with a limit well
        // above the 400 ms delay.
        QTRY_VERIFY_WITH_TIMEOUT(!m_provider->businessListLoading(), 5000);
        QCOMPARE(toString(m_provider->businessFetchState()), toString(BusinessFetchState::loaded));
        QCOMPARE(productsOf(*m_provider), qint64(312));
        QVERIFY(!m_provider->posDashboardLoading());
        QTest::qWait(50);  // no completion is to come: a bounded look
        QCOMPARE(loaded.calls, 0);
    }

    void aListThatFailsKeepsWhatWasLoaded_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("empty");
        // A refusal inside a 200 reply, a 401 and a 404 are all expected to end alike: state
        // failed, and the earlier list and choice untouched.
        QTest::newRow("refused") << "business_state/businesses_refused.json" << 200 << false;
        QTest::newRow("signed out") << "" << 401 << false;
        QTest::newRow("not found") << "" << 404 << true;
    }

    void aListThatFailsKeepsWhatWasLoaded() {
        QFETCH(QString, fixture);
        QFETCH(int, status);
        QFETCH(bool, empty);
        QVERIFY(loadList());
        // Scripted after a good load, so there is something to keep. The values are given by
        // position: fixture, status and delay come first, and empty is the last.
        QVERIFY(script(kToken, kList, {fixture, status, 0, 1, empty}));
        QVERIFY(loadList());
        QCOMPARE(toString(m_provider->businessFetchState()), toString(BusinessFetchState::failed));
        QVERIFY(!m_listed);
        QVERIFY(!m_provider->businessListLoading());
        QCOMPARE(m_provider->businessList().size(), 3);
        QCOMPARE(businessIdOf(m_provider->selectedBusiness()), qint64(57));
        // This is still the request of the first load; a list that failed does not go on to the
        // figures.
        QCOMPARE(seen(kToken, kDashboard).size(), 1u);
    }

    // Without an id there is nothing to ask the server by, but each refresh must still complete,
    // or a caller waiting on it would hang.
    void aRefreshWithoutABusinessIdSendsNothing() {
        Done refreshed;
        m_provider->refreshCurrentBusinessData(&m_screen, refreshed.completion());
        QVERIFY(refreshed.wait());
        // A business without a business_id counts as none.
        Done selected;
        MybusinessDatum unnumbered;
        unnumbered.bussiness_name = QStringLiteral("x");
        m_provider->setSelectedBusiness(unnumbered, selected.completion());
        QVERIFY(selected.wait());
        Done again;
        m_provider->refreshCurrentBusinessData(&m_screen, again.completion());
        QVERIFY(again.wait());
        // Both waits have returned, so each counter is at least 1; a sum of 2 means that neither
        // completion ran twice.
        QCOMPARE(refreshed.calls + again.calls, 2);
        QVERIFY(seen(kToken, kDashboard).empty());
        QVERIFY(seen(kToken, kDues).empty());
    }

    void aRefreshReloadsTheCurrentBusiness() {
        QVERIFY(loadList());
        // Stored after the list load, so that isStaff can turn true below only if the refresh
        // reads the type again.
        PrefUtils::setType();
        Done refreshed;
        m_provider->refreshCurrentBusinessData(&m_screen, refreshed.completion());
        QVERIFY(refreshed.wait());
        QCOMPARE(refreshed.calls, 1);
        // One dashboard request from the list load and one from the refresh. The dues are asked
        // for only once, since a list load does not fetch them.
        QCOMPARE(seen(kToken, kDashboard).size(), 2u);
        const ordered_json dues = seen(kToken, kDues);
        QCOMPARE(dues.size(), 1u);
        QCOMPARE(partsOf(dues[0]), QStringList({"bussiness_id=57"}));
        QCOMPARE(m_provider->duePartyList().size(), 2);
        // The first page of the business's bills came with it.
        QVERIFY(m_provider->billListLoaded());
        QCOMPARE(m_provider->billList().size(), 10);
        QVERIFY(m_provider->isStaff());  // the rights state was rebuilt last
    }

    void aDashboardOvertakenByANewerOneChangesNothing() {
        // The first request answers late with other figures; the second at once.
        QVERIFY(script(kToken, kDashboard,
                       {QStringLiteral("business_state/dashboard_other.json"), 200, 700}));
        Outcome<bool> first;
        Outcome<bool> second;
        // The two calls go out back to back, and their order decides the test: the first takes the
        // scripted reply with its 700 ms delay, the second the usual one.
        m_provider->getposdashboard(QStringLiteral("42"), &m_screen, first.completion());
        m_provider->getposdashboard(QStringLiteral("57"), &m_screen, second.completion());
        QVERIFY(second.wait());
        QCOMPARE(second.value, true);
        QVERIFY(!m_provider->posDashboardLoading());
        QCOMPARE(productsOf(*m_provider), qint64(312));

        // Set up once the newer reply has settled, so a signal counted here would come from the
        // late one. Even a notification with unchanged figures fails the test.
        QSignalSpy changes(m_provider.get(), &AddBusinesProvider::changed);
        QVERIFY(first.wait());
        // The overtaken call still completes, with false, so its caller is not left waiting.
        QCOMPARE(first.value, false);
        QCOMPARE(changes.count(), 0);
        QCOMPARE(productsOf(*m_provider), qint64(312));
        QVERIFY(!m_provider->posDashboardLoading());
    }

    void aListOvertakenByANewerOneChangesNothing() {
        // The late reply is the list without an active business, from which 42 would be chosen.
        // Ending on 57 with three businesses shows that it was dropped.
        QVERIFY(script(kToken, kList,
                       {QStringLiteral("business_state/businesses_inactive.json"), 200, 700}));
        Outcome<bool> first;
        Outcome<bool> second;
        m_provider->MyBusineesList(&m_screen, false, {}, first.completion());
        m_provider->MyBusineesList(&m_screen, false, {}, second.completion());
        QVERIFY(second.wait());
        // The late reply has to arrive before the checks, or they would pass without it having had
        // a chance to overwrite anything.
        QVERIFY(first.wait());
        QCOMPARE(first.value, false);
        QCOMPARE(second.value, true);
        QCOMPARE(m_provider->businessList().size(), 3);
        QCOMPARE(businessIdOf(m_provider->selectedBusiness()), qint64(57));
        QCOMPARE(toString(m_provider->businessFetchState()), toString(BusinessFetchState::loaded));
    }

    void aRefusedDashboardKeepsTheFiguresAndShowsTheMessage() {
        // The first, good load gives the provider figures to keep; the refusal is scripted only
        // afterwards, so it meets the second request.
        Outcome<bool> loaded;
        m_provider->getposdashboard(QStringLiteral("57"), &m_screen, loaded.completion());
        QVERIFY(loaded.wait());
        QVERIFY(
            script(kToken, kDashboard, {QStringLiteral("business_state/dashboard_refused.json")}));
        Outcome<bool> refused;
        m_provider->getposdashboard(QStringLiteral("57"), &m_screen, refused.completion());
        QVERIFY(refused.wait());
        QCOMPARE(refused.value, false);
        QCOMPARE(productsOf(*m_provider), qint64(312));
        QVERIFY(!m_provider->posDashboardLoading());
        QCOMPARE(m_notices->snacks(), QStringList({"Analytics are not ready for this business"}));
        // Compared by address: the notice belongs to the very screen that asked for the figures.
        QCOMPARE(m_notices->shown().back().context, &m_screen);
    }

    // Rights are keyed by business_id, which differs from the record id here (63 / 1503):
    // both the keep test and the search ask under business_id.
    void aRightsChangeMovesToTheFirstBusinessWithPointOfSaleRights() {
        QVERIFY(loadList());
        QCOMPARE(businessIdOf(m_provider->selectedBusiness()), qint64(57));
        // Taken from the application's container because revalidateSelectedBusinessAccess is
        // handed no rights and looks there; a local PermissionProvider would have no effect on it.
        PermissionProvider *rights = appContainer().read(permissionProvider);
        // Only 63 gets rights, so the current 57 fails the keep test and the search ends on 63.
        QVERIFY(loadRights(*rights, rightsReply(posRow(63, {{"10", {{"allow", true}}}}))));

        Done moved;
        m_provider->revalidateSelectedBusinessAccess(&m_screen, moved.completion());
        QVERIFY(moved.wait());
        QCOMPARE(businessIdOf(m_provider->selectedBusiness()), qint64(63));
        QCOMPARE(seen(kToken, kDues).size(), 1u);  // and it was refreshed

        // On the second run 63 is current and allowed, so it is kept and not refreshed: the number
        // of dues requests stays at 1.
        Done kept;
        m_provider->revalidateSelectedBusinessAccess(&m_screen, kept.completion());
        QVERIFY(kept.wait());
        QCOMPARE(businessIdOf(m_provider->selectedBusiness()), qint64(63));
        QCOMPARE(seen(kToken, kDues).size(), 1u);

        // No point-of-sale rights at all: the current business stays.
        QVERIFY(loadRights(*rights, rightsReply(ordered_json::array())));
        Done none;
        m_provider->revalidateSelectedBusinessAccess(&m_screen, none.completion());
        QVERIFY(none.wait());
        QCOMPARE(businessIdOf(m_provider->selectedBusiness()), qint64(63));
    }

    void theEntryScreenFollowsTheOnlyAllowedSubModule_data() {
        QTest::addColumn<bool>("loadedRights");
        QTest::addColumn<QString>("subModules");  // the rights of business 57, as JSON
        QTest::addColumn<QString>("gate");
        // Holds the PosEntry value as an int. For the screens reached through a single sub-module
        // that value equals the sub-module's id: 10, 8 and 15.
        QTest::addColumn<int>("entry");
        const int dashboard = int(PosEntry::dashboard);
        // Sub-module 11 is listed with allow false and does not count, which leaves 10 as the only
        // one.
        QTest::newRow("only the new sale")
            << true << R"({"10":{"allow":true},"11":{"allow":false}})"
            << "{}" << 10;
        QTest::newRow("only the catalogue") << true << R"({"8":{"allow":true}})"
                                            << "{}" << 8;
        QTest::newRow("only the parties") << true << R"({"15":{"allow":true}})"
                                          << "{}" << 15;
        QTest::newRow("two of them") << true << R"({"10":{"allow":true},"15":{"allow":true}})"
                                     << "{}" << dashboard;
        QTest::newRow("one without a screen") << true << R"({"9":{"allow":true}})"
                                              << "{}" << dashboard;
        QTest::newRow("none") << true << R"({"10":{"allow":false}})"
                              << "{}" << dashboard;
        // Both rights are granted, but the gate switches 10 off for business 57, so 15 is the only
        // one left. Without the gate this would be the case of two, which leads to the dashboard.
        QTest::newRow("the gate locks the new sale")
            << true << R"({"10":{"allow":true},"15":{"allow":true}})"
            << R"({"57":{"10":false}})" << 15;
        // loadRights is skipped in this row, so the two JSON columns go unused; rights that are
        // not known lead to the dashboard.
        QTest::newRow("rights not loaded") << false << "{}"
                                           << "{}" << dashboard;
    }

    void theEntryScreenFollowsTheOnlyAllowedSubModule() {
        QFETCH(bool, loadedRights);
        QFETCH(QString, subModules);
        QFETCH(QString, gate);
        QFETCH(int, entry);
        // A provider of its own, handed straight to resolvePosEntry, so no rights from another row
        // or from the application's container take part.
        PermissionProvider rights;
        if (loadedRights) {
            QVERIFY(loadRights(
                rights, rightsReply(posRow(57, ordered_json::parse(subModules.toStdString())),
                                    ordered_json::parse(gate.toStdString()))));
        }
        // 57 has to match the id in posRow and the key in the gate, since rights and gate are
        // looked up for one business.
        QCOMPARE(int(resolvePosEntry(rights, 57)), entry);
    }

    void theQuickActionsAndMoreSubModules() {
        // The two lists are filled in step, so the entries at one position belong together:
        // stockin needs 8 and ledger needs 15. The action more needs no sub-module and shows as a
        // dash.
        QStringList keys;
        QStringList needs;
        for (const QuickActionItem &action : m_provider->quickActions()) {
            keys << action.key;
            needs << action.subModuleId.value_or(QStringLiteral("-"));
        }
        QCOMPARE(keys, QStringList({"stockin", "ledger", "settle_amount", "expense", "tables",
                                    "kitchen", "more"}));
        QCOMPARE(needs, QStringList({"8", "15", "43", "32", "5", "6", "-"}));
        // Only the number is checked, so adding or dropping an id in the provider means changing
        // this 18 as well.
        QCOMPARE(m_provider->moreSubModuleIds().size(), 18);
    }
};

// No GUI is started: the provider needs an event loop for its replies, and the screens are plain
// QObjects.
QTEST_GUILESS_MAIN(BusinessListTest)
#include "test_business_list.moc"
