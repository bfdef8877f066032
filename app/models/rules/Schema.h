#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "Audit.h"
#include "Node.h"
#include "Rules.h"

// A record's schema: one entry per key, in the order the record writes its keys. The same
// list drives reading (fromJson) and writing (toJson), so a key's rule and its place are
// declared once.
//
//   constexpr auto kSchema = rules::schema(
//       rules::field<rules::Whole>("id", &Guest::id),
//       rules::field<rules::Text>("status", &Guest::status));
//   ReadResult<Guest> Guest::fromJson(const Json &j) { return rules::readRecord<Guest>(j, kSchema);
//   } Json Guest::toJson() const { return rules::writeRecord(*this, kSchema); }
//
// Entries are read in schema order, so a custom entry may rely on the fields before it.
// Reading stops at the first key that breaks its rule; the error names that key and the
// half-read record is dropped.
namespace rules {

enum class Use { ReadWrite, ReadOnly, WriteOnly };

// The keys of one object as a record reads them. A look-up first tries where its key was
// found in the last object of that record (the rows of a reply share their key order, which
// need not be the schema's), then starts after the key found last and wraps round: a record
// of K keys reads in about K steps instead of K * K / 2.
class ObjectFields {
public:
    explicit ObjectFields(const Json &object)
        : m_object(object), m_fields(object.get_ref<const Json::object_t &>()) {}

    const Json &object() const { return m_object; }

    // `hint`: where this key was found last; updated.
    const Json &at(std::string_view key, std::uint32_t &hint) const {
        if (hint < m_fields.size()) {
            const auto &field = m_fields.data()[hint];
            if (field.first.size() == key.size() && field.first == key) {
                m_next = hint + 1;
                return field.second;
            }
        }
        const std::size_t count = m_fields.size();
        for (std::size_t step = 0; step < count; ++step) {
            std::size_t index = m_next + step;
            if (index >= count) {
                index -= count;
            }
            const auto &field = m_fields.data()[index];
            if (field.first.size() == key.size() && field.first == key) {
                m_next = index + 1;
                hint = std::uint32_t(index);
                return field.second;
            }
        }
        return null();
    }

private:
    static const Json &null() {
        static const Json none;
        return none;
    }

    const Json &m_object;
    const Json::object_t &m_fields;
    mutable std::size_t m_next = 0;
};

namespace detail {

// A rule reads a node directly where it has a reader for nodes, else the value the node
// stands for.
template <class Rule>
bool readValue(const Json &value, typename Rule::Value &out, ReadError &error) {
    return Rule::read(value, out, error);
}
template <class Rule>
bool readValue(const Node &value, typename Rule::Value &out, ReadError &error) {
    if constexpr (requires { Rule::read(value, out, error); }) {
        return Rule::read(value, out, error);
    } else {
        return Rule::read(value.toJson(), out, error);
    }
}

// What a custom entry is given: the object, or the members of an object node.
inline const Json &rowOf(const ObjectFields &fields) {
    return fields.object();
}
inline const NodeFields &rowOf(const NodeFields &fields) {
    return fields;
}

}  // namespace detail

template <class R, class Rule, class M, Use U>
struct FieldEntry {
    static_assert(std::is_same_v<typename Rule::Value, M>,
                  "the field's type must be the rule's Value type");
    std::string_view key;
    M R::*member;

    template <class Fields>
    bool read(const Fields &fields, R &record, ReadError &error, std::uint32_t &hint) const {
        if constexpr (U == Use::WriteOnly) {
            return true;
        } else {
            const auto &value = fields.at(key, hint);
            const audit::Step step(key);
            if (!detail::readValue<Rule>(value, record.*member, error)) {
                error.inKey(key);
                return false;
            }
            audit::check(value, record.*member);
            return true;
        }
    }
    void write(const R &record, Json &out) const {
        if constexpr (U != Use::ReadOnly) {
            out[std::string(key)] = Rule::write(record.*member);
        }
    }
};

// Read to check its kind only: neither held nor written.
template <class Rule>
struct CheckEntry {
    std::string_view key;

    template <class Fields, class R>
    bool read(const Fields &fields, R &, ReadError &error, std::uint32_t &hint) const {
        typename Rule::Value scratch{};
        const auto &value = fields.at(key, hint);
        const audit::Step step(key);
        if (!detail::readValue<Rule>(value, scratch, error)) {
            error.inKey(key);
            return false;
        }
        audit::check(value, scratch);
        return true;
    }
    template <class R>
    void write(const R &, Json &) const {}
};

// Free-form entry for keys no single rule covers (values joined from two keys, fallbacks
// to another key). ReadFn: bool(const Json &object, R &record, ReadError &error), which
// names the key itself (readKey helps); WriteFn: Json(const R &record) written under `key`.
// Either may be nullptr for a key that is only written or only read. A record read from
// nodes takes a ReadFn of `const auto &object` (a Json or NodeFields), read with valueAt
// and readKey.
template <class R, class ReadFn, class WriteFn>
struct CustomEntry {
    std::string_view key;
    ReadFn readFn;
    WriteFn writeFn;

    template <class Fields>
    bool read(const Fields &fields, R &record, ReadError &error, std::uint32_t &) const {
        if constexpr (std::is_same_v<ReadFn, std::nullptr_t>) {
            return true;
        } else {
            const audit::Step step(key);
            return readFn(detail::rowOf(fields), record, error);
        }
    }
    void write(const R &record, Json &out) const {
        if constexpr (!std::is_same_v<WriteFn, std::nullptr_t>) {
            out[std::string(key)] = writeFn(record);
        }
    }
};

template <class Rule, class R, class M>
constexpr auto field(std::string_view key, M R::*member) {
    return FieldEntry<R, Rule, M, Use::ReadWrite>{key, member};
}
// Read into the field but not written back.
template <class Rule, class R, class M>
constexpr auto readOnly(std::string_view key, M R::*member) {
    return FieldEntry<R, Rule, M, Use::ReadOnly>{key, member};
}
// Written from the field but never read (state the server does not send).
template <class Rule, class R, class M>
constexpr auto writeOnly(std::string_view key, M R::*member) {
    return FieldEntry<R, Rule, M, Use::WriteOnly>{key, member};
}
template <class Rule>
constexpr auto check(std::string_view key) {
    return CheckEntry<Rule>{key};
}
template <class R, class ReadFn, class WriteFn>
constexpr auto custom(std::string_view key, ReadFn read, WriteFn write) {
    return CustomEntry<R, ReadFn, WriteFn>{key, read, write};
}

template <class... Entries>
constexpr auto schema(Entries... entries) {
    return std::tuple<Entries...>{entries...};
}

// Reads `key` of `object` (a Json, or the members of an object node) by Rule into `out`,
// naming the key in the error.
template <class Rule, class Object>
bool readKey(const Object &object, std::string_view key, typename Rule::Value &out,
             ReadError &error) {
    const auto &value = valueAt(object, key);
    // A custom entry names its own key, which its step already holds.
    if (!detail::readValue<Rule>(value, out, error)) {
        error.inKey(key);
        return false;
    }
    audit::check(value, out);
    return true;
}

namespace detail {
// Reads the entries into `record` (a default one); false with `error` at the first that fails.
template <class R, class Schema, class Fields>
bool readFieldsInto(const Fields &fields, const Schema &entries, R &record, ReadError &error) {
    // Where each entry's key was found in the last object read this way, on this thread.
    constexpr std::size_t kEntries = std::tuple_size_v<Schema>;
    static thread_local std::array<std::uint32_t, kEntries> hints{};
    std::array<std::uint32_t, kEntries> &hint = hints;
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        return (std::get<I>(entries).read(fields, record, error, hint[I]) && ...);
    }
    (std::make_index_sequence<kEntries>{});
}

template <class R, class Schema, class Fields>
ReadResult<R> readFields(const Fields &fields, const Schema &entries) {
    R record{};
    ReadError error;
    if (!readFieldsInto(fields, entries, record, error)) {
        return error;
    }
    return record;
}

inline ReadError notAnObject(const Node &value) {
    return ReadError(QStringLiteral("an object is due, found ") + kindName(value));
}
}  // namespace detail

template <class R, class Schema>
ReadResult<R> readRecord(const Json &object, const Schema &entries) {
    if (!object.is_object()) {
        return ReadError(QStringLiteral("an object is due, found ") + kindName(object));
    }
    return detail::readFields<R>(ObjectFields(object), entries);
}

// The same record read from an object node (for `fromNode`).
template <class R, class Schema>
ReadResult<R> readRecord(const Node &object, const Schema &entries) {
    if (!object.is_object()) {
        return detail::notAnObject(object);
    }
    static thread_local NodeShape shape;
    return detail::readFields<R>(NodeFields(object, shape), entries);
}

// The same, into a default record where it lies (a list's new element), so that a big
// record is not moved on its way into the list. On failure `record` is half read.
template <class R, class Schema>
bool readRecordInto(const Node &object, const Schema &entries, R &record, ReadError &error) {
    if (!object.is_object()) {
        error = detail::notAnObject(object);
        return false;
    }
    static thread_local NodeShape shape;
    ReadError failure;
    if (!detail::readFieldsInto(NodeFields(object, shape), entries, record, failure)) {
        error = std::move(failure);
        return false;
    }
    return true;
}

template <class R, class Schema>
Json writeRecord(const R &record, const Schema &entries) {
    Json out = Json::object();
    std::apply([&](const auto &...entry) { (entry.write(record, out), ...); }, entries);
    return out;
}

}  // namespace rules
