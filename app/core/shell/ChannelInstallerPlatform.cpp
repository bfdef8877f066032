/*
 * Sends installer requests as native method calls and turns each reply into a Result. The three
 * request methods differ in method name and JSON arguments; call() does the rest, including the
 * error fields. Quitting does not use the channel.
 */
#include "core/shell/ChannelInstallerPlatform.h"

#include <QCoreApplication>

#include "core/async/Completion.h"
#include "core/shell/NativeChannels.h"
#include "engine/ChannelNames.h"

using engine::Json;

namespace {

// Each text stays its own array element, so one with spaces needs no quoting here, and an empty
// list becomes [] rather than null.
Json textList(const QStringList &texts) {
    Json list = Json::array();
    for (const QString &text : texts) {
        list.push_back(text.toStdString());
    }
    return list;
}

}  // namespace

ChannelInstallerPlatform::ChannelInstallerPlatform(engine::BinaryMessenger *messenger)
    : m_channel(messenger, QLatin1String(engine::channels::kUpdater),
                engine::BinaryMessenger::Side::App) {}

// The reply handler captures the completion and not this, so it touches no member of the object
// when it runs.
void ChannelInstallerPlatform::call(const QString &method, const Json &arguments, QObject *context,
                                    Done done) {
    Completion<Result> completion(context, std::move(done));
    m_channel.invokeMethod(method, arguments, [completion](const engine::MethodResponse &response) {
        Result result;
        result.ok = response.ok();
        if (!result.ok) {
            // The native side's own message wins; describe() fills in when that is empty.
            result.message = response.errorMessage.isEmpty() ? NativeChannels::describe(response)
                                                             : response.errorMessage;
            // The order matters: operator[] on a const JSON object needs the key to exist, so
            // contains() comes first. An integer 5 is stored, while the text "5" leaves
            // systemError at its default.
            if (response.value.is_object() && response.value.contains("systemError") &&
                response.value["systemError"].is_number_integer()) {
                result.systemError = response.value["systemError"].get<qint64>();
            }
        }
        completion(result);
    });
}

// An empty publisher or thumbprint is sent as an empty string, not left out.
void ChannelInstallerPlatform::verifyInstaller(const QString &path, const QString &publisher,
                                               const QString &thumbprint, QObject *context,
                                               Done done) {
    call(QStringLiteral("verifyInstaller"),
         Json{{"path", path.toStdString()},
              {"publisher", publisher.toStdString()},
              {"thumbprint", thumbprint.toStdString()}},
         context, std::move(done));
}

void ChannelInstallerPlatform::startInstaller(const QString &path, const QStringList &arguments,
                                              QObject *context, Done done) {
    call(QStringLiteral("startInstaller"),
         Json{{"path", path.toStdString()}, {"arguments", textList(arguments)}}, context,
         std::move(done));
}

void ChannelInstallerPlatform::startInstallerElevated(const QString &path,
                                                      const QStringList &arguments,
                                                      QObject *context, Done done) {
    call(QStringLiteral("startInstallerElevated"),
         Json{{"path", path.toStdString()}, {"arguments", textList(arguments)}}, context,
         std::move(done));
}

// Asks the event loop to leave with this code and returns, so statements after the call still run.
void ChannelInstallerPlatform::exitApplication(int code) {
    QCoreApplication::exit(code);
}
