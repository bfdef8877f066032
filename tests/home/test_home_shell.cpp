/*
 * Drives the home shell in a real window against a test server, from the first sign-in through
 * pane layouts, back actions and sign-outs to an account without a business. Qt Test runs the
 * slots in declaration order, and they share one window, navigator, panel stack, stored session
 * and exit counter, so many tests start from what the one before left open. signIn stores a
 * session and opens the shell, waitForRoot polls until its boot has chosen a root, and settle runs
 * queued work before anything is measured. Server answers are scripted per token, which keeps the
 * accounts apart.
 */
#include <QDir>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>
#include <QVBoxLayout>

#include "auth/AuthProvider.h"
#include "components/CustomAppBar.h"
#include "components/CustomBackButton.h"
#include "components/HeaderServices.h"
#include "components/PanelPageScope.h"
#include "core/base/AppPaths.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "core/realtime/SocketIoOptions.h"
#include "core/realtime/SocketManager.h"
#include "home/BottomBar.h"
#include "home/ForceUpdateScreen.h"
#include "home/HomeRoutes.h"
#include "home/LoginScreen.h"
#include "home/NoAuthorized.h"
#include "home/ShellPanes.h"
#include "restaurant/floor/RestaurantScreens.h"
#include "shared/CommonTestSupport.h"
#include "shared/WidgetWaits.h"
#include "state/AddBusinesProvider.h"
#include "state/PermissionProvider.h"
#include "ui/AppRoutes.h"
#include "ui/NavRoute.h"
#include "ui/Navigator.h"
#include "ui/NavigatorKey.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/PellumoLoadingOverlay.h"
#include "ui/PlaceholderPage.h"
#include "ui/ScreenNotices.h"
#include "ui/ScreenRegistry.h"

using nlohmann::ordered_json;

namespace {

// The UUID makes each token new, so the scripts and the recorded requests that the test server
// looks up by token do not mix with those of another account or an earlier run.
QString uniqueToken(const QString &prefix) {
    return prefix + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// A root screen with the header bar, as the dashboard will have it.
class HeaderedRoot final : public QWidget {
public:
    HeaderedRoot() {
        // startsWithTheOverlayThenTheDashboard recognises the dashboard root by this object name.
        setObjectName(QStringLiteral("HeaderedRoot"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(
            new CustomAppBar(new CustomBackButton(), {.title = QStringLiteral("Home")}));
        column->addStretch(1);
    }
};

// A pushed page with a header and a field whose text shows whether it kept its state.
class FormPage final : public QWidget {
public:
    // With leadingOnWide false the header drops its leading part on a wide window, which
    // widePanesShowTheTopPage checks by giving only its second page true. The layout makes the
    // page the parent of header and field, so both pointers are valid just as long as the page
    // lives.
    explicit FormPage(const QString &name, bool leadingOnWide = false) {
        setObjectName(name);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        header = new CustomAppBar(new CustomBackButton(),
                                  {.title = name, .backbuttonshowintablet = leadingOnWide});
        column->addWidget(header);
        field = new QLineEdit(this);
        column->addWidget(field);
        column->addStretch(1);
    }
    CustomAppBar *header;
    QLineEdit *field;
};

// Builds the permission answer for one business with one module, id "1", in which each listed
// sub-module is allowed. For {"5"} the inner permission is {"5": {"allow": true, "status": true}}.
ordered_json staffRights(const QString &businessId, const QStringList &subModules) {
    // Starting from object() keeps an empty list as {} rather than null; the "none allowed" row of
    // rootChoice_data sends exactly that.
    ordered_json permission = ordered_json::object();
    for (const QString &id : subModules) {
        permission[id.toStdString()] = {{"allow", true}, {"status", true}};
    }
    // The array() calls fix the two lists as arrays of one object each.
    // moduleIdAsNumberIsNotModuleOne relies on this shape when it reaches the module id through
    // [0].
    return {
        {"success", true},
        {"data",
         {{"pos_sub_modules", ordered_json::object()},
          {"permission",
           ordered_json::array(
               {{{"business_id", businessId.toStdString()},
                 {"module",
                  ordered_json::array(
                      {{{"module_id", "1"}, {"status", 1}, {"permission", permission}}})}}})}}}};
}

// Sets body as what the permission route answers for this token, so it has to run before the
// rights are fetched. The result is true only when the server confirms with a true status;
// is_object() is tested first because value() throws on anything else.
bool scriptRights(const QString &token, const ordered_json &body) {
    const ordered_json answer = commontest::call(
        HttpMethod::post, QStringLiteral("test/boot/script"),
        {{"token", token.toStdString()}, {"route", "permission"}, {"status", 200}, {"body", body}});
    return answer.is_object() && answer.value("status", false);
}

}  // namespace

class HomeShellTest : public QObject {
    Q_OBJECT

private:
    QWidget m_window;
    // Created in initTestCase as a child of m_window, which therefore owns it.
    Navigator *m_navigator = nullptr;
    // Counts calls of the replaced exit action. It is not reset between tests, so later ones
    // compare against a value taken at their start.
    int m_exits = 0;

    ProviderContainer &container() { return appContainer(); }
    PanelNavigationProvider *panel() { return container().read(panelNavProvider); }
    AddBusinesProvider *business() { return container().read(addBusinesProvider); }
    PermissionProvider *rights() { return container().read(permissionProvider); }

    // Finds the shell only while it is the top route. Under a sheet, a dialog or the sign-in
    // screen this returns null, so a test has to close what it opened before the next one asks for
    // the shell.
    BottomBar *shell() {
        NavRoute *top = m_navigator->topRoute();
        return top != nullptr ? qobject_cast<BottomBar *>(top->content()) : nullptr;
    }

    // Signs an account in the way the sign-in paths leave it, and opens the shell.
    BottomBar *signIn(const QString &token, bool newLogin, bool staff = false) {
        // The stored session and the socket's token are set before gotoBottomBar, so the shell
        // never opens with the previous account's values. The result is null if something other
        // than a shell ends up on top once the queued calls have run.
        PrefUtils::setToken(token);
        PrefUtils::setdeviceId(token + QStringLiteral("-device"));
        PrefUtils::setUserId(QStringLiteral("7"));
        if (staff) {
            // Only the staff sign-in calls this; secondAccountStartsClean then expects
            // isLinkedDevice() to hold.
            PrefUtils::setType();
        }
        SocketManager::instance().setAuthToken(token);
        AppRoutes::gotoBottomBar(m_navigator, newLogin);
        widgetwaits::runQueued();
        return shell();
    }

    // Both conditions are needed: the boot has to be over and the recorded root has to be the
    // expected one. While no root is recorded, lastRoot() is empty and equals no kind. A timeout
    // gives false, so callers wrap the call in QVERIFY.
    bool waitForRoot(BottomBar::RootScreen kind) {
        return QTest::qWaitFor(
            [kind] { return BottomBar::bootDone() && BottomBar::lastRoot() == kind; }, 8000);
    }

    // Saves a picture of the window for a person to look at; it is compared with nothing. A
    // failing QVERIFY leaves only this helper: the test is marked as failed, but its caller runs
    // on.
    void render(const QString &name) {
        QVERIFY(widgetwaits::laidOut(&m_window));
        const QString dir = QStringLiteral(TANDIRO_HOME_SHOTS);
        QDir().mkpath(dir);
        QVERIFY(m_window.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png")));
    }

    // What a push, a pop or a click queued, and the layouts they asked for.
    void settle() {
        // The queued calls come first because they are what asks for new layouts; applying layouts
        // before them would leave the old widths and visibility in place for the checks that
        // follow.
        widgetwaits::runQueued();
        widgetwaits::applyLayouts();
    }

private Q_SLOTS:
    void initTestCase() {
        // Retries after 50 to 200 ms let a dropped socket come back well inside the waits of 5 to
        // 8 seconds used below. The options are set before the first signIn hands the socket its
        // token.
        SocketIoOptions fast;
        fast.reconnectionDelay = 50;
        fast.reconnectionDelayMax = 200;
        fast.timeout = 3000;
        SocketManager::setOptions(fast);
        PrefStore::init();
        // Drops what an earlier run stored, so that the first test begins without a session.
        PrefStore::clear();
        AppPaths::setAssetsDirectory(qEnvironmentVariable("TANDIRO_ASSETS"));
        installNoticePresenter();
        registerHomeScreens();
        registerRestaurantScreens();
        installHomeServices();
        // The dashboard key builds the simple headered widget, so the shell tests need only a
        // header with a back button and not a full dashboard.
        ScreenRegistry::add<ScreenKey::NewInvoiceDashboard>(
            [](const ScreenKey::NewInvoiceDashboard &) { return new HeaderedRoot(); });
        // Exiting only counts here, since really leaving would end the test run. The lambda holds
        // this object, which is why cleanupTestCase empties the function again.
        BottomBar::exitApplication() = [this] { ++m_exits; };
        m_window.resize(1280, 720);
        auto *layout = new QVBoxLayout(&m_window);
        layout->setContentsMargins(0, 0, 0, 0);
        m_navigator = new Navigator(&m_window);
        m_navigator->setKey(navigatorKey);
        layout->addWidget(m_navigator);
        // This first route stays at the bottom for the whole run. The route counts below include
        // it: 2 means this page and one screen above it.
        m_navigator->pushPage(QStringLiteral("/"), [](QWidget *) {
            return new PlaceholderPage(QStringLiteral("Splashsreen"));
        });
        m_window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_window));
    }

    // A stored sign-in: the overlay while the account is set up, then the dashboard.
    void startsWithTheOverlayThenTheDashboard() {
        const QString token = uniqueToken(QStringLiteral("home-first"));
        BottomBar *home = signIn(token, false);
        QVERIFY(home != nullptr);
        // Checked straight after signIn, which runs queued calls but does not wait for the server,
        // so the account is still being set up at this point.
        QVERIFY(home->loadingOverlay()->isVisible());
        QCOMPARE(home->loadingOverlay()->message(), QStringLiteral("Setting up your account"));
        QVERIFY(waitForRoot(BottomBar::RootScreen::dashboard));
        // The businesses are waited for on their own: a finished boot with a chosen root says
        // nothing here about the state of the business list.
        QVERIFY(QTest::qWaitFor(
            [this] { return business()->businessFetchState() == BusinessFetchState::loaded; },
            8000));
        settle();
        QVERIFY(!home->loadingOverlay()->isVisible());
        QVERIFY(home->rootScreen()->isVisible());
        QCOMPARE(home->rootScreen()->objectName(), QStringLiteral("HeaderedRoot"));
        // Nothing open: the detail pane invites to connect.
        QVERIFY(home->rightPanel()->isVisible());
        render(QStringLiteral("shell-1280-empty"));

        // Every stock page of the start-up asks for one shop: the business's business_id
        // (its record id differs), as the refresh does.
        const auto shopsAsked = [&token] {
            // Reads back the stock_list requests the server has recorded for this token. Without a
            // "requests" entry the list is empty, which the wait below takes as not yet asked.
            const ordered_json answer =
                commontest::call(HttpMethod::get, QStringLiteral("test/catalogue/seen"),
                                 {{"token", token.toStdString()}, {"route", "stock_list"}});
            QStringList shops;
            for (const ordered_json &request : answer.value("requests", ordered_json::array())) {
                shops << commontest::text(request["query"]["shop_id"]);
            }
            return shops;
        };
        // At least one request must have arrived first; with none, the comparison below would
        // match two empty lists and prove nothing.
        QVERIFY(QTest::qWaitFor([&] { return !shopsAsked().isEmpty(); }, 8000));
        settle();
        QCOMPARE(business()->selectedBusinessId(), QStringLiteral("57"));
        // The expected list is as long as the recorded one and filled with "57", so three requests
        // have to read 57, 57, 57 and one differing shop fails the test.
        QCOMPARE(shopsAsked(), QStringList(shopsAsked().size(), QStringLiteral("57")));
    }

    // Two pages at 1280: the master at 36 %, only the top page shown, the handle moves the
    // split within its bounds.
    void widePanesShowTheTopPage() {
        BottomBar *home = shell();
        auto *first = new FormPage(QStringLiteral("first"));
        auto *second = new FormPage(QStringLiteral("second"), true);
        // The panel stack takes the pages from here on. Both are left open at the end, because
        // headerBackClosesPagesThenOffersExit begins with these two.
        panel()->push(QStringLiteral("first"), first);
        panel()->push(QStringLiteral("second"), second);
        settle();
        QCOMPARE(home->masterPane()->width(), 461);  // 1280 x 0.36 = 460.8
        // The detail pane gets what the master leaves, less 16 pixels between the two: 1280 - 461
        // - 16 = 803.
        QCOMPARE(home->detailPane()->width(), 1280 - 461 - 16);
        QVERIFY(second->isVisible());
        QVERIFY(!first->isVisible());
        QVERIFY(!home->rightPanel()->isVisible());
        // Pushed pages carry no back button of the header on a wide window.
        QVERIFY(!second->header->backButton()->isVisible());
        QVERIFY(second->header->leading()->isVisible());
        QVERIFY(!first->header->showsLeading());
        render(QStringLiteral("shell-1280-two-pages"));

        ResizeHandle *handle = home->resizeHandle();
        // The grip is in the handle's own coordinates, so the same point works again after the
        // handle has moved. The first drag adds 60 to 461 and gives 521; the second asks for 521 +
        // 900 = 1421 and is held at 1280 - 400 = 880.
        const QPoint grip(8, handle->height() / 2);
        QTest::mousePress(handle, Qt::LeftButton, {}, grip);
        QTest::mouseMove(handle, grip + QPoint(60, 0));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(60, 0));
        settle();
        QCOMPARE(home->masterPane()->width(), 521);
        QTest::mousePress(handle, Qt::LeftButton, {}, grip);
        QTest::mouseMove(handle, grip + QPoint(900, 0));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(900, 0));
        settle();
        QCOMPARE(home->masterPane()->width(), 880);  // W - 400
        // The width belongs to the top page: popping brings back the default.
        first->field->setText(QStringLiteral("kept"));
    }

    // The root's header back button closes the pages, then offers to leave.
    void headerBackClosesPagesThenOffersExit() {
        // Starts with the two pages and the text "kept" from the test before. Each of the first
        // two clicks takes one page off, and the third, with the stack empty, opens the exit sheet
        // as a new modal route.
        BottomBar *home = shell();
        auto *header = home->rootScreen()->findChild<CustomAppBar *>();
        QVERIFY(header != nullptr);
        QVERIFY(header->backButton()->isVisible());
        QCOMPARE(panel()->stack().size(), 2);
        QTest::mouseClick(header->backButton(), Qt::LeftButton);
        settle();
        QCOMPARE(panel()->stack().size(), 1);
        auto *first = dynamic_cast<FormPage *>(panel()->stack().first().screen.data());
        QVERIFY(first != nullptr && first->isVisible());
        QCOMPARE(first->field->text(), QStringLiteral("kept"));
        // The 880 from dragging went with the second page, so the first page is back at 36 % of
        // 1280, rounded to 461.
        QCOMPARE(home->masterPane()->width(), 461);
        QTest::mouseClick(header->backButton(), Qt::LeftButton);
        settle();
        QVERIFY(panel()->stack().isEmpty());
        const int routes = m_navigator->count();
        QTest::mouseClick(header->backButton(), Qt::LeftButton);
        settle();
        QCOMPARE(m_navigator->count(), routes + 1);
        NavRoute *sheet = m_navigator->topRoute();
        QVERIFY(sheet->isModal());
        QVERIFY(sheet->content()->findChild<QWidget *>(QStringLiteral("ExitSheet")) != nullptr);
        render(QStringLiteral("shell-1280-exit-sheet"));
        QTest::mouseClick(sheet->content()->findChild<QWidget *>(QStringLiteral("ExitSheetCancel")),
                          Qt::LeftButton);
        settle();
        QCOMPARE(m_navigator->count(), routes);
        QCOMPARE(m_exits, 0);
        // The system back action with nothing open: the sheet again, the shell stays.
        QVERIFY(!m_navigator->maybePop());
        settle();
        QCOMPARE(m_navigator->count(), routes + 1);
        QTest::mouseClick(m_navigator->topRoute()->content()->findChild<QWidget *>(
                              QStringLiteral("ExitSheetExit")),
                          Qt::LeftButton);
        QCOMPARE(m_exits, 1);
        // Since exiting only counts, the sheet is still the top route after the click. It is
        // closed by hand so that shell() finds the shell again in the next test.
        m_navigator->topRoute()->close();
        settle();
    }

    // Below 450 the same pages are layers of one column; they keep their state across
    // the switch and back.
    void narrowWindowShowsLayers() {
        BottomBar *home = shell();
        auto *first = new FormPage(QStringLiteral("first"));
        auto *second = new FormPage(QStringLiteral("second"));
        panel()->push(QStringLiteral("first"), first);
        panel()->push(QStringLiteral("second"), second);
        settle();
        second->field->setText(QStringLiteral("typed wide"));
        // The resize must not rebuild the pages: the text typed at 1280 is read back at 400 from
        // the same widget, which now has the full window width instead of a share of it.
        m_window.resize(400, 720);
        settle();
        QVERIFY(home->mobileLayout());
        QVERIFY(home->edgeSwipe()->isVisible());
        QVERIFY(!home->masterPane()->isVisible());
        QVERIFY(second->isVisible());
        QVERIFY(!first->isVisible());
        QVERIFY(!home->rootScreen()->isVisible());
        QCOMPARE(second->width(), 400);
        QCOMPARE(second->field->text(), QStringLiteral("typed wide"));
        // Narrow: the caller's leading part, never the header's own button.
        QVERIFY(second->header->leading()->isVisible());
        QVERIFY(!second->header->backButton()->isVisible());
        render(QStringLiteral("shell-400-two-pages"));
        // The two pops go through the layers one at a time, second to first and first to root, and
        // leave the stack empty for the tests that follow.
        panel()->pop();
        settle();
        QVERIFY(first->isVisible());
        panel()->pop();
        settle();
        QVERIFY(home->rootScreen()->isVisible());
        render(QStringLiteral("shell-400-root"));
        m_window.resize(1280, 720);
        settle();
        QVERIFY(!home->mobileLayout());
    }

    // Narrow, a mandatory update is a page of the panel stack. Every back request there
    // (the system back, which the shell hands to the panel stack, and the headers' back
    // action) ends the application and leaves the page up.
    void narrowMandatoryUpdateStays() {
        BottomBar *home = shell();
        m_window.resize(400, 720);
        settle();
        QVERIFY(home->mobileLayout());
        // A precondition, not the result under test: the provider already has to report a
        // mandatory update, or the page shown next would not be the one that refuses to close.
        QVERIFY(container().read(authProvider)->isUpdateMandatory());
        ForceUpdateScreen::present(home);
        settle();
        auto *page = home->findChild<ForceUpdateScreen *>();
        QVERIFY(page != nullptr && page->isVisible());
        render(QStringLiteral("shell-400-mandatory-update"));
        const int exits = m_exits;
        // False means that no route was popped. The shell passes the request on, and the page
        // answers it by exiting, hence one more exit with the page still in place.
        QVERIFY(!m_navigator->maybePop());
        settle();
        QCOMPARE(m_exits, exits + 1);
        // back is a stored function, so it is tested for being set before it is called. Its false
        // result and the second exit show that the headers' back action treats the page as the
        // system back does.
        QVERIFY(HeaderServices::current().back);
        QVERIFY(!HeaderServices::current().back());
        settle();
        QCOMPARE(m_exits, exits + 2);
        QCOMPARE(panel()->stack().size(), 1);
        QVERIFY(page->isVisible());
        // The mandatory form of the page must not have its "later" button at all; a hidden one
        // would still be found here and fail the check.
        QVERIFY(page->findChild<QWidget *>(QStringLiteral("ForceUpdateLater")) == nullptr);
        // The app goes on only through the update or an exit; the test takes the page away.
        panel()->pop();
        settle();
        QVERIFY(panel()->stack().isEmpty());
        m_window.resize(1280, 720);
        settle();
    }

    // A companion takes the master pane from the root screen while its owner is open; a
    // module page replaces the root screen and, narrow, covers it.
    void companionAndModulePages() {
        BottomBar *home = shell();
        auto *owner = new FormPage(QStringLiteral("owner"));
        auto *companion = new FormPage(QStringLiteral("companion"));
        panel()->push(QStringLiteral("owner"), owner);
        settle();
        // The companion is tied to a page that is already on the stack, so the owner is pushed and
        // settled first. The companion itself is no stack entry: the single pop below ends both
        // and gives the master pane back to the root screen.
        QVERIFY(panel()->setMasterCompanion(owner, companion));
        settle();
        QVERIFY(companion->isVisible());
        QVERIFY(owner->isVisible());
        QVERIFY(!home->rootScreen()->isVisible());
        QVERIFY(home->masterPane()->isAncestorOf(companion));
        QVERIFY(PanelPageScope::isPushedOf(companion));
        panel()->pop();
        settle();
        QVERIFY(home->rootScreen()->isVisible());

        auto *module = new FormPage(QStringLiteral("module"));
        // setRoot replaces the root and adds nothing to the stack. That is why back() further
        // down, with no page open, has the module itself to close and returns true.
        panel()->setRoot(module, QStringLiteral("module"));
        settle();
        QVERIFY(module->isVisible());
        QVERIFY(!home->rootScreen()->isVisible());
        // The module page is not a pushed page: its header has the back button.
        QVERIFY(!PanelPageScope::isPushedOf(module));
        QVERIFY(module->header->backButton()->isVisible());
        m_window.resize(400, 720);
        settle();
        QVERIFY(module->isVisible());
        QVERIFY(!home->rootScreen()->isVisible());
        QVERIFY(panel()->back());
        settle();
        QVERIFY(home->rootScreen()->isVisible());
        m_window.resize(1280, 720);
        settle();
    }

    // Two shells at once: the newer shows content one frame after it is made; when it
    // closes, the older takes its pages back.
    void secondShellTakesOverAndHandsBack() {
        BottomBar *older = shell();
        auto *page = new FormPage(QStringLiteral("kept"));
        panel()->push(QStringLiteral("kept"), page);
        settle();
        page->field->setText(QStringLiteral("alive"));
        NavRoute *route =
            m_navigator->pushPage(QString(), [](QWidget *) { return new BottomBar(false); });
        auto *newer = qobject_cast<BottomBar *>(route->content());
        QVERIFY(newer != nullptr);
        // Pushing the route does not move the pages yet. Until the queued handover has run in
        // settle, the older shell is still the active one and the newer shell has no content.
        QCOMPARE(BottomBar::activeShell(), older);
        settle();
        QCOMPARE(BottomBar::activeShell(), newer);
        QVERIFY(newer->isAncestorOf(page));
        QVERIFY(page->isVisible());
        route->close();
        // The handback does not happen within close(), so it is polled for. Reading "alive"
        // afterwards proves that the page widget itself moved between the shells and was not made
        // again.
        QVERIFY(QTest::qWaitFor([older] { return BottomBar::activeShell() == older; }, 2000));
        settle();
        QVERIFY(older->isAncestorOf(page));
        QVERIFY(page->isVisible());
        QCOMPARE(page->field->text(), QStringLiteral("alive"));
        panel()->pop();
        settle();
    }

    void edgeSwipe_data() {
        // The pace of a row is its distance over steps times stepMs. "short and fast" covers 40 px
        // in 2 x 5 = 10 ms and counts as a swipe; "short and slow" covers the same 40 px in 4 x
        // 120 = 480 ms and does not.
        QTest::addColumn<int>("startX");
        QTest::addColumn<int>("distance");
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("stepMs");
        QTest::addColumn<bool>("goesBack");
        QTest::newRow("far from the edge") << 20 << 120 << 6 << 40 << true;
        QTest::newRow("at 24 px, far") << 24 << 100 << 5 << 40 << true;
        // This gesture is both long and fast, so only its start, one pixel further in than the row
        // above, can be the reason that it does not go back.
        QTest::newRow("at 25 px never") << 25 << 200 << 5 << 5 << false;
        QTest::newRow("short and fast") << 5 << 40 << 2 << 5 << true;
        QTest::newRow("short and slow") << 5 << 40 << 4 << 120 << false;
    }

    void edgeSwipe() {
        QFETCH(int, startX);
        QFETCH(int, distance);
        QFETCH(int, steps);
        QFETCH(int, stepMs);
        QFETCH(bool, goesBack);
        // Declared before the host so that it outlives the detector, whose callback holds a
        // reference to it.
        int backs = 0;
        QWidget host;
        host.resize(400, 300);
        auto *detector = new EdgeSwipeBackDetector([&backs] { ++backs; }, &host);
        detector->resize(400, 300);
        auto *screen = new QWidget();
        detector->layers()->setLayers({{screen, true}});
        detector->setSwipeEnabled(true);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QPoint at(startX, 150);
        // The events go to the screen inside the detector, not to the detector itself, because
        // that is where a finger lands: the swipe has to be noticed over a child widget.
        QTest::mousePress(screen, Qt::LeftButton, {}, at);
        // The pace is in the events' times, so a busy machine does not change it.
        for (int i = 1; i <= steps; ++i) {
            // Even integer steps towards the end point: the first row moves from 20 through 40,
            // 60, 80, 100 and 120 to 140.
            QTest::mouseMove(screen, QPoint(startX + distance * i / steps, 150), stepMs);
        }
        QTest::mouseRelease(screen, Qt::LeftButton, {}, QPoint(startX + distance, 150));
        QCOMPARE(backs, goesBack ? 1 : 0);
        // Disabled, it watches nothing.
        detector->setSwipeEnabled(false);
        // From 2 px over nearly 200 px, this would be a swipe by the rows above, so an unchanged
        // count is due to the detector being off.
        QTest::mousePress(screen, Qt::LeftButton, {}, QPoint(2, 150));
        QTest::mouseMove(screen, QPoint(200, 150));
        QTest::mouseRelease(screen, Qt::LeftButton, {}, QPoint(200, 150));
        QCOMPARE(backs, goesBack ? 1 : 0);
    }

    void paneWidths_data() {
        // In the stored and fixedDetail columns -1 means that no value is given; paneWidths turns
        // it into an empty optional.
        QTest::addColumn<qreal>("width");
        QTest::addColumn<qreal>("stored");
        QTest::addColumn<qreal>("fixedDetail");
        QTest::addColumn<qreal>("master");
        QTest::newRow("1280, nothing stored") << 1280.0 << -1.0 << -1.0 << 460.8;
        // A detail of 380 would leave the master up to 900, which is over the bound of W - 400, so
        // 880 is expected.
        QTest::newRow("1280, fixed detail 380") << 1280.0 << -1.0 << 380.0 << 880.0;
        // Here W - 400 is only 200, less than the 310 minimum, and the minimum wins; the stored
        // 500 has no effect. At 700 the upper bound is 300, so the same holds there.
        QTest::newRow("600, whatever is stored") << 600.0 << 500.0 << -1.0 << 310.0;
        QTest::newRow("700, below the minimum") << 700.0 << 100.0 << -1.0 << 310.0;
        QTest::newRow("1280, stored wins over fixed") << 1280.0 << 500.0 << 380.0 << 500.0;
    }

    void paneWidths() {
        QFETCH(qreal, width);
        QFETCH(qreal, stored);
        QFETCH(qreal, fixedDetail);
        QFETCH(qreal, master);
        const auto given = [](qreal v) { return v < 0 ? std::nullopt : std::optional<qreal>(v); };
        // The result is not rounded: 460.8 is expected here, while the pane itself measures 461.
        // QCOMPARE compares floating-point values with a tolerance, so the product need not match
        // to the last bit.
        QCOMPARE(PaneWidths::master(width, given(stored), given(fixedDetail)), master);
    }

    // A refused sign-out leaves everything of the session in place.
    void failedSignOutKeepsTheBusinesses() {
        const QString token = PrefUtils::getToken().value_or(QString());
        // The refusal comes with HTTP status 200 and success false, so the sign-out has to judge
        // the body and not just the status.
        commontest::call(HttpMethod::post, QStringLiteral("test/home/script"),
                         {{"token", token.toStdString()},
                          {"status", 200},
                          {"body", {{"success", false}, {"message", "Try later"}}}});
        // Kept until reset: left by a failure, it would refuse every later sign-out.
        const auto forget = qScopeGuard([&token] {
            commontest::call(HttpMethod::post, QStringLiteral("test/home/reset"),
                             {{"token", token.toStdString()}});
        });
        // Never shown and without a parent: it is made only to open its sign-out dialog, and is
        // deleted by hand once the dialog's route has been closed.
        auto *noAuth = new NoAuthorized();
        noAuth->_showLogoutDialog();
        settle();
        QWidget *yes =
            m_navigator->topRoute()->content()->findChild<QWidget *>(QStringLiteral("LogoutYes"));
        QVERIFY(yes != nullptr);
        QTest::mouseClick(yes, Qt::LeftButton);
        // The provider's flag falls when the refused request is over; only then do the checks
        // below tell whether the session was kept.
        QVERIFY(QTest::qWaitFor([] { return !appContainer().read(authProvider)->isLoggingOut(); },
                                5000));
        settle();
        QCOMPARE(toString(business()->businessFetchState()), toString(BusinessFetchState::loaded));
        QCOMPARE(business()->businessList().size(), 3);
        QCOMPARE(PrefUtils::getToken(), std::optional<QString>(token));
        QVERIFY(BottomBar::bootDone());
        // The dialog stays for another try.
        QVERIFY(
            m_navigator->topRoute()->content()->findChild<QWidget *>(QStringLiteral("LogoutYes")));
        m_navigator->topRoute()->close();
        delete noAuth;
        settle();
    }

    // Sign out, then a staff account allowed only the tables: it lands on the floor and
    // nothing of the first account remains.
    void secondAccountStartsClean() {
        BottomBar *first = shell();
        // A QPointer turns null when its widget is destroyed, so the test can ask about the old
        // root after the sign-out without touching freed memory.
        const QPointer<QWidget> firstRoot = first->rootScreen();
        const QString firstBusiness = business()->selectedBusinessId();
        QVERIFY(!firstBusiness.isEmpty());
        auto *noAuth = new NoAuthorized();
        noAuth->_showLogoutDialog();
        settle();
        QTest::mouseClick(
            m_navigator->topRoute()->content()->findChild<QWidget *>(QStringLiteral("LogoutYes")),
            Qt::LeftButton);
        QVERIFY(QTest::qWaitFor(
            [this] {
                NavRoute *top = m_navigator->topRoute();
                return top && qobject_cast<LoginScreen *>(top->content()) != nullptr;
            },
            5000));
        delete noAuth;
        settle();
        // What the sign-out reset left.
        QCOMPARE(toString(business()->businessFetchState()), toString(BusinessFetchState::initial));
        QVERIFY(business()->businessList().isEmpty());
        QVERIFY(!business()->selectedBusiness());
        QVERIFY(!rights()->rightsLoaded());
        QVERIFY(panel()->stack().isEmpty());
        QVERIFY(!BottomBar::lastRoot());
        QVERIFY(firstRoot.isNull() || !firstRoot->isVisible());
        QCOMPARE(PrefUtils::getToken(), std::nullopt);
        QCOMPARE(PrefStore::keys(), QStringList{QStringLiteral("last_delete_sync")});

        const QString staff = uniqueToken(QStringLiteral("home-staff"));
        // The rights are scripted before signIn because the shell reads them while it boots.
        // Sub-module "5" alone is what leads a staff account to the tables.
        QVERIFY(scriptRights(staff, staffRights(QStringLiteral("57"), {QStringLiteral("5")})));
        BottomBar *second = signIn(staff, false, true);
        QVERIFY(second != nullptr && second != first);
        QVERIFY(second->loadingOverlay()->isVisible());
        QVERIFY(waitForRoot(BottomBar::RootScreen::tables));
        settle();
        // One shell above the first route: the sign-in page and the first shell are gone.
        QCOMPARE(m_navigator->count(), 2);
        QVERIFY(firstRoot.isNull());
        QWidget *floor = second->rootScreen();
        QVERIFY(floor != nullptr);
        // The class is compared by its meta-object name, so the test need not know the floor
        // screen's type.
        QCOMPARE(QString::fromLatin1(floor->metaObject()->className()),
                 QStringLiteral("RestroTable"));
        QVERIFY(second->rootScreen()->isVisible());
        QCOMPARE(business()->selectedBusinessId(), QStringLiteral("57"));
        QVERIFY(BottomBar::isLinkedDevice());
        QVERIFY(rights()->rightsLoaded());
        render(QStringLiteral("shell-1280-tables"));
    }

    void rootChoice_data() {
        QTest::addColumn<bool>("staff");
        QTest::addColumn<QString>("business");
        QTest::addColumn<QStringList>("allowed");
        QTest::addColumn<int>("root");
        const int dashboard = int(BottomBar::RootScreen::dashboard);
        // All rows but the first are staff. Exactly one of "5" and "6" leads to that screen; both
        // together, or another right such as "10", lead to the dashboard.
        QTest::newRow("not linked") << false << "57" << QStringList{"5"} << dashboard;
        QTest::newRow("only tables")
            << true << "57" << QStringList{"5"} << int(BottomBar::RootScreen::tables);
        QTest::newRow("only kitchen")
            << true << "57" << QStringList{"6"} << int(BottomBar::RootScreen::kitchen);
        QTest::newRow("tables and kitchen") << true << "57" << QStringList{"5", "6"} << dashboard;
        QTest::newRow("only new sale") << true << "57" << QStringList{"10"} << dashboard;
        // Nothing in any business: the no-rights page, whose header signs out, rather than
        // an empty dashboard without a sign-out.
        QTest::newRow("none allowed")
            << true << "57" << QStringList{} << int(BottomBar::RootScreen::noAuthorized);
        // Business 42 grants the tables just as the "only tables" row does, yet the dashboard is
        // expected: the state of the selected business counts before its rights.
        QTest::newRow("suspended business") << true << "42" << QStringList{"5"} << dashboard;
    }

    // The root choice against rights read from the server, on the shell's business state.
    void rootChoice() {
        QFETCH(bool, staff);
        QFETCH(QString, business);
        QFETCH(QStringList, allowed);
        QFETCH(int, root);
        // This is the staff session left by secondAccountStartsClean. Each row sets a new answer
        // for the same token and then resets the provider, so that rights from the row before
        // cannot decide the result.
        const QString token = PrefUtils::getToken().value_or(QString());
        QVERIFY(scriptRights(token, staffRights(business, allowed)));
        rights()->resetPermissionState();
        QSignalSpy loaded(rights(), &PermissionProvider::changed);
        bool done = false;
        rights()->getSinglepermission(PrefUtils::getdeviceId().value_or(QString()), true, nullptr,
                                      Completion<bool>([&done](bool) { done = true; }));
        QVERIFY(QTest::qWaitFor([&done] { return done; }, 5000));
        // Without this reset the next wait would see the true left by the first request and return
        // before the module catalogue is loaded.
        done = false;
        rights()->ensureModuleCatalogLoaded(nullptr, Completion<>([&done] { done = true; }));
        QVERIFY(QTest::qWaitFor([&done] { return done; }, 5000));
        // Selects the row's business by its business_id, which may be missing and is therefore
        // tested before use. The local QString named business hides the method, hence
        // this->business().
        for (const MybusinessDatum &listed : this->business()->businessList()) {
            if (listed.business_id && QString::number(*listed.business_id) == business) {
                this->business()->setSelectedBusiness(listed);
            }
        }
        QCOMPARE(int(BottomBar::_resolveRoot(*rights(), *this->business(), staff)), root);
    }

    void moduleIdAsNumberIsNotModuleOne() {
        // The sub-module stays allowed but sits under module "4" in place of "1", so it must give
        // a staff device nothing. The same rights without the staff flag still lead to the
        // dashboard.
        const QString token = PrefUtils::getToken().value_or(QString());
        ordered_json body = staffRights(QStringLiteral("57"), {QStringLiteral("5")});
        // Rights without module 1 at all: the staff device may not use the point of sale.
        body["data"]["permission"][0]["module"][0]["module_id"] = "4";
        QVERIFY(scriptRights(token, body));
        rights()->resetPermissionState();
        bool done = false;
        rights()->getSinglepermission(PrefUtils::getdeviceId().value_or(QString()), true, nullptr,
                                      Completion<bool>([&done](bool) { done = true; }));
        QVERIFY(QTest::qWaitFor([&done] { return done; }, 5000));
        QCOMPARE(int(BottomBar::_resolveRoot(*rights(), *business(), true)),
                 int(BottomBar::RootScreen::noAuthorized));
        QCOMPARE(int(BottomBar::_resolveRoot(*rights(), *business(), false)),
                 int(BottomBar::RootScreen::dashboard));
        // The open shell follows: the not-authorised page becomes its root.
        QVERIFY(waitForRoot(BottomBar::RootScreen::noAuthorized));
        settle();
        QVERIFY(shell()->rootScreen()->isVisible());
        // As the shell's root (not a refused screen's stand-in) its Back leaves the app.
        const int exits = m_exits;
        auto *back =
            shell()->rootScreen()->findChild<QWidget *>(QStringLiteral("NoAuthorizedBack"));
        QVERIFY(back != nullptr);
        QTest::mouseClick(back, Qt::LeftButton);
        QCOMPARE(m_exits, exits + 1);
        render(QStringLiteral("shell-1280-no-authorized"));
        m_window.resize(400, 720);
        settle();
        render(QStringLiteral("shell-400-no-authorized"));
        m_window.resize(1280, 720);
        settle();
    }

    // The server ends the session: a pushed "logout" leaves the sign-in screen alone
    // above the first route, with the session reset.
    void pushedLogoutResetsTheSession() {
        const QString token = PrefUtils::getToken().value_or(QString());
        // The logout event can only reach a connected client, so the server has to report exactly
        // one connection for this token before the event is sent.
        QVERIFY(QTest::qWaitFor(
            [&token] {
                const ordered_json seen =
                    commontest::call(HttpMethod::get, QStringLiteral("test/socket/seen"),
                                     {{"token", token.toStdString()}});
                return seen.is_object() && seen.value("connected", 0) == 1;
            },
            5000));
        commontest::call(HttpMethod::post, QStringLiteral("test/socket/emit"),
                         {{"token", token.toStdString()}, {"event", "logout"}});
        QVERIFY(QTest::qWaitFor(
            [this] {
                NavRoute *top = m_navigator->topRoute();
                return top && qobject_cast<LoginScreen *>(top->content()) != nullptr;
            },
            5000));
        settle();
        QCOMPARE(m_navigator->count(), 2);
        QCOMPARE(toString(business()->businessFetchState()), toString(BusinessFetchState::initial));
        QVERIFY(!rights()->rightsLoaded());
        QVERIFY(!BottomBar::bootDone());
        QCOMPARE(PrefUtils::getToken(), std::nullopt);
    }

    // The server refuses the session at its check: the sign-in screen goes on top of the
    // screens, the session is reset.
    void refusedSessionPutsSignInOnTop() {
        BottomBar *home = signIn(uniqueToken(QStringLiteral("expired")), false);
        QVERIFY(home != nullptr);
        QVERIFY(QTest::qWaitFor(
            [this] {
                NavRoute *top = m_navigator->topRoute();
                return top && qobject_cast<LoginScreen *>(top->content()) != nullptr;
            },
            8000));
        settle();
        // First route, shell and sign-in screen make 3. Unlike after a pushed logout, where 2
        // remain, the shell stays underneath, and the next line finds it at index 1.
        QCOMPARE(m_navigator->count(), 3);
        QVERIFY(qobject_cast<BottomBar *>(m_navigator->routes().at(1)->content()) == home);
        QCOMPARE(PrefUtils::getToken(), std::nullopt);
        QVERIFY(!BottomBar::bootDone());
        QVERIFY(business()->businessList().isEmpty());
    }

    // An account without a business on a phone-sized window: the intro is a panel page,
    // and the back action offers to leave instead of closing it.
    void introOnTopOffersExit() {
        const QString token = uniqueToken(QStringLiteral("home-empty"));
        // Scripted before the sign-in so that the first fetch of the businesses already gets the
        // empty list.
        commontest::call(HttpMethod::post, QStringLiteral("test/business/script"),
                         {{"token", token.toStdString()},
                          {"route", "my_bussinesses"},
                          {"fixture", "business_state/businesses_empty.json"},
                          {"times", 0}});
        // The window is narrow before the shell is made, so the intro opens in the mobile layout
        // from the start.
        m_window.resize(400, 720);
        settle();
        BottomBar *home = signIn(token, true);
        QVERIFY(home != nullptr);
        QVERIFY(QTest::qWaitFor(
            [this] {
                // The stack may still be empty while this polls, so the current entry is tested
                // before its name is read.
                const auto top = panel()->current();
                return top && top->name == QStringLiteral("InvoiceIntroScreen");
            },
            8000));
        settle();
        QCOMPARE(toString(business()->businessFetchState()), toString(BusinessFetchState::empty));
        QVERIFY(home->_introOnTop());
        // With the swipe left on, a drag from the edge could be a second way back past the intro,
        // beside the back action tested next.
        QVERIFY(!home->edgeSwipe()->swipeEnabled());
        const int routes = m_navigator->count();
        QVERIFY(!m_navigator->maybePop());
        settle();
        QCOMPARE(m_navigator->count(), routes + 1);
        QWidget *sheet = m_navigator->topRoute()->content();
        // findChild looks only at descendants, so the route's content is also compared itself in
        // case it is the sheet.
        QVERIFY(sheet->objectName() == QStringLiteral("ExitSheet") ||
                sheet->findChild<QWidget *>(QStringLiteral("ExitSheet")) != nullptr);
        render(QStringLiteral("shell-400-exit-sheet"));
        m_navigator->topRoute()->close();
        settle();
        QCOMPARE(panel()->stack().size(), 1);
        QCOMPARE(panel()->stack().first().name, QStringLiteral("InvoiceIntroScreen"));
        m_window.resize(1280, 720);
        settle();
    }

    // The stored function holds a pointer to this test object; emptying it keeps anything that
    // runs later from calling into a destroyed object.
    void cleanupTestCase() { BottomBar::exitApplication() = {}; }
};

QTEST_MAIN(HomeShellTest)
#include "test_home_shell.moc"
