#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"

namespace {

// Child mode: rewrite the store as fast as possible until killed.
int runWriter(const QString &path) {
    PrefStore::init(path);
    const QString big(200000, QLatin1Char('x'));
    for (qint64 i = 0;; ++i) {
        PrefStore::setString("blob", big);
        PrefStore::setInt("counter", i);
    }
}

}  // namespace

class PrefsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path() const { return m_dir.filePath("prefs/preferences.json"); }

private Q_SLOTS:
    void init() {
        QFile::remove(path());
        PrefStore::init(path());
    }

    void kindsSurviveARestart() {
        PrefUtils::setToken("tok");
        PrefUtils::setIsGridView(false);
        PrefStore::setInt("i18n_version_hi", 7);
        PrefStore::setStringList("qr_debug_log", {"a", "b"});
        PrefUtils::setTheme(true);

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
        PrefUtils::set_permission(R"({"a":1})");
        QVERIFY(PrefUtils::get_permission().is_array());
        QVERIFY(PrefUtils::get_permission().empty());
        QVERIFY(!PrefStore::contains("permission"));

        PrefUtils::set_modules_catalog("[1,2]");
        QVERIFY(!PrefUtils::get_modules_catalog());
        QVERIFY(PrefStore::contains("modules_catalog"));

        PrefUtils::set_modules_catalog("{not json");
        QVERIFY(!PrefUtils::get_modules_catalog());
        QVERIFY(!PrefStore::contains("modules_catalog"));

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
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(path()).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, mode_t(0600));
    }

    void killedWriterLeavesAWholeFile() {
        PrefStore::setString("before", "kept");
        for (int round = 0; round < 5; ++round) {
            QProcess writer;
            writer.start(QCoreApplication::applicationFilePath(), {"--writer", path()});
            QVERIFY(writer.waitForStarted());
            QTest::qWait(150 + round * 37);
            writer.kill();
            writer.waitForFinished();
            QVERIFY(PrefStore::init(path()));
            QCOMPARE(PrefStore::getString("before").value_or(""), QStringLiteral("kept"));
        }
        QVERIFY(PrefStore::getInt("counter").has_value());
    }
};

int main(int argc, char **argv) {
    if (argc == 3 && QByteArray(argv[1]) == "--writer") {
        QCoreApplication app(argc, argv);
        return runWriter(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    PrefsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_prefs.moc"
