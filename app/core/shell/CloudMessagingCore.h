#pragma once

#include "core/async/Completion.h"

namespace engine {
class BinaryMessenger;
}

// The cloud messaging core. This platform has no push messaging: initialising only
// asks the native side to set up its default instance and goes on whatever it
// answers, so start-up never waits on it beyond one reply.
class CloudMessagingCore {
public:
    // done runs once the native side answered (or said it has nothing), unless context
    // has been destroyed by then.
    static void initializeApp(engine::BinaryMessenger *messenger, QObject *context,
                              Completion<> done);
};
