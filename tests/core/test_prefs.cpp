/*
 * Tests the preference store, the typed accessors of PrefUtils above it and the cache that keeps
 * large server replies in files of their own. PrefStore is one store for the whole process, so
 * opening it again on the same path stands in for the next start of the app and shows what really
 * reached the disk. Each test begins with an empty folder. The program also has a second role:
 * started with --writer it rewrites the store without end, and one test kills such a child to
 * check that the file stays whole.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "core/preferences/ReplyCache.h"

namespace {

using Json = nlohmann::ordered_json;

// Child mode: rewrite the store as fast as possible until killed. It says so once the
// first round is on disk, so the parent never kills it before it wrote anything.
int runWriter(const QString &path) {
    PrefStore::init(path);
    const QString big(200000, QLatin1Char('x'));
    for (qint64 i = 0;; ++i) {
        // The large value makes each write take longer, so that the kill has a better chance of
        // landing in the middle of one.
        PrefStore::setString("blob", big);
        PrefStore::setInt("counter", i);
        if (i == 0) {
            std::fputs("writing\n", stdout);
            // Output to a pipe is buffered in blocks. Without the flush this short line would stay
            // in the child, and the parent would wait for it in vain.
            std::fflush(stdout);
        }
    }
}

// The warnings logged while it lives.
class WarningLog {
public:
    // A message handler is a plain function without an object, so the lines are static. Clearing
    // them here keeps an earlier log out, and two logs alive at once would share one list.
    WarningLog() {
        s_lines.clear();
        m_previous = qInstallMessageHandler(&WarningLog::handle);
    }
    ~WarningLog() { qInstallMessageHandler(m_previous); }
    const QStringList &lines() const { return s_lines; }

private:
    // Messages are not passed on to the previous handler, so Qt Test neither prints nor matches
    // them while a log lives. Other message types are dropped.
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type == QtWarningMsg || type == QtCriticalMsg) {
            s_lines.append(text);
        }
    }
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes) {
    // The folder is removed before each test, so it is made again if needed. A failing QVERIFY
    // below leaves only this helper; the calling test carries on, already marked as failed.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

mode_t modeOf(const QString &path) {
    struct stat info {};
    // The mask drops the file type bits. A failed stat gives 0, which matches none of the modes
    // the tests expect.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 0777 : 0;
}

// A file's identity and last change: a rewrite through QSaveFile changes both.
std::pair<ino_t, timespec> stampOf(const QString &path) {
    // Check that the file exists before taking a stamp: two stamps of an absent file would both be
    // zeros and compare as equal.
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return {info.st_ino, info.st_mtim};
}

bool sameStamp(const std::pair<ino_t, timespec> &a, const std::pair<ino_t, timespec> &b) {
    // Compared field by field because timespec has no == operator, which the comparison of pairs
    // would need.
    return a.first == b.first && a.second.tv_sec == b.second.tv_sec &&
           a.second.tv_nsec == b.second.tv_nsec;
}

// A catalogue about the size the server sends: a few hundred kilobytes.
QString bigCatalogue() {
    // 300 modules with 20 entries each make 6000 sub-modules. The ordered JSON type keeps the keys
    // in insertion order, so the text can later be compared with a fresh dump.
    Json modules = Json::array();
    for (int m = 0; m < 300; ++m) {
        Json subs = Json::array();
        for (int s = 0; s < 20; ++s) {
            subs.push_back({{"id", m * 100 + s}, {"name", "Sub-module " + std::to_string(s)}});
        }
        modules.push_back({{"id", m}, {"sort_order", m}, {"sub_modules", std::move(subs)}});
    }
    return QString::fromStdString(Json{{"success", true}, {"data", std::move(modules)}}.dump());
}

}  // namespace

class PrefsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString folder() const { return m_dir.filePath("prefs"); }
    QString path() const { return m_dir.filePath("prefs/preferences.json"); }
    QString cacheFile(const QString &name) const {
        return m_dir.filePath("prefs/cache/" + name + ".json");
    }
    QStringList damagedCopies() const {
        return QDir(folder()).entryList({"preferences.json.damaged-*"}, QDir::Files);
    }

private Q_SLOTS:
    void init() {
        // Qt Test calls this before each test function and each data row. The folder goes first:
        // opened before that, the store would load what the last test left behind.
        QDir(folder()).removeRecursively();
        PrefStore::init(path());
    }

    void kindsSurviveARestart() {
        PrefUtils::setToken("tok");
        PrefUtils::setIsGridView(false);
        PrefStore::setInt("i18n_version_hi", 7);
        PrefStore::setStringList("qr_debug_log", {"a", "b"});
        PrefUtils::setTheme(true);

        // Nothing is flushed or closed before this, so each setter must have put its value on disk
        // by itself.
        PrefStore::init(path());  // what the next process sees
        QCOMPARE(PrefUtils::getToken().value_or(""), QStringLiteral("tok"));
        QCOMPARE(PrefUtils::getIsGridView(), false);
        QCOMPARE(PrefStore::getInt("i18n_version_hi").value_or(-1), 7);
        QCOMPARE(PrefStore::getStringList("qr_debug_log").value_or(QStringList{}),
                 QStringList({"a", "b"}));
        QCOMPARE(PrefUtils::getIsDarkTheme().value_or(false), true);
        // A value of another kind reads as absent.
        QVERIFY(!PrefStore::getString("i18n_version_hi"));
        QVERIFY(!PrefStore::getBool("token"));
    }

    void defaultsAndFixedWrites() {
        QCOMPARE(PrefUtils::getIsGridView(), true);
        QCOMPARE(PrefUtils::getlanguage(), QStringLiteral("en"));
        QVERIFY(!PrefUtils::getToken());
        PrefUtils::setToken("");
        QVERIFY(PrefUtils::getToken().has_value());  // the empty text is stored, not removed
        PrefUtils::setcountry();
        PrefUtils::setType();
        QCOMPARE(*PrefUtils::getcountry(), QStringLiteral("+91"));
        QCOMPARE(*PrefUtils::getType(), true);
    }

    void primaryColorNullReadsAbsent_data() {
        QTest::addColumn<QString>("stored");
        // The word null in any of these letter cases counts as no colour, although it is stored as
        // ordinary text.
        QTest::addColumn<bool>("present");
        QTest::newRow("null") << "null" << false;
        QTest::newRow("Null") << "Null" << false;
        QTest::newRow("NULL") << "NULL" << false;
        QTest::newRow("colour") << "#112233" << true;
    }
    void primaryColorNullReadsAbsent() {
        QFETCH(QString, stored);
        QFETCH(bool, present);
        PrefUtils::setprimarycolor(stored);
        QCOMPARE(PrefUtils::getprimarycolor().has_value(), present);
    }

    void cachedJsonOfTheWrongKind() {
        // Rights must be an array. An object reads as an empty array, and neither the cache entry
        // nor its file is left once the getter has run.
        PrefUtils::set_permission(R"({"a":1})");
        QVERIFY(PrefUtils::get_permission().is_array());
        QVERIFY(PrefUtils::get_permission().empty());
        QVERIFY(!ReplyCache::contains("permission"));
        QVERIFY(!QFile::exists(cacheFile("permission")));

        // Valid JSON of the wrong kind reads as absent but stays in the cache. Text that does not
        // parse, as below, is removed together with its file.
        PrefUtils::set_modules_catalog("[1,2]");
        QVERIFY(!PrefUtils::get_modules_catalog());
        QVERIFY(ReplyCache::contains("modules_catalog"));

        PrefUtils::set_modules_catalog("{not json");
        QVERIFY(!PrefUtils::get_modules_catalog());
        QVERIFY(!ReplyCache::contains("modules_catalog"));
        QVERIFY(!QFile::exists(cacheFile("modules_catalog")));

        PrefUtils::set_permission(R"([{"id":3}])");
        QCOMPARE(PrefUtils::get_permission().size(), size_t(1));
        PrefUtils::set_modules_catalog(R"({"data":[]})");
        QVERIFY(PrefUtils::get_modules_catalog()->is_object());
    }

    void themeAbsentRemovesTheKey() {
        PrefUtils::setTheme(false);
        QVERIFY(PrefUtils::getIsDarkTheme().has_value());
        PrefUtils::setTheme(std::nullopt);
        QVERIFY(!PrefUtils::getIsDarkTheme());
        QVERIFY(!PrefStore::contains("isDarkTheme"));
    }

    void signOutLeavesOnlyTheDeleteSyncPoint() {
        PrefUtils::setToken("t");
        PrefStore::setString("saved_printers_list", "[]");
        PrefStore::setString("msg_sync_cursor", "c");
        // An empty token is stored as a value, so clearPrefs() has to remove the key itself. The
        // sync point is written after the clearing calls and is the one key the next start finds.
        PrefUtils::setToken("");
        PrefUtils::clearPrefs();
        PrefUtils::clear_sync_cursor();
        PrefUtils::set_last_delete_sync();
        PrefStore::init(path());
        QCOMPARE(PrefStore::keys(), QStringList{"last_delete_sync"});
        QCOMPARE(*PrefStore::getString("last_delete_sync"), QStringLiteral("1970-01-01 00:00:00"));
    }

    void fileIsOwnerOnly() {
        PrefUtils::setToken("secret");
        // stat is called directly here, so that a file that cannot be read shows up apart from one
        // with the wrong mode.
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(path()).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, mode_t(0600));
    }

    void killedWriterLeavesAWholeFile() {
        // The child loads this value and writes it back with each rewrite of the file. If a kill
        // left the file damaged or half written, the value would be gone.
        PrefStore::setString("before", "kept");
        for (int round = 0; round < 5; ++round) {
            QProcess writer;
            writer.start(QCoreApplication::applicationFilePath(), {"--writer", path()});
            QVERIFY(writer.waitForStarted());
            // However slow the machine, the kill lands only once it is writing.
            QByteArray said;
            // qWaitFor runs the event loop, which lets the output arrive. The condition also ends
            // when the child has exited, so a failed start does not cost the full minute, and the
            // next check then reports what it printed.
            QVERIFY(QTest::qWaitFor(
                [&] {
                    said += writer.readAllStandardOutput();
                    return said.contains("writing\n") || writer.state() != QProcess::Running;
                },
                60000));
            QVERIFY2(said.contains("writing\n"), said.constData());
            // The delays are 0, 7, 14, 21 and 28 ms.
            QTest::qWait(round * 7);  // a different point of the loop each round
            writer.kill();
            // The child must be gone before the store is opened, or it could still be writing the
            // file being read.
            writer.waitForFinished();
            QVERIFY(PrefStore::init(path()));
            QCOMPARE(PrefStore::getString("before").value_or(""), QStringLiteral("kept"));
        }
        // Proves that the child's own writes reached the file, since this process never sets the
        // counter.
        QVERIFY(PrefStore::getInt("counter").has_value());
    }

    void damagedFileIsKeptAside_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("cut short") << QByteArray(R"({"token":"t","userId":)");
        QTest::newRow("not an object") << QByteArray(R"(["token"])");
        QTest::newRow("empty") << QByteArray();
    }
    void damagedFileIsKeptAside() {
        QFETCH(QByteArray, bytes);
        writeFile(path(), bytes);
        // Others may read the original, so the 0600 expected of the copy shows that its mode is
        // tightened and not taken over.
        QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);

        // Installed after the damage is made and before both opens, so the single line expected
        // below counts for the two together.
        const WarningLog log;
        QVERIFY(!PrefStore::init(path()));
        // Start-up opens the store a second time (the language is read before its own
        // step); that open must not find the damage again.
        QVERIFY(PrefStore::init(path()));
        QCOMPARE(log.lines().size(), 1);
        QVERIFY2(log.lines().first().contains("damaged-"), qPrintable(log.lines().first()));

        QCOMPARE(damagedCopies().size(), 1);
        const QString copy = QDir(folder()).filePath(damagedCopies().first());
        QCOMPARE(readAll(copy), bytes);
        QCOMPARE(modeOf(copy), mode_t(0600));

        QVERIFY(PrefStore::keys().isEmpty());
        PrefUtils::setToken("fresh");
        QVERIFY(PrefStore::init(path()));
        QCOMPARE(PrefUtils::getToken().value_or(""), QStringLiteral("fresh"));
        QCOMPARE(readAll(copy), bytes);  // the write went to a new file
        QCOMPARE(modeOf(path()), mode_t(0600));
    }

    void aSecondDamagedFileGetsItsOwnCopy() {
        writeFile(path(), "{one");
        QVERIFY(!PrefStore::init(path()));
        writeFile(path(), "{two");
        QVERIFY(!PrefStore::init(path()));
        const QStringList copies = damagedCopies();
        QCOMPARE(copies.size(), 2);
        // A set, because the file names say nothing here about which copy is older. If the second
        // copy had replaced the first, one text would be absent.
        QSet<QByteArray> kept;
        for (const QString &copy : copies) {
            kept.insert(readAll(QDir(folder()).filePath(copy)));
        }
        QCOMPARE(kept, QSet<QByteArray>({"{one", "{two"}));
    }

    void repliesStayOutOfThePreferenceFile() {
        PrefUtils::setToken("tok");
        const QString catalogue = bigCatalogue();
        QVERIFY(catalogue.size() > 100000);
        PrefUtils::set_modules_catalog(catalogue);
        PrefUtils::set_permission(R"([{"module_id":"1","allow":true}])");
        PrefUtils::setIsGridView(false);

        // The catalogue has more than 100000 characters, so a limit of 200 bytes shows at once if
        // a reply slips into this file. On failure its content is printed.
        QVERIFY2(QFileInfo(path()).size() < 200, readAll(path()).constData());
        QCOMPARE(readAll(cacheFile("modules_catalog")), catalogue.toUtf8());
        QCOMPARE(modeOf(cacheFile("modules_catalog")), mode_t(0600));
        QCOMPARE(modeOf(cacheFile("permission")), mode_t(0600));
        QCOMPARE(modeOf(QFileInfo(cacheFile("permission")).absolutePath()), mode_t(0700));

        PrefStore::init(path());  // the next run
        // The comparison works because the text was itself a compact dump with its keys in the
        // same order. An absent catalogue becomes JSON null, which fails the comparison without
        // reading an empty optional.
        QCOMPARE(QString::fromStdString(PrefUtils::get_modules_catalog().value_or(Json()).dump()),
                 catalogue);
        QCOMPARE(PrefUtils::get_permission().size(), size_t(1));
    }

    void anUnchangedReplyIsNotRewritten() {
        const QString rights = R"([{"module_id":"1","allow":true}])";
        PrefUtils::set_permission(rights);
        QVERIFY(QFile::exists(cacheFile("permission")));
        const auto written = stampOf(cacheFile("permission"));
        QTest::qWait(20);  // a rewrite would show in the time as well

        PrefUtils::set_permission(rights);
        QVERIFY(sameStamp(stampOf(cacheFile("permission")), written));
        PrefStore::init(path());  // the next run reads it back first
        // After reopening, the reply has to be compared with the text on disk, since what the
        // store held in memory was from before.
        PrefUtils::set_permission(rights);
        QVERIFY(sameStamp(stampOf(cacheFile("permission")), written));

        PrefUtils::set_permission(R"([])");
        // The counterpart of the checks above: it shows that a real rewrite does change the stamp.
        QVERIFY(!sameStamp(stampOf(cacheFile("permission")), written));
        QCOMPARE(readAll(cacheFile("permission")), QByteArray("[]"));
    }

    void oldPreferenceKeysAreTakenOver() {
        const QByteArray catalogue = R"({"success":true,"data":[{"id":1,"sort_order":1}]})";
        // The old replies are stored as strings that contain JSON, not as nested objects, so the
        // file holds JSON text inside JSON.
        const Json old = {{"token", "tok"},
                          {"modules_catalog", catalogue.toStdString()},
                          {"permission", R"([{"module_id":"4","allow":false}])"}};
        writeFile(path(), QByteArray::fromStdString(old.dump()));
        QVERIFY(PrefStore::init(path()));

        QCOMPARE(
            QByteArray::fromStdString(PrefUtils::get_modules_catalog().value_or(Json()).dump()),
            catalogue);
        // A write before the first read replaces the old value, it does not bring it back.
        PrefUtils::set_permission(R"([{"module_id":"5","allow":true}])");
        QCOMPARE(PrefUtils::get_permission().dump(), R"([{"module_id":"5","allow":true}])");

        // Parsing without exceptions turns a broken file into a discarded value, whose dump cannot
        // match. Both old keys must have left the file: one after being read, the other after
        // being replaced.
        const Json onDisk = Json::parse(readAll(path()).toStdString(), nullptr, false);
        QCOMPARE(QByteArray::fromStdString(onDisk.dump()), QByteArray(R"({"token":"tok"})"));
        QCOMPARE(readAll(cacheFile("modules_catalog")), catalogue);

        PrefStore::init(path());  // taken over once: the next run reads the cache
        QVERIFY(!PrefStore::contains("modules_catalog"));
        QCOMPARE(
            QByteArray::fromStdString(PrefUtils::get_modules_catalog().value_or(Json()).dump()),
            catalogue);
        QCOMPARE(PrefUtils::get_permission().dump(), R"([{"module_id":"5","allow":true}])");
    }

    void clearingThePreferencesClearsTheReplies() {
        PrefUtils::set_modules_catalog(R"({"data":[]})");
        PrefUtils::set_permission(R"([{"module_id":"1"}])");
        // Checked before clearing, so that the absence asserted further down is the work of
        // clearPrefs().
        QVERIFY(QFile::exists(cacheFile("modules_catalog")));
        QVERIFY(QFile::exists(cacheFile("permission")));
        PrefUtils::clearPrefs();
        QVERIFY(!PrefUtils::get_modules_catalog());
        QVERIFY(PrefUtils::get_permission().empty());
        QVERIFY(!QFile::exists(cacheFile("modules_catalog")));
        QVERIFY(!QFile::exists(cacheFile("permission")));
        // Opened once more because the getters above could answer from memory; nothing may come
        // back from disk either.
        PrefStore::init(path());
        QVERIFY(!PrefUtils::get_modules_catalog());
        QVERIFY(PrefUtils::get_permission().empty());
    }
};

int main(int argc, char **argv) {
    // Handled before Qt Test sees the arguments, as it would refuse the unknown option.
    // killedWriterLeavesAWholeFile() starts this same program with exactly these two arguments,
    // and runWriter() does not return, so the child ends only when killed.
    if (argc == 3 && QByteArray(argv[1]) == "--writer") {
        QCoreApplication app(argc, argv);
        return runWriter(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    PrefsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_prefs.moc"
