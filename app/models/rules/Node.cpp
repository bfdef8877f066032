/*
 * Reads the values of a row from its flat run of slots, where a container holds the place of its
 * first member and the number of them, so a node is two pointers and owns nothing. A record opens
 * an object as NodeFields, which settles repeated keys and notes the key order for the next
 * object, then looks its keys up by place; lists are walked with a cursor. On the way a -0.0
 * raises a flag of the thread, which the outermost NodeWatch clears when it starts. Signatures are
 * written from the same slots, so that lists holding the same can be recognised without being
 * read.
 */
#include "Node.h"
#include "NodeKeys.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "Converters.h"

namespace rules {

using detail::NodeSlot;

namespace {

// Shared by the watches open on this thread: `depth` counts them, and `ambiguous`, once raised,
// stays so until a watch starts with no other open around it.
struct Watch {
    int depth = 0;
    bool ambiguous = false;
};
thread_local Watch t_watch;

// A -0.0 is seen as its member or element is reached, as the tree parser meets it.
void watch(const NodeSlot &slot) {
    // -0.0 compares equal to 0, so the sign bit has to be asked as well. The flag is raised here
    // but not lowered, or a later value would hide an earlier one.
    if (slot.kind == Node::Kind::Real && slot.real == 0 && std::signbit(slot.real)) {
        t_watch.ambiguous = true;
    }
}

using detail::sameKey;

// Up to this many keys a scan of the ones before is cheaper than hashing them.
constexpr std::size_t kScannedKeys = 16;

// The distinct members of the objects being read on this thread that give a key twice,
// innermost last.
thread_local std::vector<const NodeSlot *> t_members;

}  // namespace

// Recurses into containers and watches what lies below this value; the value itself is left to
// whoever reached it, such as a cursor or NodeFields.
Json Node::toJson() const {
    switch (kind()) {
        case Kind::Null:
            return Json();
        case Kind::Flag:
            return Json(m_slot->flag);
        case Kind::Text:
            return Json(std::string(text()));
        case Kind::Signed:
        case Kind::Unsigned:
        case Kind::Real:
            return numberJson(*this);
        case Kind::List: {
            Json list(Json::value_t::array);
            auto &items = list.get_ref<Json::array_t &>();
            items.reserve(m_slot->size);
            ListCursor elements(*this);
            for (Node element; elements.next(element);) {
                items.push_back(element.toJson());
            }
            return list;
        }
        case Kind::Object: {
            // A key given twice keeps its first place and its last value, as in the tree.
            Json object(Json::value_t::object);
            auto &fields = object.get_ref<Json::object_t &>();
            const NodeSlot *const first = m_tape + m_slot->first;
            const std::size_t count = m_slot->size;
            fields.reserve(count);
            std::unordered_map<std::string_view, std::size_t> places;
            if (count > kScannedKeys) {
                places.reserve(count);
            }
            for (std::size_t i = 0; i < count; ++i) {
                const NodeSlot &member = first[i];
                // Done even for a value that a later member of the same key replaces, so a -0.0
                // there raises the flag too.
                watch(member);
                Json built = Node(&member, m_tape).toJson();
                // An index equal to the size means a new key. With a: 1, b: 2, a: 3 the third
                // member finds index 0 and overwrites it, which leaves a: 3, b: 2.
                std::size_t same = fields.size();
                if (count > kScannedKeys) {
                    const auto [place, fresh] = places.try_emplace(member.key, fields.size());
                    same = fresh ? fields.size() : place->second;
                } else {
                    for (std::size_t j = 0; j < fields.size(); ++j) {
                        if (fields.data()[j].first == member.key) {
                            same = j;
                            break;
                        }
                    }
                }
                if (same < fields.size()) {
                    fields.data()[same].second = std::move(built);
                } else {
                    fields.emplace_back(std::string(member.key), std::move(built));
                }
            }
            return object;
        }
    }
    return Json();
}

// An object gives 0 as well, however many members it has.
std::size_t Node::size() const {
    return kind() == Kind::List ? m_slot->size : 0;
}

// Anything but a list leaves both ends null, so the first next() gives false and a loop over it
// needs no check of the kind.
Node::ListCursor::ListCursor(const Node &list) {
    if (list.kind() == Kind::List) {
        m_tape = list.m_tape;
        m_at = m_tape + list.m_slot->first;
        m_end = m_at + list.m_slot->size;
    }
}

bool Node::ListCursor::next(Node &element) {
    if (m_at == m_end) {
        return false;
    }
    watch(*m_at);
    element = Node(m_at, m_tape);
    ++m_at;
    return true;
}

// The node is held by reference and must outlive these fields. The height of `t_members` is noted
// before anything is pushed, because the destructor cuts the stack back to it. Anything but an
// object has no members, and its look-ups give null nodes.
NodeFields::NodeFields(const Node &object, NodeShape &shape)
    : m_object(object), m_base(t_members.size()) {
    if (!object.is_object()) {
        return;
    }
    const NodeSlot *const first = object.tape() + object.slot()->first;
    m_count = object.slot()->size;
    // Comes before the shape is compared, since the return for a known shape would skip it.
    // Members the record does not read are watched too.
    for (std::size_t i = 0; i < m_count; ++i) {
        watch(first[i]);
    }
    // Keys as the last object of the record had them, in their order, are distinct.
    bool asShape = m_count == shape.keys.size();
    // An object with a repeat cannot pass: a, b, a has three members against the two distinct keys
    // a, b, and a shape of three holds no key twice.
    for (std::size_t i = 0; asShape && i < m_count; ++i) {
        asShape = sameKey(first[i].key, shape.keys[i]);
    }
    if (asShape) {
        m_members = first;
        return;
    }
    // A key given twice reads its last value, in its first place (as the tree holds it).
    // A few keys are checked against the ones before; past that they are hashed, so a row
    // of thousands of keys costs no K * K / 2 comparisons.
    bool repeats = false;
    if (m_count <= kScannedKeys) {
        for (std::size_t i = 1; !repeats && i < m_count; ++i) {
            for (std::size_t j = 0; j < i; ++j) {
                if (sameKey(first[j].key, first[i].key)) {
                    repeats = true;
                    break;
                }
            }
        }
    } else {
        std::unordered_map<std::string_view, std::size_t> places;
        places.reserve(m_count);
        for (std::size_t i = 0; !repeats && i < m_count; ++i) {
            repeats = !places.try_emplace(first[i].key, i).second;
        }
    }
    if (!repeats) {
        m_members = first;
    } else {
        // The keys point into the reply or the parser's buffer, which outlive this.
        std::unordered_map<std::string_view, std::size_t> places;
        places.reserve(m_count);
        for (std::size_t i = 0; i < m_count; ++i) {
            // With the stack at height 4, the keys a, b, a put a at 4 and b at 5; the third member
            // then replaces the pointer at 4, and the count becomes 6 - 4 = 2.
            const auto [place, fresh] = places.try_emplace(first[i].key, t_members.size());
            if (fresh) {
                t_members.push_back(first + i);
            } else {
                t_members[place->second] = first + i;
            }
        }
        m_count = t_members.size() - m_base;
    }
    // Copied, so the shape does not depend on the bytes of this object. A repeated key is noted
    // once, so a later object with the same repeat misses the shape and is searched again.
    shape.keys.assign(m_count, std::string());
    for (std::size_t i = 0; i < m_count; ++i) {
        shape.keys[i].assign(member(i)->key);
    }
}

void keyValues(const Node &object, std::span<const std::string_view> keys, std::span<Node> values) {
    std::fill(values.begin(), values.end(), Node());
    if (!object.is_object()) {
        return;
    }
    const NodeSlot *const first = object.tape() + object.slot()->first;
    for (std::size_t m = 0; m < object.slot()->size; ++m) {
        for (std::size_t i = 0; i < keys.size() && i < values.size(); ++i) {
            if (sameKey(first[m].key, keys[i])) {
                watch(first[m]);
                values[i] = Node(first + m, object.tape());
            }
        }
    }
}

namespace {

// Writes into a buffer of this thread grown ahead of the bytes, so that a small write is a
// copy and not a call; `out` is given what was written at the end.
class SignatureWriter {
public:
    explicit SignatureWriter(std::string &out) : m_out(out), m_buffer(buffer()) {}
    ~SignatureWriter() { m_out.assign(m_buffer.data(), m_at); }
    SignatureWriter(const SignatureWriter &) = delete;
    SignatureWriter &operator=(const SignatureWriter &) = delete;

    // Grows to at least double, or to what is needed and 256 more: the first byte into an empty
    // buffer makes it 257. Positions are kept as an offset, as growing moves the bytes.
    void put(const void *bytes, std::size_t size) {
        if (m_at + size > m_buffer.size()) [[unlikely]] {
            m_buffer.resize(std::max(2 * m_buffer.size(), m_at + size + 256));
        }
        std::memcpy(m_buffer.data() + m_at, bytes, size);
        m_at += size;
    }
    void put(char byte) { put(&byte, 1); }

private:
    // Kept from one signature to the next at its largest size. Two writers must not be open on one
    // thread, as both would write from its start.
    static std::vector<char> &buffer() {
        thread_local std::vector<char> kept;
        return kept;
    }
    std::string &m_out;
    std::vector<char> &m_buffer;
    std::size_t m_at = 0;
};

// The kind goes first, then a count or length before what it measures, so neighbouring values
// cannot run together: "ab", "c" and "a", "bc" differ. A list of the one text "ab" takes 1 + 4 + 1
// + 4 + 2 = 12 bytes. Repeated keys are written as they stand, so such an object differs from one
// that reads the same without the repeat.
bool putSignature(const NodeSlot &slot, const NodeSlot *tape, SignatureWriter &out) {
    out.put(char(slot.kind));
    switch (slot.kind) {
        case Node::Kind::Null:
            return true;
        case Node::Kind::Flag:
            out.put(slot.flag ? '1' : '0');
            return true;
        case Node::Kind::Signed:
        case Node::Kind::Unsigned:
            // Both whole kinds share these eight bytes; the kind written before tells a signed
            // value from an unsigned one of the same bits.
            out.put(&slot.whole, sizeof slot.whole);
            return true;
        case Node::Kind::Real:
            // Refused rather than written, so that the caller reads the list itself and the watch
            // meets the -0.0 there.
            if (slot.real == 0 && std::signbit(slot.real)) {
                return false;
            }
            out.put(&slot.real, sizeof slot.real);
            return true;
        case Node::Kind::Text:
            out.put(&slot.size, sizeof slot.size);
            out.put(slot.text, slot.size);
            return true;
        case Node::Kind::List:
        case Node::Kind::Object: {
            out.put(&slot.size, sizeof slot.size);
            const NodeSlot *const members = tape + slot.first;
            for (std::size_t i = 0; i < slot.size; ++i) {
                if (slot.kind == Node::Kind::Object) {
                    const auto size = std::uint32_t(members[i].key.size());
                    out.put(&size, sizeof size);
                    out.put(members[i].key.data(), size);
                }
                if (!putSignature(members[i], tape, out)) {
                    return false;
                }
            }
            return true;
        }
    }
    return false;
}

}  // namespace

bool writeSignature(const Node &value, std::string &out) {
    out.clear();
    if (!value.slot()) {
        out.push_back(char(Node::Kind::Null));  // a missing key reads as null
        return true;
    }
    // The writer fills `out` as it is destroyed, on leaving this function; after a refusal that is
    // just the part written so far.
    SignatureWriter writer(out);
    return putSignature(*value.slot(), value.tape(), writer);
}

// Fields must go in the reverse order of their making, as nested scopes do: an outer one cut back
// first would take the members of an inner one with it.
NodeFields::~NodeFields() {
    t_members.resize(m_base);
}

// Indexes the stack afresh at each call, because a nested object that repeats a key may have moved
// it. `index` must be below `m_count`.
const NodeSlot *NodeFields::member(std::size_t index) const {
    return m_members ? m_members + index : t_members[m_base + index];
}

// Tries the hint again because the inline look covers only objects without a repeat. A miss leaves
// `hint` and `m_next` as they were, so one absent key does not spoil the next look-up.
Node NodeFields::find(std::string_view key, std::uint32_t &hint) const {
    if (hint < m_count) {
        const NodeSlot *const slot = member(hint);
        if (sameKey(slot->key, key)) {
            m_next = hint + 1;
            return Node(slot, m_object.tape());
        }
    }
    for (std::size_t step = 0; step < m_count; ++step) {
        // `m_next` is at most `m_count`, so one subtraction is enough to wrap: with 3 members and
        // `m_next` 3 the order is 0, 1, 2.
        std::size_t index = m_next + step;
        if (index >= m_count) {
            index -= m_count;
        }
        const NodeSlot *const slot = member(index);
        if (sameKey(slot->key, key)) {
            m_next = index + 1;
            hint = std::uint32_t(index);
            return Node(slot, m_object.tape());
        }
    }
    return Node();
}

Node NodeFields::at(std::string_view key) const {
    // From the key found last: a record reads a key of its own again, or one beside it, more
    // often than any other. Each key is there once, so any order finds the same.
    const std::size_t from = m_next > 0 ? m_next - 1 : 0;
    // With 4 members and `m_next` 3 the order is 2, 3, 0, 1.
    for (std::size_t step = 0; step < m_count; ++step) {
        std::size_t index = from + step;
        if (index >= m_count) {
            index -= m_count;
        }
        const NodeSlot *const slot = member(index);
        if (sameKey(slot->key, key)) {
            m_next = index + 1;
            return Node(slot, m_object.tape());
        }
    }
    return Node();
}

QString kindName(const Node &value) {
    switch (value.kind()) {
        case Node::Kind::Null:
        case Node::Kind::Flag:
        case Node::Kind::Text:
        case Node::Kind::Signed:
        case Node::Kind::Unsigned:
        case Node::Kind::Real:
            return kindName(value.is_number() ? numberJson(value) : value.toJson());
        // An empty list stands in for the real one, and an empty object below, so naming the kind
        // does not build the whole tree.
        case Node::Kind::List:
            return kindName(Json::array());
        case Node::Kind::Object:
            return kindName(Json::object());
    }
    return kindName(Json());
}

// Keeps signed, unsigned and real apart, as the tree does; any other kind gives null.
Json numberJson(const Node &value) {
    switch (value.kind()) {
        case Node::Kind::Signed:
            return Json(Json::number_integer_t(value.slot()->whole));
        case Node::Kind::Unsigned:
            return Json(Json::number_unsigned_t(value.slot()->unsignedWhole));
        case Node::Kind::Real:
            return Json(value.slot()->real);
        default:
            return Json();
    }
}

QString textForm(const Node &value) {
    if (value.is_string()) {
        const std::string_view text = value.text();
        return QString::fromUtf8(text.data(), qsizetype(text.size()));
    }
    // A whole number's digits, as the tree writes them, without writing the tree.
    std::array<char, 24> digits{};
    // The longest 64-bit number takes 20 characters, so 24 are enough. Other kinds are given an
    // error on purpose, which sends them on to the tree's own text form.
    const std::to_chars_result written =
        value.kind() == Node::Kind::Signed
            ? std::to_chars(digits.data(), digits.data() + digits.size(), value.slot()->whole)
        : value.kind() == Node::Kind::Unsigned
            ? std::to_chars(digits.data(), digits.data() + digits.size(),
                            value.slot()->unsignedWhole)
            : std::to_chars_result{digits.data(), std::errc::invalid_argument};
    if (written.ec == std::errc()) {
        return QString::fromLatin1(digits.data(), qsizetype(written.ptr - digits.data()));
    }
    return textForm(value.toJson());
}

NodeWatch::NodeWatch() {
    // Only the outermost watch clears the flag; a nested one that did so would wipe out a -0.0
    // already seen by the reader around it.
    if (t_watch.depth++ == 0) {
        t_watch.ambiguous = false;
    }
}

NodeWatch::~NodeWatch() {
    --t_watch.depth;
}

// Tells of the whole stretch since the outermost watch began, so a nested watch also reports what
// came before it.
bool NodeWatch::ambiguous() const {
    return t_watch.ambiguous;
}

}  // namespace rules
