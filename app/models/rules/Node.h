#pragma once

#include <QtGlobal>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Json.h"

// A value read in place from the parser's index of a reply, without a tree of its own: the
// big lists read their rows this way (rules/RowStream.h). A record with a NodeRecord is read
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

class Node {
public:
    enum class Kind : std::uint8_t { Null, Flag, Signed, Unsigned, Real, Text, List, Object };

    Node() = default;

    Kind kind() const { return m_kind; }
    bool is_null() const { return m_kind == Kind::Null; }
    bool is_boolean() const { return m_kind == Kind::Flag; }
    bool is_string() const { return m_kind == Kind::Text; }
    bool is_array() const { return m_kind == Kind::List; }
    bool is_object() const { return m_kind == Kind::Object; }
    // Kinds as the value type tells them: whole numbers are integers, 0 and above unsigned.
    bool is_number_integer() const { return m_kind == Kind::Signed || m_kind == Kind::Unsigned; }
    bool is_number_float() const { return m_kind == Kind::Real; }
    bool is_number() const { return is_number_integer() || is_number_float(); }

    // Only valid for their kinds.
    bool flag() const { return m_flag; }
    std::string_view text() const { return std::string_view(m_text, m_size); }

    // The value as the tree parser builds it.
    Json toJson() const;

    // The elements of a list, in order.
    class ListCursor {
    public:
        explicit ListCursor(const Node &list);
        // The next element into `element`; false past the last.
        bool next(Node &element);

    private:
        std::array<std::uintptr_t, 2> m_at{};
        std::array<std::uintptr_t, 2> m_end{};
    };
    std::size_t size() const;  // of a list

    // The parser's value `raw` (a simdjson::dom::element, kept as its bytes so that
    // simdjson stays out of this header).
    static Node fromRaw(const std::array<std::uintptr_t, 2> &raw);
    const std::array<std::uintptr_t, 2> &raw() const { return m_raw; }

private:
    friend class NodeFields;
    Kind m_kind = Kind::Null;
    bool m_flag = false;
    std::size_t m_size = 0;
    const char *m_text = nullptr;
    std::array<std::uintptr_t, 2> m_raw{};
};

// The members of an object node as a record reads them, with the look-ups of ObjectFields:
// where the key was found in the last object of the record, then after the key found last.
// A key given twice reads its last value, as in the tree. The members are kept on a stack
// of this thread while the object is read, so nested records cost no allocation.
// The keys the last object of a record had, distinct and in order: objects that come with
// them again need no search for a key given twice.
struct NodeShape {
    std::vector<std::string> keys;
};

class NodeFields {
public:
    NodeFields(const Node &object, NodeShape &shape);
    ~NodeFields();
    NodeFields(const NodeFields &) = delete;
    NodeFields &operator=(const NodeFields &) = delete;

    const Node &object() const { return m_object; }
    // By value: the stack may move while a nested record is read.
    Node at(std::string_view key, std::uint32_t &hint) const;
    // Without a hint: for the keys a record reads besides its own.
    Node at(std::string_view key) const;

private:
    const Node &m_object;
    std::size_t m_base = 0;
    std::size_t m_count = 0;
    mutable std::size_t m_next = 0;
};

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
