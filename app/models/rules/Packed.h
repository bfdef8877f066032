#pragma once

#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <type_traits>

#include "Audit.h"
#include "Decimal.h"
#include "Json.h"
#include "Node.h"
#include "ReadResult.h"
#include "ShortHash.h"

// Optional values held in fewer bytes than std::optional, for the records a reply brings by
// the thousand: a stock row has dozens of optional fields, and std::optional pads each of
// them to twice its value's alignment. Each reads like the std::optional it stands for
// (has_value, *, value_or, comparisons, conversion to it), but hands its value out by value
// (a text by const reference): change a field by assigning it.
namespace rules {

// An optional whole number in nine bytes, unaligned.
class PackedWhole {
public:
    PackedWhole() = default;
    PackedWhole(std::nullopt_t) {}
    PackedWhole(qint64 value) { set(value); }
    PackedWhole(const std::optional<qint64> &value) {
        if (value) {
            set(*value);
        }
    }

    bool has_value() const { return m_has; }
    explicit operator bool() const { return m_has; }
    qint64 operator*() const {
        qint64 value;
        std::memcpy(&value, m_bytes, sizeof value);
        return value;
    }
    qint64 value() const { return **this; }
    qint64 value_or(qint64 fallback) const { return m_has ? **this : fallback; }
    void reset() { *this = PackedWhole(); }
    std::optional<qint64> toOptional() const {
        return m_has ? std::optional<qint64>(**this) : std::nullopt;
    }
    operator std::optional<qint64>() const { return toOptional(); }

    friend bool operator==(const PackedWhole &a, const PackedWhole &b) {
        return a.m_has == b.m_has && (!a.m_has || *a == *b);
    }
    friend bool operator==(const PackedWhole &a, std::nullopt_t) { return !a.m_has; }
    friend bool operator==(const PackedWhole &a, qint64 b) { return a.m_has && *a == b; }
    friend bool operator==(const PackedWhole &a, const std::optional<qint64> &b) {
        return a.toOptional() == b;
    }

private:
    void set(qint64 value) {
        std::memcpy(m_bytes, &value, sizeof value);
        m_has = true;
    }
    unsigned char m_bytes[8] = {};
    bool m_has = false;
};

// An optional exact decimal in ten bytes, unaligned: its units (or, when approximate, its
// double), its scale, and its form with the flags.
class PackedDecimal {
public:
    PackedDecimal() = default;
    PackedDecimal(std::nullopt_t) {}
    PackedDecimal(const Decimal &value) { set(value); }
    PackedDecimal(const std::optional<Decimal> &value) {
        if (value) {
            set(*value);
        }
    }

    bool has_value() const { return m_flags & kHas; }
    explicit operator bool() const { return has_value(); }
    Decimal operator*() const;
    Decimal value() const { return **this; }
    Decimal value_or(const Decimal &fallback) const { return has_value() ? **this : fallback; }
    void reset() { *this = PackedDecimal(); }
    std::optional<Decimal> toOptional() const {
        return has_value() ? std::optional<Decimal>(**this) : std::nullopt;
    }
    operator std::optional<Decimal>() const { return toOptional(); }

    // For `field->member()`: the value, held while the call lasts.
    struct Arrow {
        Decimal value;
        const Decimal *operator->() const { return &value; }
    };
    Arrow operator->() const { return Arrow{**this}; }

    // Held alike to the bit: the same units, scale and form (== compares by value, as
    // Decimal does: 18 equals 18.0).
    bool sameAs(const PackedDecimal &other) const {
        return std::memcmp(this, &other, sizeof *this) == 0;
    }

    friend bool operator==(const PackedDecimal &a, const PackedDecimal &b) {
        return a.toOptional() == b.toOptional();
    }
    friend bool operator==(const PackedDecimal &a, std::nullopt_t) { return !a.has_value(); }
    friend bool operator==(const PackedDecimal &a, const Decimal &b) {
        return a.has_value() && *a == b;
    }
    friend bool operator==(const PackedDecimal &a, const std::optional<Decimal> &b) {
        return a.toOptional() == b;
    }

private:
    static constexpr quint8 kHas = 1;
    static constexpr quint8 kApproximate = 2;
    static constexpr int kFormShift = 2;
    void set(const Decimal &value);
    unsigned char m_bytes[8] = {};
    qint8 m_scale = 0;
    quint8 m_flags = 0;
};

// An optional text as one pointer to a shared, unchangeable copy: the rows that repeat a
// text (a unit type, a tracking type, a price) share one copy, read through one pool per
// thread, and a text no row repeats costs one small block besides its characters.
class TextRef {
public:
    TextRef() = default;
    TextRef(std::nullopt_t) {}
    TextRef(const QString &text);
    TextRef(const std::optional<QString> &text);
    TextRef(const TextRef &other) : m_box(other.m_box) { retain(); }
    TextRef(TextRef &&other) noexcept : m_box(other.m_box) { other.m_box = nullptr; }
    TextRef &operator=(const TextRef &other) {
        TextRef copy(other);
        std::swap(m_box, copy.m_box);
        return *this;
    }
    TextRef &operator=(TextRef &&other) noexcept {
        std::swap(m_box, other.m_box);
        return *this;
    }
    ~TextRef() { release(); }

    // The pooled copy of a UTF-8 text read from a reply.
    static TextRef pooled(std::string_view utf8);
    // Empties this thread's pool (tests).
    static void clearPool();

    bool has_value() const { return m_box != nullptr; }
    explicit operator bool() const { return has_value(); }
    // None reads as an empty text here, where std::optional would fail.
    const QString &operator*() const { return m_box ? m_box->text : none(); }
    const QString *operator->() const { return &**this; }
    const QString &value() const { return **this; }
    QString value_or(const QString &fallback) const { return m_box ? m_box->text : fallback; }
    void reset() { *this = TextRef(); }
    std::optional<QString> toOptional() const {
        return m_box ? std::optional<QString>(m_box->text) : std::nullopt;
    }
    operator std::optional<QString>() const { return toOptional(); }
    // What tells this copy apart from another without reading it, for a search's key: a
    // field given another text holds another copy.
    quintptr identity() const { return quintptr(m_box); }

    friend bool operator==(const TextRef &a, const TextRef &b) {
        return a.m_box == b.m_box || (a.m_box && b.m_box && a.m_box->text == b.m_box->text);
    }
    friend bool operator==(const TextRef &a, std::nullopt_t) { return !a.m_box; }
    friend bool operator==(const TextRef &a, const QString &b) {
        return a.m_box && a.m_box->text == b;
    }
    friend bool operator==(const TextRef &a, QLatin1StringView b) {
        return a.m_box && a.m_box->text == b;
    }
    friend bool operator==(const TextRef &a, const std::optional<QString> &b) {
        return b ? a == *b : !a.m_box;
    }

private:
    struct Box {
        std::atomic<int> refs{1};
        QString text;
    };
    friend class TextRefPool;
    explicit TextRef(Box *box) : m_box(box) {}
    static const QString &none();
    void retain() const {
        if (m_box) {
            m_box->refs.fetch_add(1, std::memory_order_relaxed);
        }
    }
    void release() {
        if (m_box && m_box->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            delete m_box;
        }
        m_box = nullptr;
    }
    Box *m_box = nullptr;
};

// --- rules for the packed values -------------------------------------------------------

template <class V>
struct PackedOf;
template <>
struct PackedOf<std::optional<qint64>> {
    using Type = PackedWhole;
};
template <>
struct PackedOf<std::optional<Decimal>> {
    using Type = PackedDecimal;
};

namespace detail {
template <class Rule, class V>
bool readPackedValue(const V &value, typename Rule::Value &out, ReadError &error) {
    if constexpr (requires { Rule::read(value, out, error); }) {
        return Rule::read(value, out, error);
    } else {
        return Rule::read(value.toJson(), out, error);
    }
}
}  // namespace detail

namespace detail {
// The decimals read last by Rule from a text or a number, found by a cheap hash of the
// node's kind and bytes: rows repeat their prices and rates, and a decimal's parse costs
// more than the look. Per thread and rule; not used while an audit looks on.
template <class Rule>
class DecimalMemo {
public:
    template <class ReadFresh>
    static bool read(const Node &value, PackedDecimal &out, ReadFresh &&readFresh) {
        Key key;
        if (audit::on() || !keyOf(value, key)) {
            return readFresh();
        }
        Entry &entry = table()[std::size_t(shortHash(key.view())) & (kEntries - 1)];
        if (entry.used && entry.key.size == key.size &&
            std::memcmp(entry.key.bytes, key.bytes, key.size) == 0) {
            out = entry.value;
            return true;
        }
        if (!readFresh()) {
            return false;
        }
        entry.used = true;
        entry.key = key;
        entry.value = out;
        return true;
    }

private:
    static constexpr std::size_t kEntries = 64;
    static constexpr std::size_t kLongest = 22;
    struct Key {
        std::uint8_t size = 0;  // of bytes: the kind, then the text or the number's bits
        char bytes[kLongest + 1] = {};
        std::string_view view() const { return std::string_view(bytes, size); }
    };
    struct Entry {
        bool used = false;
        Key key;
        PackedDecimal value;
    };
    static bool keyOf(const Node &value, Key &key) {
        const Node::Kind kind = value.kind();
        key.bytes[0] = char(kind);
        switch (kind) {
            case Node::Kind::Text: {
                const std::string_view text = value.text();
                if (text.size() > kLongest) {
                    return false;
                }
                std::memcpy(key.bytes + 1, text.data(), text.size());
                key.size = std::uint8_t(1 + text.size());
                return true;
            }
            case Node::Kind::Signed:
            case Node::Kind::Unsigned:
            case Node::Kind::Real:
                std::memcpy(key.bytes + 1, &value.slot()->whole, 8);
                key.size = 9;
                return true;
            default:
                return false;
        }
    }
    static std::array<Entry, kEntries> &table() {
        thread_local std::array<Entry, kEntries> entries;
        return entries;
    }
};
}  // namespace detail

// A whole-number or decimal field read and written by Rule, held packed.
template <class Rule>
struct Packed {
    using Value = typename PackedOf<typename Rule::Value>::Type;
    template <class V>
    static bool readAny(const V &value, Value &out, ReadError &error) {
        typename Rule::Value read{};
        if (!detail::readPackedValue<Rule>(value, read, error)) {
            return false;
        }
        out = read;
        return true;
    }
    static bool read(const Json &value, Value &out, ReadError &error) {
        return readAny(value, out, error);
    }
    static bool read(const Node &value, Value &out, ReadError &error) {
        if constexpr (std::is_same_v<Value, PackedDecimal>) {
            return detail::DecimalMemo<Rule>::read(value, out,
                                                   [&] { return readAny(value, out, error); });
        } else {
            return readAny(value, out, error);
        }
    }
    static Json write(const Value &value) { return Rule::write(value.toOptional()); }
};

// A text or null, as Text reads it, held as a pooled TextRef.
struct PooledText {
    using Value = TextRef;
    static bool read(const Json &value, Value &out, ReadError &error);
    static bool read(const Node &value, Value &out, ReadError &error);
    static Json write(const Value &value);
};

// The text form of any value, as TextForm reads it, held as a pooled TextRef: for the
// codes and kinds that rows repeat, sent as texts or as numbers.
struct PooledTextForm {
    using Value = TextRef;
    static bool read(const Json &value, Value &out, ReadError &error);
    static bool read(const Node &value, Value &out, ReadError &error);
    static Json write(const Value &value);
};

}  // namespace rules
