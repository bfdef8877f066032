#include "Json.h"

#include "OnDemandTree.h"
#include "TreeBuilder.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cmath>
#include <cstring>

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

std::optional<Json> decodeText(std::string_view text, bool padded) {
    std::optional<Json> built;
    {
        simdjson::padded_string copy;
        if (!padded) {
            copy = simdjson::padded_string(text);
        }
        const std::string_view room = padded ? text : std::string_view(copy.data(), copy.size());
        built = decodeOnDemand(room);
        if (built) {
            return built;
        }
        // The on-demand reader fails past the depth limit; the tree readers recurse, so the
        // text's nesting is counted before they run.
        if (!detail::nestsWithinLimit(text)) {
            return std::nullopt;
        }
        simdjson::dom::parser parser;
        simdjson::dom::element root;
        if (detail::parseDom(parser, room, true, copy, root) == simdjson::SUCCESS) {
            detail::TreeBuilder builder;
            built = builder.build(root);
            if (builder.ambiguous) {
                built.reset();
            }
        }
    }
    // What simdjson refuses (numbers beyond 64 bits or beyond double, a leading byte order
    // mark) nlohmann may still read, in its own way.
    return built ? std::move(built) : detail::decodeByNlohmann(text);
}

}  // namespace

std::optional<Json> decode(std::string_view text) {
    return decodeText(text, false);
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
