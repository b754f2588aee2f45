// SHA-2 and AES through the crypto module's table.

#include "crypto/primitives.h"
#include "native/native_backend.h"

namespace papyrion::pdf::crypto {
namespace {

// Looks the module's table up on each call and discards the error text; nullptr when the module
// cannot be loaded.
const CryptoBackend* Backend() {
    std::string error;
    return CryptoBackendOrNull(error);
}

}  // namespace

// The same lookup, but the reason for a failure is passed back in `error`.
bool Sha2AndAesAvailable(std::string& error) { return CryptoBackendOrNull(error) != nullptr; }

std::string Sha256(std::string_view data) {
    const CryptoBackend* backend = Backend();
    // With no module this gives the same empty result as a failed digest, so callers cannot tell
    // the two apart.
    return backend != nullptr ? backend->sha2(256, data) : std::string();
}

std::string Sha384(std::string_view data) {
    const CryptoBackend* backend = Backend();
    return backend != nullptr ? backend->sha2(384, data) : std::string();
}

std::string Sha512(std::string_view data) {
    const CryptoBackend* backend = Backend();
    return backend != nullptr ? backend->sha2(512, data) : std::string();
}

// Forwards the arguments unchanged; the checks on key and IV length happen inside the module.
std::string AesCbcEncrypt(std::string_view key, std::string_view iv, std::string_view data,
                          bool pkcs7Padding) {
    const CryptoBackend* backend = Backend();
    return backend != nullptr ? backend->aes_cbc_encrypt(key, iv, data, pkcs7Padding)
                              : std::string();
}

std::string AesCbcDecrypt(std::string_view key, std::string_view iv, std::string_view data) {
    const CryptoBackend* backend = Backend();
    return backend != nullptr ? backend->aes_cbc_decrypt(key, iv, data) : std::string();
}

std::string AesEcbDecryptBlock(std::string_view key, std::string_view block) {
    const CryptoBackend* backend = Backend();
    return backend != nullptr ? backend->aes_ecb_decrypt_block(key, block) : std::string();
}

}  // namespace papyrion::pdf::crypto
