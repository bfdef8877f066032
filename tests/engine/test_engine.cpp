/*
 * Runs an engine against a small app library built for the tests. Each case builds an Engine over
 * a window of its own, calls start and then launch, and looks at what the app or the error string
 * shows afterwards. Launch is tried only once start has succeeded, and what the app does later is
 * awaited with the event loop turning.
 */
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include "engine/Engine.h"
#include "engine/EngineView.h"
#include "engine/MethodChannel.h"

class EngineTest : public QObject {
    Q_OBJECT

private:
    // Both paths are relative: the engine resolves them against the base directory it is given, so
    // one project serves the real app folder as well as a temporary one.
    static engine::EngineProject project(const QStringList &args = {}) {
        engine::EngineProject p;
        p.assetsPath = "data/assets";
        p.appLibraryPath = "data/libapp.so";
        p.entrypointArgs = args;
        return p;
    }

private Q_SLOTS:
    void loadsTheAppAndPassesArguments() {
        QWidget window;
        // A space, non-Latin text and an empty item: splitting, a lossy encoding or a dropped
        // blank would each fail the comparison.
        const QStringList args = {"--flag", "two words", "हिन्दी", ""};
        engine::Engine engine(project(args), TEST_APP_DIR, &window);
        QString error;
        QVERIFY2(engine.start(&error), qPrintable(error));
        QVERIFY2(engine.launch(&error), qPrintable(error));
        auto *root = engine.view()->findChild<QLabel *>("testAppRoot");
        QVERIFY(root);
        QCOMPARE(root->property("args").toStringList(), args);
        QCOMPARE(engine.assetsDirectory(), QDir(TEST_APP_DIR).filePath("data/assets"));
    }

    void firstFrameCallbackRunsAfterLaunch() {
        QWidget window;
        engine::Engine engine(project(), TEST_APP_DIR, &window);
        QString error;
        QVERIFY(engine.start(&error));
        bool framed = false;
        // Registered between start and launch, so the first frame cannot come before the callback
        // is there.
        engine.onNextFrame([&] { framed = true; });
        QVERIFY(engine.launch(&error));
        // launch must return before the callback runs; the wait below turns the event loop that
        // lets it.
        QVERIFY(!framed);
        QTRY_VERIFY_WITH_TIMEOUT(framed, 1000);
    }

    void appAnswersOnItsChannel() {
        QWidget window;
        engine::Engine engine(project(), TEST_APP_DIR, &window);
        QString error;
        QVERIFY(engine.start(&error) && engine.launch(&error));
        engine::MethodChannel platform(engine.messenger(), "test/app",
                                       engine::BinaryMessenger::Side::Platform);
        QString echoed;
        platform.invokeMethod("hello", nullptr, [&](const engine::MethodResponse &r) {
            // A reply object without "echo" gives an empty string, so the wait times out instead
            // of an exception being thrown.
            echoed = QString::fromStdString(r.value.value("echo", std::string()));
        });
        QTRY_COMPARE_WITH_TIMEOUT(echoed, QStringLiteral("hello"), 1000);
    }

    void failuresAreReported_data() {
        QTest::addColumn<QString>("library");
        QTest::addColumn<bool>("failEntry");
        QTest::addColumn<QString>("expected");
        // No branch below handles "missing", so the data folder stays empty.
        QTest::newRow("missing") << "missing" << false << "is missing";
        QTest::newRow("not a library") << "garbage" << false << "cannot be loaded";
        QTest::newRow("entry fails") << "real" << true << "failed with code 3";
    }

    void failuresAreReported() {
        QFETCH(QString, library);
        QFETCH(bool, failEntry);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        QDir(dir.path()).mkpath("data");
        QString base = dir.path();
        if (library == "garbage") {
            QFile f(dir.filePath("data/libapp.so"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not an ELF file");
        } else if (library == "real") {
            base = TEST_APP_DIR;
        }
        if (failEntry) {
            qputenv("TEST_APP_FAIL", "1");
        }
        QWidget window;
        engine::Engine engine(project(), base, &window);
        QString error;
        const bool ok = engine.start(&error) && engine.launch(&error);
        // Cleared before the checks, because a failing QVERIFY leaves the function and the
        // variable would then fail later launches.
        qunsetenv("TEST_APP_FAIL");
        QVERIFY(!ok);
        QVERIFY2(error.contains(expected), qPrintable(error));
    }
};

QTEST_MAIN(EngineTest)
#include "test_engine.moc"
