#pragma once

namespace engine {
class PluginRegistrar;
}

namespace runner {

// Launcher shortcuts ("setDynamicShortcuts" {shortcuts}, "clearDynamicShortcuts").
// Neither desktop has a launcher list the application may fill at run time, so the
// plugin answers both, keeps nothing and says so in the log.
void registerAppShortcutsPlugin(engine::PluginRegistrar *registrar);

}  // namespace runner
