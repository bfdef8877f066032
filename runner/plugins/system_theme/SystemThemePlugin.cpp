/*
 * Answers theme queries from the platform host and passes its change notices on to the
 * application. Both callbacks hold the bare host pointer, so the host must outlive them. Without a
 * window, queries still work but no changes are sent.
 */
#include "runner/plugins/system_theme/SystemThemePlugin.h"

#include "engine/ChannelNames.h"
#include "engine/MethodChannel.h"
#include "engine/PluginRegistrar.h"
#include "runner/platform/PlatformHost.h"

namespace runner {

void registerSystemThemePlugin(engine::PluginRegistrar *registrar, PlatformHost *host) {
    engine::MethodChannel channel(registrar->messenger(),
                                  QLatin1String(engine::channels::kSystemTheme),
                                  engine::BinaryMessenger::Side::Platform);
    channel.setMethodCallHandler(
        [host](const engine::MethodCall &call, engine::MethodResult result) {
            if (call.method == QLatin1String("isDark")) {
                result.success(host->systemPrefersDark());
            } else {
                result.notImplemented();
            }
        });
    if (registrar->window()) {
        // The callback takes its own copy of the channel, as the local one ends with this
        // function.
        host->watchThemeChanges(registrar->window(), [channel](bool dark) {
            channel.invokeMethod(QStringLiteral("onThemeChanged"), engine::Json{{"dark", dark}});
        });
    }
}

}  // namespace runner
