#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "Audit.h"
#include "Converters.h"
#include "DateTime.h"
#include "Decimal.h"
#include "Json.h"
#include "Node.h"
#include "ReadResult.h"

// The reading rules, one type per rule. A record names the rule of each key in its schema
// (rules/Schema.h); the rule decides both how the key is read and how it is written back.
//
// Every rule has
//   using Value = ...;                                              the field's type
//   static bool read(const Json &value, Value &out, ReadError &e);  value is null for a missing key
//   static Json write(const Value &value);
// A strict rule returns false (with the reason in e) on a value of the wrong kind, which
// fails the whole reply; a lenient rule always returns true. The rules that most rows use
// also read a node (rules/Node.h) as they read its value; any other reads `toJson()`.
namespace rules {

// Writes a decimal in the kind it stands for: a JSON whole number stays whole (18), any
// other decimal is written as a number with a fraction (18.0, 149.9). A value beyond the
// exact range is written as its double (1e+19), a whole one within the unsigned 64-bit
// range as that whole number.
Json decimalToJson(const Decimal &value);
Json decimalToJson(const std::optional<Decimal> &value);

// --- strict ---------------------------------------------------------------------------

// A text or null.
struct Text {
    using Value = std::optional<QString>;
    static bool read(const Json &value, Value &out, ReadError &error);
    static bool read(const Node &value, Value &out, ReadError &error);
    static Json write(const Value &value);
};

// Read and written as Text; for short texts that many rows repeat, which then share one
// copy (rules/TextPool.h).
struct SharedText {
    using Value = std::optional<QString>;
    static bool read(const Json &value, Value &out, ReadError &error);
    static bool read(const Node &value, Value &out, ReadError &error);
    static Json write(const Value &value) { return Text::write(value); }
};

// A JSON whole number (within 64 bits) or null; a text or a fraction (5.0) fails.
struct Whole {
    using Value = std::optional<qint64>;
    static bool read(const Json &value, Value &out, ReadError &error);
    static bool read(const Node &value, Value &out, ReadError &error);
    static Json write(const Value &value);
};

// true, false or null.
struct Flag {
    using Value = std::optional<bool>;
    static bool read(const Json &value, Value &out, ReadError &error);
    static Json write(const Value &value);
};

// Anything, kept exactly as received (null for a missing key).
struct Any {
    using Value = Json;
    static bool read(const Json &value, Value &out, ReadError &error);
    static bool read(const Node &value, Value &out, ReadError &error);
    static Json write(const Value &value);
};

// A JSON number or null; a whole number is accepted as well as a fraction (18 and 18.0 are
// the same amount), and so is any number beyond the exact range (approximate). A text fails.
struct StrictDecimal {
    using Value = std::optional<Decimal>;
    static bool read(const Json &value, Value &out, ReadError &error);
    static Json write(const Value &value);
};

// A JSON number, a text holding a decimal number, or null. A text that is no number fails.
struct DecimalFromText {
    using Value = std::optional<Decimal>;
    static bool read(const Json &value, Value &out, ReadError &error);
    static bool read(const Node &value, Value &out, ReadError &error);
    static Json write(const Value &value);
};

// Required: the value's text form must be a decimal number; null or a missing key fails.
struct RequiredDecimal {
    using Value = Decimal;
    static bool read(const Json &value, Value &out, ReadError &error);
    static Json write(const Value &value);
};

// A text holding a whole number, or whatever Whole accepts. A text that is no whole number
// fails.
struct WholeFromText {
    using Value = std::optional<qint64>;
    static bool read(const Json &value, Value &out, ReadError &error);
    static bool read(const Node &value, Value &out, ReadError &error);
    static Json write(const Value &value);
};

// As WholeFromText, but a text that is no whole number gives none.
struct SoftWholeFromText {
    using Value = std::optional<qint64>;
    static bool read(const Json &value, Value &out, ReadError &error);
    static bool read(const Node &value, Value &out, ReadError &error);
    static Json write(const Value &value);
};

// Dates: null gives none; any other value must be a text. The strict rules fail on a text
// that is no ISO 8601 date, the soft ones give none. The written form is the day
// (2024-05-01) or the date-time with milliseconds (2024-05-01T10:15:00.000Z).
struct DayDate {
    using Value = std::optional<DateTime>;
    static bool read(const Json &value, Value &out, ReadError &error);
    static bool read(const Node &value, Value &out, ReadError &error);
    static Json write(const Value &value);
};
struct IsoDate {
    using Value = std::optional<DateTime>;
    static bool read(const Json &value, Value &out, ReadError &error);
    static bool read(const Node &value, Value &out, ReadError &error);
    static Json write(const Value &value);
};
struct SoftDayDate {
    using Value = std::optional<DateTime>;
    static bool read(const Json &value, Value &out, ReadError &error);
    static bool read(const Node &value, Value &out, ReadError &error);
    static Json write(const Value &value);
};
struct SoftIsoDate {
    using Value = std::optional<DateTime>;
    static bool read(const Json &value, Value &out, ReadError &error);
    static bool read(const Node &value, Value &out, ReadError &error);
    static Json write(const Value &value);
};

// null gives an empty list; otherwise a list of texts.
struct TextList {
    using Value = QList<QString>;
    static bool read(const Json &value, Value &out, ReadError &error);
    static bool read(const Node &value, Value &out, ReadError &error);
    static Json write(const Value &value);
};

// --- lenient (never fail) ---------------------------------------------------------------

// lenientDecimal: the text form read as a decimal (120 as 120.0), else none.
struct LenientDecimal {
    using Value = std::optional<Decimal>;
    static bool read(const Json &value, Value &out, ReadError &error);
    static bool read(const Node &value, Value &out, ReadError &error);
    static Json write(const Value &value);
};

// lenientWhole: the text form read as a whole number, else none.
struct LenientWhole {
    using Value = std::optional<qint64>;
    static bool read(const Json &value, Value &out, ReadError &error);
    static bool read(const Node &value, Value &out, ReadError &error);
    static Json write(const Value &value);
};

// tolerantWhole: anything numeric as a whole number (fractions cut toward zero), else none.
struct TolerantWhole {
    using Value = std::optional<qint64>;
    static bool read(const Json &value, Value &out, ReadError &error);
    static bool read(const Node &value, Value &out, ReadError &error);
    static Json write(const Value &value);
};

// The text form of any value; null stays none.
struct TextForm {
    using Value = std::optional<QString>;
    static bool read(const Json &value, Value &out, ReadError &error);
    static bool read(const Node &value, Value &out, ReadError &error);
    static Json write(const Value &value);
};

// The text form of any value; null (or a missing key) becomes the text "null".
struct TextFormOrNullText {
    using Value = QString;
    static bool read(const Json &value, Value &out, ReadError &error);
    static Json write(const Value &value);
};

// Reads as TextFormOrNullText, but held as an optional so that a record built directly
// can leave it none (written as null).
struct NullableTextForm {
    using Value = std::optional<QString>;
    static bool read(const Json &value, Value &out, ReadError &error);
    static Json write(const Value &value);
};

// An object kept as received; any other value gives none (null).
struct LenientObject {
    using Value = Json;
    static bool read(const Json &value, Value &out, ReadError &error);
    static bool read(const Node &value, Value &out, ReadError &error);
    static Json write(const Value &value);
};

// A lenient rule made of a conversion that never fails: `Convert` is any function
// `Value(const Json &)`, and the value is written back by its type (see writeHeld) unless a
// `Write` function `Json(const Value &)` is given.
//   using DashInt = rules::Lenient<&PosDashboardModel::toInt>;
Json writeHeld(const std::optional<qint64> &value);
Json writeHeld(const std::optional<bool> &value);
Json writeHeld(const std::optional<QString> &value);
Json writeHeld(const std::optional<Decimal> &value);
Json writeHeld(const QList<QString> &value);
Json writeHeld(bool value);

template <auto Convert, auto Write = nullptr>
struct Lenient {
    using Value = std::decay_t<decltype(Convert(std::declval<const Json &>()))>;
    static bool read(const Json &value, Value &out, ReadError &) {
        out = Convert(value);
        return true;
    }
    static Json write(const Value &value) {
        if constexpr (std::is_same_v<decltype(Write), std::nullptr_t>) {
            return writeHeld(value);
        } else {
            return Write(value);
        }
    }
};

// Calls `each(element)` for the elements of a list, in order, while it returns true; false
// when one did not.
template <class Each>
bool forEachElement(const Json &list, Each &&each) {
    for (const Json &element : list) {
        if (!each(element)) {
            return false;
        }
    }
    return true;
}
template <class Each>
bool forEachElement(const Node &list, Each &&each) {
    Node::ListCursor elements(list);
    for (Node element; elements.next(element);) {
        if (!each(std::as_const(element))) {
            return false;
        }
    }
    return true;
}

// --- nested records ---------------------------------------------------------------------
// R offers `static ReadResult<R> fromJson(const Json &)` and `Json toJson() const`; one with a
// NodeRecord<R> is read from nodes by the same schema.

namespace detail {
template <class R>
ReadResult<R> readObject(const Json &value) {
    return R::fromJson(value);
}
template <class R>
ReadResult<R> readObject(const Node &value) {
    if constexpr (requires { NodeRecord<R>::read(value); }) {
        return NodeRecord<R>::read(value);
    } else {
        return R::fromJson(value.toJson());
    }
}
}  // namespace detail

// null gives none; otherwise an object read as R.
template <class R>
struct ObjectOf {
    using Value = std::optional<R>;
    template <class V>
    static bool readAny(const V &value, Value &out, ReadError &error) {
        if (value.is_null()) {
            out.reset();
            return true;
        }
        if (!value.is_object()) {
            error = ReadError(QStringLiteral("an object is due, found ") + kindName(value));
            return false;
        }
        auto result = detail::readObject<R>(value);
        if (!result) {
            error = result.error();
            return false;
        }
        out = std::move(result).value();
        return true;
    }
    static bool read(const Json &value, Value &out, ReadError &error) {
        return readAny(value, out, error);
    }
    static bool read(const Node &value, Value &out, ReadError &error) {
        return readAny(value, out, error);
    }
    static Json write(const Value &value) { return value ? value->toJson() : Json(); }
};

namespace detail {
// One element of a list of R at `index`: must be an object; `take(R &&)` gets the record.
template <class R, class V, class Take>
bool readListElement(const V &element, qsizetype index, ReadError &error, Take &&take) {
    const audit::Step step(index);
    if (!element.is_object()) {
        error = ReadError(QStringLiteral("an object is due, found ") + kindName(element));
        error.atIndex(index);
        return false;
    }
    auto result = readObject<R>(element);
    if (!result) {
        error = result.error();
        error.atIndex(index);
        return false;
    }
    take(std::move(result).value());
    return true;
}

template <class R, class Element, class Make>
bool readList(const Json &value, QList<Element> &out, ReadError &error, Make make) {
    out.clear();
    if (value.is_null()) {
        return true;
    }
    if (!value.is_array()) {
        error = ReadError(QStringLiteral("a list is due, found ") + kindName(value));
        return false;
    }
    QList<Element> list;
    list.reserve(qsizetype(value.size()));
    qsizetype index = 0;
    for (const Json &element : value) {
        if (!readListElement<R>(element, index, error,
                                [&](R &&r) { list.append(make(std::move(r))); })) {
            return false;
        }
        ++index;
    }
    out = std::move(list);
    return true;
}

// A record read from nodes straight into its place in a list.
template <class R>
concept ReadsInPlace = requires(const Node &node, R &record, ReadError &error) {
    NodeRecord<R>::readInto(node, record, error);
};

// The element of a list of R (or of shared R) at `index` read into a new last element of
// `list`, as readListElement reads it: the list is left as it was when it fails.
template <class R, class Element>
requires ReadsInPlace<R>
bool appendListElement(const Node &element, qsizetype index, ReadError &error,
                       QList<Element> &list) {
    bool ok = false;
    const audit::Step step(index);
    if (!element.is_object()) {
        error = ReadError(QStringLiteral("an object is due, found ") + kindName(element));
    } else if constexpr (std::is_same_v<Element, R>) {
        ok = NodeRecord<R>::readInto(element, list.emplaceBack(), error);
        if (!ok) {
            list.removeLast();
        }
    } else {
        static_assert(std::is_same_v<Element, std::shared_ptr<R>>);
        auto record = std::make_shared<R>();
        ok = NodeRecord<R>::readInto(element, *record, error);
        if (ok) {
            list.append(std::move(record));
        }
    }
    if (!ok) {
        error.atIndex(index);
    }
    return ok;
}

template <class R, class Element, class Make>
bool readList(const Node &value, QList<Element> &out, ReadError &error, Make make) {
    out.clear();
    if (value.is_null()) {
        return true;
    }
    if (!value.is_array()) {
        error = ReadError(QStringLiteral("a list is due, found ") + kindName(value));
        return false;
    }
    QList<Element> list;
    list.reserve(qsizetype(value.size()));
    qsizetype index = 0;
    Node::ListCursor elements(value);
    for (Node element; elements.next(element); ++index) {
        if constexpr (ReadsInPlace<R>) {
            if (!appendListElement<R>(element, index, error, list)) {
                return false;
            }
        } else if (!readListElement<R>(element, index, error,
                                       [&](R &&r) { list.append(make(std::move(r))); })) {
            return false;
        }
    }
    out = std::move(list);
    return true;
}
}  // namespace detail

// null gives an empty list; otherwise a list whose every element is an object read as R.
template <class R>
struct ListOf {
    using Value = QList<R>;
    using Row = R;
    static R wrap(R &&r) { return std::move(r); }
    static bool read(const Json &value, Value &out, ReadError &error) {
        return detail::readList<R>(value, out, error, &wrap);
    }
    static bool read(const Node &value, Value &out, ReadError &error) {
        return detail::readList<R>(value, out, error, &wrap);
    }
    static Json write(const Value &value) {
        Json list = Json::array();
        for (const R &r : value) {
            list.push_back(r.toJson());
        }
        return list;
    }
};

// As ListOf, for records that several lists hold at once: each element is one shared
// record, so a change made through one list is seen through every other.
template <class R>
struct SharedListOf {
    using Value = QList<std::shared_ptr<R>>;
    using Row = R;
    static std::shared_ptr<R> wrap(R &&r) { return std::make_shared<R>(std::move(r)); }
    static bool read(const Json &value, Value &out, ReadError &error) {
        return detail::readList<R>(value, out, error, &wrap);
    }
    static bool read(const Node &value, Value &out, ReadError &error) {
        return detail::readList<R>(value, out, error, &wrap);
    }
    static Json write(const Value &value) {
        Json list = Json::array();
        for (const auto &r : value) {
            if (r) {
                list.push_back(r->toJson());
            }
        }
        return list;
    }
};

}  // namespace rules
