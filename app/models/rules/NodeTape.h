#pragma once

// Inside the rules library only: simdjson is no part of its public headers.
#include <simdjson.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

#include "Node.h"
#include "OnDemandTree.h"
#include "SlotList.h"

namespace rules::detail {

// Lays one row out as nodes straight from the on-demand reader, as it walks the reply: no
// tree and no second parse of the row. The members of each container are put side by side
// once it closes, so a record finds them by place. Every value is read (texts, numbers,
// literals), so nothing is stepped over unchecked; anything the reader refuses, or nesting
// past kMaxDepth, is a fault, and the tree parser then decides what the reply is. The slots
// and texts stay valid until the next row is laid out.
class NodeTape {
public:
    using Value = simdjson::ondemand::value;

    NodeTape() = default;

    // The containers around the rows (the top object, the objects on the path, the list).
    void setOuterNesting(int outer) { m_outer = outer; }
    // Only these members of an object row are laid out (the views must outlive the tape);
    // the others are read through all the same, every value checked, and dropped. Empty:
    // every member.
    void keepOnly(std::span<const std::string_view> keys) { m_kept = keys; }

    // `value` laid out as the row; false on a fault.
    bool lay(Value value) {
        // Room for a usual row from the first: a reader made for each small reply would else
        // grow its slots a few times for every reply. Made here, not before: most replies'
        // readers lay out no row of their own.
        m_open.reserve(kFirstSlots);
        m_slots.reserve(kFirstSlots);
        m_slots.clear();
        m_open.clear();
        m_nesting = m_outer;
        m_negativeZero = false;
        m_open.push();
        if (!read(value, 0)) {
            return false;
        }
        m_slots.append(m_open.data(), 1);
        return true;
    }

    Node row() const { return Node(m_slots.data() + m_slots.size() - 1, m_slots.data()); }
    // Whether the row holds a -0.0 anywhere, which the value type keeps apart from 0.0 only
    // when read from the text (the tree parser's way).
    bool negativeZero() const { return m_negativeZero; }

    // Eight bytes a step, no call: keys and texts of rows are short.
    static bool hasBackslash(const char *from, std::size_t size) {
        constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
        constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
        constexpr std::uint64_t kSlashes = kOnes * std::uint64_t('\\');
        const auto any = [&](const char *at) {
            std::uint64_t word;
            std::memcpy(&word, at, sizeof word);
            word ^= kSlashes;
            return (word - kOnes) & ~word & kHighs;
        };
        if constexpr (std::endian::native != std::endian::little) {
            return std::memchr(from, '\\', size) != nullptr;
        }
        if (size < 8) {
            // The bytes after a key or text are still the reply's, or the padding behind it:
            // only the first `size` count (a borrow runs only to higher bytes).
            return size > 0 && (any(from) & ((std::uint64_t(1) << (8 * size)) - 1)) != 0;
        }
        std::size_t at = 0;
        for (; at + 8 <= size; at += 8) {
            if (any(from + at)) {
                return true;
            }
        }
        return at < size && any(from + size - 8) != 0;
    }

private:
    using Type = simdjson::ondemand::json_type;

    // The members of the containers still open, each container's after its own slot. A
    // value is read into its slot where it lies (a slot built apart and copied in stalls
    // on the copy).
    SlotList m_open;
    SlotList m_slots;
    std::span<const std::string_view> m_kept;
    int m_outer = 0;
    int m_nesting = 0;
    bool m_negativeZero = false;

    static constexpr std::size_t kFirstSlots = 48;

    // Numbers with a fraction or exponent whose digits before the exponent (the point
    // included) are this many or more take get_number's slow path.
    static constexpr std::size_t kShortestSlowNumber = 20;

    // `value` into the open slot `at`.
    bool read(Value &value, std::size_t at) {
        Type type;
        if (value.type().get(type)) {
            return false;
        }
        switch (type) {
            case Type::array: {
                simdjson::ondemand::array array;
                if (++m_nesting > kMaxDepth || value.get_array().get(array)) {
                    return false;
                }
                for (auto item : array) {
                    Value element;
                    if (item.get(element)) {
                        return false;
                    }
                    m_open.push();
                    if (!read(element, m_open.size() - 1)) {
                        return false;
                    }
                }
                close(at, Node::Kind::List);
                return true;
            }
            case Type::object: {
                simdjson::ondemand::object object;
                if (++m_nesting > kMaxDepth || value.get_object().get(object)) {
                    return false;
                }
                const bool picked = !m_kept.empty() && m_nesting == m_outer + 1;
                for (auto field : object) {
                    if (field.error()) {
                        return false;
                    }
                    Value item = field.value_unsafe().value();
                    std::string_view key;
                    if (!keyOf(field.value_unsafe(), item, key)) {
                        return false;
                    }
                    if (picked && !kept(key)) {
                        if (!skip(item)) {
                            return false;
                        }
                        continue;
                    }
                    m_open.push().key = key;
                    if (!read(item, m_open.size() - 1)) {
                        return false;
                    }
                }
                close(at, Node::Kind::Object);
                return true;
            }
            default:
                return scalar(value, type, m_open[at]);
        }
    }

    bool kept(std::string_view key) const {
        for (const std::string_view wanted : m_kept) {
            if (wanted == key) {
                return true;
            }
        }
        return false;
    }

    // `value` read through as read() reads it, faults and all, without laying it out.
    bool skip(Value &value) {
        Type type;
        if (value.type().get(type)) {
            return false;
        }
        switch (type) {
            case Type::array: {
                simdjson::ondemand::array array;
                if (++m_nesting > kMaxDepth || value.get_array().get(array)) {
                    return false;
                }
                for (auto item : array) {
                    Value element;
                    if (item.get(element) || !skip(element)) {
                        return false;
                    }
                }
                --m_nesting;
                return true;
            }
            case Type::object: {
                simdjson::ondemand::object object;
                if (++m_nesting > kMaxDepth || value.get_object().get(object)) {
                    return false;
                }
                for (auto field : object) {
                    if (field.error()) {
                        return false;
                    }
                    Value item = field.value_unsafe().value();
                    std::string_view key;
                    if (!keyOf(field.value_unsafe(), item, key) || !skip(item)) {
                        return false;
                    }
                }
                --m_nesting;
                return true;
            }
            default: {
                NodeSlot dropped;
                return scalar(value, type, dropped);
            }
        }
    }

    bool scalar(Value &value, Type type, NodeSlot &out) {
        switch (type) {
            case Type::number:
                return number(value, out);
            case Type::string: {
                std::string_view text;
                if (!textOf(value, text)) {
                    return false;
                }
                out.kind = Node::Kind::Text;
                out.text = text.data();
                out.size = std::uint32_t(text.size());
                return text.size() <= UINT32_MAX;
            }
            case Type::boolean: {
                bool flag = false;
                if (value.get_bool().get(flag)) {
                    return false;
                }
                out.kind = Node::Kind::Flag;
                out.flag = flag;
                return true;
            }
            case Type::null: {
                bool null = false;
                if (value.is_null().get(null) || !null) {
                    return false;
                }
                out.kind = Node::Kind::Null;
                return true;
            }
            default:
                return false;
        }
    }

    static bool isBlank(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

    // A member's key: it ends at the quote before the colon before its value, which the
    // index places without a scan; one holding an escape is unescaped by the parser.
    static bool keyOf(simdjson::ondemand::field &field, Value &item, std::string_view &key) {
        const char *const raw = field.key().raw();
        const char *at = item.raw_json_token().data();
        if (at - raw < 2 || at[-1] != ':' || at[-2] != '"') {
            while (at > raw && isBlank(at[-1])) {
                --at;
            }
            if (at <= raw || at[-1] != ':') {
                return !field.unescaped_key().get(key);
            }
            --at;
            while (at > raw && isBlank(at[-1])) {
                --at;
            }
            if (at <= raw || at[-1] != '"') {
                return !field.unescaped_key().get(key);
            }
        } else {
            --at;
        }
        const std::size_t size = std::size_t(at - 1 - raw);
        if (hasBackslash(raw, size)) {
            return !field.unescaped_key().get(key);
        }
        key = std::string_view(raw, size);
        return true;
    }

    // Read either way, so that nothing is stepped over unread: the text between its quotes
    // as the reply holds it when it has no escape (the index gives its end), else unescaped.
    static bool textOf(Value &value, std::string_view &text) {
        std::string_view token = value.raw_json_token();
        while (!token.empty() && isBlank(token.back())) {
            token.remove_suffix(1);
        }
        if (token.size() >= 2 && token.back() == '"' &&
            !hasBackslash(token.data() + 1, token.size() - 2)) {
            text = token.substr(1, token.size() - 2);
            simdjson::ondemand::raw_json_string raw;
            return !value.get_raw_json_string().get(raw);
        }
        return !value.get_string().get(text);
    }

    // The members read after the slot `at` become its container's, side by side.
    void close(std::size_t at, Node::Kind kind) {
        --m_nesting;
        NodeSlot &out = m_open[at];
        out.kind = kind;
        out.first = m_slots.size();
        out.size = std::uint32_t(m_open.size() - at - 1);
        m_slots.append(m_open.data() + at + 1, m_open.size() - at - 1);
        m_open.shrink(at + 1);
    }

    // As OnDemandTree reads numbers: the kinds nlohmann gives (-0 signed), and a long
    // fraction through get_double.
    bool number(Value &value, NodeSlot &out) {
        if (!readNumber(value, out)) {
            return false;
        }
        if (out.kind == Node::Kind::Real && out.real == 0 && std::signbit(out.real)) {
            m_negativeZero = true;
        }
        return true;
    }

    // A whole number of up to 18 digits, as its token holds it, to a blank or the token's end:
    // read here, its token then stepped over as one, which reads no other. Anything else
    // (a fraction, an exponent, a leading zero, more digits) is left to the parser.
    static bool shortWhole(std::string_view token, NodeSlot &out) {
        std::size_t at = token.front() == '-' ? 1 : 0;
        const std::size_t first = at;
        std::uint64_t whole = 0;
        while (at < token.size() && at - first < 19 && token[at] >= '0' && token[at] <= '9') {
            whole = whole * 10 + std::uint64_t(token[at] - '0');
            ++at;
        }
        const std::size_t digits = at - first;
        if (digits == 0 || digits > 18 || (digits > 1 && token[first] == '0')) {
            return false;
        }
        for (std::size_t rest = at; rest < token.size(); ++rest) {
            if (!isBlank(token[rest])) {
                return false;
            }
        }
        if (first == 0) {
            out.kind = Node::Kind::Unsigned;
            out.unsignedWhole = whole;
        } else {
            out.kind = Node::Kind::Signed;  // -0 too, as nlohmann reads it
            out.whole = -std::int64_t(whole);
        }
        return true;
    }

    static bool readNumber(Value &value, NodeSlot &out) {
        const std::string_view token = value.raw_json_token();
        if (shortWhole(token, out)) {
            return true;
        }
        if (token.size() >= kShortestSlowNumber &&
            token.find_first_of(".eE") != std::string_view::npos) {
            out.kind = Node::Kind::Real;
            return !value.get_double().get(out.real);
        }
        simdjson::ondemand::number number;
        if (value.get_number().get(number)) {
            return false;  // beyond 64 bits or beyond double: not ours to decide
        }
        switch (number.get_number_type()) {
            case simdjson::ondemand::number_type::signed_integer: {
                const std::int64_t whole = number.get_int64();
                if (whole > 0 || (whole == 0 && token.front() != '-')) {
                    out.kind = Node::Kind::Unsigned;
                    out.unsignedWhole = std::uint64_t(whole);
                } else {
                    out.kind = Node::Kind::Signed;
                    out.whole = whole;
                }
                return true;
            }
            case simdjson::ondemand::number_type::unsigned_integer:
                out.kind = Node::Kind::Unsigned;
                out.unsignedWhole = number.get_uint64();
                return true;
            case simdjson::ondemand::number_type::floating_point_number:
                out.kind = Node::Kind::Real;
                out.real = number.get_double();
                return true;
        }
        return false;
    }
};

}  // namespace rules::detail
