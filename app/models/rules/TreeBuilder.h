#pragma once

// Inside the rules library only: simdjson is no part of its public headers.
#include <simdjson.h>

#include <cmath>
#include <string_view>
#include <unordered_map>

#include "Json.h"

namespace rules::detail {

// Builds the value type from simdjson's tree, which parses several times faster than
// nlohmann's own reader. The tree holds no trace of how a number was written, so the few
// values where that shows (-0, which nlohmann keeps whole) send the text to nlohmann.
class TreeBuilder {
public:
    bool ambiguous = false;

    Json build(simdjson::dom::element element) {
        using Type = simdjson::dom::element_type;
        switch (element.type()) {
            case Type::ARRAY: {
                Json list(Json::value_t::array);
                auto &items = list.get_ref<Json::array_t &>();
                const simdjson::dom::array array = element.get_array().value_unsafe();
                items.reserve(array.size());
                for (const simdjson::dom::element item : array) {
                    items.push_back(build(item));
                }
                return list;
            }
            case Type::OBJECT:
                return buildObject(element.get_object().value_unsafe());
            case Type::INT64: {
                // nlohmann holds a whole number that is not negative as unsigned.
                const std::int64_t value = element.get_int64().value_unsafe();
                return value >= 0 ? Json(Json::number_unsigned_t(value))
                                  : Json(Json::number_integer_t(value));
            }
            case Type::UINT64:
                return Json(Json::number_unsigned_t(element.get_uint64().value_unsafe()));
            case Type::DOUBLE: {
                const double value = element.get_double().value_unsafe();
                if (value == 0 && std::signbit(value)) {
                    ambiguous = true;
                }
                return Json(value);
            }
            case Type::STRING: {
                const std::string_view text = element.get_string().value_unsafe();
                return Json(std::string(text));
            }
            case Type::BOOL:
                return Json(element.get_bool().value_unsafe());
            case Type::NULL_VALUE:
                return Json();
        }
        return Json();
    }

    // An object whose members are built by `value(key, element)`; a key given twice keeps
    // its first place and its last value, as nlohmann's reader does.
    template <class Value>
    static Json buildObject(simdjson::dom::object members, Value &&value) {
        Json object(Json::value_t::object);
        auto &fields = object.get_ref<Json::object_t &>();
        const std::size_t count = members.size();
        fields.reserve(count);
        if (count <= kScannedKeys) {
            for (const simdjson::dom::key_value_pair member : members) {
                Json built = value(member.key, member.value);
                Json *same = nullptr;
                for (auto &field : fields) {
                    if (field.first.size() == member.key.size() && field.first == member.key) {
                        same = &field.second;
                        break;
                    }
                }
                if (same) {
                    *same = std::move(built);
                } else {
                    fields.emplace_back(std::string(member.key), std::move(built));
                }
            }
            return object;
        }
        // A map keyed by ids may hold thousands of keys: scanning them all for every key
        // would cost K * K / 2. The keys point into the parser's buffer, which outlives this.
        std::unordered_map<std::string_view, std::size_t> places;
        places.reserve(count);
        for (const simdjson::dom::key_value_pair member : members) {
            Json built = value(member.key, member.value);
            const auto [place, fresh] = places.try_emplace(member.key, fields.size());
            if (fresh) {
                fields.emplace_back(std::string(member.key), std::move(built));
            } else {
                fields.data()[place->second].second = std::move(built);
            }
        }
        return object;
    }

private:
    // Up to this many keys a scan of the few before is cheaper than hashing them.
    static constexpr std::size_t kScannedKeys = 16;

    Json buildObject(simdjson::dom::object members) {
        return buildObject(
            members, [this](std::string_view, simdjson::dom::element item) { return build(item); });
    }
};

// simdjson reads up to SIMDJSON_PADDING bytes past the text: a body with that much spare
// capacity behind it is parsed where it is, any other is copied into a padded buffer first.
inline simdjson::error_code parseDom(simdjson::dom::parser &parser, std::string_view text,
                                     bool padded, simdjson::padded_string &copy,
                                     simdjson::dom::element &root) {
    if (padded) {
        return parser.parse(text.data(), text.size(), false).get(root);
    }
    copy = simdjson::padded_string(text);
    return parser.parse(copy).get(root);
}

// nlohmann's reader, for what simdjson refuses or cannot tell apart.
inline std::optional<Json> decodeByNlohmann(std::string_view text) {
    Json value = Json::parse(text.begin(), text.end(), nullptr, false);
    if (value.is_discarded()) {
        return std::nullopt;
    }
    return value;
}

// True when `text` nests no deeper than kMaxDepth (Json.cpp).
bool nestsWithinLimit(std::string_view text);

}  // namespace rules::detail
