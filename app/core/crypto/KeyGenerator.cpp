/*
 * Derives a room's key text; its 32 hex digits are 32 bytes in UTF-8, the length encryptAES
 * demands.
 */
#include "core/crypto/KeyGenerator.h"

#include <QByteArray>
#include <QCryptographicHash>

QString KeyGenerator::generateKeyFromRoomCode(const QString &roomCode) {
    const QByteArray hex =
        QCryptographicHash::hash(roomCode.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QString::fromLatin1(hex.left(32));
}
