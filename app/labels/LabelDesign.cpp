/*
 * Turns label designs into JSON and back, and fills their texts with one label's values. Reading
 * is all or nothing: the first bad member ends it with an error that tells where it lies, and no
 * partial design comes back. Optional members that are absent stay unset in the Args until the
 * LabelEl constructor puts in the default for the element's type, so elements built in code and
 * elements read from JSON share those defaults. Texts keep their placeholders in the design;
 * labelVars replaces them in a copy, so one design serves many labels.
 */
#include "labels/LabelDesign.h"

#include <QDate>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/text/ShopClock.h"
#include "labels/LabelCommands.h"

namespace {

bool isLineOrRect(const QString &type) {
    return type == QLatin1String("line") || type == QLatin1String("rect");
}

// Lines and rectangles start 20 mm wide; other types, unknown ones included, start at 46 mm, which
// leaves 2 mm on each side of a 50 mm label at the default x of 2.
double labelElDefaultW(const QString &type) {
    return isLineOrRect(type) ? 20 : 46;
}

// The last return serves lines, rectangles and unknown types alike: a rectangle without a height
// is 0.4 mm high, not a visible box.
double labelElDefaultH(const QString &type) {
    if (type == QLatin1String("text")) {
        return 4;
    }
    if (type == QLatin1String("barcode")) {
        return 12;
    }
    return 0.4;
}

// A barcode without a text of its own takes the label's code through the {code} placeholder. Lines
// and rectangles also get "Text", which is stored and written out although their drawing does not
// use it.
QString labelElDefaultText(const QString &type) {
    return type == QLatin1String("barcode") ? QStringLiteral("{code}") : QStringLiteral("Text");
}

// A member of an element object, or none when it is absent or null.
const rules::Json *labelMember(const rules::Json &object, const char *key) {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) {
        return nullptr;
    }
    return &*found;
}

rules::ReadError labelKindError(const char *key, const char *wanted, const rules::Json &found) {
    return rules::ReadError(QStringLiteral("%1 is due, found %2")
                                .arg(QLatin1String(wanted), rules::kindName(found)))
        .inKey(key);
}

// Reads an optional member into `out`; false (with the error) when it has the wrong kind.
bool labelReadNumber(const rules::Json &object, const char *key, std::optional<double> &out,
                     rules::ReadError &error) {
    // An absent or null member leaves `out` unset and still counts as success, so the caller can
    // tell "not given" from a given 0.
    const rules::Json *value = labelMember(object, key);
    if (!value) {
        return true;
    }
    if (!value->is_number()) {
        error = labelKindError(key, "a number", *value);
        return false;
    }
    out = value->get<double>();
    return true;
}

bool labelReadText(const rules::Json &object, const char *key, std::optional<QString> &out,
                   rules::ReadError &error) {
    const rules::Json *value = labelMember(object, key);
    if (!value) {
        return true;
    }
    if (!value->is_string()) {
        error = labelKindError(key, "a text", *value);
        return false;
    }
    out = rules::toQString(*value);
    return true;
}

bool labelReadFlag(const rules::Json &object, const char *key, std::optional<bool> &out,
                   rules::ReadError &error) {
    const rules::Json *value = labelMember(object, key);
    if (!value) {
        return true;
    }
    if (!value->is_boolean()) {
        error = labelKindError(key, "true or false", *value);
        return false;
    }
    out = value->get<bool>();
    return true;
}

// A number truncated towards zero, kept inside the range of an int.
int labelTruncated(const rules::Json &value) {
    constexpr double lowest = std::numeric_limits<int>::min();
    constexpr double highest = std::numeric_limits<int>::max();
    // Signed integers are clamped as 64-bit values, without a detour through double. Unsigned and
    // real numbers take the path below: 2.9 gives 2, -2.9 gives -2, and 5000000000 gives
    // 2147483647. Clamping has to come before the cast, because casting an out-of-range double to
    // int is undefined.
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        const auto whole = value.get<std::int64_t>();
        return int(std::clamp<std::int64_t>(whole, std::numeric_limits<int>::min(),
                                            std::numeric_limits<int>::max()));
    }
    const double real = std::trunc(value.get<double>());
    // std::clamp would hand a NaN straight through to the cast, so it is answered here.
    if (std::isnan(real)) {
        return 0;
    }
    return int(std::clamp(real, lowest, highest));
}

}  // namespace

// value_or replaces only what was not given: an empty text or a width of 0 that was passed in is
// kept. No range is checked here, so drawing code has to cope with zero and negative sizes.
LabelEl::LabelEl(const QString &elementType, double top, const Args &args)
    : type(elementType),
      x(args.x.value_or(2)),
      y(top),
      w(args.w.value_or(labelElDefaultW(elementType))),
      h(args.h.value_or(labelElDefaultH(elementType))),
      text(args.text.value_or(labelElDefaultText(elementType))),
      size(args.size.value_or(9)),
      bold(args.bold.value_or(true)),
      align(args.align.value_or(QStringLiteral("left"))),
      fmt(args.fmt.value_or(QStringLiteral("CODE128"))),
      bars(args.bars.value_or(2)),
      showText(args.showText.value_or(true)) {}

rules::ReadResult<LabelEl> LabelEl::fromJson(const rules::Json &json) {
    if (!json.is_object()) {
        return rules::ReadError(
            QStringLiteral("an object is due, found %1").arg(rules::kindName(json)));
    }
    const rules::Json *typeValue = labelMember(json, "type");
    if (!typeValue) {
        return rules::ReadError(QStringLiteral("is missing")).inKey("type");
    }
    if (!typeValue->is_string()) {
        return labelKindError("type", "a text", *typeValue);
    }
    rules::ReadError error;
    std::optional<double> y;
    Args args;
    // The && chain stops at the first member of the wrong kind, so `error` describes that one even
    // when later members are bad too. Members with unknown names are ignored.
    const bool ok =
        labelReadNumber(json, "x", args.x, error) && labelReadNumber(json, "y", y, error) &&
        labelReadNumber(json, "w", args.w, error) && labelReadNumber(json, "h", args.h, error) &&
        labelReadText(json, "text", args.text, error) &&
        labelReadNumber(json, "size", args.size, error) &&
        labelReadFlag(json, "bold", args.bold, error) &&
        labelReadText(json, "align", args.align, error) &&
        labelReadText(json, "fmt", args.fmt, error) &&
        labelReadFlag(json, "showText", args.showText, error);
    if (!ok) {
        return error;
    }
    // `bars` is read apart from the chain because it is an int: a stored 2.0 or 2.7 is accepted
    // and becomes 2.
    if (const rules::Json *bars = labelMember(json, "bars")) {
        if (!bars->is_number()) {
            return labelKindError("bars", "a number", *bars);
        }
        args.bars = labelTruncated(*bars);
    }
    // The constructor has no default for y, so a missing one becomes 2 here.
    return LabelEl(rules::toQString(*typeValue), y.value_or(2), args);
}

rules::Json LabelEl::toJson() const {
    rules::Json json = rules::Json::object();
    json["type"] = rules::toJson(type);
    json["x"] = double(x);
    json["y"] = double(y);
    json["w"] = double(w);
    json["h"] = double(h);
    json["text"] = rules::toJson(text);
    json["size"] = double(size);
    json["bold"] = bold;
    json["align"] = rules::toJson(align);
    json["fmt"] = rules::toJson(fmt);
    // The 64-bit integer keeps `bars` a whole number in the JSON, while the casts to double above
    // keep the measures real.
    json["bars"] = std::int64_t(bars);
    json["showText"] = showText;
    return json;
}

LabelEl LabelEl::copy() const {
    // The element's own form always reads back.
    return fromJson(toJson()).value();
}

rules::ReadResult<LabelDesign> LabelDesign::fromJson(const rules::Json &json) {
    if (!json.is_object()) {
        return rules::ReadError(
            QStringLiteral("an object is due, found %1").arg(rules::kindName(json)));
    }
    LabelDesign design;
    for (const char *key : {"W", "H"}) {
        // Unlike an element's optional members, a null here is not treated as absent: it is found,
        // is not a number, and gives the wrong-kind error.
        const auto found = json.find(key);
        if (found == json.end()) {
            return rules::ReadError(QStringLiteral("is missing")).inKey(key);
        }
        if (!found->is_number()) {
            return labelKindError(key, "a number", *found);
        }
        (key[0] == 'W' ? design.width : design.height) = found->get<double>();
    }
    const auto elements = json.find("elements");
    if (elements == json.end()) {
        return rules::ReadError(QStringLiteral("is missing")).inKey("elements");
    }
    if (!elements->is_array()) {
        return labelKindError("elements", "a list", *elements);
    }
    design.elements.reserve(qsizetype(elements->size()));
    qsizetype index = 0;
    for (const rules::Json &item : *elements) {
        auto element = LabelEl::fromJson(item);
        if (!element) {
            // The place is built from the inside out: the element's error may already name a key
            // such as "x", then the index is put in front, then "elements". Swapping the two calls
            // would give a wrong path.
            rules::ReadError error = element.error();
            return error.atIndex(index).inKey("elements");
        }
        design.elements.append(std::move(element).value());
        ++index;
    }
    return design;
}

rules::Json LabelDesign::toJson() const {
    rules::Json json = rules::Json::object();
    json["W"] = double(width);
    json["H"] = double(height);
    rules::Json list = rules::Json::array();
    for (const LabelEl &element : elements) {
        list.push_back(element.toJson());
    }
    json["elements"] = std::move(list);
    return json;
}

QString SizeProfile::keyFor(double width, double height) {
    return LabelCommands::_n(width) + QLatin1Char('x') + LabelCommands::_n(height);
}

// The key must match an entry exactly, so "30x50" finds nothing although "50x30" is listed. Each
// profile lists gap, darkness, rx and ry in that order: 60x40 has gap 3 and darkness 8.
std::optional<SizeProfile> SizeProfile::forKey(const QString &key) {
    struct Entry {
        const char *key;
        SizeProfile profile;
    };
    static const Entry table[] = {
        {"38x25", {2, 8, 0, 0}},   {"40x30", {2, 8, 0, 0}},  {"50x25", {2, 8, 0, 0}},
        {"50x30", {2, 8, 0, 0}},   {"60x40", {3, 8, 0, 0}},  {"70x50", {3, 8, 0, 0}},
        {"75x50", {3, 8, 0, 0}},   {"100x50", {3, 8, 0, 0}}, {"100x100", {3, 8, 0, 0}},
        {"100x150", {3, 8, 0, 0}},
    };
    for (const Entry &entry : table) {
        if (key == QLatin1String(entry.key)) {
            return entry.profile;
        }
    }
    return std::nullopt;
}

// With code = A1, "{code} {foo}" becomes "A1 {foo}". An inserted value is not scanned again, so a
// product name that itself contains "{price}" is printed as it stands.
QString labelVars(const QString &text, const LabelData &data) {
    const auto isWordChar = [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
               u == u'_';
    };
    QString out;
    out.reserve(text.size());
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        if (text[i] == QLatin1Char('{')) {
            qsizetype end = i + 1;
            while (end < size && isWordChar(text[end])) {
                ++end;
            }
            // A placeholder needs at least one word character and a closing brace right after the
            // word. "{}", "{a b}" and an unclosed "{code" fail this and are copied character by
            // character. In "{{code}" the first brace is copied and the second starts a
            // placeholder.
            if (end > i + 1 && end < size && text[end] == QLatin1Char('}')) {
                const QString word = text.sliced(i + 1, end - i - 1);
                const auto found = data.constFind(word);
                if (found != data.constEnd()) {
                    out += *found;
                } else {
                    // The slice takes both braces along: for "{foo}" at 0, `end` is 4 and the
                    // length is 5.
                    out += text.sliced(i, end - i + 1);
                }
                i = end + 1;
                continue;
            }
        }
        out += text[i];
        ++i;
    }
    return out;
}

// The C locale keeps the digits 0 to 9 whatever language the system uses.
QString labelToday() {
    return QLocale::c().toString(ShopClock::today(), QStringLiteral("dd-MM-yyyy"));
}
