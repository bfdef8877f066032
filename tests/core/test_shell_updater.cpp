/*
 * Takes WindowsUpdater through whole runs against a test server, with a fake platform that records
 * instead of verifying, starting or exiting. A run downloads the file, checks its length and form,
 * has the signature verified, starts the installer, tries again elevated if that is refused, and
 * then ends the app. A step that fails for good ends the run with a text for the result callback;
 * a successful run ends in exitApplication without calling back. The updater's state is static, so
 * init sets a new platform and a thumbprint before each test. The server address and the fixtures
 * folder come from environment variables.
 */
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "core/shell/InstallerPlatform.h"
#include "core/shell/WindowsUpdater.h"

namespace {

// Verifier and launcher with set answers; records what the updater asked for.
class FakeInstallerPlatform final : public InstallerPlatform {
public:
    // Each answer holds success, message and error code. The defaults let a run go through to the
    // exit.
    Result verifyAnswer{true, {}, 0};
    Result startAnswer{true, {}, 0};
    Result elevatedAnswer{true, {}, 0};

    QStringList verified;  // "path|publisher|thumbprint"
    QList<QStringList> started;
    QList<QStringList> startedElevated;
    QList<int> exits;
    QElapsedTimer sinceStart;
    // Time from the last startInstaller to the exit; -1 while there was no exit.
    qint64 exitAfterMs = -1;

    void verifyInstaller(const QString &path, const QString &publisher, const QString &thumbprint,
                         QObject *, Done done) override {
        verified.append(path + '|' + publisher + '|' + thumbprint);
        // Answers within the call itself, so the updater goes on to the next step from inside
        // verifyInstaller. The start methods do the same.
        done(verifyAnswer);
    }
    void startInstaller(const QString &path, const QStringList &arguments, QObject *,
                        Done done) override {
        started.append(QStringList{path} + arguments);
        sinceStart.start();
        done(startAnswer);
    }
    void startInstallerElevated(const QString &path, const QStringList &arguments, QObject *,
                                Done done) override {
        startedElevated.append(QStringList{path} + arguments);
        done(elevatedAnswer);
    }
    void exitApplication(int code) override {
        // The timer runs from startInstaller only. The elevated start follows a refused normal
        // one, so it has been started in that case too. Unlike a real exit this returns, and the
        // test can look at what was recorded.
        exitAfterMs = sinceStart.elapsed();
        exits.append(code);
    }
};

// Compared as a whole list behind the path, so the order counts as well.
const QStringList kSwitches{"/SILENT", "/SP-", "/NOCANCEL", "/CLOSEAPPLICATIONS",
                            "/RESTARTAPPLICATIONS"};

QString download(const char *file) {
    // The variable has to end in a slash, as the folder name is appended directly.
    return qEnvironmentVariable("TANDIRO_TEST_SERVER") + QStringLiteral("downloads/") +
           QLatin1String(file);
}

// An unreadable fixture gives an empty array, which then differs from the downloaded bytes.
QByteArray fixture() {
    QFile file(qEnvironmentVariable("TANDIRO_FIXTURES") + "/updater/Tandiro-Setup.exe");
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// finished is kept apart from result because a run may answer with no text at all, as a second
// call during a run does.
struct Run {
    bool finished = false;
    std::optional<QString> result;
    QList<double> progress;
};

}  // namespace

class ShellUpdaterTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_temp;
    std::shared_ptr<FakeInstallerPlatform> m_platform;

    // Both callbacks hold a reference to run, so it has to live as long as the download can still
    // report.
    void start(const char *file, Run &run, QObject *context = nullptr) {
        WindowsUpdater::downloadAndInstall(
            download(file), [&run](double share) { run.progress.append(share); }, context,
            [&run](const std::optional<QString> &result) {
                run.result = result;
                run.finished = true;
            });
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_temp.isValid());
        // The installer goes to a folder of the user's own, never the shared temporary one
        // where another account could swap it between the check and the start.
        qputenv("TMPDIR", QFile::encodeName(m_temp.path()));
        // Qt takes its temporary folder on Unix from TMPDIR, so a target placed there would begin
        // with the path of m_temp.
        const QFileInfo target(WindowsUpdater::targetPath());
        QCOMPARE(target.fileName(), QStringLiteral("Tandiro-Setup.exe"));
        QVERIFY(!target.absolutePath().startsWith(m_temp.path()));
        // Writing by group or others and reading by others must all be off. Reading by the group
        // is not checked.
        QCOMPARE(QFileInfo(target.absolutePath()).permissions() &
                     (QFileDevice::WriteGroup | QFileDevice::WriteOther | QFileDevice::ReadOther),
                 QFileDevice::Permissions());
    }

    void init() {
        // Shared with the updater, so the test can change the answers and read the records while a
        // run is going on. This happens for each data row as well.
        m_platform = std::make_shared<FakeInstallerPlatform>();
        WindowsUpdater::setPlatform(m_platform);
        // Forty hex digits, the length of a SHA-1 thumbprint. The fake only records the value, so
        // any other of this form would do.
        WindowsUpdater::setExpectedThumbprint(
            QStringLiteral("0A1B2C3D4E5F60718293A4B5C6D7E8F901234567"));
    }

    // Without the publisher's thumbprint no installer is fetched, checked or started, and
    // the answer says why.
    void noThumbprintNoUpdate() {
        // A thumbprint of blanks counts as none.
        for (const QString &none : {QString(), QStringLiteral("  ")}) {
            // Clears away what another test may have left, so that the last check of the loop
            // proves nothing was fetched.
            QFile::remove(WindowsUpdater::targetPath());
            WindowsUpdater::setExpectedThumbprint(none);
            Run run;
            start("Tandiro-Setup.exe", run);
            QVERIFY(QTest::qWaitFor([&] { return run.finished; }, 5000));
            QVERIFY2(run.result && run.result->contains(QLatin1String("no publisher thumbprint")),
                     qPrintable(run.result.value_or("nothing")));
            QVERIFY(!WindowsUpdater::downloading());
            QVERIFY(m_platform->verified.isEmpty() && m_platform->started.isEmpty());
            QVERIFY(!QFileInfo::exists(WindowsUpdater::targetPath()));
        }
    }

    void failuresStopTheRunAndAreReported_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<QString>("result");
        // How often the verifier is asked. The length and the form are checked before it, so the
        // first three rows expect 0; the bad signature is its own answer and expects 1.
        QTest::addColumn<int>("verified");
        // The server announces 500 bytes but only 400 arrive, so the length is what gives this
        // file away.
        QTest::newRow("short download")
            << "short.exe" << true
            << "Update failed: Exception: Download incomplete (400 of 500 bytes)" << 0;
        QTest::newRow("error page")
            << "error-page.exe" << true
            << "Update failed: Exception: Downloaded file is not a valid .exe" << 0;
        // Only the beginning is given, as the rest of the text comes from Qt; the test therefore
        // compares with startsWith.
        QTest::newRow("missing") << "missing.exe" << true << "Update failed: Error transferring"
                                 << 0;
        QTest::newRow("bad signature")
            << "Tandiro-Setup.exe" << false
            << "Update failed: Exception: The installer is signed by \"Someone Else\"" << 1;
    }

    void failuresStopTheRunAndAreReported() {
        QFETCH(QString, file);
        QFETCH(bool, trusted);
        QFETCH(QString, result);
        QFETCH(int, verified);
        if (!trusted) {
            m_platform->verifyAnswer = {false, "The installer is signed by \"Someone Else\"", 0};
        }
        Run run;
        start(file.toLatin1().constData(), run);
        // The run is marked as going on by the time the call returns, before the event loop has
        // delivered anything.
        QVERIFY(WindowsUpdater::downloading());
        QVERIFY(QTest::qWaitFor([&] { return run.finished; }, 10000));
        QVERIFY2(run.result && run.result->startsWith(result),
                 qPrintable(run.result.value_or("nothing")));
        QVERIFY(!WindowsUpdater::downloading());
        QCOMPARE(m_platform->verified.size(), verified);
        QVERIFY(m_platform->started.isEmpty() && m_platform->startedElevated.isEmpty());
        QVERIFY(m_platform->exits.isEmpty());
    }

    void aCheckedInstallerStartsWithTheSwitchesAndTheAppEnds() {
        // An earlier download at the target path is replaced.
        QFile stale(WindowsUpdater::targetPath());
        // Five bytes of old content. The comparison with the fixture below shows that the download
        // replaces them and is not appended.
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("stale");
        stale.close();

        Run run;
        start("Tandiro-Setup.exe", run);
        // Waits for the exit and not for run.finished, which stays false in a successful run.
        QVERIFY(QTest::qWaitFor([&] { return !m_platform->exits.isEmpty(); }, 10000));
        QCOMPARE(m_platform->exits, QList<int>{0});
        // The app must not end the moment the installer is started: at least 790 ms have to pass
        // in between.
        QVERIFY2(m_platform->exitAfterMs >= 790,
                 qPrintable(QString::number(m_platform->exitAfterMs)));
        QVERIFY(!run.finished);  // the app ends instead of answering
        // Exactly one check, on the very path that is started below, with the publisher and the
        // thumbprint set in init.
        QCOMPARE(m_platform->verified,
                 QStringList({WindowsUpdater::targetPath() + QStringLiteral("|Tandiro|") +
                              WindowsUpdater::expectedThumbprint()}));
        QCOMPARE(m_platform->started,
                 QList<QStringList>({QStringList{WindowsUpdater::targetPath()} + kSwitches}));
        QVERIFY(m_platform->startedElevated.isEmpty());
        QFile installer(WindowsUpdater::targetPath());
        QVERIFY(installer.open(QIODevice::ReadOnly));
        QCOMPARE(installer.readAll(), fixture());
        QVERIFY(!run.progress.isEmpty());
        QCOMPARE(run.progress.last(), 1.0);
        // Shares run up to 1.0 and never step back.
        QVERIFY(std::is_sorted(run.progress.begin(), run.progress.end()));
    }

    void aRefusedStartIsRetriedElevated_data() {
        QTest::addColumn<bool>("elevatedOk");
        QTest::newRow("elevated start works") << true;
        QTest::newRow("elevated start refused too") << false;
    }

    void aRefusedStartIsRetriedElevated() {
        QFETCH(bool, elevatedOk);
        // 740 is the Windows code for an operation that needs elevation; 1223 below is the one for
        // a prompt the user cancelled.
        m_platform->startAnswer = {false, "The requested operation requires elevation.", 740};
        if (!elevatedOk) {
            m_platform->elevatedAnswer = {false, "The operation was canceled by the user.", 1223};
        }
        Run run;
        start("Tandiro-Setup.exe", run);
        // Ends on either outcome, so a wrong one shows in the checks below and not as a timeout.
        QVERIFY(
            QTest::qWaitFor([&] { return run.finished || !m_platform->exits.isEmpty(); }, 10000));
        // The second attempt uses the same path and the same switches as the first.
        QCOMPARE(m_platform->startedElevated,
                 QList<QStringList>({QStringList{WindowsUpdater::targetPath()} + kSwitches}));
        if (elevatedOk) {
            QCOMPARE(m_platform->exits, QList<int>{0});
        } else {
            // The result carries the message of the elevated attempt, not that of the first
            // refusal.
            QCOMPARE(run.result.value_or(""),
                     QString("Update failed: The operation was canceled by the user."));
            QVERIFY(m_platform->exits.isEmpty());
        }
    }

    void anUnsizedDownloadReportsNoProgress() {
        Run run;
        // Without an announced length there is no total to work out a share from, so the progress
        // callback stays silent. The installer is started all the same.
        start("unsized.exe", run);
        QVERIFY(
            QTest::qWaitFor([&] { return !m_platform->exits.isEmpty() || run.finished; }, 10000));
        QVERIFY2(!run.finished, qPrintable(run.result.value_or("")));
        QVERIFY(run.progress.isEmpty());
        QCOMPARE(m_platform->started.size(), 1);
    }

    void aSecondCallDuringARunReturnsNothing() {
        Run first;
        Run second;
        start("Tandiro-Setup.exe", first);
        start("Tandiro-Setup.exe", second);
        QVERIFY(QTest::qWaitFor([&] { return second.finished; }, 2000));
        // The second call is answered without a text, so it does not look like a failure, and the
        // first run goes on to its single check and start.
        QVERIFY(!second.result.has_value());
        QVERIFY(QTest::qWaitFor([&] { return !m_platform->exits.isEmpty(); }, 10000));
        QCOMPARE(m_platform->verified.size(), 1);
        QCOMPARE(m_platform->started.size(), 1);
        // The mark is taken back by the time the app is asked to exit, so it does not stay set
        // after a successful run.
        QVERIFY(!WindowsUpdater::downloading());
    }

    void badAddressesFailAtOnce() {
        Run run;
        // A file address is turned down with an error text through the same callback. No progress
        // is expected, so an empty function is passed for it.
        WindowsUpdater::downloadAndInstall("file:///etc/passwd", {}, nullptr,
                                           [&run](const std::optional<QString> &result) {
                                               run.result = result;
                                               run.finished = true;
                                           });
        QVERIFY(QTest::qWaitFor([&] { return run.finished; }, 2000));
        QVERIFY(run.result.value_or("").startsWith("Update failed: Exception: "));
        QVERIFY(!WindowsUpdater::downloading());
    }

    void readsTheAnnouncedLength_data() {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<qint64>("length");  // -1: no length
        QTest::newRow("number") << QByteArray("500") << qint64(500);
        // Blanks around the number are ignored, so " 42 " gives 42.
        QTest::newRow("padded") << QByteArray(" 42 ") << qint64(42);
        QTest::newRow("missing") << QByteArray() << qint64(-1);
        QTest::newRow("text") << QByteArray("abc") << qint64(-1);
        // Only whole numbers count: "5.0" gives no length and is not cut down to 5.
        QTest::newRow("fraction") << QByteArray("5.0") << qint64(-1);
    }

    void readsTheAnnouncedLength() {
        QFETCH(QByteArray, header);
        QFETCH(qint64, length);
        // No value is turned into -1 to fit the length column.
        QCOMPARE(WindowsUpdater::announcedLength(header).value_or(-1), length);
    }
};

QTEST_GUILESS_MAIN(ShellUpdaterTest)
#include "test_shell_updater.moc"
