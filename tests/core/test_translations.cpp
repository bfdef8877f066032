/*
 * Runs the translation service on real files: a case writes an override table or sets a
 * downloader, loads a language and reads texts back through TranslateX. Tables come from the
 * override file, the bundled asset or the downloader, and the cases pin down which one wins and
 * what remains when none is usable. The service is one shared instance, so the loaded language
 * carries over from case to case, and a case that depends on the current language loads it first.
 * The closing cases compare the English and Hindi assets with each other and check the fixed texts
 * chosen by locale.
 */
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include "core/base/AppPaths.h"
#include "core/i18n/AppLocalizations.h"
#include "core/i18n/TranslateX.h"
#include "core/i18n/TranslationProvider.h"
#include "core/i18n/TranslationService.h"

using Table = TranslationService::Table;

namespace {

// Gives null when the file cannot be opened and a discarded value when the JSON is broken, since
// exceptions are switched off. Neither is an object, so the caller's is_object() check covers
// both.
Table readAsset(const QString &code) {
    QFile file(AppPaths::asset("i18n/" + code + ".json"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return Table::parse(file.readAll().toStdString(), nullptr, false);
}

// QVERIFY returns only from this helper: the failure is recorded, but the calling case runs on.
// The file is closed on return, so its bytes are on disk before the next load.
void writeOverride(const QString &code, const QByteArray &bytes) {
    QDir().mkpath(TranslationService::overrideDirectory());
    QFile file(TranslationService::overrideDirectory() + "/" + code + ".json");
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Answers at once, within the call, with a table that is present but has no keys. That is a
// different answer from nullopt, which stands for a failed download.
void answerEmpty(const QString &, Completion<std::optional<Table>> done) {
    done(Table::object());
}

}  // namespace

class TranslationsTest : public QObject {
    Q_OBJECT

    TranslationService &service() { return TranslationService::instance(); }

    // Changes the language and waits up to a second for the completion. The completion also comes
    // when no table was found, so a return from here does not mean the language changed; cases
    // check currentLanguage() for that.
    void load(const QString &code) {
        bool loaded = false;
        service().changeLanguage(code, this, [&] { loaded = true; });
        QVERIFY(QTest::qWaitFor([&] { return loaded; }, 1000));
    }

private Q_SLOTS:
    void initTestCase() {
        AppPaths::setAssetsDirectory(qEnvironmentVariable("TANDIRO_ASSETS"));
        // Stops the run early if the variable names no usable directory, as the later cases
        // compare texts from the assets.
        QVERIFY(QFile::exists(AppPaths::asset("i18n/en.json")));
    }

    // Runs after each case and each table row. Removing the overrides keeps one case's table from
    // hiding the asset in the next, and replacing the downloader drops a lambda that refers to a
    // finished case's local counter.
    void cleanup() {
        QDir(TranslationService::overrideDirectory()).removeRecursively();
        service().setDownloader(answerEmpty);
    }

    // A key is tried as a whole first, then as a path split at its dots. If neither leads to a
    // text, the key itself is the result.
    void lookups_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<TranslationArgs>("args");
        QTest::addColumn<QString>("text");
        const TranslationArgs none;
        QTest::newRow("top level") << "plain" << none << "Plain";
        QTest::newRow("nested path") << "menu.file.open" << none << "Open";
        QTest::newRow("whole key with dots") << "Bill No." << none << "Bill number";
        // The whole key "x.y" exists but holds a table, so the lookup goes on to the path x, then
        // y, and finds "deep".
        QTest::newRow("whole key not a text, path is") << "x.y" << none << "deep";
        // Natural-language keys may contain dots; a failed path must give back the key unchanged.
        QTest::newRow("dotted key absent")
            << "e.g., Received by brother" << none << "e.g., Received by brother";
        QTest::newRow("path ends on a table") << "menu.file" << none << "menu.file";
        QTest::newRow("path through a text") << "plain.more" << none << "plain.more";
        // Only strings count as texts: the 3 stored under this key is not shown as "3".
        QTest::newRow("number value") << "count" << none << "count";
        // Arguments apply only to a text that was found; here the bare key comes back.
        QTest::newRow("missing key keeps its placeholders")
            << "no_submodule_select_subtitle" << TranslationArgs{{"module", "Billing"}}
            << "no_submodule_select_subtitle";
        QTest::newRow("argument") << "hello" << TranslationArgs{{"name", "Asha"}}
                                  << "Hello Asha, Asha";
        QTest::newRow("no argument for a placeholder") << "hello" << none << "Hello {name}, {name}";
        QTest::newRow("argument without a placeholder")
            << "plain" << TranslationArgs{{"name", "Asha"}} << "Plain";
        QTest::newRow("whole number argument") << "items" << TranslationArgs{{"n", 5}} << "5 items";
        // Arguments are applied one after another to the running text: "Hello {name}, {name}"
        // becomes "Hello {who}, {who}" and then "Hello Ravi, Ravi".
        QTest::newRow("earlier value replaced by a later argument")
            << "hello" << TranslationArgs{{"name", "{who}"}, {"who", "Ravi"}} << "Hello Ravi, Ravi";
    }
    void lookups() {
        QFETCH(QString, key);
        QFETCH(TranslationArgs, args);
        QFETCH(QString, text);
        // Written anew for each row, because cleanup() deletes it after the row before.
        writeOverride("xx", R"({
            "plain": "Plain",
            "menu": {"file": {"open": "Open"}},
            "Bill No.": "Bill number",
            "x.y": {"z": "not a text"},
            "x": {"y": "deep"},
            "count": 3,
            "hello": "Hello {name}, {name}",
            "items": "{n} items"
        })");
        load("xx");
        QCOMPARE(TranslateX::tr(key, args), text);
    }

    void theOverrideFileBeatsTheAsset() {
        writeOverride("hi", R"({"settings": "override"})");
        load("hi");
        QCOMPARE(TranslateX::tr("settings"), QStringLiteral("override"));
        // The key missing from the override comes back as itself, with no help from the asset's
        // table.
        QCOMPARE(TranslateX::tr("cancel"),
                 QStringLiteral("cancel"));  // the file replaces, not merges

        // One text is cut off, the other is valid JSON but a list. Both must be passed over in
        // favour of the asset.
        for (const QByteArray &broken :
             {QByteArray("{\"settings\": "), QByteArray("[\"settings\"]")}) {
            writeOverride("hi", broken);
            load("hi");
            QCOMPARE(TranslateX::tr("settings"), QStringLiteral("सेटिंग"));
        }
    }

    // An empty answer is no table: never the raw keys on screen.
    void anEmptyDownloadIsNoTable() {
        load("en");
        bool done = false;
        service().initialize("zz", this, [&] { done = true; });
        // No waiting is needed: the downloader answers within the call, so the completion has
        // already run.
        QVERIFY(done);
        QCOMPARE(TranslateX::tr("settings"), QStringLiteral("Settings"));

        // A change to a language without a table keeps the current one.
        load("hi");
        // initialize() above fell back to English because start-up needs some table; a later
        // change has one to keep and leaves it alone.
        load("zz");
        QCOMPARE(service().currentLanguage(), QStringLiteral("hi"));
        QCOMPARE(TranslateX::tr("settings"), QStringLiteral("सेटिंग"));
    }

    void aFailedDownloadFallsBackToEnglish() {
        int calls = 0;
        // The counter is captured by reference to tell how often the service asks. The code check
        // also proves that loading "hi" below does not use the downloader.
        service().setDownloader([&](const QString &code, Completion<std::optional<Table>> done) {
            QCOMPARE(code, QStringLiteral("zz"));
            ++calls;
            done(std::nullopt);
        });
        service().initialize("zz");
        QCOMPARE(TranslateX::tr("settings"), QStringLiteral("Settings"));
        QCOMPARE(calls, 2);  // at start-up it tries once more in the background

        load("hi");
        load("zz");
        QCOMPARE(service().currentLanguage(), QStringLiteral("hi"));
        QCOMPARE(TranslateX::tr("settings"), QStringLiteral("सेटिंग"));
        // Two calls from start-up plus one from the change: changing a language does not try a
        // second time.
        QCOMPARE(calls, 3);
    }

    void theProviderNotifiesAfterEveryLoad() {
        TranslationProvider &provider = TranslationProvider::instance();
        QSignalSpy spy(&provider, &TranslationProvider::changed);
        bool done = false;
        provider.changeLanguage("hi", this, [&] {
            // Checked inside the completion, as afterwards the order of signal and completion
            // could no longer be told.
            QCOMPARE(spy.count(), 1);  // listeners first, then the caller
            done = true;
        });
        QVERIFY(done);
        QCOMPARE(provider.currentLang(), QStringLiteral("hi"));
        QCOMPARE(TranslateX::tr("settings"), QStringLiteral("सेटिंग"));
        provider.changeLanguage("hi");
        QCOMPARE(spy.count(), 2);  // the same language reloads and notifies too
    }

    void theTwoTablesHaveTheSameKeys() {
        const Table en = readAsset("en");
        const Table hi = readAsset("hi");
        QVERIFY(en.is_object() && hi.is_object());
        // Guards against a nearly empty asset, with which the loop below would pass having
        // compared little.
        QVERIFY(en.size() > 250);
        const QRegularExpression devanagari(QStringLiteral("[\\x{0900}-\\x{097F}]"));
        for (const auto &[key, value] : en.items()) {
            const QString name = QString::fromStdString(key);
            // Must come before the at() further down, which throws on a missing key.
            QVERIFY2(hi.contains(key), qPrintable("missing in hi: " + name));
            QVERIFY2(value.is_string() && !value.get<std::string>().empty(), qPrintable(name));
            const QString hindi = QString::fromStdString(hi.at(key).get<std::string>());
            // Finding at least one Devanagari character catches entries left in English; "0.00"
            // has no letters to translate.
            QVERIFY2(name == "0.00" || hindi.contains(devanagari),
                     qPrintable("not Hindi: " + name));
        }
        // The loop showed that each English key exists in Hindi; equal sizes then rule out extra
        // Hindi keys.
        QCOMPARE(hi.size(), en.size());
        for (const Table *table : {&en, &hi}) {
            QVERIFY(table->contains("yourbusiness\nstartshere"));
            // A translation that lost its placeholder would silently drop the module's name.
            QVERIFY(table->at("no_submodule_select_subtitle").get<std::string>().find("{module}") !=
                    std::string::npos);
        }
    }

    void theFixedLocaleTexts() {
        QVERIFY(AppLocalizations::isSupported(QLocale(QLocale::Hindi, QLocale::India)));
        QVERIFY(!AppLocalizations::isSupported(QLocale(QLocale::French)));
        // An unsupported locale gives an empty result, so callers must test it before using the
        // arrow.
        QVERIFY(!AppLocalizations::of(QLocale(QLocale::French)));
        QCOMPARE(AppLocalizations::of(QLocale(QLocale::English, QLocale::UnitedStates))->privacy(),
                 QStringLiteral("Privacy"));
        QCOMPARE(AppLocalizations::of(QLocale(QLocale::Hindi))->termsCondition(),
                 QStringLiteral("नियम एवं शर्तें"));
    }
};

QTEST_GUILESS_MAIN(TranslationsTest)
#include "test_translations.moc"
