#include "core/crypto/LibCrypto.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

#ifdef Q_OS_LINUX
#include <dlfcn.h>
#endif

namespace {

// Windows: the copy shipped beside the executable, never one found on the search path.
// Elsewhere: the system's, by its versioned name. The handle lives as long as the run
// and is released at exit; the library itself stays loaded, as a linked one would.
QLibrary *openCryptoLibrary() {
#ifdef Q_OS_WIN
    static QLibrary library(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("libcrypto-3-x64")));
#else
    static QLibrary library(QStringLiteral("crypto"), 3);
#endif
    return library.load() ? &library : nullptr;
}

template <typename F>
bool resolveSymbol(QLibrary &library, const char *name, F &into) {
    into = reinterpret_cast<F>(library.resolve(name));
    return into != nullptr;
}

LibCrypto loadCryptoFunctions() {
    LibCrypto functions;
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

void LibCrypto::releaseThreadState() {
#ifdef Q_OS_LINUX
    void *library = dlopen("libcrypto.so.3", RTLD_NOW | RTLD_NOLOAD);
    if (library == nullptr) {
        return;
    }
    using ThreadStop = void (*)();
    if (auto stop = reinterpret_cast<ThreadStop>(dlsym(library, "OPENSSL_thread_stop"))) {
        stop();
    }
    dlclose(library);
#endif
}
