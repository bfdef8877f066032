#include <QTest>

#include "models/PosDashboardModel.h"
#include "models/PosSettingModel.h"
#include "support/ModelCases.h"
#include "support/ReplyFixtures.h"

using namespace replyfixtures;
using rules::Json;

class PosRecordsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fixturesReadAndWriteBack() {
        cases::checkRoundTrip<PosSettingModel>("pos/settings.json");
        cases::checkRoundTrip<PosDashboardModel>("pos/dashboard.json");
    }

    void switchIsOn_data() {
        QTest::addColumn<QString>("datum");
        QTest::addColumn<bool>("on");
        QTest::newRow("on") << R"({"status":1,"default_status":2})" << true;
        // A status that is set decides alone: 2 means off even though the default is 1. The
        // default is asked only when status is null or absent.
        QTest::newRow("off overrides default") << R"({"status":2,"default_status":1})" << false;
        QTest::newRow("unset takes default") << R"({"status":null,"default_status":1})" << true;
        QTest::newRow("unset without default") << R"({})" << false;
        // The text "1" is not the number 1, so the switch is off. It still counts as set, so the
        // default of 1 is not used.
        QTest::newRow("text one is off") << R"({"status":"1","default_status":1})" << false;
        // The status is compared as a number, so 1.0 is on just as 1 is.
        QTest::newRow("one with fraction") << R"({"status":1.0})" << true;
        QTest::newRow("zero") << R"({"status":0,"default_status":1})" << false;
    }
    void switchIsOn() {
        QFETCH(QString, datum);
        QFETCH(bool, on);
        const auto read = PosSettingDatum::fromJson(parse(datum.toUtf8().constData()));
        // The status may be of any kind without failing the read, which is why the row with text
        // gets as far as isOn().
        QVERIFY(read);
        QCOMPARE(read->isOn(), on);
    }

    void switchesFixtureStates() {
        const auto read = PosSettingModel::fromJson(*cases::loadFixture("pos/settings.json"));
        QVERIFY(read);
        QList<bool> states;
        for (const auto &datum : read->data) {
            states << datum.isOn();
        }
        // The states are listed in the order of the fixture, so moving or adding a switch there
        // changes this list.
        QCOMPARE(states, (QList<bool>{true, false, true, false}));
    }

    // converter, value, what it gives as JSON (null for none).
    void dashboardConverters_data() {
        QTest::addColumn<QString>("converter");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("result");
        auto row = [](const char *name, const char *conv, const char *value, const char *result) {
            QTest::newRow(name) << conv << value << result;
        };
        row("int whole", "toInt", "12", "12");
        row("int text", "toInt", R"("12")", "12");
        // Fractions are cut toward zero, not rounded: 12.9 gives 12, and -2.9 below gives -2 where
        // rounding down would give -3.
        row("int fraction cut", "toInt", "12.9", "12");
        row("int negative fraction cut", "toInt", "-2.9", "-2");
        // A text is cut like a number. The _asInt of the payment accounts differs here and gives
        // none for a fraction.
        row("int fraction text cut", "toInt", R"("12.9")", "12");
        row("int signed text with blanks", "toInt", R"("  -7 ")", "-7");
        row("int word", "toInt", R"("twelve")", "null");
        row("int flag", "toInt", "true", "null");
        row("int list", "toInt", "[1]", "null");
        row("int null", "toInt", "null", "null");
        row("double whole becomes real", "toDouble", "100", "100.0");
        row("double text", "toDouble", R"("100.50")", "100.5");
        // Blanks and an exponent are both accepted: -1.5 times 100 is -150, written as a real.
        row("double exponent text", "toDouble", R"(" -1.5e2 ")", "-150.0");
        row("double empty text", "toDouble", R"("")", "null");
        row("double word", "toDouble", R"("abc")", "null");
        // A flag is no number: false gives none, not 0.
        row("double flag", "toDouble", "false", "null");
        row("str text", "toStr", R"("2024-03-28")", R"("2024-03-28")");
        row("str whole", "toStr", "5", R"("5")");
        row("str fraction", "toStr", "2.5", R"("2.5")");
        row("str whole real keeps its decimal", "toStr", "5.0", R"("5.0")");
        row("str flag", "toStr", "true", R"("true")");
        row("str null", "toStr", "null", "null");
    }
    void dashboardConverters() {
        QFETCH(QString, converter);
        QFETCH(QString, value);
        QFETCH(QString, result);
        const Json in = parse(value.toUtf8().constData());
        Json out;
        if (converter == QLatin1String("toInt")) {
            const auto v = PosDashboardModel::toInt(in);
            out = v ? Json(*v) : Json();
        } else if (converter == QLatin1String("toDouble")) {
            // decimalToJson takes the missing value as well, so this branch needs no test for
            // none.
            out = rules::decimalToJson(PosDashboardModel::toDouble(in));
        } else {
            const auto v = PosDashboardModel::toStr(in);
            out = v ? rules::toJson(*v) : Json();
        }
        QCOMPARE(compact(out), result);
    }

    // Lenient figures never fail; the envelope and the lists do.
    void dashboardReplies_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("failedKey");
        // An empty key means the reply must be read; any other key is the one the error must name.
        auto row = [](const char *name, const char *reply, const char *key) {
            QTest::newRow(name) << reply << key;
        };
        // A flag, a word and a list stand where figures belong, and a number where a date belongs,
        // yet the reply is read.
        row("figures of every kind", R"({"data":{"total_products":true,"total_borrow":"x",
            "monthly_ledger":{"total_sale":[1]},"pending_list":[{"invoice_date":20240401}]}})",
            "");
        row("lists absent", R"({"success":true,"data":{}})", "");
        // The success flag is not converted: 1 is refused and not taken as true.
        row("success as number", R"({"success":1})", "success");
        row("data as list", R"({"data":[]})", "data");
        row("graph element no object", R"({"data":{"graph":[5]}})", "data.graph[0]");
        // The same number passes as an invoice_date in the pending list above, but a graph date
        // must be a text that can be read as a date.
        row("graph date number", R"({"data":{"graph":[{"date":20240401}]}})", "data.graph[0].date");
        row("graph date unparsable", R"({"data":{"graph":[{"date":"01/04/2024"}]}})",
            "data.graph[0].date");
        row("service log object", R"({"data":{"service_log":{"a":1}}})", "data.service_log");
        row("ledger no object", R"({"data":{"monthly_ledger":"x"}})", "data.monthly_ledger");
    }
    void dashboardReplies() {
        QFETCH(QString, reply);
        QFETCH(QString, failedKey);
        const auto read = PosDashboardModel::fromJson(parse(reply.toUtf8().constData()));
        QCOMPARE(read.ok(), failedKey.isEmpty());
        // The key is compared for replies that were read too, where error() must give an empty
        // one.
        QCOMPARE(read.error().key(), failedKey);
    }

    void dashboardLenientValues() {
        const auto read = PosDashboardModel::fromJson(parse(
            R"({"data":{"total_products":"12","total_borrow":"100.50",
                "pending_list":[{"invoice_date":20240401,"days_pending":"6"}]}})"));
        QVERIFY(read);
        // data refers into read, so read has to stay alive for the checks below.
        const PosDashboardData &data = *read->data;
        QCOMPARE(data.total_products, 12);
        QCOMPARE(data.total_borrow->toString(), QStringLiteral("100.50"));
        // The number 20240401 becomes a text digit for digit; it is not turned into a date.
        QCOMPARE(data.pending_list[0].invoice_date, QStringLiteral("20240401"));
        QCOMPARE(data.pending_list[0].days_pending, 6);
        QVERIFY(data.graph.isEmpty());
        QVERIFY(data.low_stock_alerts.isEmpty());
        // A list that was not sent is written as [], so the written reply has the key even when
        // the one read did not.
        QCOMPARE(compact(read->toJson()["data"]["service_log"]), QStringLiteral("[]"));
    }

    void switchesRejectWrongKinds_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("failedKey");
        QTest::newRow("id as text") << R"({"data":[{"permission_id":"11"}]})"
                                    << "data[0].permission_id";
        QTest::newRow("success as number") << R"({"success":1})"
                                           << "success";
        // The default must be whole, so 1.0 fails the reply, while a status of 1.0 is read and
        // counts as on.
        QTest::newRow("default as fraction") << R"({"data":[{"default_status":1.0}]})"
                                             << "data[0].default_status";
    }
    void switchesRejectWrongKinds() {
        QFETCH(QString, reply);
        QFETCH(QString, failedKey);
        const auto read = PosSettingModel::fromJson(parse(reply.toUtf8().constData()));
        QVERIFY(!read);
        QCOMPARE(read.error().key(), failedKey);
    }
};

QTEST_GUILESS_MAIN(PosRecordsTest)
#include "test_pos_records.moc"
