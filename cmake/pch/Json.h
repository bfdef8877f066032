// Precompiled for the families whose files mostly read JSON (records, the core, the
// runner's channels): the JSON library, and the operations nearly all of them use
// instantiated once here, so that those files find them done instead of instantiating
// them again each. Left out where few files read JSON: a PCH is loaded whole, and this
// part is the larger half of it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tandiro_pch {
inline void instantiateJson() {
    using Json = nlohmann::ordered_json;
    const std::string_view text("{}");
    Json value = Json::parse(text.begin(), text.end(), nullptr, false);
    Json object = Json::object();
    object["key"] = 1;
    object[std::string("text")] = "text";
    object["real"] = 2.5;
    object["flag"] = true;
    object["list"] = Json::array();
    object["list"].push_back(Json(3));
    object["list"].push_back(object);
    (void)object.find(std::string_view("key"));
    (void)object.find("key");
    (void)object.contains("key");
    (void)object.value("key", Json());
    (void)object.at("key").get<std::int64_t>();
    (void)object["text"].get<std::string>();
    (void)object["text"].get_ref<const std::string &>();
    (void)object["real"].get<double>();
    (void)object["flag"].get<bool>();
    for (const auto &[key, item] : object.items()) {
        (void)key;
        (void)item;
    }
    for (const Json &item : object["list"]) {
        (void)item.is_object();
    }
    Json copy = object;
    copy = value;
    (void)(copy == object);
    (void)object.dump();
    (void)object.dump(-1, ' ', false, Json::error_handler_t::replace);
}
}  // namespace tandiro_pch
