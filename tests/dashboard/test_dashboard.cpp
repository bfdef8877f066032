/*
 * Drives a NewInvoiceDashboard in a real window against a scripted test server and checks tiles,
 * dues, bill paging, links, staff restrictions, business switching and sign-out. initTestCase
 * stores a token, scripts the server's answers under it and loads the business list; the tests
 * then open dashboards on one shared Navigator and wait for the providers in the app container to
 * settle. Links go to a catcher object instead of the desktop. QtTest runs the slots in the order
 * they are declared, and several use the dashboard, selected business or window size that an
 * earlier one left, so moving a slot can break others.
 */
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QUrl>
#include <QUuid>
#include <QVBoxLayout>

#include "auth/AuthProvider.h"
#include "boot/AppScreens.h"
#include "components/FormTextField.h"
#include "core/base/AppPaths.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/i18n/TranslationProvider.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "core/theme/AppFonts.h"
#include "dashboard/DashboardLists.h"
#include "dashboard/DashboardSheets.h"
#include "dashboard/DesktopLinks.h"
#include "dashboard/NewInvoiceDashboard.h"
#include "dashboard/QuickActionCard.h"
#include "home/HomeRoutes.h"
#include "shared/BusinessTestSupport.h"
#include "shared/ScreenLooks.h"
#include "shared/WidgetWaits.h"
#include "state/AddBusinesProvider.h"
#include "state/PermissionProvider.h"
#include "state/PosRestriction.h"
#include "ui/AppRoutes.h"
#include "ui/NavRoute.h"
#include "ui/Navigator.h"
#include "ui/NavigatorKey.h"
#include "ui/NoticeHost.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/PlaceholderPage.h"
#include "ui/ScreenNotices.h"

using nlohmann::ordered_json;

namespace {

// Builds the body of a permission answer: one business with one module, in which each listed
// sub-module id is allowed. Brace lists of string-keyed pairs become objects in nlohmann::json, so
// the parts that must be lists go through ordered_json::array.
ordered_json staffRights(const QString &businessId, const QStringList &subModules,
                         const char *moduleId = "1") {
    // Starts as an object so that an empty sub-module list is sent as {} and not as null.
    ordered_json permission = ordered_json::object();
    for (const QString &id : subModules) {
        permission[id.toStdString()] = {{"allow", true}, {"status", true}};
    }
    return {{"success", true},
            {"data",
             {{"pos_sub_modules", ordered_json::object()},
              {"permission",
               ordered_json::array(
                   {{{"business_id", businessId.toStdString()},
                     {"module", ordered_json::array({{{"module_id", moduleId},
                                                      {"status", 1},
                                                      {"permission", permission}}})}}})}}}};
}

}  // namespace

// Captures the links the dashboard hands the desktop, by scheme.
class LinkCatcher : public QObject {
    Q_OBJECT
public:
    // In the order of arrival; the link tests index into it and compare its size to prove that
    // nothing more was opened.
    QList<QUrl> links;
public Q_SLOTS:
    // QDesktopServices calls this by the name given to setUrlHandler, so it must stay a slot
    // called "open" that takes a QUrl.
    void open(const QUrl &url) { links.append(url); }
};

// The fixture's state outlives the single test: window, navigator, token and caught links are
// shared by all slots. A test that changes the palette, the window size, the rights or the link
// opener puts it back at its end for the ones after it.
class DashboardTest : public QObject {
    Q_OBJECT

private:
    // Parent of the navigator, so it owns the pages shown in it.
    QWidget m_window;
    Navigator *m_navigator = nullptr;
    // Sent with the helper calls to the test server, which keeps scripts and seen requests by it.
    QString m_token;
    LinkCatcher m_links;
    // What the handler lookup installed in initTestCase answers; it is read at the time of each
    // lookup, so a test can flip it between two clicks.
    bool m_chatAppPresent = false;

    AddBusinesProvider *business() { return appContainer().read(addBusinesProvider); }
    PermissionProvider *rights() { return appContainer().read(permissionProvider); }
    PanelNavigationProvider *panel() { return appContainer().read(panelNavProvider); }

    // What a push, a pop or a click queued, and the layouts they asked for.
    void settle() {
        widgetwaits::runQueued();
        widgetwaits::applyLayouts();
    }

    // Rights for this device from the server, and the catalogue they are checked against.
    void loadRights(const ordered_json &body) {
        commontest::call(HttpMethod::post, QStringLiteral("test/boot/script"),
                         {{"token", m_token.toStdString()},
                          {"route", "permission"},
                          {"status", 200},
                          {"body", body}});
        // Rights from an earlier test must not be taken for the ones just scripted.
        rights()->resetPermissionState();
        bool done = false;
        rights()->getSinglepermission(QStringLiteral("dash-device"), true, nullptr,
                                      Completion<bool>([&done](bool) { done = true; }));
        QVERIFY(QTest::qWaitFor([&done] { return done; }, 5000));
        // The flag is shared by both waits; left true, the second wait would end before the
        // catalogue arrived.
        done = false;
        rights()->ensureModuleCatalogLoaded(nullptr, Completion<>([&done] { done = true; }));
        QVERIFY(QTest::qWaitFor([&done] { return done; }, 5000));
    }

    // Makes the listed business with this id current. An id that is not in the list leaves the
    // selection as it was.
    void select(qint64 businessId) {
        for (const MybusinessDatum &listed : business()->businessList()) {
            if (listed.business_id == businessId) {
                business()->setSelectedBusiness(listed);
            }
        }
        settle();
    }

    // A dashboard as the first page of the window's navigator.
    NewInvoiceDashboard *openDashboard(bool staff) {
        // Pops down to the bottom page and leaves that one standing: with three routes open it
        // pops twice. The placeholder from initTestCase thus stays under every dashboard.
        while (m_navigator->count() > 0 && m_navigator->topRoute()) {
            if (m_navigator->count() == 1) {
                break;
            }
            m_navigator->pop();
        }
        // The stored type tells a staff device from an owner's. It is cleared first because an
        // earlier staff test may have left it, and settled before the dashboard is built; staff
        // tests still wait for isStaff() to turn true.
        PrefStore::remove(QStringLiteral("type"));
        if (staff) {
            PrefUtils::setType();
        }
        // Built here and not inside the page builder, so that the same pointer can be handed to
        // the caller.
        auto *dashboard = new NewInvoiceDashboard(true);
        m_navigator->pushPage(QStringLiteral("dashboard"),
                              [dashboard](QWidget *) { return dashboard; });
        // QVERIFY expands to a plain return, which a function with a result cannot hold, hence the
        // void lambda called on the spot. A failure is recorded, but the dashboard is still
        // returned.
        [&] { QVERIFY(widgetwaits::laidOut(dashboard)); }();
        return dashboard;
    }

    // Wants the exact count and no load in progress, so a test does not go on between a page's
    // arrival and the request for the next one.
    bool waitForBills(qsizetype count) {
        return QTest::qWaitFor(
            [this, count] {
                return business()->billList().size() == count && !business()->billListLoading() &&
                       !business()->billListLoadingMore();
            },
            8000);
    }

    // Waits until no page is loading and the bill count passes `enough`.
    template <class Enough>
    bool waitForBillsSettled(Enough enough) {
        // The predicate gets the current number of bills. It serves the tests where the number of
        // pages fetched depends on the window's height, so that only a lower bound is known.
        return QTest::qWaitFor(
            [this, enough] {
                return enough(business()->billList().size()) && !business()->billListLoading() &&
                       !business()->billListLoadingMore();
            },
            8000);
    }

    // Empty both when the window has no notice host and when the host gives no text, so an empty
    // result can be waited for as "nothing shown".
    QString snackBar() {
        NoticeHost *host = NoticeHost::forWindow(&m_window);
        return host != nullptr ? host->currentSnackBarText() : QString();
    }

    // The bill pages the server was asked for under this token, in the order it lists them. An
    // answer without "pages" gives an empty list; test/dashboard/reset starts the record afresh.
    QList<int> pagesAsked() {
        const ordered_json seen =
            commontest::call(HttpMethod::get, QStringLiteral("test/dashboard/seen"),
                             {{"token", m_token.toStdString()}});
        QList<int> pages;
        for (const auto &page : seen.value("pages", ordered_json::array())) {
            pages.append(page.get<int>());
        }
        return pages;
    }

    void shot(const QString &name) {
        // Pending layouts are applied before the grab, otherwise the picture could show widgets at
        // their old places.
        QVERIFY(widgetwaits::laidOut(&m_window));
        const QString dir = QStringLiteral(TANDIRO_DASHBOARD_SHOTS);
        QDir().mkpath(dir);
        QVERIFY(m_window.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png")));
    }

private Q_SLOTS:
    void initTestCase() {
        PrefStore::init();
        // Preferences kept from an earlier run would otherwise decide the selected business or the
        // device type.
        PrefStore::clear();
        AppPaths::setAssetsDirectory(qEnvironmentVariable("TANDIRO_ASSETS"));
        installNoticePresenter();
        // Short notices keep the waits short: demoBusinessPictures waits for the snack bar to go
        // before it takes a picture.
        setNoticeDurations({.snackBarMs = 1200, .queuedSnackBarMs = 1200, .toastMs = 600});
        bool english = false;
        TranslationProvider::instance().changeLanguage(
            QStringLiteral("en"), nullptr, Completion<>([&english] { english = true; }));
        QVERIFY(QTest::qWaitFor([&english] { return english; }, 5000));
        registerAppScreens();
        installHomeServices();
        // A fresh token per run keeps this run's scripts and seen pages apart from those of any
        // other run on the same server.
        m_token = QStringLiteral("dash-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        PrefUtils::setToken(m_token);
        PrefUtils::setdeviceId(QStringLiteral("dash-device"));
        // Both answers are scripted before the first list load below, and stay in use until
        // demoBusinessPictures resets the token.
        QVERIFY(businesstest::script(
            m_token, QStringLiteral("my_bussinesses"),
            {.fixture = QStringLiteral("dashboard/businesses.json"), .times = 0}));
        QVERIFY(
            businesstest::script(m_token, QStringLiteral("due-list"),
                                 {.fixture = QStringLiteral("dashboard/dues.json"), .times = 0}));
        // No real application is ever opened: every scheme goes to the catcher.
        for (const char *scheme : {"tel", "whatsapp", "https"}) {
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &m_links, "open");
        }
        // Answers at once through the completion, without looking at the applications installed on
        // the machine.
        desktoplinks::setHandlerLookup(
            [this](const QString &, Completion<bool> done) { done(m_chatAppPresent); });

        m_window.resize(1280, 900);
        auto *layout = new QVBoxLayout(&m_window);
        layout->setContentsMargins(0, 0, 0, 0);
        m_navigator = new Navigator(&m_window);
        m_navigator->setKey(navigatorKey);
        layout->addWidget(m_navigator);
        // The bottom page, which openDashboard never pops.
        m_navigator->pushPage(QStringLiteral("/"), [](QWidget *) {
            return new PlaceholderPage(QStringLiteral("Splashsreen"));
        });
        m_window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_window));
        bool done = false;
        business()->MyBusineesList(nullptr, false, {},
                                   Completion<bool>([&done](bool) { done = true; }));
        QVERIFY(QTest::qWaitFor([&done] { return done; }, 5000));
        // With the preferences cleared no business is remembered, so the load itself picks the
        // current one. Later tests count on starting from 735.
        QCOMPARE(business()->selectedBusinessId(), QStringLiteral("735"));
    }

    // A refused sign-out a failed test left scripted would refuse the next one too.
    void cleanup() {
        commontest::call(HttpMethod::post, QStringLiteral("test/home/reset"),
                         {{"token", m_token.toStdString()}});
    }

    // The link handlers and the lookup point into this object, so they are taken back before it is
    // destroyed.
    void cleanupTestCase() {
        for (const char *scheme : {"tel", "whatsapp", "https"}) {
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        }
        desktoplinks::setHandlerLookup({});
    }

    // The call form keeps a leading plus and the digits; the chat form has digits only, with 91 in
    // front. "98765 43210" becomes 9876543210 for a call and 919876543210 for a chat, while "+91
    // 98765-43210" already carries its 91 and does not get a second one.
    void cleanPhone_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("chat");
        QTest::newRow("plus, 91, dash, blanks around") << " +91 98765-43210 "
                                                       << "+919876543210"
                                                       << "919876543210";
        QTest::newRow("two groups of five") << "98765 43210"
                                            << "9876543210"
                                            << "919876543210";
        QTest::newRow("no digits") << "N/A"
                                   << ""
                                   << "";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
    }

    void cleanPhone() {
        QFETCH(QString, text);
        QFETCH(QString, call);
        QFETCH(QString, chat);
        QCOMPARE(NewInvoiceDashboard::_cleanPhone(text), call);
        // The second argument asks for the chat form.
        QCOMPARE(NewInvoiceDashboard::_cleanPhone(text, true), chat);
    }

    // The switcher's filter: by name, or by any phone of the contact details.
    void filterBusinesses_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("blank query keeps all")
            << "  "
            << QStringList{"Kel Paging Mart", "Sahyadri Suspended Stores", "Review Traders"};
        QTest::newRow("98 matches a phone, not a name") << "98" << QStringList{"Kel Paging Mart"};
        // A phone matches on any part of it: 00012 lies inside 9000012345, the one number the
        // second business has.
        QTest::newRow("second business's phone")
            << "00012" << QStringList{"Sahyadri Suspended Stores"};
        QTest::newRow("name, any case, trimmed") << " TRADERS " << QStringList{"Review Traders"};
        QTest::newRow("nothing") << "zz" << QStringList{};
    }

    // Runs on the list that initTestCase loaded, so the expected names and the indexes 1 and 2
    // below follow the order of the businesses fixture.
    void filterBusinesses() {
        QFETCH(QString, query);
        QFETCH(QStringList, kept);
        QStringList names;
        for (const MybusinessDatum &b :
             NewInvoiceDashboard::_filterBusinessList(business()->businessList(), query)) {
            // A business without a name shows up as an empty string, so it would fail the
            // comparison instead of being skipped.
            names.append(b.bussiness_name.value_or(QString()));
        }
        QCOMPARE(names, kept);
        // Blank phones are dropped; a text that is not JSON has none.
        QCOMPARE(NewInvoiceDashboard::_extractPhones(business()->businessList()[1].contact_details),
                 QStringList{"9000012345"});
        QVERIFY(NewInvoiceDashboard::_extractPhones(business()->businessList()[2].contact_details)
                    .isEmpty());
    }

    void quickActionVisibility_data() {
        QTest::addColumn<QStringList>("allowed");  // "*": every id passes
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("rights not loaded")
            << QStringList{"*"} << QStringList{"stockin", "ledger",  "settle_amount", "expense",
                                               "tables",  "kitchen", "more"};
        QTest::newRow("stock-in and ledger only")
            << QStringList{"8", "15"} << QStringList{"stockin", "ledger"};
        // "41" is one of the ids behind the more menu, and a single allowed one is enough to show
        // the tile.
        QTest::newRow("one more-menu id brings more") << QStringList{"41"} << QStringList{"more"};
        QTest::newRow("nothing") << QStringList{} << QStringList{};
    }

    void quickActionVisibility() {
        QFETCH(QStringList, allowed);
        QFETCH(QStringList, shown);
        // Stands in for the rights check, so visibility is tested without loading rights from the
        // server.
        const auto test = [&allowed](const QString &id) {
            return allowed == QStringList{"*"} || allowed.contains(id);
        };
        QStringList keys;
        for (const QuickActionItem &item : business()->quickActions()) {
            if (NewInvoiceDashboard::quickActionShown(item, test, business()->moreSubModuleIds())) {
                keys.append(item.key);
            }
        }
        // Compares the order too: the tiles must keep the order in which quickActions() lists
        // them.
        QCOMPARE(keys, shown);
    }

    // Each row pairs the business the rights are for with the business on screen; only the last
    // row has them differ.
    void restriction_data() {
        QTest::addColumn<bool>("staff");
        QTest::addColumn<qint64>("businessId");  // of the rights
        QTest::addColumn<QString>("module");
        QTest::addColumn<QStringList>("allowed");
        QTest::addColumn<qint64>("shown");  // the current business
        QTest::addColumn<int>("target");
        // The enum travels through its column as an int, and restriction() casts the computed
        // target the same way before comparing.
        const auto row = [](const char *name, bool staff, qint64 businessId, const char *module,
                            const QStringList &allowed, qint64 shown, PosRestriction target) {
            QTest::newRow(name) << staff << businessId << QString::fromLatin1(module) << allowed
                                << shown << int(target);
        };
        row("owner", false, 735, "1", {"5"}, 735, PosRestriction::none);
        row("no module 1", true, 735, "4", {"5"}, 735, PosRestriction::noauth);
        row("no module 1, suspended business", true, 736, "4", {"5"}, 736, PosRestriction::noauth);
        // A single right for 5 leads to the tables and one for 6 to the kitchen; holding both, or
        // only 10, leaves the full dashboard.
        row("only 5", true, 735, "1", {"5"}, 735, PosRestriction::tables);
        row("only 6", true, 735, "1", {"6"}, 735, PosRestriction::kitchen);
        row("only 10", true, 735, "1", {"10"}, 735, PosRestriction::none);
        row("5 and 6", true, 735, "1", {"5", "6"}, 735, PosRestriction::none);
        // On the suspended business the right for 5 does not lead to the tables, whereas a missing
        // module 1 ends at noauth there as well.
        row("only 5, suspended business", true, 736, "1", {"5"}, 736, PosRestriction::none);
        // The module on and nothing in it in any business: the no-rights page and its
        // sign-out, not an empty dashboard without one.
        row("nothing in any business", true, 735, "1", {}, 735, PosRestriction::noauth);
        // Something in another business: the dashboard, whose header switches business.
        row("only 10, in another business", true, 736, "1", {"10"}, 735, PosRestriction::none);
    }

    // The one rule, against rights read from the server.
    void restriction() {
        QFETCH(bool, staff);
        QFETCH(qint64, businessId);
        QFETCH(QString, module);
        QFETCH(QStringList, allowed);
        QFETCH(qint64, shown);
        QFETCH(int, target);
        // qPrintable points into a temporary that lives until the end of this statement;
        // staffRights copies the text into its JSON before that.
        loadRights(staffRights(QString::number(businessId), allowed, qPrintable(module)));
        select(shown);
        QCOMPARE(int(posrestriction::target(*rights(), *business(), staff)), target);
        // Back to the business the following tests start from.
        select(735);
    }

    // The dashboard puts the floor at the panel root once; the same target again does
    // nothing, and leaving it for none resets the panel stack once.
    void restrictedRootAppliedOnce() {
        // Only 5 is allowed, so the target is the tables page.
        loadRights(staffRights(QStringLiteral("735"), {QStringLiteral("5")}));
        NewInvoiceDashboard *dashboard = openDashboard(true);
        QVERIFY(QTest::qWaitFor([dashboard] { return dashboard->isStaff(); }, 3000));
        QVERIFY(QTest::qWaitFor(
            [this] {
                return panel()->modulePage() && panel()->modulePage()->name == "RestroTable";
            },
            5000));
        // The key identifies the page instance: if it is unchanged after the calls below, the page
        // was not replaced by another of the same name.
        const quint64 key = panel()->modulePage()->key;
        // Both calls return true although the page already stands, so the result tells that a
        // restricted root is in force, not that one was just placed.
        QVERIFY(dashboard->_applyRestrictedRoot());
        QVERIFY(dashboard->_applyRestrictedRoot());
        QCOMPARE(panel()->modulePage()->key, key);
        // Gives the reset something to clear, so the empty stack checked below is not empty from
        // the start.
        panel()->push(QStringLiteral("above"), new PlaceholderPage(QStringLiteral("above")));
        settle();
        // With 5 and 6 together the target turns to none, and the open dashboard must react to the
        // new rights without a call from here.
        loadRights(staffRights(QStringLiteral("735"), {QStringLiteral("5"), QStringLiteral("6")}));
        QVERIFY(QTest::qWaitFor(
            [this] { return !panel()->modulePage() && panel()->stack().isEmpty(); }, 5000));
        QCOMPARE(int(*dashboard->appliedTarget()), int(PosRestriction::none));
        // The next tests expect rights that are not loaded.
        rights()->resetPermissionState();
        settle();
    }

    // An owner's dashboard: tiles, dues and the bills. A tall view that the first page
    // does not fill takes the next one by itself; scrolling near the end takes the rest.
    void tallViewPagesThroughAllBills() {
        rights()->resetPermissionState();
        // Clears the record of asked pages, so the lists compared below count from this dashboard
        // only.
        commontest::call(HttpMethod::post, QStringLiteral("test/dashboard/reset"),
                         {{"token", m_token.toStdString()}});
        m_window.resize(1280, 2600);
        settle();
        NewInvoiceDashboard *dashboard = openDashboard(false);
        // The tall view is filled without a scroll: at least the second page comes by
        // itself (a third too when the cards were measured before their layout settled).
        QVERIFY(waitForBillsSettled([](qsizetype size) { return size >= 20; }));
        QTest::qWait(300);  // no further page is to be asked: a bounded look
        // Only the first two entries are compared, as a third page may have been fetched already.
        QVERIFY(pagesAsked().mid(0, 2) == (QList<int>{1, 2}));
        QScrollBar *bar = dashboard->scrollArea()->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        // Then a page per scroll to the end, until the last one.
        for (int scrolls = 0; scrolls < 4 && business()->billList().size() < 35; ++scrolls) {
            const qsizetype before = business()->billList().size();
            bar->setValue(bar->maximum());
            QVERIFY(waitForBillsSettled([before](qsizetype size) { return size > before; }));
            // Lays out the new cards first, so that the bar's maximum in the next round is the new
            // end of the list.
            settle();
        }
        QCOMPARE(business()->billList().size(), 35);
        bar->setValue(bar->maximum());
        QTest::qWait(200);  // past the last page nothing is asked: a bounded look
        // Four pages, each asked for once and in order; a fifth entry would mean a request past
        // the end.
        QCOMPARE(pagesAsked(), (QList<int>{1, 2, 3, 4}));
        QCOMPARE(dashboard->body(), NewInvoiceDashboard::Body::active);
        QCOMPARE(dashboard->kelIdText(), QStringLiteral("KelID7351"));
        QCOMPARE(dashboard->businessNameText(), QStringLiteral("KEL PAGING MART"));
        QVERIFY(!dashboard->showsLogoutIcon());
        // Rights not loaded: every tile, the new-invoice tile first and two columns wide.
        const QList<QWidget *> tiles = dashboard->tilesGrid()->tiles();
        // The seven quick actions of the "rights not loaded" row plus the new-invoice tile.
        QCOMPARE(tiles.size(), 8);
        QCOMPARE(tiles.first()->objectName(), QStringLiteral("NewInvoiceTile"));
        QVERIFY(dashboard->duesSection()->isVisible());
        QCOMPARE(dashboard->duesView()->count(), 4);
        QCOMPARE(DuesListView::letterOf(dashboard->duesView()->parties()[2]),
                 QStringLiteral("Walk In Customer"));
        // An empty rect means this party has no call button that a click could hit.
        QVERIFY(dashboard->duesView()->callRect(2).isEmpty());
        QCOMPARE(dashboard->billsView()->count(), 35);
        QCOMPARE(dashboard->billsView()->keyAt(0), QStringLiteral("D735-1_12.50_1"));
        // The dashboard stays open; callAndReminderLinks and pictures go on with it.
        m_window.resize(1280, 900);
        settle();
    }

    // Four columns with three gaps of 10 share the width: (430 - 30) / 4 = 100. The wide tile
    // spans two columns and the gap between them, 210, so the others start at 220 and 330 and all
    // three fit in one row of 90.
    void tileWidthsAt430() {
        DashboardTilesGrid grid;
        auto *wide = new QWidget();
        auto *one = new QWidget();
        auto *two = new QWidget();
        grid.setTiles({{wide, true}, {one, false}, {two, false}});
        grid.resize(430, grid.heightForWidth(430));
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QCOMPARE(wide->geometry(), QRect(0, 0, 210, 90));
        QCOMPARE(one->geometry(), QRect(220, 0, 100, 90));
        QCOMPARE(two->geometry(), QRect(330, 0, 100, 90));
        QCOMPARE(grid.heightForWidth(430), 90);
    }

    // The call and reminder links, and what a missing number or a refused link says.
    void callAndReminderLinks() {
        // The owner's dashboard that tallViewPagesThroughAllBills left on top; a test in between
        // that opened another page would change what is tested.
        NewInvoiceDashboard *dashboard = currentDashboard();
        QVERIFY(dashboard != nullptr);
        DuesListView *dues = dashboard->duesView();
        m_links.links.clear();
        QTest::mouseClick(dues, Qt::LeftButton, {}, dues->callRect(0).center());
        // The call link is there right after the click, while the reminders below wait, since they
        // first ask whether a chat application is present.
        QCOMPARE(m_links.links.size(), 1);
        QCOMPARE(m_links.links[0].toString(), QStringLiteral("tel:+919876543210"));

        // The percent-encoded form, in which %E2%82%B9 is the rupee sign in UTF-8. Adjacent
        // literals are joined, so "it%", "20" and "at" read "it%20at". The comparison uses
        // toEncoded(), as toString() would decode part of it.
        const QByteArray text =
            "Hello%20Ravi%20Traders%2C%20this%20is%20a%20gentle%20reminder%20from%20Kel%20Paging%20"
            "Mart.%20Your%20pending%20due%20amount%20is%20%E2%82%B91122.50.%20Kindly%20clear%20it%"
            "20"
            "at%20your%20earliest%20convenience.%20Thank%20you!";
        m_chatAppPresent = true;
        QTest::mouseClick(dues, Qt::LeftButton, {}, dues->whatsappRect(0).center());
        QVERIFY(QTest::qWaitFor([this] { return m_links.links.size() == 2; }, 3000));
        QCOMPARE(m_links.links[1].toEncoded(),
                 QByteArray("whatsapp://send?phone=919876543210&text=") + text);
        // Without the application the same text goes to the web address instead.
        m_chatAppPresent = false;
        QTest::mouseClick(dues, Qt::LeftButton, {}, dues->whatsappRect(0).center());
        QVERIFY(QTest::qWaitFor([this] { return m_links.links.size() == 3; }, 3000));
        QCOMPARE(m_links.links[2].toEncoded(),
                 QByteArray(TANDIRO_CHAT_WEB_URL_FOR_TEST "919876543210?text=") + text);
        // Without a name "Hello " runs straight into the rest.
        QVERIFY(NewInvoiceDashboard::reminderText({}, QStringLiteral("B"), QStringLiteral("5"))
                    .startsWith(QStringLiteral("Hello , this is a gentle reminder from B.")));

        // "N/A" has no digits: neither link opens.
        dashboard->_callParty(QStringLiteral("N/A"));
        QCOMPARE(snackBar(), QStringLiteral("Phone number not available"));
        dashboard->_whatsappParty(QStringLiteral("Gupta & Sons"), QStringLiteral("N/A"), {});
        QCOMPARE(snackBar(), QStringLiteral("Phone number not available"));
        QCOMPARE(m_links.links.size(), 3);
        // The desktop refuses the web link.
        desktoplinks::setOpener([](const QUrl &) { return false; });
        // m_chatAppPresent is still false here, so this takes the web link, whose refusal gives
        // the message below.
        dashboard->_whatsappParty(QStringLiteral("Ravi"), QStringLiteral("9876543210"), {});
        QVERIFY(QTest::qWaitFor(
            [this] {
                return snackBar() == QStringLiteral("WhatsApp is not installed on this device");
            },
            3000));
        dashboard->_callParty(QStringLiteral("9876543210"));
        QCOMPARE(snackBar(), QStringLiteral("Could not open the phone dialer"));
        // Takes the refusing opener away again, or later links would fail too.
        desktoplinks::setOpener({});
    }

    void pictures() {
        NewInvoiceDashboard *dashboard = currentDashboard();
        m_window.resize(1280, 900);
        settle();
        dashboard->scrollArea()->verticalScrollBar()->setValue(0);
        shot(QStringLiteral("dashboard-light"));
        // The palette flag is global, so it is set before the new dashboard is opened and cleared
        // again at the end for the tests that follow.
        appIsDark = true;
        dashboard->update();
        dashboard->findChild<DashboardTilesGrid *>()->update();
        openDashboard(false);
        // One page of ten, with nothing loading, so that the picture shows finished cards.
        QVERIFY(waitForBills(10));
        shot(QStringLiteral("dashboard-dark"));
        appIsDark = false;
    }

    // The dashboard in both palettes at a phone and a desktop width, in the shipped faces.
    void looks() {
        // The faces are loaded before one of them is named as the default.
        AppFonts::loadFaces(qEnvironmentVariable("TANDIRO_BIN") +
                            QStringLiteral("/data/assets/fonts"));
        AppFonts::setDefaultFace(QStringLiteral("Manrope"));
        // The first callback opens the screen and the second takes it away. The result is a list
        // of faults, and all of them go into the failure message.
        const QStringList faults = screenlooks::render(
            QStringLiteral("dashboard"), m_window,
            [this] {
                openDashboard(false);
                // Any loaded number will do, because the number of pages fetched varies with the
                // window's size.
                QVERIFY(waitForBillsSettled([](qsizetype count) { return count > 0; }));
            },
            [this] { m_navigator->pop(); });
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        m_window.resize(1280, 900);
        settle();
    }

    // A narrow window shows 3 bills and never asks for another page.
    void narrowShowsThreeBills() {
        commontest::call(HttpMethod::post, QStringLiteral("test/dashboard/reset"),
                         {{"token", m_token.toStdString()}});
        // Narrowed before the dashboard opens, so that its first layout is already the narrow one.
        m_window.resize(400, 800);
        NewInvoiceDashboard *dashboard = openDashboard(false);
        // The whole first page is loaded; the limit of three applies to what the view shows, not
        // to what is fetched.
        QVERIFY(waitForBills(10));
        settle();
        QTRY_COMPARE(dashboard->billsView()->count(), 3);
        QScrollBar *bar = dashboard->scrollArea()->verticalScrollBar();
        bar->setValue(bar->maximum());
        QTest::qWait(300);  // no page is to be asked: a bounded look
        QCOMPARE(business()->billList().size(), 10);
        QCOMPARE(pagesAsked(), QList<int>{1});
        shot(QStringLiteral("dashboard-400"));
        m_window.resize(1280, 900);
        settle();
    }

    // A staff device sees no dues, even when parties owe money, and no "addnew" row.
    void staffSeesNoDuesNorAddNew() {
        NewInvoiceDashboard *dashboard = openDashboard(true);
        QVERIFY(QTest::qWaitFor([dashboard] { return dashboard->isStaff(); }, 3000));
        // Waits until there are dues to show, otherwise the hidden section would prove nothing.
        QVERIFY(QTest::qWaitFor([this] { return !business()->duePartyList().isEmpty(); }, 5000));
        settle();
        QVERIFY(!dashboard->duesSection()->isVisible());
        dashboard->_showChangeBusinessSheet();
        settle();
        // The sheet is a route of its own on the navigator, so the switcher is looked up in the
        // top route and not in the dashboard.
        auto *switcher = m_navigator->topRoute()->content()->findChild<BusinessSwitcher *>();
        QVERIFY(switcher != nullptr);
        QVERIFY(switcher->addNewRow() == nullptr);
        m_navigator->topRoute()->close();
        settle();
    }

    // The switcher: search by phone, and a tap on the suspended business shows its status
    // page with the sign-out icon and no tiles.
    void switchToSuspendedBusiness() {
        NewInvoiceDashboard *dashboard = openDashboard(false);
        dashboard->_showChangeBusinessSheet();
        settle();
        auto *switcher = m_navigator->topRoute()->content()->findChild<BusinessSwitcher *>();
        QVERIFY(switcher != nullptr);
        QVERIFY(switcher->addNewRow() != nullptr);
        switcher->search()->setText(QStringLiteral("98"));
        settle();
        QTRY_COMPARE(switcher->rowNames(), QStringList{"Kel Paging Mart"});
        switcher->search()->setText(QStringLiteral("sahyadri"));
        settle();
        // Rows are found by object name, which is "SwitcherRow:" followed by the business name.
        QWidget *row =
            switcher->findChild<QWidget *>(QStringLiteral("SwitcherRow:Sahyadri Suspended Stores"));
        QVERIFY(row != nullptr);
        QTest::mouseClick(row, Qt::LeftButton);
        QVERIFY(
            QTest::qWaitFor([this] { return business()->selectedBusinessId() == "736"; }, 3000));
        // The selection changes before the page is ready, so both the status body and the finished
        // content page are awaited.
        QVERIFY(QTest::qWaitFor(
            [dashboard] {
                return dashboard->body() == NewInvoiceDashboard::Body::status &&
                       dashboard->page() == NewInvoiceDashboard::Page::content;
            },
            5000));
        QVERIFY(dashboard->showsLogoutIcon());
        QVERIFY(!dashboard->tilesGrid()->isVisible());
        // Compared by class name, which spares this file the page's own type.
        QCOMPARE(QByteArray(dashboard->statusPage()->metaObject()->className()),
                 QByteArray("BusinessUnderReview"));
        shot(QStringLiteral("dashboard-suspended"));
    }

    // A refused sign-out from the dashboard's dialog keeps the businesses.
    void failedSignOutKeepsTheBusinesses() {
        // Uses the dashboard that the previous test left open on the suspended business.
        NewInvoiceDashboard *dashboard = currentDashboard();
        // The refusal is in the body: the HTTP status is 200 and only "success" is false, so a
        // check of the status alone would take it for a sign-out.
        commontest::call(HttpMethod::post, QStringLiteral("test/home/script"),
                         {{"token", m_token.toStdString()},
                          {"status", 200},
                          {"body", {{"success", false}, {"message", "Try later"}}}});
        dashboard->_showLogoutDialog();
        settle();
        QWidget *yes =
            m_navigator->topRoute()->content()->findChild<QWidget *>(QStringLiteral("LogoutYes"));
        QVERIFY(yes != nullptr);
        QTest::mouseClick(yes, Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([] { return !appContainer().read(authProvider)->isLoggingOut(); },
                                5000));
        settle();
        // The list, its fetch state and the token must all survive, as losing any of them would
        // mean the refused sign-out had cleared local data.
        QTRY_COMPARE(business()->businessList().size(), 3);
        QTRY_COMPARE(toString(business()->businessFetchState()),
                     toString(BusinessFetchState::loaded));
        QTRY_COMPARE(PrefUtils::getToken(), std::optional<QString>(m_token));
        m_navigator->topRoute()->close();
        settle();
    }

    // The dialog's measures follow the window width.
    void logoutMeasures_data() {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<int>("maxWidth");
        QTest::addColumn<int>("button");
        // 599 and 600 sit on the two sides of a step: one more unit of width takes the dialog from
        // 340 to 420 and its buttons from 44 to 48.
        QTest::newRow("599") << 599.0 << 340 << 44;
        QTest::newRow("600") << 600.0 << 420 << 48;
        QTest::newRow("1024") << 1024.0 << 440 << 50;
    }

    void logoutMeasures() {
        QFETCH(qreal, width);
        QFETCH(int, maxWidth);
        QFETCH(int, button);
        const auto m = dashboardsheets::logoutMeasures(width);
        QCOMPARE(m.maxWidth, maxWidth);
        QCOMPARE(m.button, button);
    }

    // A staff device without a current business: "KelID" and 0, "SELECT BUSINESS", the
    // sign-out icon and an empty body; the next list load makes the first active current.
    void noCurrentBusiness() {
        NewInvoiceDashboard *dashboard = openDashboard(true);
        QVERIFY(QTest::qWaitFor([dashboard] { return dashboard->isStaff(); }, 3000));
        // The list is dropped under an open dashboard, so the checks below also show that the
        // header and body follow the provider.
        business()->resetBusinessList();
        settle();
        QTRY_COMPARE(dashboard->page(), NewInvoiceDashboard::Page::content);
        QTRY_COMPARE(dashboard->kelIdText(), QStringLiteral("KelID0"));
        QTRY_COMPARE(dashboard->businessNameText(), QStringLiteral("SELECT BUSINESS"));
        QTRY_COMPARE(dashboard->body(), NewInvoiceDashboard::Body::none);
        QTRY_VERIFY(dashboard->showsLogoutIcon());
        // An earlier test switched to 736; with the remembered id gone, the load picks the first
        // active business, and the header shows 735's again.
        PrefStore::remove(QStringLiteral("lastSelectedBusinessId"));
        bool done = false;
        business()->MyBusineesList(nullptr, false, {},
                                   Completion<bool>([&done](bool) { done = true; }));
        QVERIFY(QTest::qWaitFor([&done] { return done; }, 5000));
        QVERIFY(QTest::qWaitFor(
            [dashboard] { return dashboard->kelIdText() == QStringLiteral("KelID7351"); }, 3000));
    }

    // The test server's demo business, as scripts/run shows it, in both palettes.
    void demoBusinessPictures() {
        // Drops the scripted fixtures of this token, so the next load gets the server's own demo
        // business, 57.
        businesstest::reset(m_token);
        PrefStore::remove(QStringLiteral("lastSelectedBusinessId"));
        bool done = false;
        business()->MyBusineesList(nullptr, false, {},
                                   Completion<bool>([&done](bool) { done = true; }));
        QVERIFY(QTest::qWaitFor([&done] { return done; }, 5000));
        QCOMPARE(business()->selectedBusinessId(), QStringLiteral("57"));
        m_window.resize(1280, 900);
        for (const bool dark : {false, true}) {
            appIsDark = dark;
            NewInvoiceDashboard *dashboard = openDashboard(false);
            QVERIFY(QTest::qWaitFor([this] { return business()->billList().size() >= 10; }, 5000));
            QVERIFY(
                QTest::qWaitFor([dashboard] { return dashboard->duesView()->count() == 2; }, 5000));
            // A snack bar still on screen would be in the picture.
            QTRY_VERIFY_WITH_TIMEOUT(snackBar().isEmpty(), widgetwaits::kTimeoutMs);
            const QString palette = dark ? QStringLiteral("dark") : QStringLiteral("light");
            shot(QStringLiteral("demo-") + palette);
            QScrollBar *bar = dashboard->scrollArea()->verticalScrollBar();
            // Scrolls until the bills section starts 20 pixels below the top of the view.
            bar->setValue(dashboard->billsSection()->y() - 20);
            shot(QStringLiteral("demo-bills-") + palette);
        }
        appIsDark = false;
    }

    // The desktop's registry: a handler counts once its desktop file is installed.
    void schemeHandlerFromTheRegistry() {
        // An invented scheme, so that no application on the machine is registered for it
        // beforehand.
        QVERIFY(!desktoplinks::schemeHandlerInstalled(QStringLiteral("tandirochat")));
        const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
        const QString apps =
            qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications");
        // Written under the XDG directories named by the environment, so these variables must be
        // set for the test to pass.
        QVERIFY(QDir().mkpath(config) && QDir().mkpath(apps));
        QFile list(config + QStringLiteral("/mimeapps.list"));
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write("[Default Applications]\nx-scheme-handler/tandirochat=chat-test.desktop;\n");
        // Closing flushes the file to disk, where the lookup reads it.
        list.close();
        // The list already names chat-test.desktop, but an entry whose desktop file does not exist
        // is not counted as a handler.
        QVERIFY(!desktoplinks::schemeHandlerInstalled(QStringLiteral("tandirochat")));
        QFile desktop(apps + QStringLiteral("/chat-test.desktop"));
        QVERIFY(desktop.open(QIODevice::WriteOnly));
        desktop.write("[Desktop Entry]\nType=Application\nName=Chat\nExec=true\n");
        desktop.close();
        QVERIFY(desktoplinks::schemeHandlerInstalled(QStringLiteral("tandirochat")));
        // Both files go, or the first check would fail on the next run in the same directories.
        QFile::remove(list.fileName());
        QFile::remove(desktop.fileName());
    }

private:
    // Null when the top route holds something else, such as a sheet or a dialog opened over the
    // dashboard.
    NewInvoiceDashboard *currentDashboard() {
        NavRoute *top = m_navigator->topRoute();
        return top != nullptr ? qobject_cast<NewInvoiceDashboard *>(top->content()) : nullptr;
    }
};

// Creates the application object and runs the private slots. The moc output is included below
// because the Q_OBJECT classes are declared in this source file and not in a header.
QTEST_MAIN(DashboardTest)
#include "test_dashboard.moc"
