#include "runner/plugins/app_shortcuts/AppShortcutsPlugin.h"

#include <QLoggingCategory>

#include "engine/ChannelNames.h"
#include "engine/LogCategory.h"
#include "engine/MethodChannel.h"
#include "engine/PluginRegistrar.h"

// File-local: the app core has a category of the same name, and a test that links both
// the runner and the core would get two definitions of it.
namespace {
TANDIRO_LOGGING_CATEGORY(lcShortcuts, "tandiro.runner.shortcuts")
}  // namespace

namespace runner {

void registerAppShortcutsPlugin(engine::PluginRegistrar *registrar) {
    qCDebug(lcShortcuts).noquote() << registrar->name() << "is a stand-in on this platform";
    engine::MethodChannel(registrar->messenger(), QLatin1String(engine::channels::kAppShortcuts),
                          engine::BinaryMessenger::Side::Platform)
        .setMethodCallHandler([](const engine::MethodCall &call, engine::MethodResult result) {
            if (call.method == QLatin1String("setDynamicShortcuts")) {
                const engine::Json &args = call.arguments;
                const auto count =
                    args.is_object() && args.contains("shortcuts") && args["shortcuts"].is_array()
                        ? args["shortcuts"].size()
                        : 0;
                qCDebug(lcShortcuts) << "stand-in: took" << count << "launcher shortcuts";
                result.success();
            } else if (call.method == QLatin1String("clearDynamicShortcuts")) {
                qCDebug(lcShortcuts) << "stand-in: launcher shortcuts cleared";
                result.success();
            } else {
                result.notImplemented();
            }
        });
}

}  // namespace runner
