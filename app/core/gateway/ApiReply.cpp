/*
 * Builds the tagged value that reply handlers receive, filling just the member its kind names and
 * leaving the others at their defaults. A raw body enters through decode, which sorts it into
 * absent, JSON or text.
 */
#include "core/gateway/ApiReply.h"

#include "models/rules/Json.h"

using nlohmann::ordered_json;

ApiReply ApiReply::fromJson(ordered_json value) {
    ApiReply reply;
    reply.kind = Kind::Json;
    reply.json = std::move(value);
    return reply;
}

ApiReply ApiReply::fromText(QString value) {
    ApiReply reply;
    reply.kind = Kind::Text;
    reply.text = std::move(value);
    return reply;
}

ApiReply ApiReply::fromBase(BaseResponse value) {
    ApiReply reply;
    reply.kind = Kind::Base;
    reply.base = std::move(value);
    return reply;
}

ApiReply ApiReply::decode(const QByteArray &body) {
    if (body.isEmpty()) {
        return absent();
    }
    // A body nested too deep to read safely is treated like any other body that is no JSON.
    auto value = rules::decode(body);
    if (!value) {
        return fromText(QString::fromUtf8(body));
    }
    return fromJson(std::move(*value));
}

bool ApiReply::isTrue(const char *key) const {
    if (!isObject()) {
        return false;
    }
    const auto it = json.find(key);
    // The number 1 or the text "true" under the key gives false, since get<bool>() runs only once
    // is_boolean() holds.
    return it != json.end() && it->is_boolean() && it->get<bool>();
}
