/*
 * Checks where SingleInstance puts its socket and lock, and that a launch still runs when that
 * place cannot be used. Each test builds a temporary tree, points the XDG variables into it
 * through Folders and asks defaultLocation(), which follows the environment as it is at that call.
 * The resulting Location goes to a SingleInstance, whose start() reports the role. Folders
 * therefore has to exist before the first defaultLocation(). Modes and file contents are read back
 * from disk to see what a launch changed.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <unistd.h>

#include "runner/plugins/deep_links/InstanceFolder.h"
#include "runner/plugins/deep_links/SingleInstance.h"

using runner::SingleInstance;

namespace {

// The environment a launch reads its folders from, put back when the test is done.
class Folders {
public:
    // Saves the three variables before touching them. With XDG_RUNTIME_DIR removed, a test that
    // does nothing more gets the fallback under cache.
    explicit Folders(const QString &root) {
        for (const char *name : {"XDG_RUNTIME_DIR", "XDG_CACHE_HOME", "XDG_DATA_HOME"}) {
            // qgetenv returns an empty array for an unset variable and for an empty one, so
            // whether it was set is kept separately.
            m_saved.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        }
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_CACHE_HOME", QFile::encodeName(QDir(root).filePath("cache")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(QDir(root).filePath("data")));
    }
    ~Folders() {
        for (const Saved &saved : m_saved) {
            if (saved.set) {
                qputenv(saved.name, saved.value);
            } else {
                qunsetenv(saved.name);
            }
        }
    }
    // A copy would put the environment back a second time, possibly over a later change.
    Folders(const Folders &) = delete;
    Folders &operator=(const Folders &) = delete;

private:
    struct Saved {
        // Points at a string literal from the constructor's list, so it stays valid without a
        // copy.
        const char *name;
        QByteArray value;
        bool set;
    };
    QList<Saved> m_saved;
};

// Creates missing parents as well. The mode is set by chmod afterwards because the one mkpath
// gives depends on the umask; only the last folder gets it.
QString makeFolder(const QString &path, mode_t mode) {
    QDir().mkpath(path);
    ::chmod(QFile::encodeName(path).constData(), mode);
    return path;
}

// lstat does not follow a link, so a link in place of the folder would show its own mode. The mask
// drops the file type: 040700 becomes 0700. If lstat fails, the zeroed struct gives 0, which
// matches no expected mode.
mode_t modeOf(const QString &path) {
    struct stat info {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 07777;
}

// The marker text keeps a file that cannot be opened apart from an empty one.
QByteArray contents(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

}  // namespace

// Where the single instance keeps its socket and lock, and what a place planted by
// someone else does: nothing is written through it and the start goes on.
class InstancePlaceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The runtime folder only when it is the account's own and closed; else the account's
    // cache, never the shared temporary folder.
    void theFolderIsPrivate_data() {
        QTest::addColumn<QString>("runtime");  // how XDG_RUNTIME_DIR is laid out
        QTest::addColumn<bool>("usesRuntime");
        QTest::newRow("private runtime folder") << "private" << true;
        QTest::newRow("runtime folder open to others") << "open" << false;
        QTest::newRow("runtime folder is a link") << "link" << false;
        QTest::newRow("relative runtime folder") << "relative" << false;
        QTest::newRow("no runtime folder") << "unset" << false;
    }
    void theFolderIsPrivate() {
        QFETCH(QString, runtime);
        QFETCH(bool, usesRuntime);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        Folders folders(root.path());
        const QString real = makeFolder(root.filePath("run"), 0700);
        if (runtime == QLatin1String("private")) {
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(real));
        } else if (runtime == QLatin1String("open")) {
            ::chmod(QFile::encodeName(real).constData(), 0777);
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(real));
        } else if (runtime == QLatin1String("link")) {
            // The target is the same closed folder as in the private row, so being a link is the
            // only difference.
            QVERIFY(QFile::link(real, root.filePath("run-link")));
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root.filePath("run-link")));
        } else if (runtime == QLatin1String("relative")) {
            qputenv("XDG_RUNTIME_DIR", "run");
        }
        // The "unset" row matches no branch above, because Folders has already removed the
        // variable.
        const SingleInstance::Location location = SingleInstance::defaultLocation();
        // A rejected runtime folder is not a problem in itself: the fallback is found and nothing
        // is reported.
        QVERIFY2(location.problem.isEmpty(), qPrintable(location.problem));
        const QString folder = QFileInfo(location.lockFile).absolutePath();
        // The server name is a full path too, so one private folder covers both socket and lock.
        QCOMPARE(QFileInfo(location.serverName).absolutePath(), folder);
        if (usesRuntime) {
            QCOMPARE(folder, real);
        } else {
            // Nothing in the test made this folder: defaultLocation() created it, and closed it to
            // others.
            QCOMPARE(folder, root.filePath("cache/tandiro-instance"));
            QCOMPARE(modeOf(folder), mode_t(0700));
        }
        // The test's own root normally lies under the temporary folder as well, so the check looks
        // for the longer prefix and not for that folder alone.
        QVERIFY(!folder.startsWith(QDir::tempPath() + QStringLiteral("/tandiro-")));
    }

    // One instance per account and data folders: another data folder is another place.
    void otherDataFoldersAreAnotherInstance() {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        Folders folders(root.path());
        const SingleInstance::Location first = SingleInstance::defaultLocation();
        // Unchanged folders have to give the same place again, or a second launch would never meet
        // the first.
        QCOMPARE(SingleInstance::defaultLocation().lockFile, first.lockFile);
        qputenv("XDG_DATA_HOME", QFile::encodeName(root.filePath("other-data")));
        const SingleInstance::Location other = SingleInstance::defaultLocation();
        QVERIFY(other.lockFile != first.lockFile);
        QVERIFY(other.serverName != first.serverName);

        SingleInstance running(first);
        QString error;
        QCOMPARE(running.start({}, &error), SingleInstance::Role::Primary);
        // The first instance is still alive here, so both being Primary shows that the two places
        // do not touch.
        SingleInstance beside(other);
        QCOMPARE(beside.start({}, &error), SingleInstance::Role::Primary);
    }

    // A folder or lock planted in our place: reported, nothing written through it, and the
    // launch runs on its own instead of stopping.
    void aPlantedPlaceNeitherOverwritesNorStops_data() {
        QTest::addColumn<QString>("plant");
        QTest::newRow("instance folder is a link") << "folder link";
        QTest::newRow("lock is a link to another file") << "lock link";
        QTest::newRow("lock is a second name of another file") << "lock hard link";
        // Giving a file to another account takes root, so these rows exist only when the test runs
        // as root.
        if (::geteuid() == 0) {
            QTest::newRow("instance folder of another account") << "folder owner";
            QTest::newRow("lock of another account") << "lock owner";
        }
    }
    void aPlantedPlaceNeitherOverwritesNorStops() {
        QFETCH(QString, plant);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        Folders folders(root.path());
        const QString victim = root.filePath("victim");
        {
            // The scope closes the file, so its text is on disk before anything else looks at it.
            QFile file(victim);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("precious\n");
        }
        const QString cache = makeFolder(root.filePath("cache"), 0700);
        const QString folder = QDir(cache).filePath("tandiro-instance");
        // Target of the folder link. It is closed itself, so only the link can be the reason for
        // refusing, and it has to be empty at the end.
        const QString elsewhere = makeFolder(root.filePath("elsewhere"), 0700);
        if (plant == QLatin1String("folder link")) {
            QVERIFY(QFile::link(elsewhere, folder));
        } else if (plant == QLatin1String("folder owner")) {
            makeFolder(folder, 0700);
            QCOMPARE(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
        }
        // A planted folder has to be there before this call, which examines it. A planted lock can
        // only follow, since its path comes from the result.
        SingleInstance::Location location = SingleInstance::defaultLocation();
        // A bad folder is noticed while the place is worked out: problem is filled and there is no
        // lock path. A bad lock is not noticed yet and is left for start() to meet.
        if (plant.startsWith(QLatin1String("folder"))) {
            QVERIFY(!location.problem.isEmpty());
            QVERIFY(location.lockFile.isEmpty());
        } else {
            QVERIFY2(location.problem.isEmpty(), qPrintable(location.problem));
            if (plant == QLatin1String("lock link")) {
                QVERIFY(QFile::link(victim, location.lockFile));
            } else if (plant == QLatin1String("lock hard link")) {
                // A hard link is no symbolic link: it looks like a plain file, yet writing to it
                // would change the victim's contents.
                QCOMPARE(::link(QFile::encodeName(victim).constData(),
                                QFile::encodeName(location.lockFile).constData()),
                         0);
            } else {
                QFile file(location.lockFile);
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write("theirs\n");
                file.close();
                QCOMPARE(::chown(QFile::encodeName(location.lockFile).constData(), 65534, 65534),
                         0);
            }
        }
        // Read through the planted lock: the victim's text for the two links, "theirs" for the
        // lock of another account. After both launches it has to be the same.
        const QByteArray before =
            location.lockFile.isEmpty() ? QByteArray() : contents(location.lockFile);
        SingleInstance instance(location);
        QString error;
        QCOMPARE(instance.start({}, &error), SingleInstance::Role::Primary);
        // A second launch is not stopped either: it too runs.
        SingleInstance second(location);
        QCOMPARE(second.start({}, &error), SingleInstance::Role::Primary);
        QCOMPARE(contents(victim), QByteArray("precious\n"));
        QVERIFY(QDir(elsewhere).isEmpty());
        if (!location.lockFile.isEmpty()) {
            QCOMPARE(contents(location.lockFile), before);
            // A refused lock means no socket either: nothing may appear at the server's path.
            QVERIFY(!QFileInfo::exists(location.serverName));
        }
    }

    // Our own fallback folder left open by an older run is closed again before use.
    void anOwnOpenFolderIsClosed() {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        Folders folders(root.path());
        const QString folder = makeFolder(root.filePath("cache/tandiro-instance"), 0777);
        QString why;
        // Asked before defaultLocation(), because that call changes the mode: 0777 here, 0700
        // afterwards. isPrivate() only judges and gives its reason in why.
        QVERIFY(!runner::instancefolder::isPrivate(folder, &why));
        QVERIFY(why.contains(QLatin1String("open to other accounts")));
        const SingleInstance::Location location = SingleInstance::defaultLocation();
        QVERIFY2(location.problem.isEmpty(), qPrintable(location.problem));
        QCOMPARE(modeOf(folder), mode_t(0700));
    }
};

// No window is opened here, so the main without a GUI application is enough and the test runs
// without a display.
QTEST_GUILESS_MAIN(InstancePlaceTest)
#include "test_instance_place.moc"
