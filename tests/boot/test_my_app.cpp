/*
 * Builds the root widget in a bare window and compares its locale, navigator and theme with the
 * app-wide provider. Preferences and that provider outlive the single tests, so a test sets what
 * it relies on or puts it back. Nothing waits for the splash to move on.
 */
#include <QTest>

#include "boot/MyApp.h"
#include "boot/Splashsreen.h"
#include "core/container/ProviderContainer.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "core/theme/DarkTheme.h"
#include "core/theme/Lighttheme.h"
#include "state/CommonProvider.h"
#include "ui/NavRoute.h"
#include "ui/NavigatorKey.h"
#include "ui/TranslationScope.h"

// The root screen follows the settings provider and starts on the splash.
class MyAppTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        PrefStore::init();
        PrefStore::clear();
        // One hour, 3,600,000 ms, keeps the splash on top for the whole run, so the route count
        // stays at 1.
        Splashsreen::setBootDelay(std::chrono::milliseconds(3600 * 1000));
    }

    void takesTheStoredLanguageAsItsLocale_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("locale");
        // An empty stored language falls back to "en", while "hi" is taken as it is.
        QTest::newRow("empty text") << ""
                                    << "en";
        QTest::newRow("hindi") << "hi"
                               << "hi";
    }
    void takesTheStoredLanguageAsItsLocale() {
        QFETCH(QString, stored);
        QFETCH(QString, locale);
        // Stored before the app is built, because the locale is read right after construction with
        // no event loop turn between.
        PrefUtils::setlanguage(stored);
        QWidget window;
        // Locals are destroyed in reverse order, so the app goes before the window it was given.
        MyApp app(&window);
        QCOMPARE(appContainer().read(commonProvider)->appLocale(), locale);
        QCOMPARE(window.windowTitle(), QStringLiteral("Tandiro"));
    }

    void buildsTheNavigatorInsideATranslationScope() {
        QWidget window;
        MyApp app(&window);
        QCOMPARE(app.scope()->child(), app.navigator());
        QCOMPARE(navigatorKey.currentState(), app.navigator());
        QCOMPARE(app.navigator()->count(), 1);
        QVERIFY(qobject_cast<Splashsreen *>(app.navigator()->topRoute()->content()) != nullptr);
    }

    void followsTheCurrentTheme() {
        QWidget window;
        MyApp app(&window);
        CommonProvider *common = appContainer().read(commonProvider);
        QCOMPARE(app.theme(), Lighttheme::lighttheme());
        common->setCurrentTheme(DarkTheme::darktheme());
        QCOMPARE(app.theme(), DarkTheme::darktheme());
        // Besides checking the way back, this leaves the shared provider on the light theme.
        common->setCurrentTheme(Lighttheme::lighttheme());
        QCOMPARE(app.theme(), Lighttheme::lighttheme());
    }
};

QTEST_MAIN(MyAppTest)
#include "test_my_app.moc"
