/*
 * Runs the real dashboard widget in a test window against scripted server replies. Set-up stores a
 * token made for this run and files the scripts under the same token, which is how the app's own
 * requests meet the replies meant for them. It then loads the businesses and checks that one is
 * selected before any dashboard is built. The test scripts one broken reply for each of the two
 * lists, waits for both failures, then presses one Retry after the other and waits for rows.
 */
#include <QLabel>
#include <QTest>
#include <QUuid>
#include <QVBoxLayout>

#include "boot/AppScreens.h"
#include "components/LoadFailed.h"
#include "core/base/AppPaths.h"
#include "core/container/ProviderContainer.h"
#include "core/i18n/TranslationProvider.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "dashboard/DashboardLists.h"
#include "dashboard/NewInvoiceDashboard.h"
#include "home/HomeRoutes.h"
#include "shared/BillsTestSupport.h"
#include "shared/BusinessTestSupport.h"
#include "state/AddBusinesProvider.h"
#include "ui/Navigator.h"
#include "ui/NavigatorKey.h"
#include "ui/PlaceholderPage.h"
#include "ui/ScreenNotices.h"

using nlohmann::ordered_json;

// The dashboard's recent bills and dues when their replies cannot be read: a failure with
// Retry in place of an empty list, and Retry loads them again. One bad row costs only
// itself (tests/state), so only a reply whose frame breaks gets here.
class DashboardFailedListsTest : public QObject {
    Q_OBJECT

    QWidget m_window;
    Navigator *m_navigator = nullptr;
    // Shared key of the run: PrefUtils hands it to the app, and the script calls name it, so both
    // must use the same value.
    QString m_token;

    AddBusinesProvider *business() { return appContainer().read(addBusinesProvider); }

    // Null stands for both "not there" and "there but hidden", so the test can use one call to
    // wait for a failure and to check that it has gone.
    static LoadFailed *shownFailure(QWidget *root, const char *name) {
        auto *failed = root->findChild<LoadFailed *>(QString::fromLatin1(name));
        return failed && failed->isVisible() ? failed : nullptr;
    }
    // A QVERIFY that fails in here returns only from this helper. The test slot runs on to its
    // next wait, though the failure is already recorded.
    static void clickRetry(LoadFailed *failed) {
        QVERIFY(failed != nullptr);
        QWidget *retry = failed->findChild<QWidget *>(QStringLiteral("retryLoad"));
        QVERIFY(retry != nullptr);
        QTest::mouseClick(retry, Qt::LeftButton, {}, retry->rect().center());
    }

private Q_SLOTS:
    void initTestCase() {
        PrefStore::init();
        PrefStore::clear();
        AppPaths::setAssetsDirectory(qEnvironmentVariable("TANDIRO_ASSETS"));
        installNoticePresenter();
        bool english = false;
        TranslationProvider::instance().changeLanguage(
            QStringLiteral("en"), nullptr, Completion<>([&english] { english = true; }));
        QVERIFY(QTest::qWaitFor([&english] { return english; }, 5000));
        registerAppScreens();
        installHomeServices();
        m_token =
            QStringLiteral("dash-failed-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        PrefUtils::setToken(m_token);
        PrefUtils::setdeviceId(QStringLiteral("dash-failed-device"));
        QVERIFY(businesstest::script(
            m_token, QStringLiteral("my_bussinesses"),
            {.fixture = QStringLiteral("business_state/businesses.json"), .times = 0}));

        m_window.resize(1280, 900);
        auto *layout = new QVBoxLayout(&m_window);
        layout->setContentsMargins(0, 0, 0, 0);
        m_navigator = new Navigator(&m_window);
        m_navigator->setKey(navigatorKey);
        layout->addWidget(m_navigator);
        // A bottom page, so that the dashboard is pushed over something as it would be in the app.
        m_navigator->pushPage(QStringLiteral("/"), [](QWidget *) {
            return new PlaceholderPage(QStringLiteral("Splashsreen"));
        });
        m_window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_window));
        bool done = false;
        // The flag only tells that the load has ended, whatever its result. The check on
        // selectedBusinessId below is what decides whether the set-up worked.
        business()->MyBusineesList(nullptr, false, {},
                                   Completion<bool>([&done](bool) { done = true; }));
        QVERIFY(QTest::qWaitFor([&done] { return done; }, 5000));
        QVERIFY(!business()->selectedBusinessId().isEmpty());
    }

    void retryAfterAnUnreadableReply() {
        // Both replies break where no row is: the page count and the total are no numbers.
        QVERIFY(billstest::script(
            m_token, QStringLiteral("bills"),
            {.body = ordered_json{{"status", true},
                                  {"message", "Bills fetched"},
                                  {"data", {{"bills", ordered_json::array()}, {"page", "one"}}}}}));
        QVERIFY(commontest::scriptFor(
            "business", m_token, QStringLiteral("due-list"),
            {.body = ordered_json{
                 {"success", true}, {"total", "many"}, {"data", ordered_json::array()}}}));
        // Built only after both scripts are in place, so its first loads meet them. The page
        // factory hands over this same object, which lets the test look inside the page the
        // navigator shows.
        auto *dashboard = new NewInvoiceDashboard(true);
        m_navigator->pushPage(QStringLiteral("dashboard"),
                              [dashboard](QWidget *) { return dashboard; });
        QTRY_VERIFY_WITH_TIMEOUT(shownFailure(dashboard, "DashboardBillsFailed") != nullptr, 8000);
        QTRY_VERIFY_WITH_TIMEOUT(shownFailure(dashboard, "DashboardDuesFailed") != nullptr, 8000);
        QCOMPARE(shownFailure(dashboard, "DashboardBillsFailed")->message(),
                 QStringLiteral("Failed to load bills"));
        QCOMPARE(shownFailure(dashboard, "DashboardDuesFailed")->message(),
                 QStringLiteral("Failed to load dues"));
        // The section itself must stay up: the failure belongs inside it and does not replace it.
        QVERIFY(dashboard->duesSection()->isVisible());
        // The empty-list picture is not what shows.
        for (QWidget *child : dashboard->findChildren<QWidget *>()) {
            // Matched by class name through the meta object, so the type's header is not needed
            // here.
            if (child->inherits("Nodata")) {
                QVERIFY(!child->isVisible());
            }
        }

        // Retry reads them again; the server answers as usual this time.
        clickRetry(shownFailure(dashboard, "DashboardBillsFailed"));
        // Both halves matter: rows in a view still hidden behind the failure, or a visible view
        // with no rows, would not be a recovery.
        QTRY_VERIFY_WITH_TIMEOUT(
            dashboard->billsView()->isVisible() && dashboard->billsView()->count() > 0, 8000);
        QVERIFY(shownFailure(dashboard, "DashboardBillsFailed") == nullptr);
        // The dues failure must still be standing after the bills have recovered. Had it gone,
        // shownFailure would give null and clickRetry would fail.
        clickRetry(shownFailure(dashboard, "DashboardDuesFailed"));
        QTRY_VERIFY_WITH_TIMEOUT(
            dashboard->duesView()->isVisible() && dashboard->duesView()->count() > 0, 8000);
        QVERIFY(shownFailure(dashboard, "DashboardDuesFailed") == nullptr);
    }
};

// The class is declared in a .cpp file, so its moc output has to be included after it for the
// slots to be found.
QTEST_MAIN(DashboardFailedListsTest)
#include "test_dashboard_failed_lists.moc"
