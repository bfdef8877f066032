/*
 * Runs the built Tandiro program as a child process and judges it from outside, by its exit
 * status, exit code and error output. The program and its libraries come from the folder named in
 * TANDIRO_BIN, so that variable must be set before the tests run. One test waits for a line of
 * output before it signals the process; another copies an incomplete set of files to a temporary
 * folder and starts the program there.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

QString binDir() {
    return qEnvironmentVariable("TANDIRO_BIN");
}

// Waits until the process has written the given text to its error output.
bool waitForOutput(QProcess &process, const QByteArray &text, QByteArray &seen, int ms) {
    return QTest::qWaitFor(
               [&] {
                   // Output is added to what came before, so a text split over two reads is still
                   // found. An ended process stops the wait early, and the check after the wait
                   // then decides whether the text had come.
                   seen += process.readAllStandardError();
                   return seen.contains(text) || process.state() == QProcess::NotRunning;
               },
               ms) &&
           seen.contains(text);
}

}  // namespace

class StartupTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void opensTheWindowAndExitsInOrder_data() {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }

    void opensTheWindowAndExitsInOrder() {
        QFETCH(int, signalNumber);
        QProcess tandiro;
        tandiro.start(QDir(binDir()).filePath("Tandiro"), {"--some", "two words"});
        QVERIFY(tandiro.waitForStarted());
        QByteArray seen;
        QVERIFY2(waitForOutput(tandiro, "main window shown", seen, 30000), seen.constData());
        // The session ending, or Ctrl+C, takes the same road as the tray's Exit.
        ::kill(static_cast<pid_t>(tandiro.processId()), signalNumber);
        QVERIFY(tandiro.waitForFinished(15000));
        // A process killed by a signal's default action is reported as CrashExit, so NormalExit
        // shows that the signal was handled.
        QCOMPARE(tandiro.exitStatus(), QProcess::NormalExit);
        QCOMPARE(tandiro.exitCode(), 0);
    }

    // The first library, or the body it loads after the splash has painted.
    void missingAppLibraryEndsWithCodeOne_data() {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QByteArrayList>("told");
        // The first column is what gets copied, and the error output must contain all the texts in
        // the second.
        QTest::newRow("first library") << QStringList{"Tandiro", "libtandiro_engine.so"}
                                       << QByteArrayList{"application library", "missing"};
        QTest::newRow("body") << QStringList{"Tandiro", "libtandiro_engine.so",
                                             "libtandiro_channels.so", "data/libapp.so"}
                              << QByteArrayList{"application library", "app_body",
                                                "cannot be loaded"};
    }

    void missingAppLibraryEndsWithCodeOne() {
        QFETCH(QStringList, files);
        QFETCH(QByteArrayList, told);
        QTemporaryDir dir;
        // QFile::copy creates no folders, so data must exist before data/libapp.so is copied.
        QVERIFY(QDir(dir.path()).mkpath("data"));
        for (const QString &file : files) {
            QVERIFY2(QFile::copy(QDir(binDir()).filePath(file), dir.filePath(file)),
                     qPrintable(file));
        }
        QFile::setPermissions(dir.filePath("Tandiro"),
                              QFile::permissions(QDir(binDir()).filePath("Tandiro")));
        QProcess tandiro;
        tandiro.start(dir.filePath("Tandiro"), {});
        QVERIFY(tandiro.waitForFinished(15000));
        QCOMPARE(tandiro.exitStatus(), QProcess::NormalExit);
        QCOMPARE(tandiro.exitCode(), 1);
        const QByteArray err = tandiro.readAllStandardError();
        for (const QByteArray &text : told) {
            QVERIFY2(err.contains(text), err.constData());
        }
    }

    void executableIsNotLinkedAgainstTheApp() {
        QProcess ldd;
        ldd.start("ldd", {QDir(binDir()).filePath("Tandiro")});
        QVERIFY(ldd.waitForFinished(10000));
        const QByteArray out = ldd.readAllStandardOutput();
        // Without this check an ldd that printed nothing would pass the next one.
        QVERIFY(out.contains("libtandiro_engine.so"));
        QVERIFY2(!out.contains("libapp"), out.constData());
    }
};

QTEST_GUILESS_MAIN(StartupTest)
#include "test_startup.moc"
