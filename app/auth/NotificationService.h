#pragma once

#include <QString>

#include "core/async/Completion.h"

class AuthProvider;
class ChatUserListProvider;
class LocalDbProvider;

// What a tapped notification opens. The screens it names (calls, chats, orders) come
// with their subsystems; until then a readable payload is only logged.
class NotificationService {
public:
    enum class TapOutcome {
        Ignored,     // an empty payload
        Unreadable,  // not a JSON object
        Logged,      // read; no screen for its type yet
    };

    // Handles the notification that launched the application, once per process; later
    // calls end at once. No launch message is known on this desktop yet, so it only
    // answers on the next turn.
    static void appTerminatedMessageHandle(Completion<> done);

    // Never fails outward: whatever the payload holds, the outcome says what was done.
    static TapOutcome handleNotificationTap(const QString &payload, LocalDbProvider *localprovider,
                                            AuthProvider *authprovider,
                                            ChatUserListProvider *chatUsers);
};
