#include "Node.h"
#include "NodeKeys.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "Converters.h"
#include "TreeBuilder.h"

namespace rules {

namespace {

using Raw = std::array<std::uintptr_t, 2>;
using Element = simdjson::dom::element;
using ListIterator = simdjson::dom::array::iterator;

static_assert(sizeof(Element) == sizeof(Raw) && std::is_trivially_copyable_v<Element>);
static_assert(sizeof(ListIterator) == sizeof(Raw) && std::is_trivially_copyable_v<ListIterator>);

template <class T>
T from(const Raw &raw) {
    T value;
    std::memcpy(static_cast<void *>(&value), raw.data(), sizeof(T));
    return value;
}

template <class T>
Raw toRaw(const T &value) {
    Raw raw;
    std::memcpy(raw.data(), static_cast<const void *>(&value), sizeof(T));
    return raw;
}

struct Watch {
    int depth = 0;
    bool ambiguous = false;
};
thread_local Watch t_watch;

struct Member {
    std::string_view key;
    Node value;
};
// Up to this many keys a scan of the ones before is cheaper than hashing them.
constexpr std::size_t kScannedKeys = 16;

// The members of the objects being read on this thread, innermost last.
thread_local std::vector<Member> t_members;

}  // namespace

Node Node::fromRaw(const Raw &raw) {
    using Type = simdjson::dom::element_type;
    const Element element = from<Element>(raw);
    Node node;
    node.m_raw = raw;
    switch (element.type()) {
        case Type::ARRAY:
            node.m_kind = Kind::List;
            break;
        case Type::OBJECT:
            node.m_kind = Kind::Object;
            break;
        case Type::INT64:
            node.m_kind = element.get_int64().value_unsafe() >= 0 ? Kind::Unsigned : Kind::Signed;
            break;
        case Type::UINT64:
            node.m_kind = Kind::Unsigned;
            break;
        case Type::DOUBLE: {
            const double value = element.get_double().value_unsafe();
            if (value == 0 && std::signbit(value)) {
                t_watch.ambiguous = true;
            }
            node.m_kind = Kind::Real;
            break;
        }
        case Type::STRING: {
            const std::string_view text = element.get_string().value_unsafe();
            node.m_kind = Kind::Text;
            node.m_text = text.data();
            node.m_size = text.size();
            break;
        }
        case Type::BOOL:
            node.m_kind = Kind::Flag;
            node.m_flag = element.get_bool().value_unsafe();
            break;
        case Type::NULL_VALUE:
            break;
    }
    return node;
}

Json Node::toJson() const {
    switch (m_kind) {
        case Kind::Null:
            return Json();
        case Kind::Flag:
            return Json(m_flag);
        case Kind::Text:
            return Json(std::string(text()));
        case Kind::Signed:
        case Kind::Unsigned:
        case Kind::Real:
            return numberJson(*this);
        case Kind::List:
        case Kind::Object: {
            detail::TreeBuilder builder;
            Json built = builder.build(from<Element>(m_raw));
            if (builder.ambiguous) {
                t_watch.ambiguous = true;
            }
            return built;
        }
    }
    return Json();
}

std::size_t Node::size() const {
    return m_kind == Kind::List ? from<Element>(m_raw).get_array().value_unsafe().size() : 0;
}

Node::ListCursor::ListCursor(const Node &list) {
    if (list.m_kind == Kind::List) {
        const simdjson::dom::array array = from<Element>(list.m_raw).get_array().value_unsafe();
        m_at = toRaw(array.begin());
        m_end = toRaw(array.end());
    }
}

bool Node::ListCursor::next(Node &element) {
    if (m_at == m_end) {
        return false;
    }
    ListIterator at = from<ListIterator>(m_at);
    element = Node::fromRaw(toRaw(Element(*at)));
    ++at;
    m_at = toRaw(at);
    return true;
}

NodeFields::NodeFields(const Node &object, NodeShape &shape)
    : m_object(object), m_base(t_members.size()) {
    if (object.is_object()) {
        const simdjson::dom::object members =
            from<Element>(object.m_raw).get_object().value_unsafe();
        for (const simdjson::dom::key_value_pair member : members) {
            t_members.push_back({member.key, Node::fromRaw(toRaw(member.value))});
        }
    }
    m_count = t_members.size() - m_base;
    Member *const first = t_members.data() + m_base;
    // Keys as the last object of the record had them, in their order, are distinct.
    bool asShape = m_count == shape.keys.size();
    for (std::size_t i = 0; asShape && i < m_count; ++i) {
        asShape = first[i].key == shape.keys[i];
    }
    if (asShape) {
        return;
    }
    // A key given twice reads its last value, in its first place (as the tree holds it).
    // A few keys are checked against the ones before; past that they are hashed, so a row
    // of thousands of keys costs no K * K / 2 comparisons.
    std::size_t kept = 0;
    if (m_count <= kScannedKeys) {
        for (std::size_t i = 0; i < m_count; ++i) {
            std::size_t j = 0;
            while (j < kept && first[j].key != first[i].key) {
                ++j;
            }
            if (j < kept) {
                first[j].value = first[i].value;
            } else {
                first[kept++] = first[i];
            }
        }
    } else {
        // The keys point into the parser's buffer, which outlives this.
        std::unordered_map<std::string_view, std::size_t> places;
        places.reserve(m_count);
        for (std::size_t i = 0; i < m_count; ++i) {
            const auto [place, fresh] = places.try_emplace(first[i].key, kept);
            if (fresh) {
                first[kept++] = first[i];
            } else {
                first[place->second].value = first[i].value;
            }
        }
    }
    m_count = kept;
    t_members.resize(m_base + m_count);
    shape.keys.assign(m_count, std::string());
    for (std::size_t i = 0; i < m_count; ++i) {
        shape.keys[i].assign(first[i].key);
    }
}

void keyValues(const Node &object, std::span<const std::string_view> keys, std::span<Node> values) {
    std::fill(values.begin(), values.end(), Node());
    if (!object.is_object()) {
        return;
    }
    const simdjson::dom::object members = from<Element>(object.raw()).get_object().value_unsafe();
    for (const simdjson::dom::key_value_pair member : members) {
        for (std::size_t i = 0; i < keys.size() && i < values.size(); ++i) {
            if (member.key == keys[i]) {
                values[i] = Node::fromRaw(toRaw(member.value));
            }
        }
    }
}

NodeFields::~NodeFields() {
    t_members.resize(m_base);
}

Node NodeFields::at(std::string_view key, std::uint32_t &hint) const {
    const Member *const members = t_members.data() + m_base;
    if (hint < m_count && members[hint].key == key) {
        m_next = hint + 1;
        return members[hint].value;
    }
    for (std::size_t step = 0; step < m_count; ++step) {
        std::size_t index = m_next + step;
        if (index >= m_count) {
            index -= m_count;
        }
        if (members[index].key == key) {
            m_next = index + 1;
            hint = std::uint32_t(index);
            return members[index].value;
        }
    }
    return Node();
}

Node NodeFields::at(std::string_view key) const {
    const Member *const members = t_members.data() + m_base;
    for (std::size_t i = 0; i < m_count; ++i) {
        if (members[i].key == key) {
            return members[i].value;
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
        case Node::Kind::List:
            return kindName(Json::array());
        case Node::Kind::Object:
            return kindName(Json::object());
    }
    return kindName(Json());
}

Json numberJson(const Node &value) {
    const Element element = from<Element>(value.raw());
    switch (value.kind()) {
        case Node::Kind::Signed:
            return Json(Json::number_integer_t(element.get_int64().value_unsafe()));
        case Node::Kind::Unsigned:
            return element.is_int64()
                       ? Json(Json::number_unsigned_t(element.get_int64().value_unsafe()))
                       : Json(Json::number_unsigned_t(element.get_uint64().value_unsafe()));
        case Node::Kind::Real:
            return Json(element.get_double().value_unsafe());
        default:
            return Json();
    }
}

QString textForm(const Node &value) {
    if (value.is_string()) {
        const std::string_view text = value.text();
        return QString::fromUtf8(text.data(), qsizetype(text.size()));
    }
    return textForm(value.toJson());
}

NodeWatch::NodeWatch() {
    if (t_watch.depth++ == 0) {
        t_watch.ambiguous = false;
    }
}

NodeWatch::~NodeWatch() {
    --t_watch.depth;
}

bool NodeWatch::ambiguous() const {
    return t_watch.ambiguous;
}

}  // namespace rules
