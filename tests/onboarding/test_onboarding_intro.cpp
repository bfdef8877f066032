/*
 * Opens the intro screen that leads to business registration and checks which pages it puts on the
 * shared panel stack. One-time setup prepares preferences, assets, translations and the screen
 * registrations; each test then gets a new navigator under the shared key. The panel, its clock,
 * the selected business and the dark flag live outside the test object, so whatever a test changes
 * there reaches the next one unless it is put back.
 */
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>

#include "boot/BusinessProviderScreens.h"
#include "components/CustomAppBar.h"
#include "components/CustomBackButton.h"
#include "components/InvoiceButtonTheme.h"
#include "core/base/AppPaths.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/i18n/TranslationService.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "onboarding/InvoiceIntroScreen.h"
#include "onboarding/InvoiceRegistrer.h"
#include "onboarding/OnboardingScreens.h"
#include "shared/OnboardingTestSupport.h"
#include "shared/WidgetWaits.h"
#include "state/AddBusinesProvider.h"
#include "ui/AppRoutes.h"
#include "ui/Navigator.h"
#include "ui/NavigatorKey.h"
#include "ui/PanelNavigationProvider.h"

namespace {

// Runs what the event loop has queued: pushes, merged notifications, deletions.
void settleIntro() {
    // One round is not enough, because handling an event can post another. Deferred deletions are
    // sent by type, as processEvents called from outside a running loop may leave them waiting.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// A clock the test moves by hand, in microseconds.
struct IntroClock {
    // Shared rather than plain, because the function handed to the panel copies the pointer:
    // moving the value here moves that clock too, and it stays readable after this object is gone.
    std::shared_ptr<std::int64_t> now = std::make_shared<std::int64_t>(1'000'000);
    PanelNavigationProvider::Clock clock() const {
        return [now = now] { return *now; };
    }
};

}  // namespace

class OnboardingIntroTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<Navigator> m_nav;

    PanelNavigationProvider *panel() { return appContainer().read(panelNavProvider); }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        PrefStore::init(m_dir.filePath("preferences.json"));
        AppPaths::setAssetsDirectory(qEnvironmentVariable("TANDIRO_ASSETS"));
        bool translated = false;
        TranslationService::instance().initialize(QStringLiteral("en"), nullptr,
                                                  [&translated] { translated = true; });
        // The translations report back through the callback, so the flag is polled before the
        // screens are registered and built.
        QTRY_VERIFY(translated);
        registerOnboardingScreens();
        BusinessProviderScreens::install(*appContainer().read(addBusinesProvider));
    }

    void init() {
        m_nav = std::make_unique<Navigator>();
        // Code that reaches the navigator through the global key finds this test's window.
        m_nav->setKey(navigatorKey);
        m_nav->resize(420, 820);
        m_nav->pushPage("/", [](QWidget *parent) { return new QWidget(parent); });
        m_nav->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_nav.get()));
    }

    void cleanup() {
        // The pages go while their window still exists and their deferred deletions run before the
        // navigator is destroyed. The second settling handles what that destruction queued.
        panel()->reset();
        settleIntro();
        m_nav.reset();
        appIsDark = false;
        settleIntro();
    }

    // The root intro is the whole module: a sign-out action and no back button; the one
    // opened to add a business is the other way round.
    void headers_data() {
        QTest::addColumn<bool>("isRoot");
        QTest::newRow("root") << true;
        QTest::newRow("adding a business") << false;
    }
    void headers() {
        QFETCH(bool, isRoot);
        InvoiceIntroScreen intro(PageType::POS, isRoot);
        QCOMPARE(intro.findChild<QWidget *>(QStringLiteral("IntroLogout")) != nullptr, isRoot);
        QCOMPARE(intro.findChild<CustomBackButton *>() != nullptr, !isRoot);
        auto *bar = intro.findChild<CustomAppBar *>();
        QVERIFY(bar);
        QCOMPARE(bar->leading() != nullptr, !isRoot);
    }

    // The arrow opens the form for a new business under "businesspage", whatever business
    // is current; a second tap within 600 ms adds nothing, a later one does.
    void startNowOpensTheFormOnce() {
        // Business 9 is made current so that a form wrongly picking it up would open as an edit
        // and fail the isEdit check below.
        MybusinessDatum current;
        current.id = 9;
        current.business_id = 9;
        current.bussiness_name = QStringLiteral("CURRENT");
        appContainer().read(addBusinesProvider)->setSelectedBusiness(current);
        IntroClock clock;
        panel()->setClock(clock.clock());
        InvoiceIntroScreen intro(PageType::POS, true);
        auto *bar = intro.findChild<InvoiceButtonTheme *>(QStringLiteral("IntroStartNow"));
        QVERIFY(bar && bar->trailing());

        // The first tap comes at 1,000,000 µs and the second at 1,300,000. That is 300 ms later,
        // inside the 600 ms window, so the stack holds one page.
        QTest::mouseClick(bar->trailing(), Qt::LeftButton);
        *clock.now += 300'000;
        QTest::mouseClick(bar->trailing(), Qt::LeftButton);
        settleIntro();
        QCOMPARE(panel()->stack().size(), 1);
        const PanelPage page = panel()->stack().first();
        QCOMPARE(page.name, QStringLiteral("businesspage"));
        auto *form = qobject_cast<InvoiceRegistrer *>(page.screen.data());
        QVERIFY(form);
        QVERIFY(!form->isEdit());
        QVERIFY(form->pageName() == PageName::BusinessAdd);

        *clock.now += 700'000;
        // The clock now reads 2,000,000 µs, 1000 ms after the first tap and 700 ms after the
        // ignored one, so the push passes whichever of them the window is counted from.
        intro.startNow();
        QCOMPARE(panel()->stack().size(), 2);
        // The panel outlives this test. Left with the hand-moved clock, it would see time standing
        // still and could refuse later pushes.
        panel()->setClock([] {
            return std::int64_t(std::chrono::duration_cast<std::chrono::microseconds>(
                                    std::chrono::steady_clock::now().time_since_epoch())
                                    .count());
        });
    }

    // Only the arrow reacts: a tap on the caption opens nothing.
    void theCaptionDoesNothing() {
        InvoiceIntroScreen intro(PageType::POS, false);
        intro.resize(420, 800);
        intro.show();
        auto *bar = intro.findChild<InvoiceButtonTheme *>(QStringLiteral("IntroStartNow"));
        QVERIFY(bar);
        // The point is 20 pixels from the left edge at mid-height, away from the trailing arrow.
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(20, bar->height() / 2));
        settleIntro();
        QVERIFY(panel()->stack().isEmpty());
    }

    // The business state's empty list opens the real intro (no root flag) on a narrow
    // window, through the route table.
    void theBusinessStateOpensTheIntro() {
        // The signed-in token and the server record being reset must be the same, since the server
        // keeps its state by token.
        PrefUtils::setToken(QStringLiteral("onboarding-intro"));
        onboardingtest::reset(QStringLiteral("onboarding-intro"));
        // The load ends once the intro it opened has gone.
        appContainer().read(addBusinesProvider)->MyBusineesList(m_nav.get(), true, QString());
        QTRY_COMPARE(panel()->stack().size(), 1);
        QCOMPARE(panel()->stack().first().name, QStringLiteral("InvoiceIntroScreen"));
        auto *intro = qobject_cast<InvoiceIntroScreen *>(panel()->stack().first().screen.data());
        QVERIFY(intro);
        QVERIFY(!intro->isRoot());
    }

    void pictures_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void pictures() {
        QFETCH(bool, dark);
        // Set before the intro is built, so that it is constructed in the wanted theme; cleanup
        // turns it off again.
        appIsDark = dark;
        InvoiceIntroScreen intro(PageType::POS, true);
        intro.resize(420, 820);
        intro.show();
        QVERIFY(QTest::qWaitForWindowExposed(&intro));
        QVERIFY(widgetwaits::drawn(&intro));
        const QString path = onboardingtest::shoot(
            &intro, dark ? QStringLiteral("intro_dark.png") : QStringLiteral("intro_light.png"));
        QVERIFY(QFile::exists(path));
    }
};

// The class is declared in a source file, so the generated moc code has to be included after it
// for the signals and slots to link.
QTEST_MAIN(OnboardingIntroTest)
#include "test_onboarding_intro.moc"
