/*
 * Runs the real start-up sequence once against a fake native side and checks that each step takes
 * effect before the next one begins. initTestCase prepares state that the steps must visibly
 * change, starts the sequence and waits for it to finish. Native calls, probe results, the
 * installed root widget and the sequence's own events all go into one log, whose order is the main
 * thing tested. The later slots look at what that single run left behind, so they depend on it and
 * on Qt Test calling them in declaration order.
 */
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include "boot/MyApp.h"
#include "boot/Splashsreen.h"
#include "boot/StartupSequence.h"
#include "core/base/SqliteEngine.h"
#include "core/connectivity/ConnectivityGuard.h"
#include "core/container/AppGlobals.h"
#include "core/gateway/HttpClientFactory.h"
#include "core/i18n/TranslationService.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "core/shell/NativeChannels.h"
#include "core/shell/NotificationStream.h"
#include "core/shell/NotificationTapListener.h"
#include "core/shell/SystemChrome.h"
#include "engine/BinaryMessenger.h"
#include "engine/ChannelNames.h"
#include "engine/MethodChannel.h"
#include "printing/WifiPrinterAutoConnect.h"
#include "storage/DeviceStorage.h"
#include "support/BootTestSupport.h"
#include "ui/NavRoute.h"
#include "ui/NavigatorKey.h"
#include "ui/PlaceholderPage.h"
#include "ui/ScreenRegistry.h"

using engine::BinaryMessenger;
using engine::MethodChannel;

namespace {

// What one step leaves behind, for the record below. Each probe is asked at every
// event of the sequence and goes into the record the first time it holds, so it
// lands inside the step that made it true.
struct Probe {
    // Text written to the log; it has to match the entry expected by
    // stepsRunInOrderEachAfterTheLast.
    QString effect;
    std::function<bool()> holds;
    // Latch: most effects last for the rest of the run, and without it they would be logged again
    // at each later event.
    bool seen = false;
};

}  // namespace

// The whole start-up, once per process as in the app: a fake native side that
// answers late, a main window, and the real steps.
class StartupSequenceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before the other slots and skips them if a check here fails, so they can
    // rely on m_sequence having been created and having reported a result.
    void initTestCase() {
        PrefStore::init();
        PrefStore::clear();
        // Stored before the file is copied below, so the copy carries them too. The start-up steps
        // read them back, and the probes wait for exactly these two values.
        PrefUtils::setlanguage(QStringLiteral("hi"));
        PrefUtils::setprimarycolor(QStringLiteral("#123456"));
        // The loopback address keeps a connection to the saved printer on this machine.
        PrefStore::setString(QStringLiteral("saved_printer_ip"), QStringLiteral("127.0.0.1"));
        // The store starts on a copy elsewhere, so its opening at start-up shows as a
        // move back to the usual file.
        QVERIFY(m_prefsDir.isValid());
        const QString copy = m_prefsDir.filePath(QStringLiteral("preferences.json"));
        QVERIFY(QFile::copy(PrefStore::filePath(), copy));
        PrefStore::init(copy);
        // Left where the steps visibly change them.
        SystemChrome::setPreferredOrientations({});
        SystemChrome::setSystemUIOverlayStyle({});
        // One hour, far longer than the tests run, so the splash is still the bottom route when
        // theRootApplicationOpensTheSplash looks for it.
        Splashsreen::setBootDelay(std::chrono::milliseconds(3600 * 1000));  // not decided here

        // The messaging core answers only after a while: the next step must wait for it.
        MethodChannel(&m_messenger, QLatin1String(engine::channels::kFirebaseCore),
                      BinaryMessenger::Side::Platform)
            .setMethodCallHandler([this](const engine::MethodCall &call, engine::MethodResult r) {
                // The call is logged on arrival and the answer 40 ms later. A step that did not
                // wait would put its "end:" entry between the two, and the log comparison would
                // fail.
                m_log << QStringLiteral("native:") + call.method;
                QTimer::singleShot(40, this, [this, r] {
                    m_log << QStringLiteral("native answered");
                    r.success(engine::Json::object());
                });
            });
        // The shell's and the notifier's native sides, also answering late.
        for (const char *channel : {engine::channels::kWindowManager, engine::channels::kSystemTray,
                                    engine::channels::kLocalNotifications}) {
            // The part after the last slash becomes the log prefix: a channel ending in
            // "/window_manager" that receives setPreventClose is logged as
            // "window_manager:setPreventClose".
            const QString name = QLatin1String(channel);
            MethodChannel(&m_messenger, name, BinaryMessenger::Side::Platform)
                .setMethodCallHandler([this, name](const engine::MethodCall &call,
                                                   engine::MethodResult r) {
                    m_log << name.section(QLatin1Char('/'), -1) + QLatin1Char(':') + call.method;
                    QTimer::singleShot(10, this, [r] { r.success(engine::Json()); });
                });
        }

        // Each condition has to be false before its own step. One that already held at the start
        // would be logged ahead of "begin:engine binding" and break the expected order. Probes
        // that turn true at the same event are logged in the order of this list.
        m_probes = {
            {"messenger bound", [this] { return NativeChannels::messenger() == &m_messenger; }},
            {"language read", [this] { return m_sequence->language() == QLatin1String("hi"); }},
            {"sqlite loaded", [] { return SqliteEngine::loaded(); }},
            {"translations hi",
             [] {
                 return TranslationService::instance().currentLanguage() == QLatin1String("hi");
             }},
            {"preferences opened",
             [] { return PrefStore::filePath() == PrefStore::defaultFilePath(); }},
            {"device folders", [] { return DeviceStorage::initialised(); }},
            {"orientations set", [] { return !SystemChrome::preferredOrientations().isEmpty(); }},
            {"colour #123456", [] { return appPrimaryColor == QLatin1String("#123456"); }},
            {"bars styled",
             [] {
                 return SystemChrome::systemUIOverlayStyle().statusBarColor ==
                        QLatin1String("#00FFFFFF");
             }},
            {"http clients made", [] { return HttpClientFactory::made(); }},
            {"printer watcher started", [] { return WifiPrinterAutoConnect::started(); }},
            {"tap listener attached", [] { return NotificationTapListener::attached(); }},
            {"watchdog started", [] { return ConnectivityGuard::instance().started(); }},
        };

        // The width matters: at 600 or more, three orientations are allowed instead of one, and
        // eachStepLeftItsMark expects three.
        m_window.resize(1280, 720);
        // Constructed with the window as parent, the layout installs itself there. It must exist
        // before the run, because setContent adds the root widget through m_window.layout().
        new QVBoxLayout(&m_window);
        m_window.layout()->setContentsMargins(0, 0, 0, 0);
        m_window.show();

        StartupHost host;
        host.messenger = &m_messenger;
        // Taken from the environment of the test run; an unset variable gives an empty string.
        host.assetsDirectory = qEnvironmentVariable("TANDIRO_ASSETS");
        host.window = &m_window;
        host.setContent = [this](QWidget *root) {
            // Called from inside the last step, so "content:MyApp" lands between that step's begin
            // and end. Adding the widget to the layout also makes it a child of m_window, which
            // the root()->window() check relies on.
            m_log << QStringLiteral("content:") + QLatin1String(root->metaObject()->className());
            m_window.layout()->addWidget(root);
        };
        // Owned by the test object through its QObject parent, so it outlives this slot. It is
        // assigned before the recorder is set, as the language probe dereferences m_sequence.
        m_sequence = new StartupSequence(host, this);
        // Probes are asked before the event itself is logged. When "end:sqlite" arrives, the
        // driver has been loaded since "begin:sqlite", so "sqlite loaded" is written first and
        // ends up inside its step.
        m_sequence->setRecorder([this](const QString &event) {
            for (Probe &probe : m_probes) {
                if (!probe.seen && probe.holds()) {
                    probe.seen = true;
                    m_log << probe.effect;
                }
            }
            m_log << event;
        });
        // Connected before run(), so that even a finish reported directly from within run() would
        // be counted.
        connect(m_sequence, &StartupSequence::finished, this, [this](bool ok) {
            ++m_finishedCalls;
            m_ok = ok;
        });
        m_sequence->run();
        // Waits for either outcome. Success is not checked here but in the first test, which can
        // print the sequence's error text.
        QVERIFY(QTest::qWaitFor([this] { return m_finishedCalls > 0; }, 10000));
    }

    // Every step's own effect, between that step's begin and end, in the start-up order.
    void stepsRunInOrderEachAfterTheLast() {
        QVERIFY2(m_ok, qPrintable(m_sequence->error()));
        // Probes supply the plain descriptions, the fake handlers the entries with a channel or
        // "native" prefix, and setContent the last one. Since the whole log is compared, an
        // additional or repeated native call during start-up fails the test as well.
        const QList<std::pair<QString, QStringList>> order = {
            {"engine binding", {"messenger bound"}},
            {"cloud messaging", {"native:initializeCore", "native answered"}},
            {"desktop shell",
             {"window_manager:setPreventClose", "system_tray:setIcon", "system_tray:setToolTip",
              "system_tray:setContextMenu"}},
            {"desktop notifier", {"local_notifications:initialize"}},
            {"stored language", {"language read"}},
            {"sqlite", {"sqlite loaded"}},
            {"translations", {"translations hi"}},
            {"preference store", {"preferences opened"}},
            {"device storage", {"device folders"}},
            {"orientations", {"orientations set"}},
            {"primary colour", {"colour #123456"}},
            {"system bars", {"bars styled"}},
            {"http clients", {"http clients made"}},
            {"wifi printer watcher", {"printer watcher started"}},
            {"notification listener", {"tap listener attached"}},
            {"connectivity watchdog", {"watchdog started"}},
            {"root application", {"content:MyApp"}},
        };
        // Flattened into the log's form: {"sqlite", {"sqlite loaded"}} becomes begin:sqlite,
        // sqlite loaded, end:sqlite.
        QStringList expected;
        for (const auto &[step, effects] : order) {
            expected << QStringLiteral("begin:") + step << effects << QStringLiteral("end:") + step;
        }
        QCOMPARE(m_log, expected);
        QCOMPARE(m_finishedCalls, 1);
        // A second run does nothing.
        m_sequence->run();
        QTest::qWait(20);  // nothing is to run: a bounded look
        QCOMPARE(m_log, expected);
    }

    // Looks at the state after the whole run, so it also notices a later step undoing what an
    // earlier one had set, which the latched probes cannot show.
    void eachStepLeftItsMark() {
        QCOMPARE(m_sequence->language(), QStringLiteral("hi"));
        QCOMPARE(TranslationService::instance().currentLanguage(), QStringLiteral("hi"));
        QCOMPARE(appPrimaryColor, QStringLiteral("#123456"));
        QVERIFY(DeviceStorage::initialised());
        QVERIFY(QDir(DeviceStorage::mediaPath()).exists());
        QVERIFY(DeviceStorage::mediaPath().startsWith(DeviceStorage::documentsPath()));
        QVERIFY(QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")));
        QVERIFY(QSqlDatabase::connectionNames().isEmpty());  // the probe closed again
        QVERIFY(WifiPrinterAutoConnect::started());
        QVERIFY(ConnectivityGuard::instance().started());
        QCOMPARE(SystemChrome::preferredOrientations().size(), 3);  // a 1280 wide window
        // The status bar colour was already matched by its probe; this adds the navigation bar
        // colour from the same style.
        const SystemUiOverlayStyle bars = SystemChrome::systemUIOverlayStyle();
        QCOMPARE(bars.navigationBarColor, QStringLiteral("#FFFFFF"));
    }

    void theRootApplicationOpensTheSplash() {
        MyApp *root = m_sequence->root();
        QVERIFY(root != nullptr);
        QCOMPARE(root->window(), &m_window);
        QCOMPARE(m_window.windowTitle(), QStringLiteral("Tandiro"));
        // The global key must lead to this root's navigator, the one the route tests below push
        // onto.
        QCOMPARE(navigatorKey.currentState(), root->navigator());
        QCOMPARE(root->navigator()->count(), 1);
        NavRoute *bottom = root->navigator()->routes().first();
        QCOMPARE(bottom->name(), QStringLiteral("/"));
        QVERIFY(qobject_cast<Splashsreen *>(bottom->content()) != nullptr);
        // The default locale is en_US although the stored language is hi: the translation language
        // and QLocale are separate settings.
        QCOMPARE(QLocale().name(), QStringLiteral("en_US"));
    }

    void namedRoutesOpenTheirScreens_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("screen");
        QTest::newRow("storage") << "/manage-storage"
                                 << "ManageStorageScreen";
        QTest::newRow("profile") << "/profile"
                                 << "ProfileTab";
        QTest::newRow("pos") << "/pos"
                             << "NewInvoiceListing";
    }
    // The rows share the navigator of the one start-up, so each must leave it with the splash
    // alone.
    void namedRoutesOpenTheirScreens() {
        QFETCH(QString, route);
        QFETCH(QString, screen);
        Navigator *navigator = m_sequence->root()->navigator();
        navigator->pushNamed(route);
        // A screen not built yet is its placeholder; a built one carries its own name.
        QWidget *content = boottest::topContent(navigator);
        QVERIFY(content != nullptr);
        auto *page = qobject_cast<PlaceholderPage *>(content);
        QCOMPARE(page != nullptr ? page->name() : content->objectName(), screen);
        // A placeholder passes only while the registry lists that screen as not built. Once the
        // screen is registered as built, still getting the placeholder is a failure.
        QVERIFY(page == nullptr || ScreenRegistry::isNotBuilt(page->name()));
        navigator->pop();
        // The route count may drop only some time after pop(), hence the wait; the next row starts
        // from a count of 1.
        QVERIFY(QTest::qWaitFor([navigator] { return navigator->count() == 1; }, 2000));
    }

    // The two rows sit on either side of the limit: 599.9 still counts as a phone with one
    // orientation, 600.0 already as a tablet with three.
    void orientationsFollowTheFirstViewsWidth_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("count");
        QTest::newRow("phone") << 599.9 << 1;
        QTest::newRow("tablet") << 600.0 << 3;
    }
    void orientationsFollowTheFirstViewsWidth() {
        QFETCH(double, width);
        QFETCH(int, count);
        const auto allowed = SystemChrome::orientationsForWidth(width);
        QCOMPARE(allowed.size(), count);
        QCOMPARE(allowed.first(), DeviceOrientation::portraitUp);
    }

    // Only present, non-empty payloads reach the tap handling; whatever it makes of
    // them, the listener stays, and a second attachment adds nothing.
    void tappedNotificationsReachTheHandlingOnce() {
        // Start-up has already attached the listener, so this attempt is refused and returns
        // false.
        QVERIFY(!NotificationTapListener::attach([](const QString &) {}));
        // The log still holds the whole start-up, so only entries added from here on are compared.
        const int before = int(m_log.size());
        NotificationStream &stream = selectNotificationStream();
        stream.add(QString());
        stream.add(std::nullopt);
        stream.add(QStringLiteral("not json"));
        stream.add(QStringLiteral(R"({"type": "chat", "sub_type": "text"})"));
        stream.add(QStringLiteral(""));
        // Five additions leave two entries: the text that is not JSON gives "tap:unreadable" and
        // the chat object "tap:logged". There is no wait before the comparison, so the stream has
        // to deliver within add().
        QCOMPARE(m_log.mid(before),
                 (QStringList{QStringLiteral("tap:unreadable"), QStringLiteral("tap:logged")}));
    }

    // Start-up once more in the same process: the device folders are set already, so it
    // stops there and never makes a second root.
    void aFailingStepStopsStartUp() {
        // The repeated steps call the same fake native handlers, which write to m_log and not to
        // this list. This slot therefore has to stay behind the tests that compare m_log.
        QStringList log;
        StartupHost host;
        host.messenger = &m_messenger;
        host.window = &m_window;
        int contents = 0;
        // Not expected to run, as the sequence stops before the root application; the counter
        // proves it.
        host.setContent = [&contents](QWidget *root) {
            ++contents;
            delete root;
        };
        StartupSequence again(host);
        again.setRecorder([&log](const QString &event) { log << event; });
        // Empty until finished is emitted, which tells "not finished yet" apart from "finished
        // with false".
        std::optional<bool> result;
        connect(&again, &StartupSequence::finished, this, [&result](bool ok) { result = ok; });
        again.run();
        QVERIFY(QTest::qWaitFor([&result] { return result.has_value(); }, 5000));
        QCOMPARE(*result, false);
        QCOMPARE(again.failedStep(), QStringLiteral("device storage"));
        QVERIFY(!again.error().isEmpty());
        // The failure entry takes the place of the step's "end:" entry, and nothing is logged
        // after it.
        QCOMPARE(log.last(), QStringLiteral("failed:device storage"));
        QVERIFY(!log.contains(QStringLiteral("begin:orientations")));
        QCOMPARE(contents, 0);
        QVERIFY(again.root() == nullptr);
    }

private:
    QTemporaryDir m_prefsDir;
    std::vector<Probe> m_probes;
    BinaryMessenger m_messenger;
    QWidget m_window;
    StartupSequence *m_sequence = nullptr;
    QStringList m_log;
    // A counter, not a flag, so that a second finished signal would show.
    int m_finishedCalls = 0;
    bool m_ok = false;
};

// Creates the application object before the test object, which is required because m_window is a
// QWidget member.
QTEST_MAIN(StartupSequenceTest)
#include "test_startup_sequence.moc"
