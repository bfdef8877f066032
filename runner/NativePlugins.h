#pragma once

namespace engine {
class Engine;
}

namespace runner {

class PlatformHost;
class SystemTrayPlugin;

struct RegisteredPlugins {
    SystemTrayPlugin *tray = nullptr;
};

// Registers the native plugins with the engine, always in the same order.
RegisteredPlugins RegisterNativePlugins(engine::Engine *engine, PlatformHost *host);

}  // namespace runner
