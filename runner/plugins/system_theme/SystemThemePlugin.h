#pragma once

namespace engine {
class PluginRegistrar;
}

namespace runner {

class PlatformHost;

// Tells the application whether the system asks for a dark look ("isDark") and
// sends "onThemeChanged" {dark} when that changes.
void registerSystemThemePlugin(engine::PluginRegistrar *registrar, PlatformHost *host);

}  // namespace runner
