#include "IndexTape.h"

#include <simdjson.h>

#include <charconv>
#include <cmath>
#include <cstring>

#include "Json.h"
#include "ListPool.h"
#include "NodeTape.h"
#include "ShortHash.h"

namespace rules::detail {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

constexpr std::size_t kFirstSlots = 48;

// The members of the row laid out last on this thread, with their texts (memberText).
struct LaidRow {
    const IndexTape *tape = nullptr;
    const NodeSlot *first = nullptr;
    std::size_t count = 0;
    const std::string_view *texts = nullptr;
};
thread_local LaidRow t_row;

}  // namespace

std::string_view memberText(const Node &value) {
    const NodeSlot *const slot = value.slot();
    // Only a member that is a container has its text noted, in this row.
    if (!slot || slot < t_row.first || slot >= t_row.first + t_row.count ||
        (slot->kind != Node::Kind::List && slot->kind != Node::Kind::Object)) {
        return {};
    }
    return t_row.texts[slot - t_row.first];
}

// The index of simdjson's first stage alone, as its on-demand reader takes it.
struct IndexTape::Index {
    std::unique_ptr<simdjson::internal::dom_parser_implementation> parser;
    std::size_t length = 0;
};

std::size_t IndexTape::TextHash::operator()(std::string_view text) const noexcept {
    return std::size_t(shortHash(text));
}

IndexTape::IndexTape() : m_parser(std::make_unique<Index>()) {
    m_open.reserve(kFirstSlots);
    m_slots.reserve(kFirstSlots);
}

IndexTape::~IndexTape() {
    if (t_row.tape == this) {
        t_row = LaidRow();
    }
}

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
    // Most windows hold no escape at all: their texts then need no look for one each.
    m_escapes = std::memchr(text, '\\', length) != nullptr;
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
    if (t_row.tape == this) {
        t_row = LaidRow();
    }
    m_open.push();
    if (!value(0)) {
        return false;
    }
    m_slots.append(m_open.data(), 1);
    token = m_next;
    const NodeSlot &row = m_slots.data()[m_slots.size() - 1];
    if (row.kind == Node::Kind::Object) {
        t_row = LaidRow{this, m_slots.data() + row.first, row.size, m_memberTexts.data()};
    }
    return true;
}

inline const char *IndexTape::tokenEnd(std::size_t token) const {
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
    const bool rowLevel = m_nesting == m_outer + 1;
    const bool picked = rowLevel && !m_kept.empty();
    ++m_next;
    if (charAt(m_next) == '}') {
        ++m_next;
        close(at, Node::Kind::Object);
        return true;
    }
    for (;;) {
        if (picked && skipPlain()) {
            const char after = charAt(m_next++);
            if (after == '}') {
                break;
            }
            if (after != ',') {
                return false;
            }
            continue;
        }
        const char *key = nullptr;
        std::size_t size = 0;
        if (charAt(m_next) != '"' || charAt(m_next + 1) != ':' || !text(key, size)) {
            return false;
        }
        m_next += 2;
        if (picked && !kept(std::string_view(key, size))) {
            if (!skip()) {
                return false;
            }
        } else {
            m_open.push().key = std::string_view(key, size);
            const char open = charAt(m_next);
            if (rowLevel && (open == '[' || open == '{')) {
                if (!member(m_open.size() - 1, m_open.size() - at - 2)) {
                    return false;
                }
            } else if (!value(m_open.size() - 1)) {
                return false;
            }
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

inline bool IndexTape::kept(std::string_view key) const {
    for (const std::string_view wanted : m_kept) {
        // The first byte first: most keys of a row that are as long as a kept one differ there.
        if (wanted.size() == key.size() && (key.empty() || wanted[0] == key[0]) && wanted == key) {
            return true;
        }
    }
    return false;
}

// Whether the bytes from `from` to `end` are a whole number that number() reads as it is:
// no sign, no leading zero, at most 18 digits.
inline bool isPlainWhole(const char *from, const char *end) {
    const std::ptrdiff_t digits = end - from;
    if (digits < 1 || digits > 18 || (*from == '0' && digits > 1)) {
        return false;
    }
    for (const char *at = from; at < end; ++at) {
        if (!isDigit(*at)) {
            return false;
        }
    }
    return true;
}

// A member of the row that it does not keep, whose key is a text and whose value a text or
// a whole number, without an escape or blanks behind them (most members), stepped over as
// the general way would step over it; false leaves the member to that way.
inline bool IndexTape::skipPlain() {
    if (m_next + 3 >= m_count) {
        return false;
    }
    const std::uint32_t *const tokens = m_index + m_next;
    const char *const quote = m_text + tokens[0];
    const char *const colon = m_text + tokens[1];
    const char *const value = m_text + tokens[2];
    const char *const end = m_text + tokens[3];
    if (*quote != '"' || *colon != ':' || colon - quote < 2 || colon[-1] != '"') {
        return false;
    }
    const bool text = *value == '"';
    if (text ? end - value < 2 || end[-1] != '"' : !isPlainWhole(value, end)) {
        return false;
    }
    const std::string_view key(quote + 1, std::size_t(colon - quote - 2));
    if (m_escapes && (NodeTape::hasBackslash(key.data(), key.size()) ||
                      (text && NodeTape::hasBackslash(value + 1, std::size_t(end - value - 2))))) {
        return false;
    }
    if (kept(key)) {
        return false;
    }
    m_next += 3;
    return true;
}

// The value at m_next read and checked as value() reads it, then dropped. Most are texts
// without an escape, whose quotes are all there is to check.
bool IndexTape::skip() {
    const char open = charAt(m_next);
    if (open == '"') {
        const char *const from = at(m_next);
        const char *const end = tokenEnd(m_next);
        if (end - from < 2 || end[-1] != '"') {
            return false;
        }
        if (!m_escapes || !NodeTape::hasBackslash(from + 1, std::size_t(end - from - 2))) {
            ++m_next;
            return true;
        }
    }
    if (open != '[' && open != '{') {
        NodeSlot dropped;
        return scalar(dropped);
    }
    const std::size_t laid = m_slots.size();
    m_open.push();
    if (!value(m_open.size() - 1)) {
        return false;
    }
    m_open.shrink(m_open.size() - 1);
    m_slots.shrink(laid);
    return true;
}

bool IndexTape::findList(std::span<const std::string_view> path, std::size_t &token) const {
    std::size_t next = 0;
    for (std::size_t depth = 0; depth < path.size(); ++depth) {
        if (charAt(next) != '{') {
            return false;
        }
        ++next;
        for (;;) {
            if (charAt(next) != '"' || charAt(next + 1) != ':') {
                return false;
            }
            const char *const quote = at(next);
            const char *const end = tokenEnd(next);
            const bool found =
                end - quote >= 2 && end[-1] == '"' &&
                std::string_view(quote + 1, std::size_t(end - quote - 2)) == path[depth];
            next += 2;
            if (found) {
                break;
            }
            const char open = charAt(next);
            next = open == '[' || open == '{' ? closing(next) + 1 : next + 1;
            if (charAt(next) != ',') {
                return false;
            }
            ++next;
        }
    }
    if (charAt(next) != '[') {
        return false;
    }
    token = next;
    return true;
}

// The text of the token m_next, between its quotes: in place without an escape, else
// unescaped by simdjson's own reader.
inline bool IndexTape::text(const char *&from, std::size_t &size) {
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
    // Kept small so that it is inlined where keys are read: most texts have no escape.
    return !m_escapes || escapedText(from, size);
}

bool IndexTape::escapedText(const char *&from, std::size_t &size) {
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

std::size_t IndexTape::closing(std::size_t token) const {
    std::size_t depth = 0;
    for (; token < m_count; ++token) {
        const char c = m_text[m_index[token]];
        if (c == '[' || c == '{') {
            ++depth;
        } else if ((c == ']' || c == '}') && --depth == 0) {
            return token;
        }
    }
    return m_count;
}

bool IndexTape::member(std::size_t at, std::size_t member) {
    if (m_memberTexts.size() <= member) {
        m_memberTexts.resize(2 * member + 16);
    }
    std::string_view &text = m_memberTexts[member];
    const std::size_t first = m_next;
    const std::size_t last = closing(first);
    if (last >= m_count) {
        return false;  // cut by the text's end
    }
    text = std::string_view(this->at(first), std::size_t(this->at(last) + 1 - this->at(first)));
    // A small one costs less to lay out than to look up; rows that repeat none are laid out.
    if (last - first < kFewestRemembered || m_memoOff) {
        return value(at);
    }
    // The ones met last first, by the hash alone: the map's own search costs more.
    const std::uint64_t hash = sampleHash(text);
    Recent &recent = m_recent[hash & (kRecent - 1)];
    const Laid *laid = nullptr;
    if (recent.laid && recent.hash == hash && *recent.text == text) {
        laid = recent.laid;
    } else if (const auto found = m_memo.find(text); found != m_memo.end()) {
        laid = &found->second;
        recent = Recent{hash, &found->first, laid};
    }
    if (laid) {
        ++m_memoHits;
        laidBefore(*laid, at, text.data());
        m_next = last + 1;
        return true;
    }
    if (++m_memoMisses >= kMissesJudged && m_memoHits * 4 < m_memoMisses) {
        m_memoOff = true;
        forget();
    }
    const std::size_t from = m_slots.size();
    if (!value(at) || m_next != last + 1) {
        return false;
    }
    if (!m_memoOff) {
        if (const Laid *kept = remember(text, at, from)) {
            m_recent[hash & (kRecent - 1)] = Recent{hash, &m_memo.find(text)->first, kept};
        }
    }
    return true;
}

void IndexTape::forgetLayouts() {
    if (!m_memo.empty()) {
        forget();
    }
    m_memoHits = 0;
    m_memoMisses = 0;
    m_memoOff = false;
}

void IndexTape::forget() {
    m_memo.clear();
    m_recent.fill(Recent());
}

// A member's layout kept by its text, its texts and keys by their place in it: a container
// that rows repeat (a product's units, its batches) is laid out once. Only one held wholly in
// the text is kept (no unescaped text of the row's own buffer).
const IndexTape::Laid *IndexTape::remember(std::string_view text, std::size_t at,
                                           std::size_t from) {
    if (m_negativeZero || text.size() > kMostRemembered) {
        return nullptr;
    }
    const char *const begin = text.data();
    const char *const end = begin + text.size();
    const auto inside = [&](const char *p, std::size_t size) {
        return p >= begin && p + size <= end;
    };
    Laid laid;
    laid.own = m_open[at];
    laid.own.first -= from;
    laid.laidSlots.assign(m_slots.data() + from, m_slots.data() + m_slots.size());
    for (NodeSlot &slot : laid.laidSlots) {
        if (slot.key.data()) {
            if (!inside(slot.key.data(), slot.key.size())) {
                return nullptr;
            }
            slot.key = std::string_view(reinterpret_cast<const char *>(slot.key.data() - begin),
                                        slot.key.size());
        }
        if (slot.kind == Node::Kind::Text) {
            if (!inside(slot.text, slot.size)) {
                return nullptr;
            }
            slot.whole = slot.text - begin;
        } else if (slot.kind == Node::Kind::List || slot.kind == Node::Kind::Object) {
            slot.first -= from;
        }
    }
    if (m_memo.size() >= kMostLaid) {
        forget();
    }
    std::string key(text);
    return &m_memo.emplace(std::move(key), std::move(laid)).first->second;
}

void IndexTape::laidBefore(const Laid &laid, std::size_t at, const char *begin) {
    const std::size_t from = m_slots.size();
    m_slots.append(laid.laidSlots.data(), laid.laidSlots.size());
    NodeSlot *const laid0 = &m_slots[from];
    for (std::size_t i = 0; i < laid.laidSlots.size(); ++i) {
        NodeSlot &slot = laid0[i];
        if (slot.key.data()) {
            slot.key = std::string_view(begin + reinterpret_cast<std::uintptr_t>(slot.key.data()),
                                        slot.key.size());
        }
        if (slot.kind == Node::Kind::Text) {
            slot.text = begin + laid.laidSlots[i].whole;
        } else if (slot.kind == Node::Kind::List || slot.kind == Node::Kind::Object) {
            slot.first += from;
        }
    }
    const std::string_view key = m_open[at].key;
    m_open[at] = laid.own;
    m_open[at].key = key;
    m_open[at].first += from;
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
