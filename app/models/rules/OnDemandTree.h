#pragma once

// Inside the rules library only: simdjson is no part of its public headers.
#include <simdjson.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Json.h"

namespace rules::detail {

// Finds a key given twice among the distinct keys an object has read so far: a scan while
// they are few, a hash past that. The hash views the keys where they are stored; `storage`
// names that place, and the hash is made again when it moves (a list that grew).
class RepeatedKeys {
public:
    // The place of `key` among `count` keys, `keyAt(i)` the i-th; none when it is new.
    template <class KeyAt>
    std::optional<std::size_t> find(std::string_view key, std::size_t count, const void *storage,
                                    KeyAt keyAt) {
        if (count <= kScannedKeys) {
            for (std::size_t i = 0; i < count; ++i) {
                if (keyAt(i) == key) {
                    return i;
                }
            }
            return std::nullopt;
        }
        if (m_storage != storage || m_places.size() != count) {
            m_places.clear();
            m_places.reserve(count * 2);
            for (std::size_t i = 0; i < count; ++i) {
                m_places.try_emplace(keyAt(i), i);
            }
            m_storage = storage;
        }
        const auto found = m_places.find(key);
        return found != m_places.end() ? std::optional<std::size_t>(found->second) : std::nullopt;
    }
    // `key`, stored in `storage`, is the keys' `index`-th.
    void added(std::string_view key, std::size_t index, const void *storage) {
        if (!m_places.empty() && m_storage == storage) {
            m_places.try_emplace(key, index);
        }
    }

private:
    static constexpr std::size_t kScannedKeys = 16;
    std::unordered_map<std::string_view, std::size_t> m_places;
    const void *m_storage = nullptr;
};

// Builds the value type from simdjson's on-demand reader, the way TreeBuilder does from its
// tree. The on-demand reader keeps no tree of its own, so a big reply costs its index and
// little more. Texts without escapes are taken straight from the reply, not unescaped into
// the parser's buffer. Any error sets `failed`; the caller then reads the reply the old way,
// which decides what such a reply gives.
//
// The on-demand reader checks the text only as far as it is read: a value left unread is
// stepped over by counting brackets, which takes a stray `"x":` for a key and a `}` for a
// `]`. So every value is read here, texts included, and nothing of a reply is stepped over
// before it has been read through at least as checkStructure reads it.
class OnDemandTree {
public:
    using Value = simdjson::ondemand::value;
    using Object = simdjson::ondemand::object;

    bool failed = false;
    bool ambiguous = false;  // a number whose kind only nlohmann keeps (-0.0)

    // The containers around the values read next (rows sit inside their reply). A value that
    // nests past kMaxDepth with them fails, before any recursion goes that deep; the caller
    // then finds the text too deep for every reader.
    void setOuterNesting(int outer) { m_nesting = outer; }

    Json build(Value value) { return visit<Walk::Build>(value); }
    // Reads `value` into `target` as build would, reusing what `target` holds where the value
    // has its shape: rows of one reply mostly do, so once the first row is read a row costs
    // next to no allocation (keys, lists and text buffers are kept).
    void assign(Json &target, Value value) { assign(target, value, std::string_view()); }
    // Reads every value through without building anything: what build would refuse, this
    // refuses too.
    void check(Value value) { visit<Walk::Check>(value); }
    // Reads the brackets, commas, colons, keys and texts of `value`, so that it can be stepped
    // over safely and its text taken; numbers and literals are left for a later read, which
    // must come before the value is trusted.
    void checkStructure(Value value) { visit<Walk::Structure>(value); }

    // An object whose members are built by `member(key, value)`; a key given twice keeps
    // its first place and its last value, as nlohmann's reader does.
    template <class Member>
    Json buildObject(Object object, Member &&member) {
        const Nesting nest(*this);
        if (failed) {
            return Json();
        }
        Json built(Json::value_t::object);
        auto &fields = built.get_ref<Json::object_t &>();
        const std::size_t depth = m_depth;
        while (m_shapes.size() <= depth) {
            m_shapes.push_back(std::make_unique<Shape>());
        }
        Shape &shape = *m_shapes[depth];
        // Room for as many members as the widest object met at this depth: growing the list
        // would copy its members, values and all (their keys are const). The first object
        // at a depth gets room for a few.
        fields.reserve(shape.widest > 0 ? shape.widest : kFirstReserved);
        ++m_depth;
        const DepthExit leave{*this, depth};
        // The keys as the reply holds them: the views stay valid while the reply and the
        // parser's buffer do, wherever the list of them moves.
        RepeatedKeys repeated;
        std::vector<std::string_view> keys;
        keys.reserve(shape.widest);
        // While the keys come as the last object's at this depth did, in its order, none
        // can repeat (that object's keys were distinct): rows of one reply skip the search.
        bool asShape = true;
        for (auto field : object) {
            std::string_view key;
            if (field.error() || !keyOf(field.value_unsafe(), key)) {
                failed = true;
                return Json();
            }
            Json item = member(key, field.value_unsafe().value());
            if (failed) {
                return Json();
            }
            if (asShape) {
                if (keys.size() < shape.keys.size() && shape.keys[keys.size()] == key) {
                    keys.push_back(key);
                    fields.emplace_back(std::string(key), std::move(item));
                    continue;
                }
                asShape = false;
            }
            if (const auto same = repeated.find(key, keys.size(), nullptr,
                                                [&keys](std::size_t i) { return keys[i]; })) {
                fields.data()[*same].second = std::move(item);
                continue;
            }
            repeated.added(key, keys.size(), nullptr);
            keys.push_back(key);
            fields.emplace_back(std::string(key), std::move(item));
        }
        if (!asShape || keys.size() != shape.keys.size()) {
            // The members' keys are distinct: they are the shape the next object is met with.
            shape.keys.assign(keys.begin(), keys.end());
        }
        shape.widest = std::min(kMostReserved, std::max(shape.widest, fields.size()));
        return built;
    }

private:
    // `key`: the member the value is read for, which names the pool of spare list elements.
    void assign(Json &target, Value value, std::string_view key);
    void assignObject(Json &target, Object object);

    // One container deeper while it lives; sets `failed` past kMaxDepth.
    struct Nesting {
        OnDemandTree &tree;
        explicit Nesting(OnDemandTree &owner) : tree(owner) {
            if (++tree.m_nesting > kMaxDepth) {
                tree.failed = true;
            }
        }
        Nesting(const Nesting &) = delete;
        Nesting &operator=(const Nesting &) = delete;
        ~Nesting() { --tree.m_nesting; }
    };
    int m_nesting = 0;

    // Elements a list lost to a shorter one, by the member that held the list, for the next
    // longer list of that member: rows alternate between kinds (with batches, without), and
    // a list that grows back then reuses its old elements instead of building new ones.
    static constexpr std::size_t kMostSpares = 64;
    std::map<std::string, std::vector<Json>, std::less<>> m_spares;
    std::vector<Json> &sparesFor(std::string_view key) {
        auto found = m_spares.find(key);
        if (found == m_spares.end()) {
            found = m_spares.emplace(std::string(key), std::vector<Json>()).first;
        }
        return found->second;
    }

    // The widest object's member count reserved at most, so one odd object cannot make
    // every later one large.
    static constexpr std::size_t kMostReserved = 256;
    static constexpr std::size_t kFirstReserved = 8;

    // What the objects at one depth looked like last.
    struct Shape {
        std::vector<std::string> keys;  // distinct, in order
        std::size_t widest = 0;
    };

    struct DepthExit {
        OnDemandTree &tree;
        std::size_t depth;
        DepthExit(OnDemandTree &owner, std::size_t at) : tree(owner), depth(at) {}
        DepthExit(const DepthExit &) = delete;
        DepthExit &operator=(const DepthExit &) = delete;
        ~DepthExit() { tree.m_depth = depth; }
    };

    std::size_t m_depth = 0;
    // Each apart: deeper objects add depths while a shallower one holds its own. Made as
    // depths are met, so a reader that builds no object allocates none.
    std::vector<std::unique_ptr<Shape>> m_shapes;

    enum class Walk {
        Build,      // the value's tree
        Check,      // every value read, nothing built
        Structure,  // containers, keys and texts read; numbers and literals only stepped over
    };

    template <Walk Mode>
    Json visit(Value value) {
        constexpr bool Build = Mode == Walk::Build;
        using Type = simdjson::ondemand::json_type;
        Type type;
        if (value.type().get(type)) {
            failed = true;
            return Json();
        }
        switch (type) {
            case Type::array: {
                const Nesting nest(*this);
                simdjson::ondemand::array array;
                if (failed || value.get_array().get(array)) {
                    failed = true;
                    return Json();
                }
                Json list(Json::value_t::array);
                for (auto item : array) {
                    Value element;
                    if (item.get(element)) {
                        failed = true;
                        return Json();
                    }
                    Json built = visit<Mode>(element);
                    if (failed) {
                        return Json();
                    }
                    if constexpr (Build) {
                        list.get_ref<Json::array_t &>().push_back(std::move(built));
                    }
                }
                return list;
            }
            case Type::object: {
                Object object;
                if (value.get_object().get(object)) {
                    failed = true;
                    return Json();
                }
                if constexpr (Build) {
                    return buildObject(
                        object, [this](std::string_view, Value item) { return build(item); });
                } else {
                    const Nesting nest(*this);
                    if (failed) {
                        return Json();
                    }
                    for (auto field : object) {
                        // The key and its colon are read with the field; the key's escapes
                        // are checked unless only the structure is.
                        std::string_view key;
                        if (field.error() ||
                            (Mode != Walk::Structure && !keyOf(field.value_unsafe(), key))) {
                            failed = true;
                            return Json();
                        }
                        visit<Mode>(field.value_unsafe().value());
                        if (failed) {
                            return Json();
                        }
                    }
                    return Json();
                }
            }
            case Type::number:
                // A number or literal is one token: stepped over exactly, and read later.
                return Mode == Walk::Structure ? Json() : number(value);
            case Type::string: {
                std::string_view text;
                if (!(Mode == Walk::Structure ? consumeText(value) : textOf(value, text))) {
                    failed = true;
                    return Json();
                }
                if constexpr (Build) {
                    return Json(std::string(text));
                }
                return Json();
            }
            case Type::boolean: {
                bool flag = false;
                if (Mode != Walk::Structure && value.get_bool().get(flag)) {
                    failed = true;
                }
                return Json(flag);
            }
            case Type::null: {
                bool null = false;
                if (Mode != Walk::Structure && (value.is_null().get(null) || !null)) {
                    failed = true;
                }
                return Json();
            }
        }
        failed = true;
        return Json();
    }

    Json number(Value value) {
        // The token as written (and the blanks after it), seen before it is read.
        const std::string_view token = value.raw_json_token();
        if (token.size() >= kShortestSlowNumber &&
            token.find_first_of(".eE") != std::string_view::npos) {
            // simdjson 3.0.1's get_number loses a fraction of 20 or more digits: its slow path
            // writes into a copy of the result. get_double reads it exactly.
            double real = 0;
            if (value.get_double().get(real)) {
                failed = true;
                return Json();
            }
            return fraction(real);
        }
        simdjson::ondemand::number number;
        if (value.get_number().get(number)) {
            failed = true;  // beyond 64 bits or beyond double: not ours to decide
            return Json();
        }
        switch (number.get_number_type()) {
            case simdjson::ondemand::number_type::signed_integer: {
                // nlohmann holds a whole number that is not negative as unsigned, and -0 as
                // signed.
                const std::int64_t whole = number.get_int64();
                return whole > 0 || (whole == 0 && token.front() != '-')
                           ? Json(Json::number_unsigned_t(whole))
                           : Json(Json::number_integer_t(whole));
            }
            case simdjson::ondemand::number_type::unsigned_integer:
                return Json(Json::number_unsigned_t(number.get_uint64()));
            case simdjson::ondemand::number_type::floating_point_number:
                return fraction(number.get_double());
        }
        failed = true;
        return Json();
    }

    // Numbers with a fraction or exponent whose digits before the exponent (the point
    // included) are this many or more take get_number's slow path.
    static constexpr std::size_t kShortestSlowNumber = 20;

    Json fraction(double real) {
        if (real == 0 && std::signbit(real)) {
            ambiguous = true;
        }
        return Json(real);
    }

    // Reads past a text without unescaping it; its escapes are checked when it is read.
    static bool consumeText(Value &value) {
        simdjson::ondemand::raw_json_string raw;
        return !value.get_raw_json_string().get(raw);
    }

public:
    // The text between a string's quotes: taken from the reply when it holds no escape,
    // else unescaped (and checked) by the parser. Either way the text is read: one left
    // unread would be stepped over as a key when a colon follows it.
    static bool textOf(Value &value, std::string_view &text) {
        std::string_view token = value.raw_json_token();
        while (!token.empty() && (token.back() == ' ' || token.back() == '\t' ||
                                  token.back() == '\n' || token.back() == '\r')) {
            token.remove_suffix(1);
        }
        if (token.size() >= 2 && token.front() == '"' && token.back() == '"' &&
            std::memchr(token.data() + 1, '\\', token.size() - 2) == nullptr) {
            text = token.substr(1, token.size() - 2);
            return consumeText(value);
        }
        return !value.get_string().get(text);
    }

    // A member's key: the raw key ends at its first quote when nothing before it escapes.
    static bool keyOf(simdjson::ondemand::field &field, std::string_view &key) {
        const char *const raw = field.key().raw();
        const char *const quote = static_cast<const char *>(std::strchr(raw, '"'));
        if (quote != nullptr && std::memchr(raw, '\\', std::size_t(quote - raw)) == nullptr) {
            key = std::string_view(raw, std::size_t(quote - raw));
            return true;
        }
        return !field.unescaped_key().get(key);
    }
};

inline void OnDemandTree::assign(Json &target, Value value, std::string_view key) {
    using Type = simdjson::ondemand::json_type;
    Type type;
    if (value.type().get(type)) {
        failed = true;
        return;
    }
    switch (type) {
        case Type::array: {
            const Nesting nest(*this);
            simdjson::ondemand::array array;
            if (failed || value.get_array().get(array)) {
                failed = true;
                return;
            }
            if (!target.is_array()) {
                target = Json(Json::value_t::array);
            }
            auto &items = target.get_ref<Json::array_t &>();
            std::vector<Json> *spares = nullptr;
            std::size_t count = 0;
            for (auto item : array) {
                Value element;
                if (item.get(element)) {
                    failed = true;
                    return;
                }
                if (count == items.size()) {
                    if (!spares) {
                        spares = &sparesFor(key);
                    }
                    if (spares->empty()) {
                        items.push_back(visit<Walk::Build>(element));
                    } else {
                        items.push_back(std::move(spares->back()));
                        spares->pop_back();
                        assign(items.back(), element, std::string_view());
                    }
                } else {
                    assign(items[count], element, std::string_view());
                }
                if (failed) {
                    return;
                }
                ++count;
            }
            if (items.size() > count) {
                if (!spares) {
                    spares = &sparesFor(key);
                }
                for (std::size_t i = count; i < items.size() && spares->size() < kMostSpares; ++i) {
                    spares->push_back(std::move(items[i]));
                }
                items.resize(count);
            }
            return;
        }
        case Type::object: {
            Object object;
            if (value.get_object().get(object)) {
                failed = true;
                return;
            }
            assignObject(target, object);
            return;
        }
        case Type::string: {
            std::string_view text;
            if (!textOf(value, text)) {
                failed = true;
                return;
            }
            if (target.is_string()) {
                target.get_ref<std::string &>().assign(text);
            } else {
                target = std::string(text);
            }
            return;
        }
        default:
            target = visit<Walk::Build>(value);
            return;
    }
}

inline void OnDemandTree::assignObject(Json &target, Object object) {
    const Nesting nest(*this);
    if (failed) {
        return;
    }
    if (!target.is_object()) {
        target = Json(Json::value_t::object);
    }
    auto &fields = target.get_ref<Json::object_t &>();
    const std::size_t depth = m_depth;
    ++m_depth;
    const DepthExit leave{*this, depth};
    // While the keys come as the ones `target` holds, in their order, each value is read into
    // its old place; none can repeat (those keys are distinct). Past the first other key the
    // rest of the old members go and the object is read as build reads it.
    std::size_t reused = 0;
    bool asHeld = true;
    RepeatedKeys repeated;
    for (auto field : object) {
        std::string_view key;
        if (field.error() || !keyOf(field.value_unsafe(), key)) {
            failed = true;
            return;
        }
        Value item = field.value_unsafe().value();
        if (asHeld) {
            if (reused < fields.size() && fields.data()[reused].first == key) {
                assign(fields.data()[reused].second, item, key);
                if (failed) {
                    return;
                }
                ++reused;
                continue;
            }
            asHeld = false;
            while (fields.size() > reused) {
                fields.pop_back();
            }
        }
        Json built = visit<Walk::Build>(item);
        if (failed) {
            return;
        }
        // The keys viewed are the members' own, which move when the list grows.
        if (const auto same = repeated.find(
                key, fields.size(), fields.data(),
                [&fields](std::size_t i) -> std::string_view { return fields.data()[i].first; })) {
            fields.data()[*same].second = std::move(built);
            continue;
        }
        fields.emplace_back(std::string(key), std::move(built));
        repeated.added(fields.back().first, fields.size() - 1, fields.data());
    }
    if (asHeld) {
        while (fields.size() > reused) {
            fields.pop_back();
        }
    }
}

}  // namespace rules::detail
