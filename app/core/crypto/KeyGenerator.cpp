#include "core/crypto/KeyGenerator.h"

#include <QByteArray>

#include <openssl/evp.h>

QString KeyGenerator::generateKeyFromRoomCode(const QString &roomCode) {
    const QByteArray bytes = roomCode.toUtf8();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.constData(), size_t(bytes.size()), digest, &length, EVP_sha256(),
                   nullptr) != 1) {
        return {};
    }
    const QByteArray hex = QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex();
    return QString::fromLatin1(hex.left(32));
}
