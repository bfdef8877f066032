#include "Json.h"

namespace rules {

std::optional<Json> decode(std::string_view text) {
    Json value = Json::parse(text.begin(), text.end(), nullptr, false);
    if (value.is_discarded()) {
        return std::nullopt;
    }
    return value;
}

std::optional<Json> decode(const QByteArray &text) {
    return decode(std::string_view(text.constData(), size_t(text.size())));
}

std::string dump(const Json &value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

const Json &valueAt(const Json &object, std::string_view key) {
    static const Json null;
    if (!object.is_object()) {
        return null;
    }
    const auto it = object.find(key);
    return it == object.end() ? null : *it;
}

bool isWholeNumber(const Json &value) {
    return value.is_number_integer();
}

bool isFraction(const Json &value) {
    return value.is_number_float();
}

QString kindName(const Json &value) {
    switch (value.type()) {
        case Json::value_t::null:
            return QStringLiteral("null");
        case Json::value_t::boolean:
            return QStringLiteral("flag");
        case Json::value_t::string:
            return QStringLiteral("text");
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return QStringLiteral("whole number");
        case Json::value_t::number_float:
            return QStringLiteral("number with a fraction");
        case Json::value_t::array:
            return QStringLiteral("list");
        case Json::value_t::object:
            return QStringLiteral("object");
        default:
            return QStringLiteral("value");
    }
}

}  // namespace rules
