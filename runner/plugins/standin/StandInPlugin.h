#pragma once

#include <QString>

#include <map>

#include "engine/MethodChannel.h"

namespace engine {
class PluginRegistrar;
}

namespace runner {

// A plugin with no real counterpart on this platform yet: it owns its channel,
// answers the methods it knows with fixed values (everything else is "not
// implemented") and says in the log that it is a stand-in.
void registerStandInPlugin(engine::PluginRegistrar *registrar, const QString &channel,
                           std::map<QString, engine::Json> answers = {});

}  // namespace runner
