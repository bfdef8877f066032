/*
 * Turns single values of a decoded JSON reply into typed fields and back, through small static
 * functions that keep no state of their own between calls. Many rules can be read from a Json
 * value or from a Node; the Node overload takes the common kinds directly and hands the rest to
 * the Json overload, so a change to one usually has to be made in the other. A strict read refuses
 * a value by filling the ReadError and returning false, while a lenient one returns true whatever
 * it finds. Writing needs just the held value, and an empty optional becomes JSON null.
 */
#include "Rules.h"

#include "ShortHash.h"
#include "TextPool.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace rules {

namespace {

// Returns false in every case, so a rule can set the error and fail in one return statement. The
// list rule ignores the result because it still has to add the element's index to the error.
bool wrongKind(ReadError &error, const char *due, const Json &value) {
    error =
        ReadError(QString::fromLatin1(due) + QStringLiteral(" is due, found ") + kindName(value));
    return false;
}

template <class T>
Json orNull(const std::optional<T> &value) {
    return value ? Json(*value) : Json();
}

// Kept apart from orNull because a QString has to go through toJson to become a JSON text.
Json textOrNull(const std::optional<QString> &value) {
    return value ? toJson(*value) : Json();
}

// The strict flag decides just one case, a text that does not parse: strict fails, soft leaves
// none and succeeds. A number, flag, list or object fails either way.
bool readDate(const Json &value, std::optional<DateTime> &out, ReadError &error, bool strict) {
    // Cleared before any check, so a refused value leaves none rather than the date held before.
    out.reset();
    if (value.is_null()) {
        return true;
    }
    if (!value.is_string()) {
        return wrongKind(error, "a date text", value);
    }
    out = DateTime::parse(toQString(value));
    if (!out && strict) {
        error = ReadError(QStringLiteral("a text that is no ISO 8601 date"));
        return false;
    }
    return true;
}

// A text read as a decimal number; one that is none fails, named by why.
bool readDecimalText(std::string_view text, std::optional<Decimal> &out, ReadError &error) {
    out = Decimal::parse(text);
    if (!out) {
        error = ReadError(Decimal::isTooLargeText(text)
                              ? QStringLiteral("a text holding a number too large to hold")
                              : QStringLiteral("a text that is no number"));
        return false;
    }
    return true;
}

// The length is passed along because a string_view carries no promise of a closing zero byte.
QString qtext(const Node &value) {
    const std::string_view text = value.text();
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// A text node as parseWholeText reads it. A sign and up to 18 digits, the usual form, are
// read from the bytes; anything else (blanks, more digits, other letters) as a text.
std::optional<qint64> wholeOfText(const Node &value) {
    const std::string_view text = value.text();
    std::size_t at = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    const std::size_t first = at;
    qint64 whole = 0;
    for (; at < text.size() && at - first <= 18; ++at) {
        if (text[at] < '0' || text[at] > '9') {
            break;
        }
        whole = whole * 10 + (text[at] - '0');
    }
    // The quick result counts when the digits reach the end of the text, there is at least one,
    // and there are at most 18. For "-42" the scan starts at 1 and ends at 3 with 42, giving -42;
    // a lone "+" has no digit and "12 " stops at the blank, so both go to parseWholeText.
    if (at == text.size() && at > first && at - first <= 18) {
        return text[0] == '-' ? -whole : whole;
    }
    return parseWholeText(qtext(value));
}

// A date text as DateTime reads it, through the texts this thread read last: the rows of a
// list repeat their days and times.
std::optional<DateTime> dateOfText(std::string_view text) {
    constexpr std::size_t kLongest = 32;
    constexpr std::size_t kPlaces = 64;
    // One remembered text with its parse result. The text's bytes are stored here rather than
    // pointed to, since the caller's text may be gone by the next call.
    struct Read {
        // The starting size is 33, longer than any text that gets this far, so an unused place
        // matches nothing, not even an empty text.
        std::size_t size = kLongest + 1;  // none
        std::array<char, kLongest> bytes{};
        std::optional<DateTime> date;
    };
    // A longer text would not fit the 32 bytes of a place, so it is parsed each time and not
    // remembered.
    if (text.size() > kLongest) {
        return DateTime::parseUtf8(text);
    }
    const auto hash = std::uint32_t(detail::shortHash(text));
    // Each thread has its own table, so lookups and replacements need no lock.
    thread_local std::array<Read, kPlaces> recent;
    // Folds the upper half of the hash into the lower and keeps six bits, an index from 0 to 63.
    // The mask works as a remainder only while kPlaces is a power of two.
    Read &read = recent[(hash ^ (hash >> 16)) & (kPlaces - 1)];
    // Size and bytes are both compared, since different texts can share a place. On a mismatch the
    // newer text replaces the older, so a clash costs another parse but never gives the wrong
    // date. A text that does not parse is remembered too, as none.
    if (read.size != text.size() || std::memcmp(read.bytes.data(), text.data(), text.size()) != 0) {
        read.date = DateTime::parseUtf8(text);
        read.size = text.size();
        std::memcpy(read.bytes.data(), text.data(), text.size());
    }
    return read.date;
}

// Only texts take the short way through dateOfText. Null and the wrong kinds go to the Json
// overload, which tells them apart and words the error.
bool readDate(const Node &value, std::optional<DateTime> &out, ReadError &error, bool strict) {
    if (!value.is_string()) {
        return readDate(value.toJson(), out, error, strict);
    }
    out = dateOfText(value.text());
    if (!out && strict) {
        error = ReadError(QStringLiteral("a text that is no ISO 8601 date"));
        return false;
    }
    return true;
}

Json dayOrNull(const std::optional<DateTime> &value) {
    return value ? toJson(value->toDayText()) : Json();
}

Json isoOrNull(const std::optional<DateTime> &value) {
    return value ? toJson(value->toIsoText()) : Json();
}

}  // namespace

Json decimalToJson(const Decimal &value) {
    // The form is checked as well as the scale, so that an amount not held as a whole number, such
    // as 18.0, keeps being written with a fraction.
    const bool whole = value.form() == Decimal::Form::WholeNumber && value.scale() == 0;
    if (value.isApproximate()) {
        // A whole number beyond the signed range that an unsigned one holds stays whole.
        const double d = value.toDouble();
        constexpr double kUnsignedEnd = 18446744073709551616.0;  // 2^64
        // The upper bound is exclusive because 2^64 itself does not fit the unsigned type, and
        // converting it would be undefined. A whole 1e19 lies below it and is written as
        // 10000000000000000000, while a whole 1e20 stays a double.
        if (whole && d > 0 && d < kUnsignedEnd && std::trunc(d) == d) {
            return Json(Json::number_unsigned_t(d));
        }
        return Json(d);
    }
    if (whole) {
        // With a scale of 0 the units are the number itself, so no double is involved and large
        // whole numbers lose no digits.
        return Json(value.units());
    }
    return Json(value.toDouble());
}

Json decimalToJson(const std::optional<Decimal> &value) {
    return value ? decimalToJson(*value) : Json();
}

// A wrong kind leaves out as it was, unlike the date and list rules, which clear it first. Callers
// have to go by the returned flag, not by what out holds.
bool Text::read(const Json &value, Value &out, ReadError &error) {
    if (value.is_null()) {
        out.reset();
        return true;
    }
    if (!value.is_string()) {
        return wrongKind(error, "a text", value);
    }
    out = toQString(value);
    return true;
}
Json Text::write(const Value &value) {
    return textOrNull(value);
}

bool SharedText::read(const Json &value, Value &out, ReadError &error) {
    if (value.is_null()) {
        out.reset();
        return true;
    }
    if (!value.is_string()) {
        return wrongKind(error, "a text", value);
    }
    // Takes the string by reference, so no std::string copy is made just to look the text up in
    // the pool.
    out = TextPool::text(value.get_ref<const std::string &>());
    return true;
}

bool Whole::read(const Json &value, Value &out, ReadError &error) {
    if (value.is_null()) {
        out.reset();
        return true;
    }
    // True for signed and unsigned JSON integers alike, so a large unsigned value passes here and
    // is judged by wholeOfNumber below. A 5.0 is a floating value and is refused.
    if (!value.is_number_integer()) {
        return wrongKind(error, "a whole number", value);
    }
    out = wholeOfNumber(value);
    if (!out) {
        error = ReadError(QStringLiteral("a whole number beyond 64 bits"));
        return false;
    }
    return true;
}
Json Whole::write(const Value &value) {
    return orNull(value);
}

bool Flag::read(const Json &value, Value &out, ReadError &error) {
    if (value.is_null()) {
        out.reset();
        return true;
    }
    // No conversion is tried: 0, 1 and the text "true" are all refused.
    if (!value.is_boolean()) {
        return wrongKind(error, "a flag", value);
    }
    out = value.get<bool>();
    return true;
}
Json Flag::write(const Value &value) {
    return orNull(value);
}

bool Any::read(const Json &value, Value &out, ReadError &) {
    out = value;
    return true;
}
Json Any::write(const Value &value) {
    return value;
}

bool StrictDecimal::read(const Json &value, Value &out, ReadError &error) {
    if (value.is_null()) {
        out.reset();
        return true;
    }
    if (!value.is_number()) {
        return wrongKind(error, "a number", value);
    }
    // Any number decoded from a reply reads, beyond the exact range as well.
    out = decimalOfNumber(value);
    if (!out) {
        error = ReadError(QStringLiteral("a number that is not finite"));
        return false;
    }
    return true;
}
Json StrictDecimal::write(const Value &value) {
    return decimalToJson(value);
}

bool DecimalFromText::read(const Json &value, Value &out, ReadError &error) {
    if (value.is_string()) {
        return readDecimalText(value.get_ref<const std::string &>(), out, error);
    }
    // Checked here although StrictDecimal would refuse the value as well, so that the error says a
    // text would also have been accepted.
    if (!value.is_null() && !value.is_number()) {
        return wrongKind(error, "a number or a text holding one", value);
    }
    return StrictDecimal::read(value, out, error);
}
Json DecimalFromText::write(const Value &value) {
    return decimalToJson(value);
}

bool RequiredDecimal::read(const Json &value, Value &out, ReadError &error) {
    if (value.is_null()) {
        error = ReadError(QStringLiteral("a number is required"));
        return false;
    }
    if (!value.is_string() && !value.is_number()) {
        return wrongKind(error, "a number", value);
    }
    // A JSON whole number keeps its kind here, as in the other strict decimal rules.
    std::optional<Decimal> read;
    // Reads into a local optional because the field is a plain Decimal with no empty state. Null
    // was refused above and both readers give a number whenever they return true, so the
    // dereference below has a value; on failure out keeps its old content.
    if (!(value.is_string() ? readDecimalText(value.get_ref<const std::string &>(), read, error)
                            : StrictDecimal::read(value, read, error))) {
        return false;
    }
    out = *read;
    return true;
}
Json RequiredDecimal::write(const Value &value) {
    return decimalToJson(value);
}

bool WholeFromText::read(const Json &value, Value &out, ReadError &error) {
    if (value.is_string()) {
        out = parseWholeText(toQString(value));
        if (!out) {
            error = ReadError(QStringLiteral("a text that is no whole number"));
            return false;
        }
        return true;
    }
    return Whole::read(value, out, error);
}
Json WholeFromText::write(const Value &value) {
    return orNull(value);
}

bool SoftWholeFromText::read(const Json &value, Value &out, ReadError &error) {
    if (value.is_string()) {
        // Only a text is treated softly. Any other value goes to Whole, so a 5.0 or a flag still
        // fails the read.
        out = parseWholeText(toQString(value));
        return true;
    }
    return Whole::read(value, out, error);
}
Json SoftWholeFromText::write(const Value &value) {
    return orNull(value);
}

bool DayDate::read(const Json &value, Value &out, ReadError &error) {
    return readDate(value, out, error, true);
}
// The whole date-time is held after reading, but only its day is written, so a time of day that
// came in does not survive a round trip.
Json DayDate::write(const Value &value) {
    return dayOrNull(value);
}

bool IsoDate::read(const Json &value, Value &out, ReadError &error) {
    return readDate(value, out, error, true);
}
Json IsoDate::write(const Value &value) {
    return isoOrNull(value);
}

bool SoftDayDate::read(const Json &value, Value &out, ReadError &error) {
    return readDate(value, out, error, false);
}
Json SoftDayDate::write(const Value &value) {
    return dayOrNull(value);
}

bool SoftIsoDate::read(const Json &value, Value &out, ReadError &error) {
    return readDate(value, out, error, false);
}
Json SoftIsoDate::write(const Value &value) {
    return isoOrNull(value);
}

bool TextList::read(const Json &value, Value &out, ReadError &error) {
    out.clear();
    if (value.is_null()) {
        return true;
    }
    if (!value.is_array()) {
        return wrongKind(error, "a list", value);
    }
    // Elements gather in a local list and reach out only when all of them are texts, so a failure
    // leaves out empty rather than half filled.
    Value list;
    list.reserve(qsizetype(value.size()));
    for (const Json &element : value) {
        if (!element.is_string()) {
            wrongKind(error, "a text", element);
            // Every earlier element was appended, so the size of the list is the index of the bad
            // one: for ["a", "b", 3] it is 2.
            error.atIndex(list.size());
            return false;
        }
        list.append(toQString(element));
    }
    out = std::move(list);
    return true;
}
Json TextList::write(const Value &value) {
    Json list = Json::array();
    for (const QString &text : value) {
        list.push_back(toJson(text));
    }
    return list;
}

bool LenientDecimal::read(const Json &value, Value &out, ReadError &) {
    out = lenientDecimal(value);
    return true;
}
Json LenientDecimal::write(const Value &value) {
    return decimalToJson(value);
}

bool LenientWhole::read(const Json &value, Value &out, ReadError &) {
    out = lenientWhole(value);
    return true;
}
Json LenientWhole::write(const Value &value) {
    return orNull(value);
}

bool TolerantWhole::read(const Json &value, Value &out, ReadError &) {
    out = tolerantWhole(value);
    return true;
}
Json TolerantWhole::write(const Value &value) {
    return orNull(value);
}

bool TextForm::read(const Json &value, Value &out, ReadError &) {
    out = textFormOrNone(value);
    return true;
}
Json TextForm::write(const Value &value) {
    return textOrNull(value);
}

bool TextFormOrNullText::read(const Json &value, Value &out, ReadError &) {
    out = textForm(value);
    return true;
}
Json TextFormOrNullText::write(const Value &value) {
    return toJson(value);
}

bool NullableTextForm::read(const Json &value, Value &out, ReadError &) {
    // The result is a plain text put into the optional, so a read always leaves a value, for null
    // as well.
    out = textForm(value);
    return true;
}
Json NullableTextForm::write(const Value &value) {
    return textOrNull(value);
}

// These overloads serve Lenient when it has no Write of its own. A Convert that returns a bare
// qint64 needs its own Write: the built-in conversion to bool would be preferred to building an
// optional, and the number would come out as true or false.
Json writeHeld(const std::optional<qint64> &value) {
    return orNull(value);
}
Json writeHeld(const std::optional<bool> &value) {
    return orNull(value);
}
Json writeHeld(const std::optional<QString> &value) {
    return textOrNull(value);
}
Json writeHeld(const std::optional<Decimal> &value) {
    return decimalToJson(value);
}
Json writeHeld(const QList<QString> &value) {
    return TextList::write(value);
}
Json writeHeld(bool value) {
    return Json(value);
}

bool LenientObject::read(const Json &value, Value &out, ReadError &) {
    // A list, text or number is replaced by null without an error, so the field holds either an
    // object or null.
    out = value.is_object() ? value : Json();
    return true;
}
Json LenientObject::write(const Value &value) {
    return value;
}

// Nodes: texts are read where they lie; any other value is read as the tree holds it,
// which for numbers, flags and null costs no allocation.

// The value the node stands for, made once rather than made and copied.
bool Any::read(const Node &value, Value &out, ReadError &) {
    out = value.toJson();
    return true;
}

bool LenientObject::read(const Node &value, Value &out, ReadError &) {
    out = value.is_object() ? value.toJson() : Json();
    return true;
}

bool Text::read(const Node &value, Value &out, ReadError &error) {
    if (value.is_string()) {
        out = qtext(value);
        return true;
    }
    // The argument is a Json, so this picks the Json overload and does not call itself. The other
    // Node readers below hand over in the same way.
    return read(value.toJson(), out, error);
}

bool SharedText::read(const Node &value, Value &out, ReadError &error) {
    if (value.is_string()) {
        out = TextPool::text(value.text());
        return true;
    }
    return read(value.toJson(), out, error);
}

bool Whole::read(const Node &value, Value &out, ReadError &error) {
    // Whole numbers within 64 bits and null, the most of a row, without the tree's value.
    switch (value.kind()) {
        case Node::Kind::Null:
            out.reset();
            return true;
        case Node::Kind::Signed:
            out = value.slot()->whole;
            return true;
        case Node::Kind::Unsigned:
            if (value.slot()->unsignedWhole <= std::uint64_t(INT64_MAX)) {
                out = qint64(value.slot()->unsignedWhole);
                return true;
            }
            // An unsigned value above INT64_MAX goes on to the Json overload like a fraction or a
            // text, which keeps the error wording in one place.
            break;
        default:
            break;
    }
    return read(value.toJson(), out, error);
}

bool WholeFromText::read(const Node &value, Value &out, ReadError &error) {
    if (value.is_string()) {
        out = wholeOfText(value);
        if (!out) {
            error = ReadError(QStringLiteral("a text that is no whole number"));
            return false;
        }
        return true;
    }
    return read(value.toJson(), out, error);
}

bool SoftWholeFromText::read(const Node &value, Value &out, ReadError &error) {
    if (value.is_string()) {
        out = wholeOfText(value);
        return true;
    }
    return read(value.toJson(), out, error);
}

bool DecimalFromText::read(const Node &value, Value &out, ReadError &error) {
    if (value.is_string()) {
        return readDecimalText(value.text(), out, error);
    }
    return read(value.toJson(), out, error);
}

bool LenientDecimal::read(const Node &value, Value &out, ReadError &error) {
    if (value.is_string()) {
        // A text that is no number gives none and still succeeds, where DecimalFromText would
        // fail.
        out = Decimal::parse(value.text());
        return true;
    }
    return read(value.toJson(), out, error);
}

bool LenientWhole::read(const Node &value, Value &out, ReadError &error) {
    if (value.is_string()) {
        out = wholeOfText(value);
        return true;
    }
    return read(value.toJson(), out, error);
}

bool TolerantWhole::read(const Node &value, Value &out, ReadError &error) {
    // As tolerantWhole reads the value, the common kinds without making it.
    switch (value.kind()) {
        case Node::Kind::Null:
        // A flag counts as no number here, so true gives none rather than 1.
        case Node::Kind::Flag:
        case Node::Kind::List:
        case Node::Kind::Object:
            out.reset();
            return true;
        case Node::Kind::Signed:
            out = value.slot()->whole;
            return true;
        case Node::Kind::Unsigned:
            // Compared before the cast, because a value above INT64_MAX has no qint64 form. It
            // gives none, yet the read succeeds, unlike in Whole.
            out = value.slot()->unsignedWhole <= std::uint64_t(INT64_MAX)
                      ? std::optional<qint64>(qint64(value.slot()->unsignedWhole))
                      : std::nullopt;
            return true;
        case Node::Kind::Real:
        case Node::Kind::Text:
            break;
    }
    if (value.is_string()) {
        out = wholeOfText(value);
        if (!out) {
            // As tolerantWhole: else the text read as a decimal, cut toward zero.
            const std::optional<Decimal> decimal = Decimal::parse(value.text());
            // The decimal step can come up empty twice, when the text is no number and when
            // wholeOfDecimal gives none; both leave none without an error.
            out = decimal ? wholeOfDecimal(*decimal) : std::nullopt;
        }
        return true;
    }
    return read(value.toJson(), out, error);
}

bool TextForm::read(const Node &value, Value &out, ReadError &error) {
    if (value.is_string()) {
        out = qtext(value);
        return true;
    }
    return read(value.toJson(), out, error);
}

bool DayDate::read(const Node &value, Value &out, ReadError &error) {
    return readDate(value, out, error, true);
}

bool IsoDate::read(const Node &value, Value &out, ReadError &error) {
    return readDate(value, out, error, true);
}

bool SoftDayDate::read(const Node &value, Value &out, ReadError &error) {
    return readDate(value, out, error, false);
}

bool SoftIsoDate::read(const Node &value, Value &out, ReadError &error) {
    return readDate(value, out, error, false);
}

bool TextList::read(const Node &value, Value &out, ReadError &error) {
    // Null takes this way too and comes back from the Json overload as an empty list, while other
    // kinds fail there.
    if (!value.is_array()) {
        return read(value.toJson(), out, error);
    }
    out.clear();
    Value list;
    list.reserve(qsizetype(value.size()));
    Node::ListCursor elements(value);
    for (Node element; elements.next(element);) {
        if (!element.is_string()) {
            // The element is turned into a Json only on this failing path, because wrongKind names
            // the kind from a Json value.
            wrongKind(error, "a text", element.toJson());
            error.atIndex(list.size());
            return false;
        }
        list.append(qtext(element));
    }
    out = std::move(list);
    return true;
}

}  // namespace rules
