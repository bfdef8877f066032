#pragma once

#include <openssl/evp.h>

// The few cipher functions of OpenSSL's libcrypto the app uses, resolved when first asked
// for: the library is large and only a chat message sent enciphered needs it, so a start
// does not pay for loading it. Null when it cannot be loaded or lacks one of them.
struct LibCrypto {
    decltype(&EVP_CIPHER_CTX_new) cipherContextNew = nullptr;
    decltype(&EVP_CIPHER_CTX_free) cipherContextFree = nullptr;
    decltype(&EVP_aes_256_ecb) aes256Ecb = nullptr;
    decltype(&EVP_EncryptInit_ex) encryptInit = nullptr;
    decltype(&EVP_EncryptUpdate) encryptUpdate = nullptr;
    decltype(&EVP_EncryptFinal_ex) encryptFinal = nullptr;

    static const LibCrypto *get();
    // OpenSSL keeps state for each thread that used it and frees it in a thread-exit hook,
    // which its own clean-up at exit removes: a thread still ending as the app exits keeps
    // it. Called on such a thread before its owner's wait returns, this frees it there.
    // Nothing is loaded for it: a library not loaded yet holds no state of the thread.
    static void releaseThreadState();
};
