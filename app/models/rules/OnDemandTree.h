#pragma once

// Inside the rules library only: simdjson is no part of its public headers.
#include <simdjson.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Json.h"

namespace rules::detail {

// Builds the value type from simdjson's on-demand reader, the way TreeBuilder does from its
// tree. The on-demand reader keeps no tree of its own, so a big reply costs its index and
// little more. Texts without escapes are taken straight from the reply, not unescaped into
// the parser's buffer. Any error sets `failed`; the caller then reads the reply the old way,
// which decides what such a reply gives.
class OnDemandTree {
public:
    using Value = simdjson::ondemand::value;
    using Object = simdjson::ondemand::object;

    bool failed = false;
    bool ambiguous = false;  // a number whose kind only nlohmann keeps (-0.0)

    Json build(Value value) { return visit<true>(value); }
    // Reads every value through without building anything: what build would refuse, this
    // refuses too.
    void check(Value value) { visit<false>(value); }

    // An object whose members are built by `member(key, value)`; a key given twice keeps
    // its first place and its last value, as nlohmann's reader does.
    template <class Member>
    Json buildObject(Object object, Member &&member) {
        Json built(Json::value_t::object);
        auto &fields = built.get_ref<Json::object_t &>();
        const std::size_t depth = m_depth;
        if (m_shapes.size() <= depth) {
            m_shapes.resize(depth + 1);
        }
        Shape &shape = m_shapes[depth];
        // Room for as many members as the widest object met at this depth: growing the list
        // would copy its members (their keys are const).
        fields.reserve(shape.widest);
        ++m_depth;
        const DepthExit leave{*this, depth};
        // Past a few keys a hash finds a key given twice; the views stay valid while the
        // reply and the parser's buffer do.
        std::unordered_map<std::string_view, std::size_t> places;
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
            std::size_t *same = nullptr;
            std::size_t scanned = 0;
            if (keys.size() <= kScannedKeys) {
                for (std::size_t i = 0; i < keys.size(); ++i) {
                    if (keys[i] == key) {
                        scanned = i;
                        same = &scanned;
                        break;
                    }
                }
            } else {
                if (places.empty()) {
                    places.reserve(keys.size() * 2);
                    for (std::size_t i = 0; i < keys.size(); ++i) {
                        places.try_emplace(keys[i], i);
                    }
                }
                const auto found = places.find(key);
                if (found != places.end()) {
                    same = &found->second;
                }
            }
            if (same) {
                fields.data()[*same].second = std::move(item);
                continue;
            }
            if (!places.empty()) {
                places.try_emplace(key, keys.size());
            }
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
    static constexpr std::size_t kScannedKeys = 16;
    // The widest object's member count reserved at most, so one odd object cannot make
    // every later one large.
    static constexpr std::size_t kMostReserved = 256;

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
    // A deque: deeper objects add depths while a shallower one holds its own.
    std::deque<Shape> m_shapes;

    template <bool Build>
    Json visit(Value value) {
        using Type = simdjson::ondemand::json_type;
        Type type;
        if (value.type().get(type)) {
            failed = true;
            return Json();
        }
        switch (type) {
            case Type::array: {
                simdjson::ondemand::array array;
                if (value.get_array().get(array)) {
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
                    Json built = visit<Build>(element);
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
                    for (auto field : object) {
                        std::string_view key;
                        if (field.error() || !keyOf(field.value_unsafe(), key)) {
                            failed = true;
                            return Json();
                        }
                        visit<false>(field.value_unsafe().value());
                        if (failed) {
                            return Json();
                        }
                    }
                    return Json();
                }
            }
            case Type::number:
                return number(value);
            case Type::string: {
                std::string_view text;
                if (!textOf(value, text)) {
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
                if (value.get_bool().get(flag)) {
                    failed = true;
                }
                return Json(flag);
            }
            case Type::null: {
                bool null = false;
                if (value.is_null().get(null) || !null) {
                    failed = true;
                }
                return Json();
            }
        }
        failed = true;
        return Json();
    }

    Json number(Value value) {
        simdjson::ondemand::number number;
        if (value.get_number().get(number)) {
            failed = true;  // beyond 64 bits or beyond double: not ours to decide
            return Json();
        }
        switch (number.get_number_type()) {
            case simdjson::ondemand::number_type::signed_integer: {
                // nlohmann holds a whole number that is not negative as unsigned.
                const std::int64_t whole = number.get_int64();
                return whole >= 0 ? Json(Json::number_unsigned_t(whole))
                                  : Json(Json::number_integer_t(whole));
            }
            case simdjson::ondemand::number_type::unsigned_integer:
                return Json(Json::number_unsigned_t(number.get_uint64()));
            case simdjson::ondemand::number_type::floating_point_number: {
                const double real = number.get_double();
                if (real == 0 && std::signbit(real)) {
                    ambiguous = true;
                }
                return Json(real);
            }
        }
        failed = true;
        return Json();
    }

    // The text between a string's quotes: taken from the reply when it holds no escape,
    // else unescaped (and checked) by the parser.
    static bool textOf(Value &value, std::string_view &text) {
        std::string_view token = value.raw_json_token();
        while (!token.empty() && (token.back() == ' ' || token.back() == '\t' ||
                                  token.back() == '\n' || token.back() == '\r')) {
            token.remove_suffix(1);
        }
        if (token.size() >= 2 && token.front() == '"' && token.back() == '"' &&
            std::memchr(token.data() + 1, '\\', token.size() - 2) == nullptr) {
            text = token.substr(1, token.size() - 2);
            return true;
        }
        return !value.get_string().get(text);
    }

public:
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

}  // namespace rules::detail
