/*
 * Checks the JSON rules, the record schemas built from them and the decoder beneath both, mostly
 * through tables of small JSON texts. A row names a rule; the rule table turns that name into a
 * function that reads the value and, if that succeeds, writes it back as compact JSON, so one
 * comparison covers both directions. Small local records exercise key order, error paths and the
 * audit of lenient rules. The decoder tests take nlohmann's parser as the reference and compare
 * both the written text and the kind of each value, since equal numbers can differ in kind.
 */
#include <QTest>

#include <functional>
#include <map>

#include "models/rules/Audit.h"
#include "models/rules/NumberRules.h"
#include "models/rules/Packed.h"
#include "models/rules/Schema.h"
#include "models/rules/ShapeRules.h"
#include "models/rules/TreeParser.h"

using rules::Json;

namespace {

// What one rule did with one value. Only one text is filled: written when ok is true, error when
// it is false.
struct Outcome {
    bool ok = false;
    QString written;  // the value written back, as compact JSON
    QString error;    // why it was refused
};

// Runs one rule both ways. Each instantiation has the same signature whatever the rule's Value
// type is, which is what lets rules of different types share one table.
template <class Rule>
Outcome apply(const Json &value) {
    // The braces value-initialise, so a plain number or flag starts at zero or false rather than
    // undefined.
    typename Rule::Value out{};
    rules::ReadError error;
    Outcome o;
    o.ok = Rule::read(value, out, error);
    if (o.ok) {
        o.written = QString::fromStdString(rules::dump(Rule::write(out)));
    } else {
        o.error = error.text();
    }
    return o;
}

// Maps the names used in test rows to rules. The map is built on the first call and then shared. A
// rule needs an entry here before a row can name it: lookups use at(), which throws on an unknown
// name, so a misspelt one cannot pass unnoticed.
const std::map<QString, std::function<Outcome(const Json &)>> &ruleTable() {
    static const std::map<QString, std::function<Outcome(const Json &)>> table{
        {"text", apply<rules::Text>},
        {"whole", apply<rules::Whole>},
        {"flag", apply<rules::Flag>},
        {"any", apply<rules::Any>},
        {"decimal", apply<rules::StrictDecimal>},
        {"decimalFromText", apply<rules::DecimalFromText>},
        {"requiredDecimal", apply<rules::RequiredDecimal>},
        {"wholeFromText", apply<rules::WholeFromText>},
        {"softWholeFromText", apply<rules::SoftWholeFromText>},
        {"isoDate", apply<rules::IsoDate>},
        {"dayDate", apply<rules::DayDate>},
        {"softIsoDate", apply<rules::SoftIsoDate>},
        {"textList", apply<rules::TextList>},
        {"lenientDecimal", apply<rules::LenientDecimal>},
        {"lenientWhole", apply<rules::LenientWhole>},
        {"tolerantWhole", apply<rules::TolerantWhole>},
        {"textForm", apply<rules::TextForm>},
        {"textFormOrNullText", apply<rules::TextFormOrNullText>},
        {"lenientObject", apply<rules::LenientObject>},
        {"numberAsWhole", apply<rules::NumberAsWhole>},
        {"numberAsReal", apply<rules::NumberAsReal>},
    };
    return table;
}

// A small record family to exercise the schema: a parent with a nested object and a list.
struct Line {
    std::optional<qint64> id;
    std::optional<Decimal> qty;
    std::optional<QString> note;  // read, never written
    static rules::ReadResult<Line> fromJson(const Json &json);
    Json toJson() const;
};

// The order of the fields here is the order of the written keys: id comes before qty even when the
// input had them the other way round. The schema stands after the struct because member pointers
// such as &Line::id need the member declared, and before the two functions that use it.
constexpr auto kLineSchema = rules::schema(rules::field<rules::Whole>("id", &Line::id),
                                           rules::field<rules::DecimalFromText>("qty", &Line::qty),
                                           rules::readOnly<rules::Text>("note", &Line::note));

rules::ReadResult<Line> Line::fromJson(const Json &json) {
    return rules::readRecord<Line>(json, kLineSchema);
}
Json Line::toJson() const {
    return rules::writeRecord(*this, kLineSchema);
}

struct Sheet {
    QString title;  // joined from two keys
    std::optional<Line> head;
    QList<Line> lines;
    QString state = QStringLiteral("fresh");  // written, never read
    static rules::ReadResult<Sheet> fromJson(const Json &json);
    Json toJson() const;
};

// Puts the different kinds of schema entry in one record: a custom pair of functions, a key that
// is checked but kept in no member, a nested object, a list and a key that is only written.
constexpr auto kSheetSchema =
    rules::schema(rules::custom<Sheet>(
                      "title",
                      [](const Json &object, Sheet &sheet, rules::ReadError &) {
                          // Two input keys become one member: prefix "INV-" and title "17" give
                          // "INV-17". Writing puts the joined text under title alone, so the
                          // written form does not split back into the two keys.
                          sheet.title = rules::textForm(rules::valueAt(object, "prefix")) +
                                        rules::textForm(rules::valueAt(object, "title"));
                          // This reader never refuses, so a Sheet can fail only through its other
                          // keys or by not being an object.
                          return true;
                      },
                      [](const Sheet &sheet) { return rules::toJson(sheet.title); }),
                  rules::check<rules::Whole>("session"),
                  rules::field<rules::ObjectOf<Line>>("head", &Sheet::head),
                  rules::field<rules::ListOf<Line>>("lines", &Sheet::lines),
                  rules::writeOnly<rules::TextFormOrNullText>("state", &Sheet::state));

rules::ReadResult<Sheet> Sheet::fromJson(const Json &json) {
    return rules::readRecord<Sheet>(json, kSheetSchema);
}
Json Sheet::toJson() const {
    return rules::writeRecord(*this, kSheetSchema);
}

// Lenient keys, for the audit: what each gives in place of a value it cannot read.
struct Loose {
    // amount and price use the same rule, as do count and stock; only the storage differs,
    // optional against packed. The audit is expected to report both forms alike.
    std::optional<Decimal> amount;
    std::optional<qint64> count;
    rules::PackedDecimal price;
    rules::PackedWhole stock;
    std::optional<Line> head;
    QList<Line> lines;
    static rules::ReadResult<Loose> fromJson(const Json &json);
};
constexpr auto kLooseSchema =
    rules::schema(rules::field<rules::LenientDecimal>("amount", &Loose::amount),
                  rules::field<rules::TolerantWhole>("count", &Loose::count),
                  rules::field<rules::Packed<rules::LenientDecimal>>("price", &Loose::price),
                  rules::field<rules::Packed<rules::TolerantWhole>>("stock", &Loose::stock),
                  rules::field<rules::ObjectOrNone<Line>>("head", &Loose::head),
                  rules::field<rules::ObjectsIn<Line>>("lines", &Loose::lines));
rules::ReadResult<Loose> Loose::fromJson(const Json &json) {
    return rules::readRecord<Loose>(json, kLooseSchema);
}
// Puts Loose records in a list, so that audit paths carry an index as well as a key, as in
// rows[1].amount. The schema can be built inside the function because a member function body sees
// the whole class.
struct LooseSheet {
    QList<Loose> rows;
    static rules::ReadResult<LooseSheet> fromJson(const Json &json) {
        return rules::readRecord<LooseSheet>(
            json, rules::schema(rules::field<rules::ListOf<Loose>>("rows", &LooseSheet::rows)));
    }
};

// Meant for texts that do decode: the result is dereferenced without a check. Tests of refused
// texts call rules::decode themselves and look at the optional.
Json parse(const QString &text) {
    return *rules::decode(text.toUtf8());
}

// The kind of every value in document order, numbers by their kind.
QString kinds(const Json &value) {
    // nlohmann has separate types for signed, unsigned and fractional numbers, so [1,-1,1.0] gives
    // "2,6,5,7". Nesting is not marked: [[],1] and [[1]] both give "2,2,6". The result is
    // therefore compared next to the dumped text, which does show the shape.
    QString out = QString::number(int(value.type()));
    if (value.is_structured()) {
        for (const Json &item : value) {
            out += QLatin1Char(',') + kinds(item);
        }
    }
    return out;
}

// Depth 3 gives [[[]]], so the argument is exactly the number of levels open at the innermost
// point.
QByteArray nestedLists(int depth) {
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

}  // namespace

// Qt Test runs the private slots as tests. A slot ending in _data is not a test of its own: it
// fills the table for the slot of the same name, which then runs once per row. The helpers above
// the slots section are plain methods and are not run by themselves.
class RulesTest : public QObject {
    Q_OBJECT

    // rule, value as JSON text, whether it reads, and what is written back.
    void addCases() {
        // The column names and types must match the QFETCH lines in runCase, which look the values
        // up by name and type. A test using these columns calls addCases before its first row.
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("reads");
        QTest::addColumn<QString>("written");
    }
    // Refused rows leave written at its default, as runCase looks at it only when the value is due
    // to read.
    void row(const char *name, const char *rule, const char *value, bool reads,
             const char *written = "") {
        QTest::newRow(name) << rule << value << reads << written;
    }
    void runCase() {
        QFETCH(QString, rule);
        QFETCH(QString, value);
        QFETCH(bool, reads);
        QFETCH(QString, written);
        // The row's text goes through the real decoder first, so the rule sees the number kinds
        // that the decoder gives, such as 5 and 5.0 as different kinds.
        const Outcome o = ruleTable().at(rule)(parse(value));
        QCOMPARE(o.ok, reads);
        if (reads) {
            QCOMPARE(o.written, written);
        }
    }

private Q_SLOTS:
    void strictRules_data() {
        addCases();
        row("text", "text", R"("a")", true, R"("a")");
        row("text null", "text", "null", true, "null");
        row("text from number", "text", "5", false);
        row("text from flag", "text", "true", false);
        row("whole", "whole", "-3", true, "-3");
        // The way the number is written decides, not its value: 5.0 equals 5 but is a fraction
        // kind, so the strict rule refuses it.
        row("whole from fraction", "whole", "5.0", false);
        row("whole from text", "whole", R"("5")", false);
        // This is 2^63, one more than the largest signed 64-bit number.
        row("whole beyond 64 bits", "whole", "9223372036854775808", false);
        row("flag", "flag", "false", true, "false");
        row("flag from number", "flag", "1", false);
        row("flag from text", "flag", R"("true")", false);
        row("any keeps lists", "any", R"({"x":[1,2.5,"a"]})", true, R"({"x":[1,2.5,"a"]})");
        row("any null", "any", "null", true, "null");
        // A whole amount is the same amount as one written with a fraction.
        row("decimal whole stays whole", "decimal", "18", true, "18");
        row("decimal fraction stays fraction", "decimal", "18.0", true, "18.0");
        row("decimal from text", "decimal", R"("18")", false);
        // The value is kept, not its spelling: trailing zeros go, but a text with a point still
        // comes back as a fraction, 18.0. The whole 18 two rows on stays 18.
        row("decimalFromText text", "decimalFromText", R"("18.00")", true, "18.0");
        row("decimalFromText paise", "decimalFromText", R"(" 149.90 ")", true, "149.9");
        row("decimalFromText whole", "decimalFromText", "18", true, "18");
        row("decimalFromText word", "decimalFromText", R"("abc")", false);
        row("decimalFromText flag", "decimalFromText", "true", false);
        row("decimalFromText null", "decimalFromText", "null", true, "null");
        row("requiredDecimal text", "requiredDecimal", R"("12.5")", true, "12.5");
        row("requiredDecimal whole", "requiredDecimal", "3", true, "3");
        // Null is what sets this rule apart from decimalFromText, which reads it as none.
        row("requiredDecimal null", "requiredDecimal", "null", false);
        row("requiredDecimal word", "requiredDecimal", R"("x")", false);
        row("requiredDecimal flag", "requiredDecimal", "true", false);
        row("wholeFromText text", "wholeFromText", R"("12")", true, "12");
        row("wholeFromText fraction text", "wholeFromText", R"("12.5")", false);
        row("wholeFromText number", "wholeFromText", "12", true, "12");
        row("wholeFromText fraction", "wholeFromText", "12.0", false);
        // Soft covers only texts: a text that is no number becomes none, while a number of the
        // wrong kind, such as 12.0 two rows below, is still refused.
        row("softWholeFromText word", "softWholeFromText", R"("x")", true, "null");
        row("softWholeFromText text", "softWholeFromText", R"("12")", true, "12");
        row("softWholeFromText fraction", "softWholeFromText", "12.0", false);
        // Writing uses one fixed form with milliseconds, so an input without them comes back with
        // .000 added.
        row("isoDate", "isoDate", R"("2024-05-01T10:15:00Z")", true,
            R"("2024-05-01T10:15:00.000Z")");
        row("isoDate number", "isoDate", "5", false);
        row("isoDate slashes", "isoDate", R"("01/05/2024")", false);
        row("dayDate", "dayDate", R"("2024-05-01")", true, R"("2024-05-01")");
        // Only the day is kept; the time part is accepted on reading and left out on writing.
        row("dayDate from date-time", "dayDate", R"("2025-03-07T10:15:00Z")", true,
            R"("2025-03-07")");
        row("softIsoDate word", "softIsoDate", R"("nope")", true, "null");
        row("softIsoDate number", "softIsoDate", "5", false);
        row("textList", "textList", R"(["a","b"])", true, R"(["a","b"])");
        // A missing list and an empty one end up the same: null reads as an empty list and is
        // written as [].
        row("textList null", "textList", "null", true, "[]");
        row("textList number element", "textList", R"(["a",1])", false);
        row("textList object", "textList", "{}", false);
    }
    void strictRules() { runCase(); }

    void lenientDecimal_data() {
        addCases();
        // Held as a decimal, so a whole number comes back with its fraction.
        row("whole", "lenientDecimal", "120", true, "120.0");
        row("fraction", "lenientDecimal", "120.5", true, "120.5");
        row("text", "lenientDecimal", R"("120.50")", true, "120.5");
        row("text with blanks", "lenientDecimal", R"("  7 ")", true, "7.0");
        row("word", "lenientDecimal", R"("abc")", true, "null");
        row("empty text", "lenientDecimal", R"("")", true, "null");
        // A flag is not taken as 1 or 0. Like the other values this rule cannot read, it gives
        // none and the read still succeeds.
        row("flag", "lenientDecimal", "true", true, "null");
        row("list", "lenientDecimal", "[1]", true, "null");
        row("null", "lenientDecimal", "null", true, "null");
    }
    void lenientDecimal() { runCase(); }

    // Any JSON number reads into a decimal field, beyond the exact 64-bit range as well, and
    // is written back as the same number; whole-number rules still refuse what no 64-bit
    // whole number holds, and say why.
    void numbersBeyondTheExactRange_data() {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("reads");
        QTest::addColumn<QString>("outcome");  // what is written back, or the error
        // Hides the member function row within this method, because the last column here holds
        // either the written text or the error and so must be given for refused rows too.
        const auto row = [](const char *name, const char *rule, const char *value, bool reads,
                            const char *outcome) {
            QTest::newRow(name) << rule << value << reads << outcome;
        };
        row("decimal 1e19", "decimal", "1e19", true, "1e+19");
        row("decimal 1e308", "decimal", "-1e308", true, "-1e+308");
        // 10^19 is past the signed 64-bit limit, about 9.22e18, but below the unsigned one, about
        // 1.84e19. The parser can therefore hold it exactly as a whole number, and it comes back
        // digit for digit rather than as 1e+19.
        row("decimal whole beyond 64 bits stays whole", "decimal", "10000000000000000000", true,
            "10000000000000000000");
        row("decimalFromText number", "decimalFromText", "1e19", true, "1e+19");
        // Twenty nines exceed even the unsigned 64-bit range, so the value is held as a double,
        // and the nearest double is written as 1e+20.
        row("decimalFromText text", "decimalFromText", R"("99999999999999999999")", true, "1e+20");
        // The largest double is about 1.8e308. The strict rule refuses this text with a reason;
        // lenientDecimal gives none for the same text further down.
        row("decimalFromText text beyond a double", "decimalFromText", R"("1e400")", false,
            "a text holding a number too large to hold");
        row("requiredDecimal", "requiredDecimal", "1e308", true, "1e+308");
        row("lenientDecimal", "lenientDecimal", "1e19", true, "1e+19");
        row("lenientDecimal whole", "lenientDecimal", "10000000000000000000", true, "1e+19");
        row("lenientDecimal text", "lenientDecimal", R"(" -1e19 ")", true, "-1e+19");
        row("lenientDecimal text beyond a double", "lenientDecimal", R"("1e400")", true, "null");
        row("numberAsReal", "numberAsReal", "1e19", true, "1e+19");
        // whole refuses this for its form, an exponent, before size matters. numberAsWhole below
        // refuses 1e19 for its size instead, hence the different messages.
        row("whole", "whole", "1e308", false,
            "a whole number is due, found number with a fraction or exponent");
        row("whole beyond 64 bits", "whole", "10000000000000000000", false,
            "a whole number beyond 64 bits");
        row("numberAsWhole", "numberAsWhole", "1e19", false,
            "a number beyond the 64-bit whole range");
        row("tolerantWhole", "tolerantWhole", "1e19", true, "null");
    }
    void numbersBeyondTheExactRange() {
        QFETCH(QString, rule);
        QFETCH(QString, value);
        QFETCH(bool, reads);
        QFETCH(QString, outcome);
        const Outcome o = ruleTable().at(rule)(parse(value));
        QCOMPARE(o.ok, reads);
        QCOMPARE(reads ? o.written : o.error, outcome);
    }

    void lenientWhole_data() {
        addCases();
        row("whole", "lenientWhole", "2", true, "2");
        row("text", "lenientWhole", R"("2")", true, "2");
        row("signed text with blanks", "lenientWhole", R"(" -2 ")", true, "-2");
        // Lenient here means none in place of an error, not rounding: 2.0 is not turned into 2.
        // tolerantWhole is the rule that cuts fractions.
        row("fraction", "lenientWhole", "2.0", true, "null");
        row("fraction text", "lenientWhole", R"("2.0")", true, "null");
        row("empty text", "lenientWhole", R"("")", true, "null");
        row("word", "lenientWhole", R"("two")", true, "null");
        row("flag", "lenientWhole", "true", true, "null");
        row("null", "lenientWhole", "null", true, "null");
    }
    void lenientWhole() { runCase(); }

    void tolerantWhole_data() {
        addCases();
        row("whole", "tolerantWhole", "12", true, "12");
        row("fraction cut", "tolerantWhole", "12.7", true, "12");
        // The cut goes towards zero: -12.7 gives -12, where rounding down would give -13.
        row("negative fraction cut", "tolerantWhole", "-12.7", true, "-12");
        row("text", "tolerantWhole", R"("12")", true, "12");
        row("fraction text cut", "tolerantWhole", R"("12.50")", true, "12");
        row("word", "tolerantWhole", R"("abc")", true, "null");
        row("flag", "tolerantWhole", "true", true, "null");
        row("object", "tolerantWhole", "{}", true, "null");
        // Cutting the fraction does not help here: the value lies far outside 64 bits, and in C++
        // converting such a double to an integer is undefined. The row expects none.
        row("huge fraction", "tolerantWhole", "1e300", true, "null");
    }
    void tolerantWhole() { runCase(); }

    void textForm_data() {
        addCases();
        row("text", "textForm", R"("x")", true, R"("x")");
        row("whole", "textForm", "5", true, R"("5")");
        // The text follows the number's kind, so 5.0 becomes "5.0" and stays distinct from the
        // whole 5, which becomes "5".
        row("fraction keeps its point", "textForm", "5.0", true, R"("5.0")");
        row("flag", "textForm", "true", true, R"("true")");
        row("null stays none", "textForm", "null", true, "null");
        // The two text rules differ on null: textForm keeps it as none, while this one turns it
        // into the four-letter text "null".
        row("null as text", "textFormOrNullText", "null", true, R"("null")");
        row("number as text", "textFormOrNullText", "7", true, R"("7")");
        row("object kept", "lenientObject", R"({"a":1})", true, R"({"a":1})");
        row("text is no object", "lenientObject", R"("x")", true, "null");
        row("list is no object", "lenientObject", "[]", true, "null");
    }
    void textForm() { runCase(); }

    // The input gives its keys in nearly the reverse of the schema order, so a writer that
    // followed the input would fail the last comparison. That comparison also shows that note and
    // session are not written and that state appears with its default, although the input has no
    // such key.
    void schemaWritesInOrder() {
        const Json input = parse(
            R"({"lines":[{"qty":"2","id":1,"note":"x"}],"title":"17","prefix":"INV-","head":null})");
        const auto sheet = Sheet::fromJson(input);
        QVERIFY2(sheet.ok(), qPrintable(sheet.errorText()));
        QCOMPARE(sheet->title, QStringLiteral("INV-17"));
        // QCOMPARE leaves the function when it fails, so the next line does not index an empty
        // list.
        QCOMPARE(sheet->lines.size(), 1);
        QCOMPARE(sheet->lines[0].note.value_or(""), QStringLiteral("x"));
        QCOMPARE(
            QString::fromStdString(rules::dump(sheet->toJson())),
            QStringLiteral(
                R"({"title":"INV-17","head":null,"lines":[{"id":1,"qty":2.0}],"state":"fresh"})"));
    }

    // The path is built from the outside in: keys joined by dots, list positions counted from zero
    // in brackets. In the first row the second line is at fault, hence lines[1].qty. When the top
    // value itself is wrong there is no path, only the reason.
    void schemaFailureNamesTheKey_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("error");
        QTest::newRow("nested list element") << R"({"lines":[{"qty":"1"},{"qty":"lots"}]})"
                                             << "lines[1].qty: a text that is no number";
        QTest::newRow("nested object") << R"({"head":{"id":"7"}})"
                                       << "head.id: a whole number is due, found text";
        QTest::newRow("element no object") << R"({"lines":[3]})"
                                           << "lines[0]: an object is due, found whole number";
        QTest::newRow("list no list") << R"({"lines":{}})"
                                      << "lines: a list is due, found object";
        // session has no member in Sheet, yet a wrong value under it still refuses the whole
        // record.
        QTest::newRow("checked key") << R"({"session":"9"})"
                                     << "session: a whole number is due, found text";
        QTest::newRow("no object") << R"([1])"
                                   << "an object is due, found list";
    }
    void schemaFailureNamesTheKey() {
        QFETCH(QString, input);
        QFETCH(QString, error);
        const auto sheet = Sheet::fromJson(parse(input));
        QVERIFY(!sheet.ok());
        QCOMPARE(sheet.errorText(), error);
    }

    // Under an audit, each value a lenient rule gave a default for, and each list element
    // left out, is named by its key path; values that read, and nulls, are not.
    void auditNamesDefaultsAndDrops_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QStringList>("findings");
        // The adjacent literals join into one JSON text. The count of 3.7 is cut to 3, which
        // counts as reading it, so the audit stays silent.
        QTest::newRow("all read") << R"({"rows":[{"amount":"12.50","count":3.7,"head":null,)"
                                     R"("lines":[{"id":1}]}]})"
                                  << QStringList();
        QTest::newRow("nulls and missing keys")
            << R"({"rows":[{"amount":null},{}]})" << QStringList();
        // The comma in "12,50" makes it no number. The empty first record is there to show that
        // the index in the path is the real position, 1.
        QTest::newRow("unreadable numbers")
            << R"({"rows":[{},{"amount":"12,50","count":"many"}]})"
            << QStringList({"rows[1].amount: defaulted", "rows[1].count: defaulted"});
        QTest::newRow("packed numbers alike")
            << R"({"rows":[{"price":"12.50","stock":"4"},{"price":"12,50","stock":"many"}]})"
            << QStringList({"rows[1].price: defaulted", "rows[1].stock: defaulted"});
        QTest::newRow("a block of another shape")
            << R"({"rows":[{"head":[1]}]})" << QStringList({"rows[0].head: defaulted"});
        // The indexes are positions in the input list, not in the shortened result: 7 and "x"
        // stood at 1 and 3, though only two lines are kept.
        QTest::newRow("elements left out")
            << R"({"rows":[{"lines":[{"id":1},7,{"id":2},"x"]}]})"
            << QStringList({"rows[0].lines[1]: dropped", "rows[0].lines[3]: dropped"});
        // A value that is no list gives a single finding for the key as a whole, and the lone
        // object is not taken as a list of one.
        QTest::newRow("no list at all")
            << R"({"rows":[{"lines":{"id":1}}]})" << QStringList({"rows[0].lines: defaulted"});
    }
    void auditNamesDefaultsAndDrops() {
        QFETCH(QString, input);
        QFETCH(QStringList, findings);
        // Declared outside the block so that the texts outlive the scope they are collected from.
        QStringList found;
        {
            // The block ends the scope before the later check that auditing is off. If the QVERIFY
            // inside fails and returns early, the scope's destructor still runs.
            rules::audit::Scope scope;
            QVERIFY(LooseSheet::fromJson(parse(input)).ok());
            for (const rules::audit::Finding &finding : scope.findings()) {
                found << finding.text();
            }
        }
        QCOMPARE(found, findings);
        // Without a scope nothing is kept, and the record reads alike.
        QVERIFY(!rules::audit::on());
        QVERIFY(LooseSheet::fromJson(parse(input)).ok());
    }

    void decodeLimitsNesting_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("lists at the limit") << nestedLists(rules::kMaxDepth) << true;
        QTest::newRow("lists past the limit") << nestedLists(rules::kMaxDepth + 1) << false;
        // Objects and lists share one count. With an even limit, half of it in objects and half
        // plus one in lists is one level too many, though neither kind alone passes the limit.
        QTest::newRow("objects and lists past the limit")
            << QByteArray(R"({"a":)").repeated(rules::kMaxDepth / 2) +
                   nestedLists(rules::kMaxDepth / 2 + 1) +
                   QByteArray("}").repeated(rules::kMaxDepth / 2)
            << false;
        // The escaped quote does not end the text, so the 2000 brackets after it are still
        // characters. A depth count that took it for the end would count them as open lists.
        QTest::newRow("brackets in texts do not count")
            << QByteArray("[\"[[[{\\\"{") + QByteArray(2000, '[') + QByteArray("\"]") << true;
        // The reverse case: the backslash is itself escaped, so the quote after it does close the
        // text. Read as an escaped quote, it would shift the borders of the texts and leave the
        // 2000 brackets outside them.
        QTest::newRow("an escaped backslash ends the text")
            << QByteArray("[\"\\\\\",\"[") + QByteArray(2000, '[') + QByteArray("\"]") << true;
        // The depth is within the limit here; the one closing bracket too many is what makes the
        // text invalid.
        QTest::newRow("closing past the limit is still refused as broken")
            << nestedLists(rules::kMaxDepth) + "]" << false;
    }
    void decodeLimitsNesting() {
        QFETCH(QByteArray, text);
        QFETCH(bool, decodes);
        QCOMPARE(rules::decode(text).has_value(), decodes);
    }

    // The text form and a plain copy both walk the value recursively: far past the limit the
    // reply is refused before either runs; just under it both read as usual.
    void deepValuesNeverReachTheRules_data() {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("reads");
        QTest::newRow("text form far too deep") << "textForm" << 100000 << false;
        QTest::newRow("any far too deep") << "any" << 300000 << false;
        // One less than the limit, because the object wrapped around the value in the test takes a
        // level of its own.
        QTest::newRow("text form under the limit") << "textForm" << rules::kMaxDepth - 1 << true;
        QTest::newRow("any under the limit") << "any" << rules::kMaxDepth - 1 << true;
    }
    void deepValuesNeverReachTheRules() {
        QFETCH(QString, rule);
        QFETCH(int, depth);
        QFETCH(bool, reads);
        const QByteArray value = nestedLists(depth);
        const auto reply = rules::decode(R"({"v":)" + value + "}");
        QCOMPARE(reply.has_value(), reads);
        if (!reply) {
            return;
        }
        const Outcome o = ruleTable().at(rule)(rules::valueAt(*reply, "v"));
        QVERIFY(o.ok);
        // The any rule gives the lists back as lists, while textForm gives one JSON text holding
        // their brackets, so the expected value is built differently for each.
        const Json written =
            rule == QLatin1String("any") ? *rules::decode(value) : Json(value.toStdString());
        QCOMPARE(o.written, QString::fromStdString(rules::dump(written)));
    }

    // The fast reader must give the tree nlohmann's own reader gives: same keys in the same
    // order, same values, same number kinds.
    void decodeMatchesTheReader_data() {
        // Rows hold only the input. What is expected, refusal included, comes from nlohmann at run
        // time, so a row can be added without working out its result. The tree parser test uses
        // the same rows.
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("kinds") << QByteArray(
            R"({"w":18,"f":18.0,"e":1e2,"n":-3,"t":"x","b":true})");
        // nlohmann reads -0 as a signed whole number and 0 as an unsigned one, both with the value
        // zero, so the comparison of kinds is what tells them apart.
        QTest::newRow("negative zero") << QByteArray(R"([-0,-0.0,0,0.0])");
        QTest::newRow("beyond signed 64 bits")
            << QByteArray(R"([9223372036854775808,-9223372036854775808])");
        // This is 2^64, one more than an unsigned 64-bit number holds, so nlohmann falls back to a
        // double.
        QTest::newRow("beyond unsigned 64 bits") << QByteArray(R"([18446744073709551616])");
        // No finite double holds this, so nlohmann refuses the whole text and decode must do the
        // same.
        QTest::newRow("beyond double") << QByteArray(R"([1e400])");
        QTest::newRow("key given twice") << QByteArray(R"({"a":1,"b":2,"a":3})");
        // nlohmann skips a UTF-8 byte order mark at the start, so this text has to decode.
        QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF{\"a\":1}");
        QTest::newRow("escapes") << QByteArray(R"({"k\u00e9y":"\ud83d\ude00\n"})");
        // The byte C3 opens a two-byte UTF-8 sequence, but a quote follows it, so the text is not
        // valid UTF-8.
        QTest::newRow("broken utf-8") << QByteArray("[\"\xC3\"]");
        QTest::newRow("trailing text") << QByteArray("[1] x");
        QTest::newRow("nested order") << QByteArray(R"({"z":{"y":[{"x":1,"a":2}],"b":null}})");
        QTest::newRow("negative zero alone") << QByteArray(R"([-0])");
        QTest::newRow("negative zero among keys") << QByteArray(R"({"a":-0,"b":0,"c":"-0"})");
        // simdjson's get_number once read these as 0.
        QTest::newRow("fractions of 20 digits and more")
            << QByteArray(R"({"mrp":149.900000000000000000,"t":1122.000000000000000000,)"
                          R"("x":123456789012345678.9,"e":-1.0000000000000000000e2,"s":0.1})");
        QTest::newRow("a long fraction beyond double")
            << QByteArray(R"([1.0000000000000000000000e400])");
    }
    // The tree parser alone, the fast reader's fallback, gives nlohmann's tree as well.
    void treeParserMatchesTheReader_data() { decodeMatchesTheReader_data(); }
    void treeParserMatchesTheReader() {
        QFETCH(QByteArray, text);
        // The last argument turns exceptions off: a broken text gives a discarded value, which is
        // then compared with an empty optional.
        const Json reference =
            Json::parse(text.constData(), text.constData() + text.size(), nullptr, false);
        const auto decoded =
            rules::detail::decodeByTree(std::string_view(text.data(), text.size()));
        QCOMPARE(decoded.has_value(), !reference.is_discarded());
        if (decoded) {
            QCOMPARE(QString::fromStdString(rules::dump(*decoded)),
                     QString::fromStdString(rules::dump(reference)));
            QCOMPARE(kinds(*decoded), kinds(reference));
        }
    }

    // Malformed texts are no JSON, in place or copied, as the tree parser finds them.
    void malformedTextsAreNoJson_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("a text and a colon as a value") << QByteArray(R"({"":"":}})");
        QTest::newRow("a text read as a key, then the rest")
            << QByteArray(R"({"status":true,"message":"x":1},"data":{"data":[{"stock_id":5}]}})");
        QTest::newRow("a text read as a key in a list")
            << QByteArray(R"({"data":{"data":[{"":["":}],"":[]}]}})");
        QTest::newRow("a list of a text and a colon") << QByteArray(R"({"data":["":}]})");
        QTest::newRow("a brace closing a list") << QByteArray(R"({"a":[1,{"b":2}}})");
        // The length is given because a QByteArray made from a bare literal stops at the first NUL
        // byte. Here it is 15 bytes of JSON, the NUL and 7 more, 23 in all.
        QTest::newRow("a NUL byte and more after the text")
            << QByteArray("{\"status\":true}\0garbage", 23);
        QTest::newRow("a NUL byte after the text") << QByteArray("{\"status\":true}\0", 16);
        QTest::newRow("a NUL byte after a list") << QByteArray("[1]\0", 4);
        QTest::newRow("a NUL byte inside a text") << QByteArray("[\"a\0b\"]", 7);
    }
    // Gives each text to the decoder as a bare view, then as a buffer with spare room behind it,
    // and last to the tree parser directly. All three must refuse it, so the answer cannot depend
    // on the path taken.
    void malformedTextsAreNoJson() {
        QFETCH(QByteArray, text);
        QVERIFY(!rules::decode(std::string_view(text.data(), text.size())));
        QByteArray roomy = text;
        // Reserving leaves the size and content as they are and gives roomy its own storage apart
        // from text. The check on the next line makes sure the spare room is really there before
        // decode is tried on it.
        roomy.reserve(text.size() + rules::parsePadding());
        QVERIFY(rules::hasParsePadding(roomy));
        QVERIFY(!rules::decode(roomy));
        QVERIFY(!rules::detail::decodeByTree(std::string_view(text.data(), text.size())));
    }
    void decodeMatchesTheReader() {
        QFETCH(QByteArray, text);
        const Json reference =
            Json::parse(text.constData(), text.constData() + text.size(), nullptr, false);
        const auto decoded = rules::decode(text);
        QCOMPARE(decoded.has_value(), !reference.is_discarded());
        // Both sides agreed on refusal just above, so there is no tree left to compare.
        if (!decoded) {
            return;
        }
        QCOMPARE(QString::fromStdString(rules::dump(*decoded)),
                 QString::fromStdString(rules::dump(reference)));
        QCOMPARE(kinds(*decoded), kinds(reference));
    }

    // Broken and empty input must come back as an empty optional; an exception that escaped would
    // fail the test. The last line guards against a decoder that simply refuses everything.
    void decodeNeverThrows() {
        QVERIFY(!rules::decode(QByteArray("{\"a\":")));
        QVERIFY(!rules::decode(QByteArray("")));
        QVERIFY(rules::decode(QByteArray("[1]")));
    }
};

// Supplies a main with a core application and no GUI, so the tests run without a display. The moc
// include after it is needed because the Q_OBJECT class is defined in a source file, not a header.
QTEST_GUILESS_MAIN(RulesTest)
#include "test_rules.moc"
