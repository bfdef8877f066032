/*
 * Starts the app through the splash with stored preferences, then compares the business state with
 * the requests the server recorded. The preferences must be written before the splash opens, and
 * the list is waited for because it arrives after the home shell is on screen.
 */
#include <QTest>

#include "core/container/ProviderContainer.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "home/BottomBar.h"
#include "state/AddBusinesProvider.h"
#include "support/BootTestSupport.h"
#include "support/SplashHarness.h"

using nlohmann::ordered_json;

// A signed-in start on an account with three businesses, the first inactive, and the
// third remembered from the last run: the home shell loads the list, the remembered one
// becomes current and its dashboard figures come in.
class SplashBusinessesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // A token of its own lets the server's record be narrowed to this run.
        m_token = boottest::unique(QStringLiteral("businesses"));
        PrefStore::init();
        PrefStore::clear();
        PrefUtils::setToken(m_token);
        PrefUtils::setdeviceId(boottest::unique(QStringLiteral("device")));
        PrefUtils::setLastSelectedBusinessId(QStringLiteral("63"));
    }

    void theRememberedBusinessBecomesCurrentWithItsFigures() {
        bool signedIn = false;
        // A splash that times out gives null, which the cast passes on, so this check covers both
        // cases.
        QVERIFY(qobject_cast<BottomBar *>(m_app.openSplash(&signedIn)) != nullptr);
        QVERIFY(signedIn);

        AddBusinesProvider *business = appContainer().read(addBusinesProvider);
        QVERIFY(QTest::qWaitFor(
            [business] { return business->businessFetchState() == BusinessFetchState::loaded; },
            5000));
        QCOMPARE(business->businessList().size(), 3);
        QCOMPARE(business->selectedBusinessId(), QStringLiteral("63"));
        // Not waited for: the figures must be in by the time the list counts as loaded.
        QVERIFY(business->posDashboard().has_value());
        QCOMPARE(business->posDashboard()->data->total_products, std::optional<qint64>(312));
        QVERIFY(!business->posDashboardLoading());

        const ordered_json asked =
            boottest::get(QStringLiteral("api/test/business/seen?route=billing_analytics&token=") +
                          m_token)["requests"];
        // A single request shows that no other business was asked for before 63 became current.
        QCOMPARE(asked.size(), 1u);
        QCOMPARE(QString::fromStdString(asked[0]["params"]["businessId"]), QStringLiteral("63"));
    }

private:
    QString m_token;
    // Built with the test object, before initTestCase() fills the preferences; the splash itself
    // opens only in openSplash().
    SplashHarness m_app;
};

QTEST_MAIN(SplashBusinessesTest)
#include "test_splash_businesses.moc"
