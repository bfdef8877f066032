#include "Json.h"

#include <simdjson.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cmath>
#include <cstring>

namespace rules {

namespace {

// Counts brackets outside texts, before the parser builds anything: a few milliseconds for
// a reply of several megabytes, against a hundred for the parse itself. A malformed text may
// pass here; the parser refuses it next.
bool nestsWithinLimit(std::string_view text) {
    const char *const begin = text.data();
    const std::size_t size = text.size();
    int depth = 0;
    for (std::size_t i = 0; i < size; ++i) {
        switch (begin[i]) {
            case '"':
                // The text ends at the next quote that an odd run of backslashes does not
                // escape; the opening quote bounds the run.
                for (;;) {
                    const void *quote = std::memchr(begin + i + 1, '"', size - i - 1);
                    if (!quote) {
                        return true;
                    }
                    i = std::size_t(static_cast<const char *>(quote) - begin);
                    std::size_t backslashes = 0;
                    while (begin[i - 1 - backslashes] == '\\') {
                        ++backslashes;
                    }
                    if (backslashes % 2 == 0) {
                        break;
                    }
                }
                break;
            case '[':
            case '{':
                if (++depth > kMaxDepth) {
                    return false;
                }
                break;
            case ']':
            case '}':
                --depth;
                break;
            default:
                break;
        }
    }
    return true;
}

// Builds the value type from simdjson's tree, which parses several times faster than
// nlohmann's own reader. The tree holds no trace of how a number was written, so the few
// values where that shows (-0, which nlohmann keeps whole) send the text to nlohmann.
class TreeBuilder {
public:
    bool ambiguous = false;

    Json build(simdjson::dom::element element) {
        using Type = simdjson::dom::element_type;
        switch (element.type()) {
            case Type::ARRAY: {
                Json list(Json::value_t::array);
                auto &items = list.get_ref<Json::array_t &>();
                const simdjson::dom::array array = element.get_array().value_unsafe();
                items.reserve(array.size());
                for (const simdjson::dom::element item : array) {
                    items.push_back(build(item));
                }
                return list;
            }
            case Type::OBJECT: {
                Json object(Json::value_t::object);
                auto &fields = object.get_ref<Json::object_t &>();
                const simdjson::dom::object members = element.get_object().value_unsafe();
                fields.reserve(members.size());
                for (const simdjson::dom::key_value_pair member : members) {
                    add(fields, member.key, build(member.value));
                }
                return object;
            }
            case Type::INT64: {
                // nlohmann holds a whole number that is not negative as unsigned.
                const std::int64_t value = element.get_int64().value_unsafe();
                return value >= 0 ? Json(Json::number_unsigned_t(value))
                                  : Json(Json::number_integer_t(value));
            }
            case Type::UINT64:
                return Json(Json::number_unsigned_t(element.get_uint64().value_unsafe()));
            case Type::DOUBLE: {
                const double value = element.get_double().value_unsafe();
                if (value == 0 && std::signbit(value)) {
                    ambiguous = true;
                }
                return Json(value);
            }
            case Type::STRING: {
                const std::string_view text = element.get_string().value_unsafe();
                return Json(std::string(text));
            }
            case Type::BOOL:
                return Json(element.get_bool().value_unsafe());
            case Type::NULL_VALUE:
                return Json();
        }
        return Json();
    }

private:
    // A key given twice keeps its first place and its last value, as nlohmann's reader does.
    static void add(Json::object_t &fields, std::string_view key, Json &&value) {
        for (auto &field : fields) {
            if (field.first.size() == key.size() && field.first == key) {
                field.second = std::move(value);
                return;
            }
        }
        fields.emplace_back(std::string(key), std::move(value));
    }
};

std::optional<Json> decodeSlowly(std::string_view text) {
    Json value = Json::parse(text.begin(), text.end(), nullptr, false);
    if (value.is_discarded()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<Json> decode(std::string_view text) {
    if (!nestsWithinLimit(text)) {
        return std::nullopt;
    }
    std::optional<Json> built;
    {
        simdjson::dom::parser parser;
        const simdjson::padded_string padded(text);
        simdjson::dom::element root;
        if (parser.parse(padded).get(root) == simdjson::SUCCESS) {
            TreeBuilder builder;
            built = builder.build(root);
            if (builder.ambiguous) {
                built.reset();
            }
        }
    }
    // What simdjson refuses (numbers beyond 64 bits or beyond double, a leading byte order
    // mark) nlohmann may still read, in its own way.
    return built ? std::move(built) : decodeSlowly(text);
}

std::optional<Json> decode(const QByteArray &text) {
    return decode(std::string_view(text.constData(), size_t(text.size())));
}

void releaseFreedTree(qsizetype bodyBytes) {
#if defined(__GLIBC__)
    constexpr qsizetype kLargeReply = 1 << 20;
    if (bodyBytes >= kLargeReply) {
        malloc_trim(0);
    }
#else
    Q_UNUSED(bodyBytes)
#endif
}

std::string dump(const Json &value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

const Json &valueAt(const Json &object, std::string_view key) {
    static const Json null;
    if (!object.is_object()) {
        return null;
    }
    const auto it = object.find(key);
    return it == object.end() ? null : *it;
}

bool isWholeNumber(const Json &value) {
    return value.is_number_integer();
}

bool isFraction(const Json &value) {
    return value.is_number_float();
}

QString kindName(const Json &value) {
    switch (value.type()) {
        case Json::value_t::null:
            return QStringLiteral("null");
        case Json::value_t::boolean:
            return QStringLiteral("flag");
        case Json::value_t::string:
            return QStringLiteral("text");
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return QStringLiteral("whole number");
        case Json::value_t::number_float: {
            // The decoder does not keep how the number was written: 5.0, 5e0 and 1e308 are
            // all whole-valued numbers of this kind, while 2.5 plainly has a fraction.
            const double d = value.get<double>();
            return std::trunc(d) == d ? QStringLiteral("number with a fraction or exponent")
                                      : QStringLiteral("number with a fraction");
        }
        case Json::value_t::array:
            return QStringLiteral("list");
        case Json::value_t::object:
            return QStringLiteral("object");
        default:
            return QStringLiteral("value");
    }
}

}  // namespace rules
