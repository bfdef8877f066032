#include "core/crypto/EncryptData.h"

#include <QByteArray>

#include <openssl/evp.h>
#include <memory>

namespace {

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX *context) const { EVP_CIPHER_CTX_free(context); }
};

EncryptResult failure(const QString &message) {
    return {false, {}, message};
}

}  // namespace

EncryptResult EncryptData::encryptAES(const QString &keyText, const QString &plainText) {
    const QByteArray key = keyText.toUtf8();
    if (key.size() != 32) {
        return failure(QStringLiteral("Key length must be 32 bytes for AES-256"));
    }
    const QByteArray plain = plainText.toUtf8();

    std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> context(EVP_CIPHER_CTX_new());
    if (!context || EVP_EncryptInit_ex(context.get(), EVP_aes_256_ecb(), nullptr,
                                       reinterpret_cast<const unsigned char *>(key.constData()),
                                       nullptr) != 1) {
        return failure(QStringLiteral("Cipher unavailable"));
    }
    // Padding is on by default: one to sixteen bytes, so at most a block more.
    QByteArray cipher(plain.size() + 16, Qt::Uninitialized);
    auto *out = reinterpret_cast<unsigned char *>(cipher.data());
    int written = 0;
    int finalWritten = 0;
    if (EVP_EncryptUpdate(context.get(), out, &written,
                          reinterpret_cast<const unsigned char *>(plain.constData()),
                          int(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(context.get(), out + written, &finalWritten) != 1) {
        return failure(QStringLiteral("Encryption failed"));
    }
    cipher.resize(written + finalWritten);
    return {true, QString::fromLatin1(cipher.toBase64()), {}};
}
