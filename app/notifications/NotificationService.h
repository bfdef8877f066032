#pragma once

#include <QString>

#include <functional>

#include "core/async/Completion.h"

class AuthProvider;
class ChatUserListProvider;
class LocalDbProvider;

// Turns a tapped notification into a screen. Kind "order" names its route in
// `sub_type`; the routes themselves are the screens' (MyRouter installs them here).
class NotificationService {
public:
    enum class TapOutcome {
        Ignored,     // an empty payload
        Unreadable,  // not a JSON object, or extra data that is not one
        Logged,      // read and acted on by its type
    };

    // What the screens lend the routing: opening a route by name (done once it is
    // handled, for some routes once their page is closed), and whether the root
    // navigator can take a page yet.
    struct Router {
        std::function<void(const QString &name, Completion<> done)> navigate;
        std::function<bool()> navigatorReady;
    };
    static Router &router();

    // Handles the notification that launched the application, once per process; later
    // calls end at once, even while the first still runs.
    static void appTerminatedMessageHandle(Completion<> done);

    // Never fails outward: whatever the payload holds, the outcome says what was done;
    // done runs once the routing is over.
    static TapOutcome handleNotificationTap(const QString &payload, LocalDbProvider *localprovider,
                                            AuthProvider *authprovider,
                                            ChatUserListProvider *chatUsers,
                                            Completion<> done = {});

    // Entry points for the native side; they only check their input and write
    // diagnostic lines.
    static void markAsReadFromNative(const QString &roomCode);
    static void sendQuickReplyFromNative(const QString &roomCode, const QString &text);

    // Appends "<local ISO time> | line" to the preference "qr_debug_log", keeping the
    // newest kDebugLogLines.
    static void debugLog(const QString &line);
    static constexpr int kDebugLogLines = 40;
    // The start-up wait for the root navigator: at most this many checks, 100 ms apart.
    static constexpr int kNavigatorWaits = 50;
};
