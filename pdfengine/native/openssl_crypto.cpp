// SHA-2 and AES from OpenSSL's libcrypto, for the crypto module: only files
// encrypted with AES need them, so a program maps libcrypto only when it
// opens such a file.

#include <openssl/evp.h>

#include <climits>
#include <memory>

#include "native_module.h"

namespace papyrion::pdf {
namespace {

// Gives an empty string for a null digest or a failing EVP_Digest; otherwise `length` bytes, for
// example 32 for SHA-256.
std::string Digest(const EVP_MD* md, std::string_view data) {
    if (md == nullptr) return {};
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(data.data(), data.size(), out, &length, md, nullptr) != 1) return {};
    return std::string(reinterpret_cast<const char*>(out), length);
}

struct CipherContextDeleter {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

// The key length picks the AES variant: 16 bytes gives AES-128, 24 AES-192 and 32 AES-256. Any
// other length gives nullptr, which RunCipher turns into an empty result.
const EVP_CIPHER* CbcCipher(std::size_t keySize) {
    switch (keySize) {
        case 16:
            return EVP_aes_128_cbc();
        case 24:
            return EVP_aes_192_cbc();
        case 32:
            return EVP_aes_256_cbc();
        default:
            return nullptr;
    }
}

// OpenSSL takes unsigned byte pointers; this views the same bytes without copying.
const auto* Bytes(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

// Runs one cipher pass; padding is always handled by the callers' choice.
std::string RunCipher(const EVP_CIPHER* cipher, std::string_view key, std::string_view iv,
                      std::string_view data, bool encrypt, bool padding) {
    // The limit keeps data.size() + 32 within int, the type of EVP_CipherUpdate's length and of
    // the counts written back.
    if (cipher == nullptr || data.size() > INT_MAX - 32) return {};
    CipherContext ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_CipherInit_ex(ctx.get(), cipher, nullptr, Bytes(key),
                                  iv.empty() ? nullptr : Bytes(iv), encrypt ? 1 : 0) != 1) {
        return {};
    }
    EVP_CIPHER_CTX_set_padding(ctx.get(), padding ? 1 : 0);
    // Extra room past the input: padding can add a whole block of 16 bytes.
    std::string out(data.size() + 32, '\0');
    int written = 0;
    int finalWritten = 0;
    auto* dest = reinterpret_cast<unsigned char*>(out.data());
    if (EVP_CipherUpdate(ctx.get(), dest, &written, Bytes(data), static_cast<int>(data.size())) !=
            1 ||
        EVP_CipherFinal_ex(ctx.get(), dest + written, &finalWritten) != 1) {
        return {};
    }
    // Trims the buffer to the bytes OpenSSL actually produced.
    out.resize(static_cast<std::size_t>(written + finalWritten));
    return out;
}

}  // namespace

std::string OpenSslSha2(int bits, std::string_view data) {
    switch (bits) {
        case 256:
            return Digest(EVP_sha256(), data);
        case 384:
            return Digest(EVP_sha384(), data);
        case 512:
            return Digest(EVP_sha512(), data);
        default:
            return {};
    }
}

std::string OpenSslAesCbcEncrypt(std::string_view key, std::string_view iv, std::string_view data,
                                 bool pkcs7_padding) {
    if (iv.size() != 16) return {};
    // Without padding a trailing partial block is cut off: 37 bytes become 32.
    if (!pkcs7_padding) data = data.substr(0, data.size() - data.size() % 16);
    return RunCipher(CbcCipher(key.size()), key, iv, data, true, pkcs7_padding);
}

std::string OpenSslAesCbcDecrypt(std::string_view key, std::string_view iv, std::string_view data) {
    if (iv.size() != 16) return {};
    // Decryption always runs without padding removal, so any PKCS#7 padding stays in the result
    // for the caller to strip.
    data = data.substr(0, data.size() - data.size() % 16);
    return RunCipher(CbcCipher(key.size()), key, iv, data, false, false);
}

std::string OpenSslAesEcbDecryptBlock(std::string_view key, std::string_view block) {
    // Accepts only a 32-byte (AES-256) key and exactly one 16-byte block.
    if (key.size() != 32 || block.size() != 16) return {};
    return RunCipher(EVP_aes_256_ecb(), key, {}, block, false, false);
}

}  // namespace papyrion::pdf
