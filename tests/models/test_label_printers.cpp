/*
 * Checks how label printer profiles are read and written back, from the list reply down to the
 * printer numbers inside a profile. Each level has its own fromJson, so the slots enter at the
 * level they test: whole page, single setting, config or printer. Number fields follow different
 * rules, some cutting fractions and others refusing them, and one table sets these side by side.
 * The design is passed through without being interpreted, and missing parts read as absent or
 * empty.
 */
#include <QTest>

#include "models/LabelPrinterListModel.h"
#include "support/ModelCases.h"
#include "support/ReplyFixtures.h"

using namespace replyfixtures;
using rules::Json;

class LabelPrintersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fixturesReadAndWriteBack() {
        cases::checkRoundTrip<LabelPrinterListModel>("label_printers/label_printers.json");
        // A single profile is read from the data object of its reply.
        const auto one = cases::loadFixture("label_printers/label_printer.json");
        // The fixture may fail to load; this check has to pass before it is dereferenced.
        QVERIFY(one);
        // The single reply has the profile directly under "data", without the settings list of the
        // page reply.
        const auto setting = Setting::fromJson((*one)["data"]);
        QVERIFY2(setting, qPrintable(setting.errorText()));
        const QString diff = cases::difference((*one)["data"], setting->toJson());
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    // The design is carried untouched whatever its kind.
    void designKeptAsSent_data() {
        QTest::addColumn<QString>("design");
        QTest::newRow("text") << R"("50x25")";
        QTest::newRow("list") << R"([1,"a",{"b":2.50}])";
        // 7.0 must not come back as 7: a real number keeps its kind.
        QTest::newRow("number") << "7.0";
        QTest::newRow("flag") << "false";
        QTest::newRow("absent") << "null";
    }
    void designKeptAsSent() {
        QFETCH(QString, design);
        const Json value = parse(design.toUtf8().constData());
        // Builds an object with the one key "design". In the "absent" row the key is there and
        // holds null.
        const auto config = Config::fromJson({{"design", value}});
        QVERIFY(config);
        QCOMPARE(compact(config->toJson()["design"]), compact(value));
    }

    // Printer keys: value as JSON, what is written back or "fails".
    void printerNumbers_data() {
        QTest::addColumn<QString>("printer");
        QTest::addColumn<QString>("written");
        // Keeps a case on one line. The last argument is either "fails" or the key, an equals sign
        // and the JSON expected for it.
        auto row = [](const char *name, const char *printer, const char *written) {
            QTest::newRow(name) << printer << written;
        };
        // The fraction is cut, not rounded: 12.7 gives 12.
        row("dpm fraction cut", R"({"dpm":12.7})", "dpm=12");
        row("darkness fraction cut", R"({"darkness":8.0})", "darkness=8");
        // The gap is a real number, so a whole 3 is written as 3.0.
        row("gap whole becomes real", R"({"gap":3})", "gap=3.0");
        // Numbers sent as text are refused even in the fields that are lenient about fractions.
        row("dpm text fails", R"({"dpm":"12"})", "fails");
        row("gap text fails", R"({"gap":"2"})", "fails");
        // Copies must be an integer in kind, not just in value: 1.0 fails here, though 8.0 is
        // accepted for darkness.
        row("copies fraction fails", R"({"copies":1.0})", "fails");
        row("rx fraction fails", R"({"rx":0.5})", "fails");
        row("invert number fails", R"({"invert":1})", "fails");
    }
    void printerNumbers() {
        QFETCH(QString, printer);
        QFETCH(QString, written);
        const Json in = parse(printer.toUtf8().constData());
        const auto read = Printer::fromJson(in);
        if (written == QLatin1String("fails")) {
            QVERIFY(!read);
            // The printer object of each row has a single key, so its first key is the one the
            // error has to name.
            QCOMPARE(read.error().key(), QString::fromStdString(in.begin().key()));
            return;
        }
        QVERIFY2(read, qPrintable(read.errorText()));
        const QString key = written.section(QLatin1Char('='), 0, 0);
        // This takes everything after the first equals sign: "gap=3.0" splits into the key gap and
        // the text 3.0.
        QCOMPARE(compact(read->toJson()[key.toStdString()]), written.section(QLatin1Char('='), 1));
    }

    void wrongShapesFail_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("failedKey");
        QTest::newRow("number among settings") << R"({"data":{"settings":[5]}})"
                                               << "data.settings[0]";
        QTest::newRow("settings as object") << R"({"data":{"settings":{}}})"
                                            << "data.settings";
        QTest::newRow("default as number") << R"({"data":{"settings":[{"is_default":1}]}})"
                                           << "data.settings[0].is_default";
        // A config sent as JSON text is not decoded, even when the text holds a valid object.
        QTest::newRow("config as text") << R"({"data":{"settings":[{"config":"{}"}]}})"
                                        << "data.settings[0].config";
        QTest::newRow("sample as list") << R"({"data":{"settings":[{"config":{"sample":[]}}]}})"
                                        << "data.settings[0].config.sample";
        QTest::newRow("pagination as text") << R"({"data":{"pagination":"1"}})"
                                            << "data.pagination";
    }
    void wrongShapesFail() {
        QFETCH(QString, reply);
        QFETCH(QString, failedKey);
        const auto read = LabelPrinterListModel::fromJson(parse(reply.toUtf8().constData()));
        QVERIFY(!read);
        QCOMPARE(read.error().key(), failedKey);
    }

    void missingPartsAreAbsent() {
        const auto page = LabelPrinterListModel::fromJson(parse(R"({"data":{}})"));
        QVERIFY(page);
        // A page without settings has an empty list, not an absent one.
        QVERIFY(page->data->settings.isEmpty());
        const auto setting =
            Setting::fromJson(parse(R"({"id":3,"createdAt":"20/03/2024 4:05 pm"})"));
        QVERIFY(setting);
        QVERIFY(!setting->config);
        // Comparing the full text fixes the order and the spelling of the keys as well as their
        // values. The creation time is kept as the text that came in and is not rewritten in
        // another format.
        QCOMPARE(compact(setting->toJson()),
                 QStringLiteral(R"({"id":3,"bussiness_id":null,"name":null,"size":null,)"
                                R"("is_default":null,"config":null,)"
                                R"("createdAt":"20/03/2024 4:05 pm","updatedAt":null})"));
    }
};

QTEST_GUILESS_MAIN(LabelPrintersTest)
#include "test_label_printers.moc"
