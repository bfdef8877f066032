#pragma once

#include <QString>

// Outcome of enciphering one message: the Base64 text, or why there is none.
struct EncryptResult {
    bool ok = false;
    QString value;  // Base64 of the cipher text
    QString error;
};

// Chat quick replies travel enciphered in the format the other members of the room
// decipher: AES-256 in ECB mode with PKCS #7 padding, the key text's UTF-8 bytes as
// the key, no IV, Base64 out. The format is the peers', so it stays as it is.
class EncryptData {
public:
    // Fails with "Key length must be 32 bytes for AES-256" unless the key text is
    // 32 bytes in UTF-8.
    static EncryptResult encryptAES(const QString &keyText, const QString &plainText);
};
