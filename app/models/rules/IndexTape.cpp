#include "IndexTape.h"

#include <simdjson.h>

#include <charconv>
#include <cmath>
#include <cstring>

#include "Json.h"
#include "NodeTape.h"

namespace rules::detail {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

constexpr std::size_t kFirstSlots = 48;

}  // namespace

// The index of simdjson's first stage alone, as its on-demand reader takes it.
struct IndexTape::Index {
    std::unique_ptr<simdjson::internal::dom_parser_implementation> parser;
    std::size_t length = 0;
};

IndexTape::IndexTape() : m_parser(std::make_unique<Index>()) {
    m_open.reserve(kFirstSlots);
    m_slots.reserve(kFirstSlots);
}

IndexTape::~IndexTape() = default;

bool IndexTape::index(const char *text, std::size_t length) {
    m_count = 0;
    auto &parser = m_parser->parser;
    if (!parser) {
        if (simdjson::get_active_implementation()->create_dom_parser_implementation(
                length, std::size_t(kMaxDepth), parser) != simdjson::SUCCESS) {
            parser.reset();
            return false;
        }
    } else if (parser->capacity() < length && parser->set_capacity(length) != simdjson::SUCCESS) {
        parser.reset();
        return false;
    }
    if (parser->stage1(reinterpret_cast<const std::uint8_t *>(text), length,
                       simdjson::stage1_mode::regular) != simdjson::SUCCESS) {
        return false;
    }
    m_text = text;
    m_index = parser->structural_indexes.get();
    m_count = parser->n_structural_indexes;
    m_parser->length = length;
    if (m_strings.size() < length + simdjson::SIMDJSON_PADDING) {
        m_strings.resize(length + simdjson::SIMDJSON_PADDING);
    }
    return true;
}

bool IndexTape::lay(std::size_t &token) {
    m_slots.clear();
    m_open.clear();
    m_nesting = m_outer;
    m_negativeZero = false;
    m_stringsUsed = 0;
    m_next = token;
    m_open.push();
    if (!value(0)) {
        return false;
    }
    m_slots.append(m_open.data(), 1);
    token = m_next;
    return true;
}

const char *IndexTape::tokenEnd(std::size_t token) const {
    const char *const start = at(token);
    const char *end = m_text + (token + 1 < m_count ? m_index[token + 1] : m_parser->length);
    while (end > start && isBlank(end[-1])) {
        --end;
    }
    return end;
}

bool IndexTape::value(std::size_t at) {
    switch (charAt(m_next)) {
        case '{':
            return object(at);
        case '[':
            return list(at);
        default:
            return scalar(m_open[at]);
    }
}

bool IndexTape::object(std::size_t at) {
    if (++m_nesting > kMaxDepth) {
        return false;
    }
    ++m_next;
    if (charAt(m_next) == '}') {
        ++m_next;
        close(at, Node::Kind::Object);
        return true;
    }
    for (;;) {
        const char *key = nullptr;
        std::size_t size = 0;
        if (charAt(m_next) != '"' || charAt(m_next + 1) != ':' || !text(key, size)) {
            return false;
        }
        m_open.push().key = std::string_view(key, size);
        m_next += 2;
        if (!value(m_open.size() - 1)) {
            return false;
        }
        const char after = charAt(m_next++);
        if (after == '}') {
            break;
        }
        if (after != ',') {
            return false;
        }
    }
    close(at, Node::Kind::Object);
    return true;
}

bool IndexTape::list(std::size_t at) {
    if (++m_nesting > kMaxDepth) {
        return false;
    }
    ++m_next;
    if (charAt(m_next) == ']') {
        ++m_next;
        close(at, Node::Kind::List);
        return true;
    }
    for (;;) {
        m_open.push();
        if (!value(m_open.size() - 1)) {
            return false;
        }
        const char after = charAt(m_next++);
        if (after == ']') {
            break;
        }
        if (after != ',') {
            return false;
        }
    }
    close(at, Node::Kind::List);
    return true;
}

// The text of the token m_next, between its quotes: in place without an escape, else
// unescaped by simdjson's own reader.
bool IndexTape::text(const char *&from, std::size_t &size) {
    const char *const quote = at(m_next);
    const char *const end = tokenEnd(m_next);
    if (end - quote < 2 || end[-1] != '"') {
        return false;
    }
    from = quote + 1;
    size = std::size_t(end - 1 - from);
    if (size > UINT32_MAX) {
        return false;
    }
    if (!NodeTape::hasBackslash(from, size)) {
        return true;
    }
    std::string_view unescaped;
    if (!unescape(from, size, unescaped)) {
        return false;
    }
    from = unescaped.data();
    size = unescaped.size();
    return true;
}

bool IndexTape::unescape(const char *from, std::size_t size, std::string_view &out) {
    char *const into = m_strings.data() + m_stringsUsed;
    if (m_stringsUsed + size + simdjson::SIMDJSON_PADDING > m_strings.size()) {
        return false;
    }
    const std::uint8_t *const end = m_parser->parser->parse_string(
        reinterpret_cast<const std::uint8_t *>(from), reinterpret_cast<std::uint8_t *>(into));
    // It stops at the first quote no backslash escapes: the text's own closing one.
    if (!end || reinterpret_cast<const char *>(end) < into ||
        reinterpret_cast<const char *>(end) > into + size) {
        return false;
    }
    out = std::string_view(into, std::size_t(reinterpret_cast<const char *>(end) - into));
    m_stringsUsed += out.size();
    return true;
}

bool IndexTape::scalar(NodeSlot &out) {
    if (m_next >= m_count) {
        return false;
    }
    const char *const from = at(m_next);
    switch (*from) {
        case '"': {
            const char *text = nullptr;
            std::size_t size = 0;
            if (!this->text(text, size)) {
                return false;
            }
            out.kind = Node::Kind::Text;
            out.text = text;
            out.size = std::uint32_t(size);
            break;
        }
        case 't':
        case 'f': {
            const char *const end = tokenEnd(m_next);
            const bool yes = end - from == 4 && std::memcmp(from, "true", 4) == 0;
            if (!yes && !(end - from == 5 && std::memcmp(from, "false", 5) == 0)) {
                return false;
            }
            out.kind = Node::Kind::Flag;
            out.flag = yes;
            break;
        }
        case 'n':
            if (tokenEnd(m_next) - from != 4 || std::memcmp(from, "null", 4) != 0) {
                return false;
            }
            out.kind = Node::Kind::Null;
            break;
        default:
            if (!number(from, tokenEnd(m_next), out)) {
                return false;
            }
    }
    ++m_next;
    return true;
}

// As NodeTape reads numbers: whole ones of up to 18 digits by their kind (0 and above
// unsigned, -0 signed), any with a fraction or an exponent as a double rounded as the
// parser rounds it. Longer whole numbers, and doubles out of range, are the parser's to
// judge: refused here.
bool IndexTape::number(const char *from, const char *end, NodeSlot &out) {
    const char *at = from;
    const bool negative = at < end && *at == '-';
    if (negative) {
        ++at;
    }
    const char *const digits = at;
    if (at == end || !isDigit(*at)) {
        return false;
    }
    if (*at == '0') {
        ++at;
    } else {
        while (at < end && isDigit(*at)) {
            ++at;
        }
    }
    const char *const wholeEnd = at;
    bool real = false;
    if (at < end && *at == '.') {
        ++at;
        if (at == end || !isDigit(*at)) {
            return false;
        }
        while (at < end && isDigit(*at)) {
            ++at;
        }
        real = true;
    }
    if (at < end && (*at == 'e' || *at == 'E')) {
        ++at;
        if (at < end && (*at == '+' || *at == '-')) {
            ++at;
        }
        if (at == end || !isDigit(*at)) {
            return false;
        }
        while (at < end && isDigit(*at)) {
            ++at;
        }
        real = true;
    }
    if (at != end) {
        return false;
    }
    if (real) {
        double number = 0;
        const std::from_chars_result read = std::from_chars(from, end, number);
        if (read.ec != std::errc() || read.ptr != end || !std::isfinite(number)) {
            return false;
        }
        out.kind = Node::Kind::Real;
        out.real = number;
        if (number == 0 && std::signbit(number)) {
            m_negativeZero = true;
        }
        return true;
    }
    if (wholeEnd - digits > 18) {
        return false;
    }
    std::uint64_t whole = 0;
    for (const char *d = digits; d < wholeEnd; ++d) {
        whole = whole * 10 + std::uint64_t(*d - '0');
    }
    if (negative) {
        out.kind = Node::Kind::Signed;  // -0 too, as nlohmann reads it
        out.whole = -std::int64_t(whole);
    } else {
        out.kind = Node::Kind::Unsigned;
        out.unsignedWhole = whole;
    }
    return true;
}

void IndexTape::close(std::size_t at, Node::Kind kind) {
    --m_nesting;
    NodeSlot &out = m_open[at];
    out.kind = kind;
    out.first = m_slots.size();
    out.size = std::uint32_t(m_open.size() - at - 1);
    m_slots.append(m_open.data() + at + 1, m_open.size() - at - 1);
    m_open.shrink(at + 1);
}

}  // namespace rules::detail
