/*
 * Enciphers one text with AES-256 through libcrypto functions resolved at run time. The key is
 * checked before the library is asked for, so a key of the wrong length never causes it to load.
 * Every failing step returns a message and no text.
 */
#include "core/crypto/EncryptData.h"

#include <QByteArray>

#include <memory>

#include "core/crypto/LibCrypto.h"

namespace {

EncryptResult failure(const QString &message) {
    return {false, {}, message};
}

}  // namespace

EncryptResult EncryptData::encryptAES(const QString &keyText, const QString &plainText) {
    const QByteArray key = keyText.toUtf8();
    // Counts bytes, not characters: 31 ASCII letters and one "é" make 33 bytes and are refused.
    // The cipher gets only a pointer to the key and reads 32 bytes from it.
    if (key.size() != 32) {
        return failure(QStringLiteral("Key length must be 32 bytes for AES-256"));
    }
    const QByteArray plain = plainText.toUtf8();

    const LibCrypto *crypto = LibCrypto::get();
    if (crypto == nullptr) {
        return failure(QStringLiteral("Cipher unavailable"));
    }
    const auto freeContext = [crypto](EVP_CIPHER_CTX *context) {
        crypto->cipherContextFree(context);
    };
    // Frees the context on every return below; a null context is not passed to the deleter.
    std::unique_ptr<EVP_CIPHER_CTX, decltype(freeContext)> context(crypto->cipherContextNew(),
                                                                   freeContext);
    if (!context || crypto->encryptInit(context.get(), crypto->aes256Ecb(), nullptr,
                                        reinterpret_cast<const unsigned char *>(key.constData()),
                                        nullptr) != 1) {
        return failure(QStringLiteral("Cipher unavailable"));
    }
    // Padding is on by default: one to sixteen bytes, so at most a block more.
    QByteArray cipher(plain.size() + 16, Qt::Uninitialized);
    auto *out = reinterpret_cast<unsigned char *>(cipher.data());
    int written = 0;
    int finalWritten = 0;
    // The final call writes behind what the update wrote. For 20 bytes of text the update yields
    // 16 and the final call 16 more: 32 bytes, within the 36 reserved.
    if (crypto->encryptUpdate(context.get(), out, &written,
                              reinterpret_cast<const unsigned char *>(plain.constData()),
                              int(plain.size())) != 1 ||
        crypto->encryptFinal(context.get(), out + written, &finalWritten) != 1) {
        return failure(QStringLiteral("Encryption failed"));
    }
    // Drops the unused tail, which was never initialised, before the Base64 step.
    cipher.resize(written + finalWritten);
    return {true, QString::fromLatin1(cipher.toBase64()), {}};
}
