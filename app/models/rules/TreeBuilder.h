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
// values where that shows (-0.0; -0, which nlohmann keeps signed and the tree as 0) send the
// text to nlohmann.
class TreeBuilder {
public:
    bool ambiguous = false;
    // The text may write a -0 (mayHoldNegativeZero): a whole 0 is then ambiguous.
    bool zeroMayBeNegative = false;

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
                if (value == 0 && zeroMayBeNegative) {
                    ambiguous = true;
                }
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

// nlohmann's reader, for what simdjson refuses or cannot tell apart: nlohmann's tree, built
// without its map's one-by-one key search (Json.cpp). A NUL byte anywhere is no JSON (that
// reader would take it for the end of the text).
std::optional<Json> decodeByNlohmann(std::string_view text);

// False when `text` plainly writes no -0 (a "-0" followed by no digit, fraction or
// exponent); true may also mean such letters inside a text.
bool mayHoldNegativeZero(std::string_view text);

// True when `text` nests no deeper than kMaxDepth (Json.cpp).
bool nestsWithinLimit(std::string_view text);

}  // namespace rules::detail
