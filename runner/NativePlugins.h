#pragma once

namespace engine {
class Engine;
}

namespace runner {

class PlatformHost;
class DeepLinksPlugin;
class SystemTrayPlugin;

struct RegisteredPlugins {
    SystemTrayPlugin *tray = nullptr;
    DeepLinksPlugin *deepLinks = nullptr;
};

// Registers the native plugins with the engine, always in the same order.
RegisteredPlugins RegisterNativePlugins(engine::Engine *engine, PlatformHost *host);

}  // namespace runner
