/*
 * Pins down how the dashboard turns JSON values into texts and colours, with no screen or server
 * involved. The table tests send each row through one rule, named in its first column, and compare
 * the result; the JSON is decoded from text, so that number types arrive as they do in a reply.
 * The rows sit on both sides of each limit, which makes them the place to look before a limit or a
 * rounding is changed.
 */
#include <QTest>

#include "settings/ServerHealthValues.h"

using namespace serverhealth;

// The dashboard's value texts and colours, read from JSON as the server sends it.
class ServerHealthValuesTest : public QObject {
    Q_OBJECT

    static Json parsed(const char *text) { return rules::decode(std::string_view(text)).value(); }

private Q_SLOTS:
    void texts_data() {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("expected");
        QTest::newRow("integer") << "received"
                                 << "12"
                                 << "12";
        // A whole fraction keeps its ".0", so the value must stay a floating-point number through
        // decoding; as an integer it would read 12.
        QTest::newRow("whole fraction") << "received"
                                        << "12.0"
                                        << "12.0";
        QTest::newRow("fraction") << "received"
                                  << "12.5"
                                  << "12.5";
        QTest::newRow("text") << "received"
                              << "\"12.5\""
                              << "12.5";
        QTest::newRow("boolean") << "received"
                                 << "true"
                                 << "true";
        QTest::newRow("missing") << "received"
                                 << "null"
                                 << "—";
        QTest::newRow("one decimal of 7") << "one"
                                          << "7"
                                          << "7.0";
        QTest::newRow("one decimal of 42.37") << "one"
                                              << "42.37"
                                              << "42.4";
        // The fraction is cut, not rounded: 79.9 gives 79 and 80.9 gives 80, where rounding would
        // give 80 and 81.
        QTest::newRow("whole of 79.9") << "whole"
                                       << "79.9"
                                       << "79";
        QTest::newRow("whole of 80.9") << "whole"
                                       << "80.9"
                                       << "80";
        QTest::newRow("16384 MB") << "gb"
                                  << "16384"
                                  << "16.0";
        // Division is by 1024 and keeps every decimal: 8000 / 1024 is 7.8125, while 16384 / 1024
        // is exactly 16 and still shows one decimal.
        QTest::newRow("8000 MB") << "gb"
                                 << "8000"
                                 << "7.8125";
        QTest::newRow("grouped 1234567") << "grouped"
                                         << "1234567"
                                         << "1,234,567";
        QTest::newRow("grouped 999") << "grouped"
                                     << "999"
                                     << "999";
        QTest::newRow("grouped 0") << "grouped"
                                   << "0"
                                   << "0";
    }
    void texts() {
        QFETCH(QString, rule);
        QFETCH(QString, json);
        QFETCH(QString, expected);
        const Json value = parsed(json.toUtf8().constData());
        // Null has no number and becomes 0 here. That does no harm, as the "received" rule works
        // on the JSON value and ignores n.
        const double n = number(value).value_or(0);
        QString text;
        if (rule == "received") {
            text = asReceived(value, QStringLiteral("—"));
        } else if (rule == "one") {
            text = oneDecimal(n);
        } else if (rule == "whole") {
            text = whole(n);
        } else if (rule == "gb") {
            text = megabytesAsGigabytes(n);
        } else {
            // Any rule name not listed above ends up here, so a new rule needs a branch of its
            // own.
            text = grouped(static_cast<qint64>(n));
        }
        QCOMPARE(text, expected);
    }

    void paths() {
        const Json reply = parsed(R"({"cpu":{"usage":{"idle":87.0}},"disk":{"not":"a list"}})");
        QCOMPARE(asReceived(at(reply, "cpu.usage.idle"), {}), QStringLiteral("87.0"));
        QVERIFY(at(reply, "cpu.usage.user").is_null());
        // The path goes on below a number. That gives null, like a missing key, and does not
        // throw.
        QVERIFY(at(reply, "cpu.usage.idle.deeper").is_null());
        // The value exists but is an object; callers can still loop over the result, which is then
        // empty.
        QVERIFY(listAt(reply, "disk").empty());
    }

    void colours_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("value");
        QTest::addColumn<QColor>("expected");
        // Each limit belongs to the lower band: 55.0 is still green and 80.0 still yellow, while
        // 55.1 is orange and 81 red.
        QTest::newRow("temp 55.0") << "temp" << 55.0 << accentGreen;
        QTest::newRow("temp 55.1") << "temp" << 55.1 << accentOrange;
        QTest::newRow("temp 70.5") << "temp" << 70.5 << accentYellow;
        QTest::newRow("temp 80.0") << "temp" << 80.0 << accentYellow;
        QTest::newRow("temp 81") << "temp" << 81.0 << accentRed;
        QTest::newRow("load 60.0") << "load" << 60.0 << accentGreen;
        QTest::newRow("load 60.5") << "load" << 60.5 << accentYellow;
        QTest::newRow("load 80.5") << "load" << 80.5 << accentRed;
        // Disks use the load colours on a percentage already cut to a whole number, so 80.9
        // arrives as 80 and stays yellow.
        QTest::newRow("disk 80 of 80.9") << "load" << 80.0 << accentYellow;
        QTest::newRow("disk 81") << "load" << 81.0 << accentRed;
    }
    void colours() {
        QFETCH(QString, kind);
        QFETCH(double, value);
        QFETCH(QColor, expected);
        QCOMPARE(kind == "temp" ? tempColor(value) : loadColor(value), expected);
    }

    void noTemperatureIsGrey() { QCOMPARE(tempColor(std::nullopt), textSecondary); }

    void processCpu() {
        const QColor plain(Qt::white);
        // Takes the text with its percent sign. The bands are lower than for a core: 35 is already
        // yellow here, and 50.5 red.
        QCOMPARE(processCpuColor(QStringLiteral("35%"), plain), accentYellow);
        QCOMPARE(processCpuColor(QStringLiteral("12.5%"), plain), plain);
        QCOMPARE(processCpuColor(QStringLiteral("50.5%"), plain), accentRed);
        // Text that is no number falls back to the plain colour passed in.
        QCOMPARE(processCpuColor(QStringLiteral("n/a%"), plain), plain);
    }
};

// Only texts and colour values are used, no widgets, so the test runs without a GUI application or
// a display.
QTEST_GUILESS_MAIN(ServerHealthValuesTest)
#include "test_server_health_values.moc"
