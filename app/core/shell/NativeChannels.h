#pragma once

#include <QObject>
#include <QString>

#include "core/async/Completion.h"
#include "engine/MethodChannel.h"

namespace engine {
class BinaryMessenger;
}

// The app's end of the channels to the runner's native plugins. The entry point sets
// the engine's messenger once, before any user of a channel is created; tests set
// their own. Without one, every call is answered "not implemented", so callers take
// their failure path.
class NativeChannels {
public:
    static void setMessenger(engine::BinaryMessenger *messenger);
    static engine::BinaryMessenger *messenger();
    static engine::MethodChannel channel(const QString &name);

    // Calls a method; then runs with the answer unless the context has been destroyed.
    static void invoke(const engine::MethodChannel &channel, QObject *context,
                       const QString &method, const engine::Json &arguments,
                       Completion<engine::MethodResponse> then = {});

    // What went wrong with a call, for the log.
    static QString describe(const engine::MethodResponse &response);
};
