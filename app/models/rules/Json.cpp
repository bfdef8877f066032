#include "Json.h"

#include "OnDemandTree.h"
#include "TreeBuilder.h"
#include "TreeParser.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace rules {

namespace detail {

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

bool mayHoldNegativeZero(std::string_view text) {
    const char *const end = text.data() + text.size();
    for (const char *at = text.data();
         (at = static_cast<const char *>(std::memchr(at, '-', std::size_t(end - at)))) != nullptr;
         ++at) {
        if (end - at >= 2 && at[1] == '0' &&
            (end - at == 2 ||
             (at[2] != '.' && at[2] != 'e' && at[2] != 'E' && (at[2] < '0' || at[2] > '9')))) {
            return true;
        }
    }
    return false;
}

namespace {

// nlohmann's parser builds objects through its ordered map, which looks each new key up
// among the ones before it: an object of 100,000 keys costs seconds. This takes the same
// reader's events and builds the same tree (a key given twice keeps its first place and last
// value), finding keys by a hash once an object has more than a few.
class HashedKeysSax {
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    Json root;

    bool null() { return put(Json()) != nullptr; }
    bool boolean(bool value) { return put(Json(value)) != nullptr; }
    bool number_integer(number_integer_t value) { return put(Json(value)) != nullptr; }
    bool number_unsigned(number_unsigned_t value) { return put(Json(value)) != nullptr; }
    bool number_float(number_float_t value, const string_t &) {
        return put(Json(value)) != nullptr;
    }
    bool string(string_t &value) { return put(Json(std::move(value))) != nullptr; }
    bool binary(binary_t &) { return false; }  // no JSON text holds one
    bool start_object(std::size_t) { return open(Json::value_t::object); }
    bool start_array(std::size_t) { return open(Json::value_t::array); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool key(string_t &key) {
        Frame &frame = m_open.back();
        auto &fields = frame.node->get_ref<Json::object_t &>();
        if (fields.size() <= kScannedKeys) {
            for (auto &field : fields) {
                if (field.first == key) {
                    m_member = &field.second;
                    return true;
                }
            }
            if (fields.size() == kScannedKeys) {
                for (std::size_t i = 0; i < fields.size(); ++i) {
                    frame.places.try_emplace(fields.data()[i].first, i);
                }
            }
        } else if (const auto found = frame.places.find(key); found != frame.places.end()) {
            m_member = &fields.data()[found->second].second;
            return true;
        }
        if (!frame.places.empty()) {
            frame.places.try_emplace(key, fields.size());
        }
        fields.emplace_back(std::move(key), Json());
        m_member = &fields.back().second;
        return true;
    }
    template <class Exception>
    bool parse_error(std::size_t, const std::string &, const Exception &) {
        return false;
    }

private:
    static constexpr std::size_t kScannedKeys = 16;
    struct Frame {
        Json *node;
        std::unordered_map<std::string, std::size_t> places;  // filled past kScannedKeys
    };
    std::vector<Frame> m_open;
    Json *m_member = nullptr;  // where the open object's next value goes

    // The value's place: the root, the open list's next element or the open object's member.
    Json *put(Json &&value) {
        if (m_open.empty()) {
            root = std::move(value);
            return &root;
        }
        Json &open = *m_open.back().node;
        if (open.is_array()) {
            auto &items = open.get_ref<Json::array_t &>();
            items.push_back(std::move(value));
            return &items.back();
        }
        *m_member = std::move(value);
        return m_member;
    }
    bool open(Json::value_t kind) {
        m_open.push_back(Frame{put(Json(kind)), {}});
        return true;
    }
    bool close() {
        m_open.pop_back();
        return true;
    }
};

}  // namespace

std::optional<Json> decodeByNlohmann(std::string_view text) {
    if (std::memchr(text.data(), '\0', text.size()) != nullptr) {
        return std::nullopt;
    }
    HashedKeysSax builder;
    if (!Json::sax_parse(text.begin(), text.end(), &builder)) {
        return std::nullopt;
    }
    return std::move(builder.root);
}

}  // namespace detail

namespace {

// The clean case, read on demand (an index of the text, no tree of simdjson's own); none
// for anything else, which the tree parser then decides.
std::optional<Json> decodeOnDemand(std::string_view padded) {
    simdjson::ondemand::parser parser;
    simdjson::ondemand::document document;
    if (parser.iterate(padded.data(), padded.size(), padded.size() + simdjson::SIMDJSON_PADDING)
            .get(document)) {
        return std::nullopt;
    }
    simdjson::ondemand::json_type type;
    simdjson::ondemand::value root;
    if (document.type().get(type) ||
        (type != simdjson::ondemand::json_type::object &&
         type != simdjson::ondemand::json_type::array) ||
        document.get_value().get(root)) {
        return std::nullopt;
    }
    detail::OnDemandTree tree;
    Json built = tree.build(root);
    const char *after = nullptr;
    if (tree.failed || tree.ambiguous || !document.current_location().get(after)) {
        return std::nullopt;
    }
    return built;
}

// The tree parser's reading of `text`; `room` holds the same bytes with padding behind them.
std::optional<Json> decodeByTreeParser(std::string_view text, std::string_view room) {
    // The on-demand reader fails past the depth limit; the tree readers recurse, so the
    // text's nesting is counted before they run.
    if (!detail::nestsWithinLimit(text)) {
        return std::nullopt;
    }
    {
        simdjson::dom::parser parser;
        simdjson::dom::element root;
        if (parser.parse(room.data(), room.size(), false).get(root) == simdjson::SUCCESS) {
            detail::TreeBuilder builder;
            builder.zeroMayBeNegative = detail::mayHoldNegativeZero(text);
            Json built = builder.build(root);
            if (!builder.ambiguous) {
                return built;
            }
        }
    }
    // What simdjson refuses (numbers beyond 64 bits or beyond double, a leading byte order
    // mark) nlohmann may still read, in its own way.
    return detail::decodeByNlohmann(text);
}

std::optional<Json> decodeText(std::string_view text, bool padded) {
    simdjson::padded_string copy;
    if (!padded) {
        copy = simdjson::padded_string(text);
    }
    const std::string_view room = padded ? text : std::string_view(copy.data(), copy.size());
    if (std::optional<Json> built = decodeOnDemand(room)) {
        return built;
    }
    return decodeByTreeParser(text, room);
}

}  // namespace

std::optional<Json> decode(std::string_view text) {
    return decodeText(text, false);
}

std::optional<Json> detail::decodeByTree(std::string_view text) {
    const simdjson::padded_string copy(text);
    return decodeByTreeParser(text, std::string_view(copy.data(), copy.size()));
}

bool hasParsePadding(const QByteArray &text) {
    // The room after the bytes, not capacity() - size(): the bytes may start inside their
    // block. A shared copy reads it without detaching.
    QByteArray shared = text;
    return !text.isNull() &&
           shared.data_ptr().freeSpaceAtEnd() >= qsizetype(simdjson::SIMDJSON_PADDING);
}

qsizetype parsePadding() {
    return qsizetype(simdjson::SIMDJSON_PADDING);
}

std::optional<Json> decode(const QByteArray &text) {
    return decodeText(std::string_view(text.constData(), size_t(text.size())),
                      hasParsePadding(text));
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
