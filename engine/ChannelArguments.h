#pragma once

#include <QString>

#include <optional>

#include "engine/ChannelsExport.h"
#include "engine/MethodChannel.h"

namespace engine {

// The text under key in a call's arguments; absent when the arguments are no object,
// lack the key or hold something else there.
TANDIRO_CHANNELS_EXPORT std::optional<QString> optionalTextArgument(const Json &args,
                                                                    const char *key);

// Like optionalTextArgument, with an empty text for anything absent.
TANDIRO_CHANNELS_EXPORT QString textArgument(const Json &args, const char *key);

}  // namespace engine
