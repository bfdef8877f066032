#include "core/crypto/LibCrypto.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

namespace {

// Windows: the copy shipped beside the executable, never one found on the search path.
// Elsewhere: the system's, by its versioned name.
QLibrary *openCryptoLibrary() {
#ifdef Q_OS_WIN
    auto *library = new QLibrary(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("libcrypto-3-x64")));
#else
    auto *library = new QLibrary(QStringLiteral("crypto"), 3);
#endif
    if (!library->load()) {
        delete library;
        return nullptr;
    }
    return library;
}

template <typename F>
bool resolveSymbol(QLibrary &library, const char *name, F &into) {
    into = reinterpret_cast<F>(library.resolve(name));
    return into != nullptr;
}

LibCrypto loadCryptoFunctions() {
    LibCrypto functions;
    // Kept loaded for the rest of the run, as a linked library would be.
    QLibrary *library = openCryptoLibrary();
    if (library == nullptr) {
        return functions;
    }
    LibCrypto found;
    if (resolveSymbol(*library, "EVP_CIPHER_CTX_new", found.cipherContextNew) &&
        resolveSymbol(*library, "EVP_CIPHER_CTX_free", found.cipherContextFree) &&
        resolveSymbol(*library, "EVP_aes_256_ecb", found.aes256Ecb) &&
        resolveSymbol(*library, "EVP_EncryptInit_ex", found.encryptInit) &&
        resolveSymbol(*library, "EVP_EncryptUpdate", found.encryptUpdate) &&
        resolveSymbol(*library, "EVP_EncryptFinal_ex", found.encryptFinal)) {
        functions = found;
    }
    return functions;
}

}  // namespace

const LibCrypto *LibCrypto::get() {
    static const LibCrypto functions = loadCryptoFunctions();
    return functions.cipherContextNew != nullptr ? &functions : nullptr;
}
