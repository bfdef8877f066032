/*
 * Answers the application's requests to verify an installer file and to start it, normally or
 * elevated. One handler on the updater channel checks the method name, the path and the arguments
 * in that order, and replies with an error at the first that fails. What remains is passed to the
 * InstallerServices, whose outcome answer() turns into the reply.
 */
#include "runner/plugins/updater/UpdaterPlugin.h"

#include <QFileInfo>
#include <QLoggingCategory>

#include "engine/ChannelArguments.h"
#include "engine/ChannelNames.h"
#include "engine/LogCategory.h"
#include "engine/MethodChannel.h"
#include "engine/PluginRegistrar.h"

TANDIRO_LOGGING_CATEGORY(lcUpdaterPlugin, "tandiro.runner.updater")

namespace runner {

namespace {

// Only a list of texts is taken; anything else is refused rather than guessed at.
bool textList(const engine::Json &args, const char *key, QStringList *list) {
    // No list at all is allowed and counts as an empty one: the result is true and *list stays as
    // it was.
    if (!args.is_object() || !args.contains(key)) {
        return true;
    }
    if (!args[key].is_array()) {
        return false;
    }
    for (const auto &item : args[key]) {
        if (!item.is_string()) {
            return false;
        }
        // Texts are appended as they are read, so after a false result *list can hold the ones
        // before the bad item: ["/S", 5] leaves "/S" in it. The caller has to drop the list then.
        list->append(QString::fromStdString(item.get<std::string>()));
    }
    return true;
}

// Sends the one reply a call gets. The value goes out on success alone; a failure carries the code
// and message, with systemError as the details.
void answer(const engine::MethodResult &result, const InstallerServices::Outcome &outcome,
            engine::Json value = engine::Json::object()) {
    if (outcome.ok) {
        result.success(value);
    } else {
        result.error(outcome.code, outcome.message,
                     engine::Json{{"systemError", outcome.systemError}});
    }
}

}  // namespace

void registerUpdaterPlugin(engine::PluginRegistrar *registrar,
                           std::shared_ptr<InstallerServices> services) {
    engine::MethodChannel(registrar->messenger(), QLatin1String(engine::channels::kUpdater),
                          engine::BinaryMessenger::Side::Platform)
        .setMethodCallHandler(
            [services](const engine::MethodCall &call, engine::MethodResult result) {
                const QString path = engine::textArgument(call.arguments, "path");
                QStringList arguments;
                // Unknown methods are turned away before the path is looked at, so they get "not
                // implemented" and not "bad_arguments". This also lets the last else below stand
                // for "startInstallerElevated" without a further comparison.
                if (call.method != QLatin1String("verifyInstaller") &&
                    call.method != QLatin1String("startInstaller") &&
                    call.method != QLatin1String("startInstallerElevated")) {
                    result.notImplemented();
                    return;
                }
                // An empty path, a missing file and a folder end here alike.
                if (!QFileInfo(path).isFile()) {
                    result.error(QStringLiteral("bad_arguments"),
                                 QStringLiteral("There is no installer at the given path"));
                    return;
                }
                if (!textList(call.arguments, "arguments", &arguments)) {
                    result.error(QStringLiteral("bad_arguments"),
                                 QStringLiteral("The installer's arguments must be texts"));
                    return;
                }
                if (call.method == QLatin1String("verifyInstaller")) {
                    const auto outcome =
                        services->verify(path, engine::textArgument(call.arguments, "publisher"),
                                         engine::textArgument(call.arguments, "thumbprint"));
                    qCDebug(lcUpdaterPlugin).noquote()
                        << "installer signature" << (outcome.ok ? "accepted" : "refused:")
                        << outcome.message;
                    answer(result, outcome, engine::Json{{"signer", outcome.signer.toStdString()}});
                } else if (call.method == QLatin1String("startInstaller")) {
                    answer(result, services->start(path, arguments));
                } else {
                    answer(result, services->startElevated(path, arguments));
                }
            });
}

}  // namespace runner
