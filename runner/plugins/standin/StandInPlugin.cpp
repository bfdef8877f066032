/*
 * Answers a channel from a fixed table of method names and values, without looking at the
 * arguments. The table moves into the handler, so it lives as long as the handler does and does
 * not change after registration.
 */
#include "runner/plugins/standin/StandInPlugin.h"

#include <QLoggingCategory>

#include "engine/LogCategory.h"
#include "engine/PluginRegistrar.h"

TANDIRO_LOGGING_CATEGORY(lcStandIn, "tandiro.runner.plugins")

namespace runner {

void registerStandInPlugin(engine::PluginRegistrar *registrar, const QString &channel,
                           std::map<QString, engine::Json> answers) {
    qCDebug(lcStandIn).noquote() << registrar->name() << "on" << channel
                                 << "is a stand-in on this platform";
    engine::MethodChannel(registrar->messenger(), channel, engine::BinaryMessenger::Side::Platform)
        .setMethodCallHandler([channel, answers = std::move(answers)](
                                  const engine::MethodCall &call, engine::MethodResult result) {
            // The presence of the key decides, not its value: a method listed with a null value
            // still answers with success.
            const auto it = answers.find(call.method);
            if (it == answers.end()) {
                qCDebug(lcStandIn).noquote()
                    << "stand-in" << channel << "does not implement" << call.method;
                result.notImplemented();
                return;
            }
            qCDebug(lcStandIn).noquote() << "stand-in" << channel << "answers" << call.method;
            result.success(it->second);
        });
}

}  // namespace runner
