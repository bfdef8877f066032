#pragma once

namespace engine {
class PluginRegistrar;
}

namespace runner {

// Opens web pages, mail and phone links in the user's default programs.
void registerUrlLauncherPlugin(engine::PluginRegistrar *registrar);

}  // namespace runner
