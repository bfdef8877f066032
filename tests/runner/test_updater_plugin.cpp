/*
 * Drives the updater plugin through its method channel from the application's side and checks the
 * answers and the processes it starts. The installer and pkexec are small shell scripts that write
 * down the arguments they receive, so a test compares those files with what it asked for.
 * initTestCase registers the plugin and writes the installer, and the channel tests rely on both.
 * The quoting of Windows arguments and the comparison of publishers are called directly, without
 * the channel.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "engine/BinaryMessenger.h"
#include "engine/ChannelNames.h"
#include "engine/MethodChannel.h"
#include "engine/PluginRegistrar.h"
#include "runner/plugins/updater/PublisherCheck.h"
#include "runner/plugins/updater/UpdaterPlugin.h"
#include "runner/plugins/updater/WindowsCommandLine.h"

using engine::Json;

namespace {

// Compared as a list, so the order in which the switches arrive counts too.
const QStringList kSwitches{"/SILENT", "/SP-", "/NOCANCEL", "/CLOSEAPPLICATIONS",
                            "/RESTARTAPPLICATIONS"};

// A program that writes each of its arguments on a line of its own.
bool writeRecorder(const QString &path, const QString &output) {
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly)) {
        return false;
    }
    // The lines go to a .part file that is then renamed, so once the output file exists it is
    // complete. linesOf relies on this, since it waits only for the file to appear.
    script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + output.toUtf8() + ".part'\nmv '" +
                 output.toUtf8() + ".part' '" + output.toUtf8() + "'\n");
    script.close();
    return script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QStringList linesOf(const QString &path) {
    QFile file(path);
    // The program runs on its own after the call is answered, so its file may come later. If it
    // never comes the list is empty and the caller's comparison fails.
    if (!QTest::qWaitFor([&] { return file.exists(); }, 5000) || !file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QString text = QString::fromUtf8(file.readAll());
    // The last line ends in a newline too; left in place, "a\nb\n" would split into a, b and an
    // empty third entry.
    text.chop(1);
    return text.split('\n');
}

Json texts(const QStringList &list) {
    Json array = Json::array();
    for (const QString &text : list) {
        array.push_back(text.toStdString());
    }
    return array;
}

}  // namespace

class UpdaterPluginTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Declared before the registrar and the channel, which are built with its address and are
    // destroyed before it.
    engine::BinaryMessenger m_messenger;
    engine::PluginRegistrar m_registrar{"UpdaterPlugin", &m_messenger, nullptr};
    engine::MethodChannel m_app{&m_messenger, QLatin1String(engine::channels::kUpdater),
                                engine::BinaryMessenger::Side::App};
    // Where the downloaded installer would be: a folder name no shell would take kindly.
    QString m_installer;

    // Makes the asynchronous call look synchronous by running the event loop until the reply
    // handler has run. After five seconds without an answer it warns and returns a default
    // response, which the caller then checks like any other.
    engine::MethodResponse call(const QString &method, const Json &args) {
        engine::MethodResponse response;
        bool done = false;
        m_app.invokeMethod(method, args, [&](const engine::MethodResponse &r) {
            response = r;
            done = true;
        });
        if (!QTest::qWaitFor([&] { return done; }, 5000)) {
            qWarning("no answer to %s", qPrintable(method));
        }
        return response;
    }

private Q_SLOTS:
    void initTestCase() {
        runner::registerUpdaterPlugin(&m_registrar);
        // Quotes of both kinds, a semicolon, an ampersand and a command substitution: if a shell
        // ever read this path unquoted, it could run the touch and leave a file named pwned, which
        // a later test looks for.
        const QString odd = m_dir.filePath("it's \"odd\"; $(touch pwned) & more");
        QVERIFY(QDir().mkpath(odd));
        m_installer = QDir(odd).filePath("Tandiro-Setup.exe");
        QVERIFY(writeRecorder(m_installer, m_dir.filePath("direct.txt")));
    }

    void nothingHereVouchesForAWindowsInstaller() {
        const auto response =
            call("verifyInstaller", Json{{"path", m_installer.toStdString()}, {"publisher", "X"}});
        QCOMPARE(int(response.kind), int(engine::MethodResponse::Kind::Error));
        QCOMPARE(response.errorCode, QString("unsupported"));
        QVERIFY2(response.errorMessage.contains("Windows installer"),
                 qPrintable(response.errorMessage));
    }

    void badCallsAreRefused_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<QString>("code");
        QTest::newRow("no such file") << "startInstaller"
                                      << "{\"path\":\"/nowhere/x.exe\"}"
                                      << "bad_arguments";
        // The path exists but is a folder, so existence alone is not enough to be accepted.
        QTest::newRow("a folder") << "verifyInstaller"
                                  << "{\"path\":\"/tmp\"}"
                                  << "bad_arguments";
        // The word is a marker that the test replaces with real arguments, because the installer's
        // path is known only at run time.
        QTest::newRow("arguments not texts") << "startInstallerElevated"
                                             << "INSTALLER_WITH_NUMBERS"
                                             << "bad_arguments";
    }

    void badCallsAreRefused() {
        QFETCH(QString, method);
        QFETCH(QString, arguments);
        QFETCH(QString, code);
        // The path is valid here, which leaves the numbers 1 and 2 in the list as the reason for
        // the refusal.
        Json args = arguments == "INSTALLER_WITH_NUMBERS"
                        ? Json{{"path", m_installer.toStdString()}, {"arguments", {1, 2}}}
                        : Json::parse(arguments.toStdString());
        const auto response = call(method, args);
        QCOMPARE(response.errorCode, code);
        // A method the plugin does not know is answered as not implemented, which is distinct from
        // an error.
        QCOMPARE(int(call("reboot", Json::object()).kind),
                 int(engine::MethodResponse::Kind::NotImplemented));
    }

    // The path and each switch arrive as separate arguments; nothing goes through a shell.
    void theInstallerGetsItsPathAndSwitchesAsSeparateArguments() {
        const auto direct = call("startInstaller", Json{{"path", m_installer.toStdString()},
                                                        {"arguments", texts(kSwitches)}});
        QVERIFY2(direct.ok(), qPrintable(direct.errorMessage));
        // The script's "$@" leaves out the program's own name, so a direct start records the
        // switches alone.
        QCOMPARE(linesOf(m_dir.filePath("direct.txt")), kSwitches);

        // The elevated start asks pkexec, which here is a recorder first on PATH.
        const QString bin = m_dir.filePath("bin");
        QVERIFY(QDir().mkpath(bin));
        QVERIFY(writeRecorder(QDir(bin).filePath("pkexec"), m_dir.filePath("elevated.txt")));
        // The old PATH is kept behind the new folder because the recorder itself needs mv.
        qputenv("PATH", QFile::encodeName(bin) + ':' + qgetenv("PATH"));
        const auto elevated =
            call("startInstallerElevated",
                 Json{{"path", m_installer.toStdString()}, {"arguments", texts(kSwitches)}});
        QVERIFY2(elevated.ok(), qPrintable(elevated.errorMessage));
        // The recorder only writes its arguments and does not run them, so the installer's path
        // appears as the first line, ahead of the switches.
        QCOMPARE(linesOf(m_dir.filePath("elevated.txt")), QStringList{m_installer} + kSwitches);
        // The substitution would create its file in the working directory of whichever shell ran
        // it, so both the temporary folder and the test's own directory are checked.
        QVERIFY(!QFile::exists(m_dir.filePath("pwned")));
        QVERIFY(!QFile::exists("pwned"));
    }

    void windowsArgumentsAreQuotedForTheCRuntime_data() {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("switch") << "/SILENT"
                                << "/SILENT";
        QTest::newRow("empty") << ""
                               << "\"\"";
        // Backslashes that no quote follows stay single, even inside the added quotes.
        QTest::newRow("spaces") << "C:\\Users\\A B\\Temp\\Tandiro-Setup.exe"
                                << "\"C:\\Users\\A B\\Temp\\Tandiro-Setup.exe\"";
        QTest::newRow("quote") << "a\"b"
                               << "\"a\\\"b\"";
        // Backslashes before a quote are doubled and one more escapes the quote itself: two become
        // 2 x 2 + 1 = 5.
        QTest::newRow("backslashes before a quote") << "a\\\\\"b"
                                                    << "\"a\\\\\\\\\\\"b\"";
        // The last backslash is doubled, or it would escape the closing quote and the argument
        // would run on into the next.
        QTest::newRow("trailing backslash") << "C:\\A B\\"
                                            << "\"C:\\A B\\\\\"";
        QTest::newRow("shell characters") << "x & del y"
                                          << "\"x & del y\"";
    }

    void windowsArgumentsAreQuotedForTheCRuntime() {
        QFETCH(QString, argument);
        QFETCH(QString, quoted);
        QCOMPARE(runner::quoteWindowsArgument(argument), quoted);
    }

    // With a thumbprint set, only the certificate it names will do, however the signer
    // is named; without one, nothing, not even the expected name.
    void thePublisherIsTheCertificatesThumbprint_data() {
        QTest::addColumn<QString>("signerName");
        QTest::addColumn<QString>("signerThumbprint");
        QTest::addColumn<QString>("expectedThumbprint");
        QTest::addColumn<bool>("matches");
        const QString ours = QStringLiteral("0A1B2C3D4E5F60718293A4B5C6D7E8F901234567");
        QTest::newRow("the certificate") << "Tandiro" << ours << ours << true;
        // Blanks, colons and case are ignored in the expected thumbprint: both sides come down to
        // the same forty digits.
        QTest::newRow("written with blanks and colons, lower case")
            << "Tandiro" << ours << "0a 1b:2c 3d4e5f60718293a4b5c6d7e8f901234567" << true;
        // Only the first four digits differ, and the matching name does not make up for them.
        QTest::newRow("the name on another certificate")
            << "Tandiro"
            << "FFFF2C3D4E5F60718293A4B5C6D7E8F901234567" << ours << false;
        QTest::newRow("no thumbprint from the signature") << "Tandiro"
                                                          << "" << ours << false;
        QTest::newRow("a thumbprint that is no hex") << "Tandiro" << ours << "zz" << false;
        QTest::newRow("no thumbprint set: the name alone") << "Tandiro"
                                                           << ""
                                                           << "" << false;
        QTest::newRow("no thumbprint set: the name and a certificate")
            << "Tandiro" << ours << "" << false;
        QTest::newRow("no thumbprint set: another name") << "Tandir0" << ours << "" << false;
    }
    void thePublisherIsTheCertificatesThumbprint() {
        QFETCH(QString, signerName);
        QFETCH(QString, signerThumbprint);
        QFETCH(QString, expectedThumbprint);
        QFETCH(bool, matches);
        // The expected name is the same in all rows; only the signer's name and the two
        // thumbprints vary.
        QCOMPARE(runner::publisherMatches(signerName, signerThumbprint, QStringLiteral("Tandiro"),
                                          expectedThumbprint),
                 matches);
    }
};

QTEST_GUILESS_MAIN(UpdaterPluginTest)
#include "test_updater_plugin.moc"
