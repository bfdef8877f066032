#pragma once

#include <QString>

// The client-side id of a chat message: 12 characters from the time in base 36 and
// short hashes of the room and the user, so peers can match a reply to its message
// before the server has given it an id.
QString generateClientMsgId(const QString &userId, const QString &roomCode);

namespace ClientMsgId {
// The 30-bit hash of a text's UTF-16 code units; never 0.
quint32 stringHash30(const QString &text);
// The id for a given time (ms since 1970 UTC) and random value (0 to 46655).
QString compose(qint64 msSinceEpoch, const QString &userId, const QString &roomCode,
                quint32 random);
}  // namespace ClientMsgId
