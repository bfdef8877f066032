/*
 * Reads text from a call's JSON arguments by checking the shape first, so a mismatch yields an
 * absent value.
 */
#include "engine/ChannelArguments.h"

namespace engine {

std::optional<QString> optionalTextArgument(const Json &args, const char *key) {
    if (!args.is_object()) {
        return std::nullopt;
    }
    const auto it = args.find(key);
    if (it == args.end() || !it->is_string()) {
        return std::nullopt;
    }
    // get_ref throws on a non-string; the is_string check above prevents that.
    return QString::fromStdString(it->get_ref<const std::string &>());
}

QString textArgument(const Json &args, const char *key) {
    return optionalTextArgument(args, key).value_or(QString());
}

}  // namespace engine
