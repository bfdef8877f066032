/*
 * Keeps the messenger that the app's method channels talk through and wraps calls on them so that
 * an answer is tied to a context object. The messenger lives in the application container, with an
 * unconnected one beside it that is used whenever none is set.
 */
#include "core/shell/NativeChannels.h"

#include <QPointer>

#include "engine/BinaryMessenger.h"

#include "core/container/ProviderContainer.h"

namespace {

struct Messengers {
    // The messenger is not owned here; once it is destroyed this pointer reads as null and
    // messenger() falls back to the unconnected one.
    QPointer<engine::BinaryMessenger> current;
    // Answers nothing: stands in until the entry point hands over the engine's messenger.
    engine::BinaryMessenger unconnected;
};

const Provider<Messengers> messengers{"nativeChannels"};

QPointer<engine::BinaryMessenger> &current() {
    return appContainer().read(messengers)->current;
}

engine::BinaryMessenger *unconnected() {
    return &appContainer().read(messengers)->unconnected;
}

}  // namespace

void NativeChannels::setMessenger(engine::BinaryMessenger *messenger) {
    current() = messenger;
}

engine::BinaryMessenger *NativeChannels::messenger() {
    return current() ? current().data() : unconnected();
}

engine::MethodChannel NativeChannels::channel(const QString &name) {
    return engine::MethodChannel(messenger(), name, engine::BinaryMessenger::Side::App);
}

void NativeChannels::invoke(const engine::MethodChannel &channel, QObject *context,
                            const QString &method, const engine::Json &arguments,
                            Completion<engine::MethodResponse> then) {
    channel.invokeMethod(method, arguments,
                         [then = Completion<engine::MethodResponse>(context, std::move(then))](
                             const engine::MethodResponse &response) { then(response); });
}

QString NativeChannels::describe(const engine::MethodResponse &response) {
    switch (response.kind) {
        case engine::MethodResponse::Kind::Success:
            return QStringLiteral("no error");
        case engine::MethodResponse::Kind::NotImplemented:
            return QStringLiteral("no native handler answered");
        case engine::MethodResponse::Kind::Error:
            break;
    }
    // Code "busy" with message "try later" gives "busy: try later"; without a message the code
    // stands alone.
    return response.errorMessage.isEmpty()
               ? response.errorCode
               : QStringLiteral("%1: %2").arg(response.errorCode, response.errorMessage);
}
