/*
 * Drives the dashboard's "more" menu and the screens around it in one real window, against answers
 * scripted through test endpoints. One fixture is set up once: preferences, language, screen
 * registry and a navigator whose first page stays in place. Each test then opens its screen above
 * that page, acts on it, and compares widgets, provider state and the requests that were recorded.
 * Providers, preferences and the panel stack outlive a single test, so tests put back the window
 * size, staff flag, rights and selected business they change. Business 735 is the selected one
 * unless a test picks another.
 */
#include <QDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QUuid>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "auth/AuthProvider.h"
#include "billing/tables/PosEntryScreen.h"
#include "boot/AppScreens.h"
#include "boot/SettingsProviderSeams.h"
#include "components/ActionTileWithIcon.h"
#include "components/CustomToggleSwitch.h"
#include "core/base/AppPaths.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/i18n/TranslationProvider.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "dashboard/AllInvoicesScreen.h"
#include "dashboard/CommonSetting.h"
#include "dashboard/DashboardLists.h"
#include "dashboard/NewInvoiceListing.h"
#include "dashboard/NewInvoiceTab.h"
#include "dashboard/PosMoreScreen.h"
#include "home/HomeRoutes.h"
#include "shared/BusinessTestSupport.h"
#include "shared/CommonTestSupport.h"
#include "shared/WidgetWaits.h"
#include "state/AddBusinesProvider.h"
#include "state/CommonProvider.h"
#include "state/PermissionProvider.h"
#include "ui/AppRoutes.h"
#include "ui/MultiActionBottomSheet.h"
#include "ui/NavRoute.h"
#include "ui/Navigator.h"
#include "ui/NavigatorKey.h"
#include "ui/NoticeHost.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/PlaceholderPage.h"
#include "ui/ScreenNotices.h"
#include "ui/ScreenRegistry.h"

using nlohmann::ordered_json;

namespace {

// Stored as the device id at start-up and passed again when rights are loaded and when permission
// asks are counted. The three must agree, or the count would look at another device.
const QString moreDevice = QStringLiteral("more-menu-device");

// Rights of this device for module 1 in business 735: the sub-modules given.
ordered_json moreRights(const QStringList &subModules) {
    // Started as an object so that an empty list gives {} and not null: rights that are loaded but
    // allow nothing.
    ordered_json permission = ordered_json::object();
    for (const QString &id : subModules) {
        // An id that is not in the list is left out altogether; it is not sent with false flags.
        permission[id.toStdString()] = {{"allow", true}, {"status", true}};
    }
    // nlohmann reads a brace list of string-keyed pairs as an object, so the one-element lists are
    // spelled with array() to keep them arrays.
    return {
        {"success", true},
        {"data",
         {{"pos_sub_modules", ordered_json::object()},
          {"permission",
           ordered_json::array(
               {{{"business_id", "735"},
                 {"module",
                  ordered_json::array(
                      {{{"module_id", "1"}, {"status", 1}, {"permission", permission}}})}}})}}}};
}

// Flattens the groups in their own order and drops the letters, so one comparison checks both
// which entries are there and how they are sorted.
QStringList titlesOf(const QList<PosMoreScreen::Group> &groups) {
    QStringList titles;
    for (const PosMoreScreen::Group &group : groups) {
        for (const PosMoreScreen::MenuEntry &entry : group.entries) {
            titles.append(entry.title);
        }
    }
    return titles;
}

}  // namespace

// Qt Test runs the private slots in the order they are declared, on one object. A slot ending in
// _data feeds the slot of the same name, and cleanup() runs after each data row as well.
class MoreMenuTest : public QObject {
    Q_OBJECT

private:
    // Parent of the navigator, and the window that is resized to switch between the narrow and the
    // wide layout.
    QWidget m_window;
    Navigator *m_navigator = nullptr;
    // Made new for each run from a UUID, so scripts and recorded requests filed under it cannot
    // mix with those of another run.
    QString m_token;

    // These four read the provider from the app container at each call; no pointer is kept in the
    // fixture.
    AddBusinesProvider *business() { return appContainer().read(addBusinesProvider); }
    PermissionProvider *rights() { return appContainer().read(permissionProvider); }
    PanelNavigationProvider *panel() { return appContainer().read(panelNavProvider); }
    CommonProvider *common() { return appContainer().read(commonProvider); }

    // What a push, a pop or a click queued, and the layouts they asked for.
    void settle() {
        // The queued calls come first because they may ask for layouts themselves; the other way
        // round those would stay pending.
        widgetwaits::runQueued();
        widgetwaits::applyLayouts();
    }

    // Scripts the permission answer, drops the rights held so far, then loads the rights and the
    // module catalogue one after the other. A QVERIFY that fails here marks the test as failed but
    // returns from this helper alone, so the caller goes on.
    void loadRights(const QStringList &subModules) {
        commontest::call(HttpMethod::post, QStringLiteral("test/boot/script"),
                         {{"token", m_token.toStdString()},
                          {"route", "permission"},
                          {"status", 200},
                          {"body", moreRights(subModules)}});
        // Without the reset, rights left by an earlier row could still be in force while the new
        // ones load.
        rights()->resetPermissionState();
        bool done = false;
        rights()->getSinglepermission(moreDevice, true, nullptr,
                                      Completion<bool>([&done](bool) { done = true; }));
        QVERIFY(QTest::qWaitFor([&done] { return done; }, 5000));
        // Set back before the second call; left at true, the next wait would pass at once.
        done = false;
        rights()->ensureModuleCatalogLoaded(nullptr, Completion<>([&done] { done = true; }));
        QVERIFY(QTest::qWaitFor([&done] { return done; }, 5000));
    }

    void setStaff(bool staff) {
        // Removed in both cases, so an owner is a device with no stored "type". For staff the
        // value is written again just below.
        PrefStore::remove(QStringLiteral("type"));
        if (staff) {
            PrefUtils::setType();
        }
        bool done = false;
        // Started after the preference is written and waited for, so a screen opened next does not
        // race with this load.
        business()->pospermission(Completion<>([&done] { done = true; }));
        QVERIFY(QTest::qWaitFor([&done] { return done; }, 3000));
    }

    // Picks the business by id from the loaded list. An id that is not listed leaves the selection
    // as it was.
    void select(qint64 businessId) {
        for (const MybusinessDatum &listed : business()->businessList()) {
            if (listed.business_id == businessId) {
                business()->setSelectedBusiness(listed);
            }
        }
        settle();
    }

    // screen as the only page above the window navigator's first one.
    template <class Screen>
    Screen *open(Screen *screen) {
        // The argument was built by the caller, so the new screen's constructor has already run
        // while the older pages were still open. The loop stops at one page, which keeps the
        // first.
        while (m_navigator->count() > 1) {
            m_navigator->pop();
        }
        settle();
        // The builder ignores the parent it is offered and hands over the ready-made widget, so
        // the caller's pointer is the page itself.
        m_navigator->pushPage(QStringLiteral("under-test"), [screen](QWidget *) { return screen; });
        // QVERIFY expands to a bare return, which a function returning a pointer cannot contain;
        // the lambda gives it a void function to leave. After a failure open() still returns the
        // screen.
        [&] { QVERIFY(widgetwaits::laidOut(screen)); }();
        return screen;
    }

    // Gives the page numbers in the order recorded, repeats included, so a needless reload shows
    // up as an extra number. A missing "pages" key counts as no requests.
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

    // Empty both when the window has no notice host and when no snack bar is up, so waiting for an
    // empty text works in either case.
    QString snackBar() {
        NoticeHost *host = NoticeHost::forWindow(&m_window);
        return host != nullptr ? host->currentSnackBarText() : QString();
    }

    // Saves a picture of the window and compares it with nothing. It fails when the layout does
    // not finish or the file cannot be written; an existing directory is fine for mkpath.
    void shot(const QString &name) {
        QVERIFY(widgetwaits::laidOut(&m_window));
        const QString dir = QStringLiteral(TANDIRO_MORE_SHOTS);
        QDir().mkpath(dir);
        QVERIFY(m_window.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png")));
    }

private Q_SLOTS:
    void initTestCase() {
        // The store is opened and then emptied, so the token, device id and staff flag of an
        // earlier run do not leak in.
        PrefStore::init();
        PrefStore::clear();
        AppPaths::setAssetsDirectory(qEnvironmentVariable("TANDIRO_ASSETS"));
        installNoticePresenter();
        // Short times let a snack bar run out within the waits below; switchSave waits for an
        // empty one before it goes on.
        setNoticeDurations({.snackBarMs = 1200, .queuedSnackBarMs = 1200, .toastMs = 600});
        bool english = false;
        // Many checks compare English titles and messages, so the language has to be loaded before
        // the first screen is built.
        TranslationProvider::instance().changeLanguage(
            QStringLiteral("en"), nullptr, Completion<>([&english] { english = true; }));
        QVERIFY(QTest::qWaitFor([&english] { return english; }, 5000));
        registerAppScreens();
        connectSettingsProvider(appContainer());
        installHomeServices();
        m_token = QStringLiteral("more-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        // Token and device id are stored before the business list is asked for at the end of this
        // function.
        PrefUtils::setToken(m_token);
        PrefUtils::setdeviceId(moreDevice);
        QVERIFY(
            businesstest::script(m_token, QStringLiteral("my_bussinesses"),
                                 {.fixture = QStringLiteral("more/businesses.json"), .times = 0}));

        m_window.resize(1280, 900);
        auto *layout = new QVBoxLayout(&m_window);
        layout->setContentsMargins(0, 0, 0, 0);
        m_navigator = new Navigator(&m_window);
        m_navigator->setKey(navigatorKey);
        layout->addWidget(m_navigator);
        // This page is the floor of the stack: open() pops down to it and pushes above it.
        m_navigator->pushPage(QStringLiteral("/"), [](QWidget *) {
            return new PlaceholderPage(QStringLiteral("Splashsreen"));
        });
        m_window.show();
        // Later checks use isVisible() and grab the window, so it has to be on screen before any
        // test starts.
        QVERIFY(QTest::qWaitForWindowExposed(&m_window));
        bool done = false;
        business()->MyBusineesList(nullptr, false, {},
                                   Completion<bool>([&done](bool) { done = true; }));
        QVERIFY(QTest::qWaitFor([&done] { return done; }, 5000));
        // The tests rely on this start: the rights, the settings scripts and the invoice list are
        // all made for 735.
        QCOMPARE(business()->selectedBusinessId(), QStringLiteral("735"));
    }

    // A failed test's scripts (a refused sign-out, the switches) go with it, not to the
    // next test.
    void cleanup() {
        // Two resets because scripts are filed under two keys: the token for the home calls, the
        // business id for the settings calls.
        commontest::call(HttpMethod::post, QStringLiteral("test/home/reset"),
                         {{"token", m_token.toStdString()}});
        commontest::reset(QStringLiteral("735"));
    }

    // After the dashboard loaded page 1, the screen shows it without a request; a pull
    // empties the list at once and loads page 1 again; the end of the scroll asks page 2.
    void allInvoicesShareTheDashboardList() {
        bool done = false;
        business()->refreshInvoiceList(QStringLiteral("735"), nullptr,
                                       Completion<bool>([&done](bool) { done = true; }));
        QVERIFY(QTest::qWaitFor([&done] { return done; }, 5000));
        QCOMPARE(business()->billList().size(), 10);
        // The whole list is compared, so this fixes the starting point: one request for page 1
        // before the screen exists.
        QCOMPARE(pagesAsked(), QList<int>{1});

        // At this height ten bills do not fit, which gives the scroll bar the range checked
        // further down.
        m_window.resize(1280, 500);
        auto *screen = open(new AllInvoicesScreen());
        QTest::qWait(300);  // no page is to be asked: a bounded look
        QCOMPARE(pagesAsked(), QList<int>{1});
        QCOMPARE(screen->body(), AllInvoicesScreen::Body::bills);
        QCOMPARE(screen->billsView()->count(), 10);

        screen->_onRefresh();
        // Checked before the event loop runs again, so the spinner and the emptied list must come
        // from the refresh call itself and not from its answer.
        QCOMPARE(screen->body(), AllInvoicesScreen::Body::spinner);
        QVERIFY(business()->billList().isEmpty());
        QVERIFY(QTest::qWaitFor([screen] { return !screen->refreshing(); }, 5000));
        QCOMPARE(business()->billList().size(), 10);
        QCOMPARE(pagesAsked(), (QList<int>{1, 1}));
        shot(QStringLiteral("all-invoices"));

        QScrollBar *bar = screen->scrollArea()->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        // A scroll bar signals only real changes of value. Going to the maximum gives one event
        // and stepping back by one gives a second, still near the end, where setting the maximum
        // again would give none.
        bar->setValue(bar->maximum());
        bar->setValue(bar->maximum() - 1);  // a second event while the page loads
        QVERIFY(QTest::qWaitFor([this] { return business()->billList().size() == 20; }, 5000));
        QTest::qWait(200);  // no third page is to be asked: a bounded look
        // Page 1 from the dashboard, page 1 from the pull, page 2 from the scroll. A second 2 or a
        // 3 would mean the later scroll event was not held back.
        QCOMPARE(pagesAsked(), (QList<int>{1, 1, 2}));
        m_window.resize(1280, 900);
    }

    // The host is a panel page: narrow it gets no companion; widening attaches the item
    // list once with the 380 detail width; narrowing again keeps it. Popping the page
    // under the name its openers use ends the phone scan.
    void newSaleHostCompanionAndPop() {
        // Narrow before the host is built, so that its first layout is the one without a
        // companion.
        m_window.resize(400, 800);
        settle();
        auto *holder = open(new QWidget());
        auto *host = new NewInvoiceTab(false, true);
        // The panel stack keeps the page's name and companion, while the holder page merely
        // displays the widget. The name matters for the pop at the end.
        panel()->push(QStringLiteral("PageName.NewInvoiceTab"), host);
        // The shell would draw it; here the test's page takes it in.
        auto *column = new QVBoxLayout(holder);
        column->addWidget(host);
        host->show();
        QVERIFY(
            QTest::qWaitFor([this] { return business()->saleTabController() != nullptr; }, 3000));
        QVERIFY(QTest::qWaitFor([host] { return host->editor() != nullptr; }, 3000));
        // The class is compared by its run-time name.
        QCOMPARE(QByteArray(host->editor()->metaObject()->className()),
                 QByteArray("InvoiceCreateBill"));
        QTest::qWait(100);  // no companion is to come: a bounded look
        QVERIFY(!panel()->hasMasterCompanion(host));

        m_window.resize(1280, 900);
        QVERIFY(QTest::qWaitFor([this, host] { return panel()->hasMasterCompanion(host); }, 3000));
        // The address is kept so that the later comparison shows it is the same widget; a
        // companion built anew would fail even if it looked alike.
        const QWidget *companion = panel()->current()->companion->screen;
        QCOMPARE(QByteArray(companion->metaObject()->className()),
                 QByteArray("InvoiceProductList"));
        QCOMPARE(companion->property("backButton").toBool(), true);
        QCOMPARE(panel()->detailPaneFixedWidth(), std::optional<qreal>(380));
        // First a resize that stays wide, then one back to narrow: neither may replace or drop the
        // companion.
        QVERIFY(widgetwaits::resizedTo(&m_window, QSize(1200, 900)));
        QVERIFY(widgetwaits::resizedTo(&m_window, QSize(400, 800)));
        QCOMPARE(panel()->current()->companion->screen.data(), companion);

        // Set right before the pop, so that the pop is what must have cleared it.
        business()->setScanRequestId(QStringLiteral("scan-1"));
        panel()->pop();
        QVERIFY(!business()->scanRequestId().has_value());
        m_window.resize(1280, 900);

        // Alone as sub-module 10 it has its own header and a companion without back button.
        QWidget *entry = ScreenRegistry::make(ScreenKey::NewInvoiceTab{true, false}, "test");
        auto *own = qobject_cast<NewInvoiceTab *>(entry);
        QVERIFY(own != nullptr);
        QVERIFY(own->header() != nullptr && own->showAppBar());
        QVERIFY(!own->companionBackButton());
        // The registry's widget is given no parent here, so the test deletes it itself.
        delete entry;
    }

    // Small Latin letters are raised to their capital; whatever does not then start with A to Z
    // goes to "#".
    void letterOf_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("letter");
        QTest::newRow("capital") << "Unit"
                                 << "U";
        QTest::newRow("small") << "zebra"
                               << "Z";
        QTest::newRow("devanagari") << QStringLiteral("बिक्री बिल") << "#";
        // É is a capital, but it is not folded to E, so it does not land under that letter.
        QTest::newRow("accented Latin") << QStringLiteral("Éclair") << "#";
        QTest::newRow("digit") << "3D prints"
                               << "#";
        // With no first character there is nothing to raise; the title still gets a group.
        QTest::newRow("empty") << ""
                               << "#";
    }

    void letterOf() {
        QFETCH(QString, title);
        QFETCH(QString, letter);
        QCOMPARE(PosMoreScreen::letterOf(title), letter);
    }

    // Titles without Latin capitals all land in "#", sorted by code point.
    void nonLatinTitlesGroupUnderHash() {
        // The first characters are U+0907, U+092C and U+0938, so code point order is the order
        // listed here.
        const QList<PosMoreScreen::MenuEntry> entries{{"9", QStringLiteral("इकाई"), {}, {}},
                                                      {"17", QStringLiteral("बिक्री वापसी"), {}, {}},
                                                      {"", QStringLiteral("स्टॉक जाँच"), {}, {}}};
        const QList<PosMoreScreen::Group> groups = PosMoreScreen::filterAndGroup(entries, {});
        QCOMPARE(groups.size(), 1);
        QCOMPARE(groups[0].letter, QStringLiteral("#"));
        QCOMPARE(titlesOf(groups),
                 (QStringList{QStringLiteral("इकाई"), QStringLiteral("बिक्री वापसी"),
                              QStringLiteral("स्टॉक जाँच")}));
    }

    void visibility_data() {
        QTest::addColumn<bool>("staff");
        QTest::addColumn<QStringList>("allowed");  // "-": rights not loaded
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("printers");
        const QStringList all{"11", "12", "13", "34", "14", "15", "36", "9",  "16",
                              "17", "18", "38", "37", "39", "41", "33", "20", "21"};
        QStringList without21 = all;
        without21.removeAll(QStringLiteral("21"));
        QTest::newRow("staff, rights not loaded") << true << QStringList{"-"} << 1 << false;
        QTest::newRow("owner, rights not loaded") << false << QStringList{"-"} << 21 << true;
        QTest::newRow("staff allowed everything") << true << all << 21 << true;
        // Both printer rows hang on 21, so taking it away leaves 21 - 2 = 19 rows.
        QTest::newRow("staff without 21") << true << without21 << 19 << false;
        // Not the same case as "-": here the rights are loaded and allow nothing. Staff end up
        // with the same single row.
        QTest::newRow("staff allowed nothing") << true << QStringList{} << 1 << false;
    }

    // Which rows a device sees: by the staff flag alone until the rights are loaded,
    // then by the rights; 21 governs both printer rows.
    void visibility() {
        QFETCH(bool, staff);
        QFETCH(QStringList, allowed);
        QFETCH(int, count);
        QFETCH(bool, printers);
        // The staff flag is settled first, since it alone decides the rows when no rights are
        // loaded.
        setStaff(staff);
        if (allowed == QStringList{"-"}) {
            rights()->resetPermissionState();
        } else {
            loadRights(allowed);
        }
        auto *screen = open(new PosMoreScreen());
        const QStringList titles = titlesOf(screen->groups());
        QCOMPARE(titles.size(), count);
        if (count == 1) {
            QCOMPARE(titles, QStringList{"Stock audit"});
        }
        QCOMPARE(titles.contains("Printer settings"), printers);
        QCOMPARE(titles.contains("Label printer"), printers);
        // Sign-out is not part of the groups, so it is looked up by object name; it has to be
        // there whatever the rights say.
        QVERIFY(screen->findChild<QWidget *>(QStringLiteral("MoreSignOut")) != nullptr);
        // True for the owner row alone, so the pictures are taken once and not for each row.
        if (!staff && count == 21) {
            shot(QStringLiteral("more-menu"));
            appIsDark = true;
            // Opened anew so that the menu is built while the dark flag is set. The flag is global
            // and goes back to false right after the picture.
            open(new PosMoreScreen());
            shot(QStringLiteral("more-menu-dark"));
            appIsDark = false;
        }
        // Back to an owner with no rights loaded. The search test counts on this state for its 21
        // rows.
        rights()->resetPermissionState();
        setStaff(false);
    }

    void search_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("colored");
        QTest::addColumn<bool>("signOut");  // sign-out is listed only when it matches too
        QTest::newRow("only blanks") << "   " << QStringList{} << QStringList{} << true;
        // The blanks around the word and its case do not matter. Four titles match, and the
        // letters of their groups, P and S, are the coloured ones.
        QTest::newRow("part of a word, any case")
            << " REPORTS "
            << QStringList{"Purchase Reports", "Purchase Return Reports", "Sale Reports",
                           "Sale Return Reports"}
            << QStringList{"P", "S"} << false;
        QTest::newRow("no match") << "zzz" << QStringList{} << QStringList{} << false;
        // No entry matches but the sign-out row does, so the menu is not treated as empty.
        QTest::newRow("sign-out itself") << "log OUT" << QStringList{} << QStringList{} << true;
    }

    void search() {
        QFETCH(QString, text);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, colored);
        QFETCH(bool, signOut);
        auto *screen = open(new PosMoreScreen());
        screen->searchController()->setText(text);
        settle();
        const QStringList shown = titlesOf(screen->groups());
        auto *none = screen->findChild<QWidget *>(QStringLiteral("MoreNoItems"));
        // A text of blanks filters nothing: the menu shows its 21 rows and no empty note.
        if (text.trimmed().isEmpty()) {
            QCOMPARE(shown.size(), 21);
            QVERIFY(none == nullptr);
        } else {
            QCOMPARE(shown, titles);
            QCOMPARE(screen->coloredLetters(), colored);
            // The note needs both to miss: "zzz" brings it up, "log OUT" does not because sign-out
            // is still listed.
            QCOMPARE(none != nullptr, titles.isEmpty() && !signOut);
            if (titles.isEmpty() && !signOut) {
                shot(QStringLiteral("more-menu-no-match"));
            }
        }
        // Polled, because findChild still finds a removed widget until it has really been deleted.
        QTRY_COMPARE(screen->findChild<QWidget *>(QStringLiteral("MoreSignOut")) != nullptr,
                     signOut);
        // Blanks count as text here, so the clear button shows even when they filter nothing.
        QVERIFY(screen->findChild<QWidget *>(QStringLiteral("MoreSearchClear"))->isVisible());
    }

    // The rail: a letter without entries scrolls to the next that has some; after "V"
    // (View ledger) no letter up to "#" has any, so "W" does nothing.
    void railJumps() {
        // Low enough that the menu has to scroll.
        m_window.resize(1280, 420);
        auto *screen = open(new PosMoreScreen());
        QScrollBar *bar = screen->scrollArea()->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        QWidget *rail = screen->rail();
        // 27 cells, A to Z and "#". Divided as a real number so that rounding does not add up:
        // cell 16 spans 16 to 17 times the height, and 16.5 hits its middle.
        const qreal cell = qreal(rail->height()) / 27;
        // "Q" (16) has nothing: "S" comes up.
        QTest::mousePress(rail, Qt::LeftButton, {}, QPoint(rail->width() / 2, int(cell * 16.5)));
        QTest::mouseRelease(rail, Qt::LeftButton, {}, QPoint(rail->width() / 2, int(cell * 16.5)));
        // The jump is animated, so the bar is read after the animation has stopped.
        QVERIFY(QTest::qWaitFor(
            [screen] { return screen->scrollAnimation()->state() == QAbstractAnimation::Stopped; },
            2000));
        // A header near the end can lie further down than the bar can go; the bar then stops at
        // its maximum.
        QCOMPARE(bar->value(), qMin(screen->letterHeader("S")->y(), bar->maximum()));
        const int before = bar->value();
        // With A as 0, V is 21 and W is 22. The call reports false when there is nothing to scroll
        // to.
        QVERIFY(!screen->_scrollToLetter(22));
        QTest::qWait(200);  // the scroll is not to move: a bounded look
        QCOMPARE(bar->value(), before);
        QVERIFY(screen->_scrollToLetter(0));
        m_window.resize(1280, 900);
    }

    // "No" on the category alert closes it and leaves the menu.
    void categoryAlertNo() {
        auto *screen = open(new PosMoreScreen());
        // Counted with the menu open, so coming back to this number means the alert closed and the
        // menu page stayed.
        const int routes = m_navigator->count();
        const auto entries = screen->_buildEntries();
        // The index follows the order in which the entries are built, not the sorted order on
        // screen.
        entries[2].onTap();
        settle();
        auto *alert = m_navigator->topRoute()->content()->findChild<MultiActionBottomSheet *>();
        QVERIFY(alert != nullptr);
        alert->tiles()[1]->tap();
        QVERIFY(QTest::qWaitFor([this, routes] { return m_navigator->count() == routes; }, 3000));
        // An empty panel stack shows that "No" opened no screen.
        QVERIFY(panel()->stack().isEmpty());
        QVERIFY(screen->isVisible());
    }

    // Every entry opens its screen on the panel stack, or a placeholder named after it.
    void everyEntryOpens() {
        auto *screen = open(new PosMoreScreen());
        for (const PosMoreScreen::MenuEntry &entry : screen->_buildEntries()) {
            if (entry.pageName == QLatin1String("name")) {
                continue;  // the category alert, above
            }
            // Each reading is 1,000,000 after the last, and the static keeps counting from entry
            // to entry, so pushes made in quick succession do not look close together in time.
            panel()->setClock([] {
                static std::int64_t now = 0;
                return now += 1'000'000;
            });
            // Emptied before each tap, so a page found afterwards was opened by this entry and not
            // by the one before.
            panel()->reset();
            settle();
            entry.onTap();
            settle();
            // The title goes along as the message, so a failure names the entry. The checks are
            // polled because a page may arrive after the tap has returned.
            QTRY_VERIFY2(panel()->current().has_value(), qPrintable(entry.title));
            QTRY_COMPARE(panel()->current()->name, entry.pageName);
            QTRY_VERIFY(panel()->current()->screen != nullptr);
        }
        panel()->reset();
        settle();
    }

    // A refused sign-out from the menu's sheet keeps the businesses.
    void failedSignOutKeepsTheBusinesses() {
        auto *screen = open(new PosMoreScreen());
        // The refusal sits in the body: the status is 200 and success is false, so looking at the
        // status alone would take it for a sign-out.
        commontest::call(HttpMethod::post, QStringLiteral("test/home/script"),
                         {{"token", m_token.toStdString()},
                          {"status", 200},
                          {"body", {{"success", false}, {"message", "Try later"}}}});
        auto *tile = screen->findChild<ActionTileWithIcon *>(QStringLiteral("MoreSignOut"));
        tile->tap();
        settle();
        // Looked up inside the top route, which is the sheet the tap has just opened.
        QWidget *yes = m_navigator->topRoute()->content()->findChild<QWidget *>(
            QStringLiteral("MoreLogoutYes"));
        QVERIFY(yes != nullptr);
        QTest::mouseClick(yes, Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([] { return !appContainer().read(authProvider)->isLoggingOut(); },
                                5000));
        settle();
        // The list, its model and the stored token must each be intact. The three businesses are
        // those the landing test selects by id.
        QTRY_COMPARE(business()->businessList().size(), 3);
        QTRY_VERIFY(business()->businessListModel().has_value());
        QTRY_COMPARE(PrefUtils::getToken(), std::optional<QString>(m_token));
        m_navigator->topRoute()->close();
        settle();
    }

    // The switches: fallbacks shown and sent, every switch in the body, a refusal keeps
    // the local values, an accepted save re-reads this device's rights.
    void switchSave() {
        // The recorded saves are counted exactly below, first 1 and then 2, so the record has to
        // start empty.
        commontest::reset(QStringLiteral("735"));
        QVERIFY(commontest::script(QStringLiteral("735"), QStringLiteral("pos_settings"),
                                   QStringLiteral("more/pos_settings.json")));
        auto *screen = open(new CommonSetting());
        QVERIFY(QTest::qWaitFor(
            [screen] { return screen->content() == CommonSetting::Content::switches; }, 5000));
        // A row with one text has a title and no description.
        QCOMPARE(screen->rowTexts(),
                 (QList<QStringList>{{"Auto print", "Print every saved bill"},
                                     {"Party chat"},
                                     {"Collect by UPI", "Ask for the payment after the save"},
                                     {"No defaults"}}));
        QList<bool> shown;
        for (CustomToggleSwitch *toggle : screen->toggles()) {
            shown.append(toggle->currentValue());
        }
        QCOMPARE(shown, (QList<bool>{true, true, false, false}));
        // A message left from before would spoil the picture and could be mistaken for the answer
        // to the save.
        QTRY_VERIFY_WITH_TIMEOUT(snackBar().isEmpty(), widgetwaits::kTimeoutMs);
        shot(QStringLiteral("common-setting"));

        // Twice on the first: back where it was; once on the third.
        QTest::mouseClick(screen->toggles()[0], Qt::LeftButton);
        QTest::mouseClick(screen->toggles()[0], Qt::LeftButton);
        QTest::mouseClick(screen->toggles()[2], Qt::LeftButton);
        settle();
        QTRY_VERIFY(screen->toggles()[2]->currentValue());

        QVERIFY(commontest::script(QStringLiteral("735"), QStringLiteral("pos_settings/bulk"),
                                   QStringLiteral("more/bulk_refused.json"), 200, "json", 1));
        QTest::mouseClick(screen->saveButton(), Qt::LeftButton);
        // The message also tells that the save was answered, so its request can be read from the
        // record.
        QVERIFY(QTest::qWaitFor(
            [this] { return snackBar() == QStringLiteral("Switches are locked"); }, 5000));
        const ordered_json sent =
            commontest::seen(QStringLiteral("735"), QStringLiteral("pos_settings/bulk"));
        QCOMPARE(sent.size(), std::size_t(1));
        // Compared as text, so key order and number types count as well. Status 1 is on and 2 is
        // off: the switches started as on, on, off, off and the third was turned on, which gives
        // 1, 1, 1, 2.
        QCOMPARE(commontest::dump(sent[0]["body"]),
                 QStringLiteral("{\"business_id\":735,\"permissions\":["
                                "{\"permission_id\":3,\"status\":1},"
                                "{\"permission_id\":4,\"status\":1},"
                                "{\"permission_id\":11,\"status\":1},"
                                "{\"permission_id\":12,\"status\":2}]}"));
        QVERIFY(screen->isVisible());
        // The third switch still shows the user's choice and not the stored value, so the save can
        // be tried again.
        QVERIFY(screen->toggles()[2]->currentValue());

        // Counts the permission requests recorded for this device.
        const auto asks = [] {
            const ordered_json answer =
                commontest::call(HttpMethod::get, QStringLiteral("test/boot/permission-asks"),
                                 {{"deviceId", moreDevice.toStdString()}});
            return answer.value("asks", ordered_json::array()).size();
        };
        // Taken before the second save, so the wait below looks for exactly one more ask, whatever
        // came earlier.
        const std::size_t before = asks();
        // Puts a page of that name on the panel stack while the accepted save runs; the reset at
        // the end clears what is left of it.
        panel()->push(QStringLiteral("CommonSetting"), new PlaceholderPage("below"));
        settle();
        QTest::mouseClick(screen->saveButton(), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&asks, before] { return asks() == before + 1; }, 5000));
        // The save and the permission ask go out side by side: either may land first.
        QTRY_COMPARE_WITH_TIMEOUT(
            commontest::seen(QStringLiteral("735"), QStringLiteral("pos_settings/bulk")).size(),
            std::size_t(2), 5000);
        panel()->reset();
    }

    void noSwitches() {
        QVERIFY(commontest::script(QStringLiteral("735"), QStringLiteral("pos_settings"),
                                   QStringLiteral("more/pos_settings_none.json")));
        auto *screen = open(new CommonSetting());
        QVERIFY(QTest::qWaitFor(
            [screen] { return screen->content() == CommonSetting::Content::empty; }, 5000));
        // The button exists without switches too and is merely hidden, so its pointer can be used
        // here.
        QVERIFY(!screen->saveButton()->isVisible());
    }

    // The landing: an active business shows the tabs it gives back after the rights
    // refresh emptied them; status 2 or 3 the review page.
    void landing_data() {
        QTest::addColumn<qint64>("businessId");
        QTest::addColumn<int>("body");
        QTest::newRow("active") << qint64(735) << int(NewInvoiceListing::Body::tabs);
        QTest::newRow("under review") << qint64(736) << int(NewInvoiceListing::Body::review);
        QTest::newRow("suspended") << qint64(737) << int(NewInvoiceListing::Body::review);
    }

    void landing() {
        QFETCH(qint64, businessId);
        QFETCH(int, body);
        // Chosen before the landing is built, because its body depends on the status of the
        // selected business.
        select(businessId);
        auto *landing = open(new NewInvoiceListing());
        QVERIFY(QTest::qWaitFor(
            [landing, body] {
                // Both must hold at once: the content page has to be up and already show the
                // expected body.
                return landing->page() == NewInvoiceListing::Page::content &&
                       int(landing->body()) == body;
            },
            8000));
        // Still so once every load of the start has answered.
        QTest::qWait(400);  // a bounded look
        QCOMPARE(int(landing->body()), body);
        // Holds for the review rows too: the tab views and their controller are there even when
        // the tabs are not shown.
        QCOMPARE(business()->posTabViews().size(), NewInvoiceListing::tabKeys().size());
        QVERIFY(business()->posTabController() != nullptr);
        if (body == int(NewInvoiceListing::Body::review)) {
            QCOMPARE(QByteArray(landing->reviewPage()->metaObject()->className()),
                     QByteArray("BusinessUnderReview"));
        } else {
            QVERIFY(landing->tabBar()->isVisible());
            // The first tab's screen is there without a click; the next two are checked after
            // their tab has been clicked.
            QVERIFY(qobject_cast<NewInvoiceTab *>(landing->tabScreen(0)) != nullptr);
            QTest::mouseClick(
                landing->findChild<QWidget *>(QStringLiteral("LandingTab:All Invoices")),
                Qt::LeftButton);
            settle();
            QTRY_VERIFY(qobject_cast<AllInvoicesScreen *>(landing->tabScreen(1)) != nullptr);
            // The catalogue tab is the item list.
            QTest::mouseClick(landing->findChild<QWidget *>(QStringLiteral("LandingTab:") +
                                                            NewInvoiceListing::tabKeys()[2]),
                              Qt::LeftButton);
            settle();
            QTRY_COMPARE(QByteArray(landing->tabScreen(2)->metaObject()->className()),
                         QByteArray("InvoiceProductList"));
            // A later rights refresh empties the state's tabs; the landing gives them back.
            bool done = false;
            business()->pospermission(Completion<>([&done] { done = true; }));
            QVERIFY(QTest::qWaitFor([&done] { return done; }, 3000));
            // The end of the refresh does not yet mean the tabs are back, so their return to four
            // is waited for separately.
            QVERIFY(
                QTest::qWaitFor([this] { return business()->posTabViews().size() == 4; }, 3000));
            settle();
            QTRY_COMPARE(landing->body(), NewInvoiceListing::Body::tabs);
            shot(QStringLiteral("landing"));
        }
        // Undoes the row's choice, so the next one starts from 735 again.
        select(735);
    }
};

// Creates the application object and runs the slots. As the Q_OBJECT class lives in a .cpp, its
// moc file has to be included below, or the meta-object would be missing at link time.
QTEST_MAIN(MoreMenuTest)
#include "test_more_menu.moc"
