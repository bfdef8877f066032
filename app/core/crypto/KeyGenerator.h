#pragma once

#include <QString>

// The key of a chat room, derived again for every message and never stored: the
// first 32 lower-case hex digits of the SHA-256 of the room code's UTF-8 bytes.
class KeyGenerator {
public:
    static QString generateKeyFromRoomCode(const QString &roomCode);
};
