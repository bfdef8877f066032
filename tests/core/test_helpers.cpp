/*
 * Pins the results of the small text and number helpers: money texts, tax amounts, format checks,
 * user colours, clock times, digit extraction and client message ids. Tables in _data slots feed
 * the slot of the same name one row at a time, and the remaining tests compare directly. The test
 * class holds no state, so a test needs no other to run before it. The current time matters only
 * in the last test, which reads the clock before and after the call.
 */
#include <QDateTime>
#include <QTest>

#include <limits>

#include <nlohmann/json.hpp>

#include "core/text/ClientMsgId.h"
#include "core/text/GstCalculation.h"
#include "core/text/MoneyFormat.h"
#include "core/text/TextHelpers.h"

using nlohmann::ordered_json;

class HelpersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void money_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // Whole amounts lose their decimals and others get exactly two. The choice falls after
        // rounding: 12.5 gives 12.50, but 999.995 carries to 1000 and 0.004 gives a bare 0.
        QTest::newRow("whole") << 12.0 << "12";
        QTest::newRow("one decimal") << 12.5 << "12.50";
        QTest::newRow("below half a paisa") << 0.004 << "0";
        QTest::newRow("tiny negative is not -0") << -0.001 << "0";
        QTest::newRow("negative zero") << -0.0 << "0";
        QTest::newRow("negative") << -12.0 << "-12";
        QTest::newRow("binary tie rounds away from zero") << 0.125 << "0.13";
        QTest::newRow("negative tie") << -0.125 << "-0.13";
        // The double nearest to 2.675 lies slightly below it, so rounding the binary value would
        // give 2.67. The expected 2.68 means that the short decimal form decides.
        QTest::newRow("decimal half below its binary") << 2.675 << "2.68";
        QTest::newRow("1.005") << 1.005 << "1.01";
        QTest::newRow("float noise") << 0.1 + 0.2 << "0.30";
        QTest::newRow("carry into the rupees") << 999.995 << "1000";
        QTest::newRow("large") << 1234567.891 << "1234567.89";
        // Rounding has to happen in one step: going to 0.005 first and then to two places would
        // give 0.01.
        QTest::newRow("just under half") << 0.0049999 << "0";
    }

    void money() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(MoneyFormat::money(value), text);
    }

    void toStringAsFixed_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("digits");
        QTest::addColumn<QString>("text");
        // Here the number of decimals is fixed, so zeros are kept: 7.1 with 3 digits is 7.100, and
        // -0.0004 becomes 0.000 without its sign.
        QTest::newRow("no decimals, half up") << 2.5 << 0 << "3";
        QTest::newRow("no decimals, negative half") << -2.5 << 0 << "-3";
        QTest::newRow("three decimals") << 1.0005 << 3 << "1.001";
        QTest::newRow("pads") << 7.1 << 3 << "7.100";
        QTest::newRow("zero stays unsigned") << -0.0004 << 3 << "0.000";
        QTest::newRow("tiny") << 5e-324 << 2 << "0.00";
        QTest::newRow("huge") << 1e21 << 2 << "1000000000000000000000.00";
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << 2 << "NaN";
        QTest::newRow("infinity") << -std::numeric_limits<double>::infinity() << 2 << "-Infinity";
    }

    void toStringAsFixed() {
        QFETCH(double, value);
        QFETCH(int, digits);
        QFETCH(QString, text);
        QCOMPARE(MoneyFormat::toStringAsFixed(value, digits), text);
    }

    void gst() {
        // The rate comes first, then the amount. True gives the whole tax, 1000 * 18 / 100 = 180,
        // and false gives half of it.
        QCOMPARE(gstcalculation(18, 1000, true), 180.0);
        QCOMPARE(gstcalculation(18, 1000, false), 90.0);
        QCOMPARE(gstcalculation("18", "1000", true), 180.0);
        QCOMPARE(gstcalculation(ordered_json(18), ordered_json(" 1000 "), false), 90.0);
        QCOMPARE(gstcalculation(ordered_json(18.0), ordered_json(1000.0), true), 180.0);
        // Unreadable text, null, the text NaN and a JSON boolean all make the tax 0. QCOMPARE
        // allows doubles a small relative error, but against 0.0 it passes only for an exact zero.
        QCOMPARE(gstcalculation(18, "abc", true), 0.0);
        QCOMPARE(gstcalculation(nullptr, 1000, true), 0.0);
        QCOMPARE(gstcalculation(18, "NaN", true), 0.0);
        QCOMPARE(gstcalculation(18, ordered_json(true), true), 0.0);
        QCOMPARE(gstcalculation(5, 99.99, true), 4.9995);

        // The amount already contains the tax here: 1180 * 18 / 118 = 180, and false again gives
        // half.
        QCOMPARE(gstcalculation_inbuild(18, 1180, true), 180.0);
        QCOMPARE(gstcalculation_inbuild(18, 1180, false), 90.0);
        QCOMPARE(gstcalculation_inbuild(0, 1180, true), 0.0);
        QCOMPARE(gstcalculation_inbuild("12", "112", true), 12.0);

        // Takes the tax out of an inclusive price: 1180 * 100 / 118 = 1000. An empty rate counts
        // as 0 and leaves the price unchanged, while an unreadable price gives 0.
        QCOMPARE(gstcalculationprice("18", "1180"), 1000.0);
        QCOMPARE(gstcalculationprice("", "500"), 500.0);
        QCOMPARE(gstcalculationprice("28", "abc"), 0.0);
    }

    void isValidHex_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("six mixed case") << "#1A2b3C" << true;
        QTest::newRow("three") << "#abc" << true;
        QTest::newRow("no hash") << "1A2B3C" << false;
        QTest::newRow("eight digits") << "#1A2B3C4D" << false;
        QTest::newRow("five digits") << "#12345" << false;
        QTest::newRow("not hex") << "#GGGGGG" << false;
        QTest::newRow("trailing blank") << "#abcdef " << false;
        QTest::newRow("empty") << "" << false;
    }

    void isValidHex() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        // The leading :: is needed because this slot has the same name and would hide the free
        // function.
        QCOMPARE(::isValidHex(text), valid);
    }

    void isValidGST_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("valid") << "27AAPFU0939F1ZV" << true;
        QTest::newRow("first state") << "01AAPFU0939F1ZV" << true;
        QTest::newRow("last state") << "37AAPFU0939F1ZV" << true;
        // State codes run from 01 to 37. A check of each digit alone, 0 to 3 and then 0 to 9,
        // would let 38 and 39 through.
        QTest::newRow("state 00") << "00AAPFU0939F1ZV" << false;
        QTest::newRow("state 38") << "38AAPFU0939F1ZV" << false;
        QTest::newRow("state 39") << "39AAPFU0939F1ZV" << false;
        QTest::newRow("state 47") << "47AAPFU0939F1ZV" << false;
        QTest::newRow("lower case with blanks") << "  27aapfu 0939f1zv " << true;
        QTest::newRow("14 characters") << "27AAPFU0939F1Z" << false;
        QTest::newRow("16 characters") << "27AAPFU0939F1ZVX" << false;
        QTest::newRow("entity code 0") << "27AAPFU0939F0ZV" << false;
        QTest::newRow("no Z") << "27AAPFU0939F1YV" << false;
        QTest::newRow("digit in the PAN letters") << "27AAP1U0939F1ZV" << false;
        QTest::newRow("letter check character") << "27AAPFU0939F1ZA" << true;
    }

    void isValidGST() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(extString::isValidGST(text), valid);
    }

    void userColor_data() {
        // The rows cast to qint64 because a row value must have exactly the type of its column.
        // Negative and very large ids must give a colour too; -1 gets the same one as 0.
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("color");
        QTest::newRow("0") << qint64(0) << "#F44336";
        QTest::newRow("1") << qint64(1) << "#673AB7";
        QTest::newRow("2") << qint64(2) << "#00BCD4";
        QTest::newRow("10") << qint64(10) << "#AD1457";
        QTest::newRow("42") << qint64(42) << "#CDDC39";
        QTest::newRow("-1") << qint64(-1) << "#F44336";
        QTest::newRow("large") << qint64(123456789012345) << "#9C27B0";
        QTest::newRow("max") << std::numeric_limits<qint64>::max() << "#CDDC39";
    }

    void userColor() {
        QFETCH(qint64, id);
        QFETCH(QString, color);
        QCOMPARE(UserColorExtension::userColor(id), color);
    }

    void toAMPM_data() {
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("text");
        // Hour 0 shows as 12 am and hour 12 as 12 pm. The minute is padded and the hour is not, so
        // 13:7 becomes 1:07 pm, and text without two numbers around a colon comes back unchanged.
        QTest::newRow("midnight") << "00:05"
                                  << "12:05 am";
        QTest::newRow("noon") << "12:00"
                              << "12:00 pm";
        QTest::newRow("short minute") << "13:7"
                                      << "1:07 pm";
        QTest::newRow("seconds ignored") << "09:30:00"
                                         << "9:30 am";
        QTest::newRow("late") << "23:59"
                              << "11:59 pm";
        QTest::newRow("no colon") << "9"
                                  << "9";
        QTest::newRow("not numbers") << "ab:cd"
                                     << "ab:cd";
        QTest::newRow("empty") << ""
                               << "";
    }

    void toAMPM() {
        QFETCH(QString, time);
        QFETCH(QString, text);
        QCOMPARE(TimeFormatExtension::toAMPM(time), text);
    }

    void toCleanInt() {
        using StringToIntClean::toCleanInt;
        // Other characters are dropped before the conversion, so -5 loses its minus and text
        // without digits gives 0. An empty optional marks digits that overflow qint64, such as one
        // above its maximum.
        QCOMPARE(toCleanInt("12-34 ab5"), std::optional<qint64>(12345));
        QCOMPARE(toCleanInt("-5"), std::optional<qint64>(5));
        QCOMPARE(toCleanInt(""), std::optional<qint64>(0));
        QCOMPARE(toCleanInt("abc"), std::optional<qint64>(0));
        QCOMPARE(toCleanInt("0009"), std::optional<qint64>(9));
        QCOMPARE(toCleanInt("9223372036854775807"),
                 std::optional<qint64>(std::numeric_limits<qint64>::max()));
        QCOMPARE(toCleanInt("9223372036854775808"), std::optional<qint64>());
        QCOMPARE(toCleanInt(QStringLiteral("١٢")), std::optional<qint64>(0));  // ASCII digits only
    }

    void dates() {
        QCOMPARE(getdatebydatetime(QDateTime(QDate(2024, 3, 5), QTime(23, 59))),
                 QStringLiteral("05/03/2024"));
    }

    void clientMessageIds() {
        // Hash vectors computed outside this code base.
        QCOMPARE(ClientMsgId::stringHash30(""), 1u);
        QCOMPARE(ClientMsgId::stringHash30("a"), 170824770u);
        QCOMPARE(ClientMsgId::stringHash30("room-42"), 194807900u);
        QCOMPARE(ClientMsgId::stringHash30(QStringLiteral("😀")), 472421242u);

        // The time in base 36 fills the first eight characters, loyw3v5n, and four more follow;
        // the room hash 194807900 begins with 37 in base 36. That makes twelve characters, and the
        // random value 5 leaves no trace in them.
        QCOMPARE(ClientMsgId::compose(1700000000123, "user-7", "room-42", 5),
                 QStringLiteral("loyw3v5n379o"));
        // Short times leave room for the random digits.
        QCOMPARE(ClientMsgId::compose(35, "", "", 10), QStringLiteral("z010100a"));

        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        const QString id = generateClientMsgId("user-7", "room-42");
        const qint64 after = QDateTime::currentMSecsSinceEpoch();
        QCOMPARE(id.size(), 12);
        QVERIFY(id.endsWith(QLatin1String("379o")));
        // Millisecond times have eight base-36 digits from 1972 until 36^8 = 2821109907456, in
        // 2059, so this cut takes the whole time. A failed conversion gives 0 and fails the range
        // check below.
        const qint64 stamp = id.left(8).toLongLong(nullptr, 36);
        QVERIFY(stamp >= before && stamp <= after);
    }
};

QTEST_GUILESS_MAIN(HelpersTest)
#include "test_helpers.moc"
