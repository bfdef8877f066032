#pragma once

#include <QtGlobal>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "Json.h"

// A value of a row as the reader of a reply lays it out, without a tree of its own: the big
// lists read their rows this way (rules/RowStream.h). A record with a NodeRecord is read
// from a node by the same schema as from a tree (rules/Schema.h), and every rule reads a
// node as it reads the value `toJson()` gives; the common rules read it directly. A default
// node is null, as a missing key reads.
namespace rules {

template <class R>
class ReadResult;

// A record read from nodes: specialised with `static ReadResult<R> read(const Node &)`
// (models/NodeRecords.h), defined next to the record's schema.
template <class R>
struct NodeRecord {};

namespace detail {
struct NodeSlot;
}

class Node {
public:
    enum class Kind : std::uint8_t { Null, Flag, Signed, Unsigned, Real, Text, List, Object };

    Node() = default;
    // `slot` among the slots of its row (`tape`), where a container finds its members.
    Node(const detail::NodeSlot *slot, const detail::NodeSlot *tape) : m_slot(slot), m_tape(tape) {}

    inline Kind kind() const;
    bool is_null() const { return kind() == Kind::Null; }
    bool is_boolean() const { return kind() == Kind::Flag; }
    bool is_string() const { return kind() == Kind::Text; }
    bool is_array() const { return kind() == Kind::List; }
    bool is_object() const { return kind() == Kind::Object; }
    // Kinds as the value type tells them: whole numbers are integers, 0 and above unsigned
    // (-0 is signed, as nlohmann reads it).
    bool is_number_integer() const {
        const Kind k = kind();
        return k == Kind::Signed || k == Kind::Unsigned;
    }
    bool is_number_float() const { return kind() == Kind::Real; }
    bool is_number() const { return is_number_integer() || is_number_float(); }

    // Only valid for their kinds.
    inline bool flag() const;
    inline std::string_view text() const;

    // The value as the tree parser builds it.
    Json toJson() const;

    // The elements of a list, in order.
    class ListCursor {
    public:
        explicit ListCursor(const Node &list);
        // The next element into `element`; false past the last.
        bool next(Node &element);

    private:
        const detail::NodeSlot *m_at = nullptr;
        const detail::NodeSlot *m_end = nullptr;
        const detail::NodeSlot *m_tape = nullptr;
    };
    std::size_t size() const;  // of a list

    const detail::NodeSlot *slot() const { return m_slot; }
    const detail::NodeSlot *tape() const { return m_tape; }

private:
    const detail::NodeSlot *m_slot = nullptr;  // none: a missing key, read as null
    const detail::NodeSlot *m_tape = nullptr;
};

namespace detail {

// One value of a row as the node reader lays it out (rules/NodeTape.h): the members or
// elements of a container lie side by side, from `first` in the row's slots, so a record
// reaches a member by its place.
struct NodeSlot {
    std::string_view key;  // a member's key; empty in a list and for the row
    union {
        const char *text;  // Text: its bytes (size of them)
        std::int64_t whole;
        std::uint64_t unsignedWhole;
        double real;
        std::uint64_t first;  // List, Object: the place of the first member
    };
    std::uint32_t size = 0;  // Text: bytes; List, Object: members
    Node::Kind kind = Node::Kind::Null;
    bool flag = false;
};

// Two keys alike, compared in place: a record compares every key of every row, and the
// keys are short, so a call to memcmp per key costs more than the comparison.
inline bool sameKey(std::string_view a, std::string_view b) {
    const std::size_t size = a.size();
    if (size != b.size()) {
        return false;
    }
    const char *const x = a.data();
    const char *const y = b.data();
    if (size > 16) {
        return std::memcmp(x, y, size) == 0;
    }
    if (size >= 8) {
        // Two words that overlap where the key is shorter than 16.
        std::uint64_t x0, y0, x1, y1;
        std::memcpy(&x0, x, 8);
        std::memcpy(&y0, y, 8);
        std::memcpy(&x1, x + size - 8, 8);
        std::memcpy(&y1, y + size - 8, 8);
        return ((x0 ^ y0) | (x1 ^ y1)) == 0;
    }
    if (size >= 4) {
        std::uint32_t x0, y0, x1, y1;
        std::memcpy(&x0, x, 4);
        std::memcpy(&y0, y, 4);
        std::memcpy(&x1, x + size - 4, 4);
        std::memcpy(&y1, y + size - 4, 4);
        return ((x0 ^ y0) | (x1 ^ y1)) == 0;
    }
    for (std::size_t i = 0; i < size; ++i) {
        if (x[i] != y[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace detail

Node::Kind Node::kind() const {
    return m_slot ? m_slot->kind : Kind::Null;
}
bool Node::flag() const {
    return m_slot->flag;
}
std::string_view Node::text() const {
    return std::string_view(m_slot->text, m_slot->size);
}

// The keys the last object of a record had, distinct and in order: objects that come with
// them again need no search for a key given twice.
struct NodeShape {
    std::vector<std::string> keys;
};

// The members of an object node as a record reads them, with the look-ups of ObjectFields:
// where the key was found in the last object of the record, then after the key found last.
// A key given twice reads its last value, as in the tree. Members are read where the row
// holds them; only an object that gives a key twice has its distinct members listed, on a
// stack of this thread while it is read, so nested records cost no allocation.
class NodeFields {
public:
    NodeFields(const Node &object, NodeShape &shape);
    ~NodeFields();
    NodeFields(const NodeFields &) = delete;
    NodeFields &operator=(const NodeFields &) = delete;

    const Node &object() const { return m_object; }
    // By value: the stack may move while a nested record is read. Where the key was last
    // found in an object that repeats no key, a look costs one comparison, made here.
    Node at(std::string_view key, std::uint32_t &hint) const {
        if (m_members && hint < m_count && detail::sameKey(m_members[hint].key, key)) {
            m_next = hint + 1;
            return Node(m_members + hint, m_object.tape());
        }
        return find(key, hint);
    }
    // Without a hint: for the keys a record reads besides its own.
    Node at(std::string_view key) const;

private:
    Node find(std::string_view key, std::uint32_t &hint) const;
    const detail::NodeSlot *member(std::size_t index) const;

    const Node &m_object;
    const detail::NodeSlot *m_members = nullptr;  // the row's own, when no key repeats
    std::size_t m_base = 0;                       // else on the stack, from here
    std::size_t m_count = 0;
    mutable std::size_t m_next = 0;
};

// Writes into `out` what the node holds, so that two nodes write alike only when they
// hold alike: kinds, keys in their order, texts, and numbers to the bit. False (and `out`
// of no use) for a value that holds a -0.0, which only the text tells apart from 0.0.
bool writeSignature(const Node &value, std::string &out);

// The tree readers' helpers, for nodes and for the members of an object node.
QString kindName(const Node &value);
inline Node valueAt(const NodeFields &object, std::string_view key) {
    return object.at(key);
}
// A node's number as the tree holds it (no allocation): only for number kinds.
Json numberJson(const Node &value);
QString textForm(const Node &value);

// While nodes are read on this thread: whether a -0.0 turned up, which the value type keeps
// apart from 0.0 only when read from the text. The reader of such a reply reads it through
// the tree. (A -0 written without a fraction is held as 0 by the index: the reader of the
// rows reads a row that may write one through its tree.)
struct NodeWatch {
    NodeWatch();
    ~NodeWatch();
    NodeWatch(const NodeWatch &) = delete;
    NodeWatch &operator=(const NodeWatch &) = delete;
    bool ambiguous() const;
};

}  // namespace rules
