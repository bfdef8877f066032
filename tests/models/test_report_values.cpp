/*
 * Runs one table of JSON values through five converters and compares each outcome as text. run
 * picks the converter by name and turns its number, text, flag or date into a common form, so that
 * a single column can hold them all. An unusable value mostly gives none, shown as null. Only
 * _asInt is also checked for a failed read, which is a different outcome from none.
 */
#include <QTest>

#include "models/rules/ReportValues.h"
#include "support/ReplyFixtures.h"

using namespace replyfixtures;
using rules::Json;

// The tolerant conversions shared by the bill reports.
class ReportValuesTest : public QObject {
    Q_OBJECT

    static QString run(const QString &converter, const Json &in) {
        using namespace reportvalues;
        if (converter == QLatin1String("_asNum")) {
            // Writing the number back as JSON keeps its kind visible: 7 and 7.0 come out as
            // different texts.
            return compact(rules::decimalToJson(_asNum(in)));
        }
        if (converter == QLatin1String("_asInt")) {
            const auto result = _asInt(in);
            // There are two layers to look through: the read itself may fail, and a read that
            // worked may still hold no value. "NaN" ends in the first, "seven" in the second.
            if (!result) {
                return QStringLiteral("fails");
            }
            return compact(result.value() ? Json(*result.value()) : Json());
        }
        if (converter == QLatin1String("_asString")) {
            const auto v = _asString(in);
            // The text is written as JSON with its quotes, so the text "7" cannot be mistaken for
            // the number 7 or the word null for none.
            return compact(v ? rules::toJson(*v) : Json());
        }
        if (converter == QLatin1String("_asBool")) {
            const auto v = _asBool(in);
            return compact(v ? Json(*v) : Json());
        }
        // _asDate, shown through _fmtApiDate and with its time when it has one.
        const auto date = _asDate(in);
        // The day comes first, then the full time. Without a date, the quotes show that
        // _fmtApiDate gives an empty text.
        return date ? _fmtApiDate(date) + QLatin1Char(' ') + date->toIsoText()
                    : QStringLiteral("none \"") + _fmtApiDate(date) + QLatin1Char('"');
    }

private Q_SLOTS:
    // converter, value, what it gives (as JSON; "fails" for a failed read).
    void conversions_data() {
        QTest::addColumn<QString>("converter");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("result");
        auto row = [](const char *name, const char *conv, const char *value, const char *result) {
            QTest::newRow(name) << conv << value << result;
        };
        row("num whole keeps its kind", "_asNum", "7", "7");
        row("num fraction keeps its kind", "_asNum", "7.0", "7.0");
        // The rupee sign, blanks and grouping commas are taken out before reading, and the last
        // zero of 1,234.50 is not kept.
        row("num rupee text grouped", "_asNum", R"("₹ 1,234.50")", "1234.5");
        row("num percent text", "_asNum", R"("12%")", "12");
        row("num whole text", "_asNum", R"(" 120 ")", "120");
        // An exponent makes the number a fraction kind, so "1e3" gives 1000.0, while " 120 " stays
        // whole.
        row("num exponent text", "_asNum", R"("1e3")", "1000.0");
        row("num null text any case", "_asNum", R"("NULL")", "null");
        row("num empty text", "_asNum", R"("")", "null");
        // Once the signs are taken out nothing is left, which counts as none and not as zero.
        row("num only signs", "_asNum", R"(" ₹ , % ")", "null");
        row("num word", "_asNum", R"("abc")", "null");
        row("num true", "_asNum", "true", "1");
        row("num false", "_asNum", "false", "0");
        row("num object", "_asNum", R"({"a":1})", "null");
        row("num list", "_asNum", "[1]", "null");
        row("num null", "_asNum", "null", "null");
        row("int fraction cut", "_asInt", "42.7", "42");
        row("int text", "_asInt", R"("7")", "7");
        // Text is read as a number first and then cut, so "3.0" gives 3.
        row("int fraction text cut", "_asInt", R"("3.0")", "3");
        row("int grouped text", "_asInt", R"("1,250")", "1250");
        row("int word", "_asInt", R"("seven")", "null");
        row("int NaN text fails", "_asInt", R"("NaN")", "fails");
        row("int infinity text fails", "_asInt", R"("-Infinity")", "fails");
        // 1e400 is beyond the largest double, about 1.8e308, and fails as infinity does. 1e-400 in
        // the next row is too small for a double and becomes 0, which is a valid whole number.
        row("int overflowing text fails", "_asInt", R"("1e400")", "fails");
        row("int vanishing text is zero", "_asInt", R"("1e-400")", "0");
        row("string trimmed", "_asString", R"("  Cash ")", R"("Cash")");
        row("string blanks", "_asString", R"("   ")", "null");
        row("string null word", "_asString", R"("null")", "null");
        // Only the lower-case word stands for none here, unlike _asNum, which accepts it in any
        // case.
        row("string NULL stays", "_asString", R"("NULL")", R"("NULL")");
        row("string number", "_asString", "7", R"("7")");
        row("string null", "_asString", "null", "null");
        row("bool text TRUE with blanks", "_asBool", R"("  TRUE ")", "true");
        row("bool text 0", "_asBool", R"("0")", "false");
        row("bool text false", "_asBool", R"("False")", "false");
        // Only certain words are known as flags; another word gives none and not false.
        row("bool text yes", "_asBool", R"("yes")", "null");
        row("bool zero real", "_asBool", "0.0", "false");
        row("bool number", "_asBool", "3", "true");
        row("bool flag", "_asBool", "false", "false");
        row("bool list", "_asBool", "[true]", "null");
        row("date day", "_asDate", R"("2024-04-03")", "2024-04-03 2024-04-03T00:00:00.000");
        // The Z is kept in the time, while a text without a zone comes out without one.
        row("date with zone", "_asDate", R"(" 2024-04-03T16:42:10Z ")",
            "2024-04-03 2024-04-03T16:42:10.000Z");
        row("date with blank and fraction", "_asDate", R"("2024-04-03 16:42:10.5")",
            "2024-04-03 2024-04-03T16:42:10.500");
        row("date day first", "_asDate", R"("03-04-2024")", R"(none "")");
        // The digits would spell a day, but a date is only taken from a text.
        row("date number", "_asDate", "20240403", R"(none "")");
        row("date null", "_asDate", "null", R"(none "")");
    }
    void conversions() {
        QFETCH(QString, converter);
        QFETCH(QString, value);
        QFETCH(QString, result);
        QCOMPARE(run(converter, parse(value.toUtf8().constData())), result);
    }
};

QTEST_GUILESS_MAIN(ReportValuesTest)
#include "test_report_values.moc"
