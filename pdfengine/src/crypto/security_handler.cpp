/*
 * Opens a PDF encrypted with the standard security handler and encrypts or decrypts its strings
 * and streams. Open copies the parameters and lets IsSupported check and normalize them. It then
 * tries every password form as the user password, and only after that as the owner password, using
 * either the RC4/AES-128 algorithms (R 2 to 4) or the AES-256 ones (R 5 and 6). The first match
 * gives the file key that the handler keeps. Every per-object call goes through Crypt, which
 * derives an object key from the file key except for AES-256, then runs RC4 or AES-CBC.
 */
#include "crypto/security_handler.h"

#include <algorithm>

#include "crypto/password_forms.h"
#include "crypto/primitives.h"

namespace papyrion::pdf {
namespace {

// The 32 bytes that pad a password (ISO 32000-1 7.6.3.3, Algorithm 2).
constexpr char kPasswordPadding[] =
    "\x28\xBF\x4E\x5E\x4E\x75\x8A\x41\x64\x00\x4E\x56\xFF\xFA\x01\x08"
    "\x2E\x2E\x00\xB6\xD0\x68\x3E\x80\x2F\x0C\xA9\xFE\x64\x53\x69\x7A";
// The length is given explicitly because the bytes hold zeros and the literal adds a terminator,
// so neither scanning nor the array size would give 32.
constexpr std::string_view kPadding(kPasswordPadding, 32);

// Cuts the password to 32 bytes and fills up with the start of the padding, so the result is
// always 32 bytes: an empty password becomes the padding itself, and a 40-byte one its first 32
// bytes.
std::string Padded(std::string_view password) {
    std::string out(password.substr(0, 32));
    out.append(kPadding.substr(0, 32 - out.size()));
    return out;
}

// Lowest byte first: LittleEndian(0x01020304, 3) gives bytes 04 03 02; callers ask for 2 to 4
// bytes.
std::string LittleEndian(std::uint32_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i) & 0xFF);
    return out;
}

// Every key byte is XORed with the same value, so a value of 0 leaves the key unchanged.
std::string XorKey(std::string_view key, int value) {
    std::string out(key);
    for (char& c : out) c = static_cast<char>(static_cast<unsigned char>(c) ^ value);
    return out;
}

// Key length in bytes for the RC4 / AES-128 revisions; 0 when unusable.
std::size_t LegacyKeyLength(const EncryptionParams& p) {
    // R 2 always uses a 40-bit key, whatever Length says.
    if (p.r == 2) return 5;
    // A Length that is out of range or not whole bytes falls back to 16 bytes for V 4 and is
    // unusable otherwise; Length 128 gives 16, and Length 44 with V 2 gives 0.
    if (p.lengthBits < 40 || p.lengthBits > 128 || p.lengthBits % 8 != 0) {
        return p.v == 4 ? 16 : 0;
    }
    return static_cast<std::size_t>(p.lengthBits / 8);
}

// Besides deciding support, rewrites p so later steps can rely on it: it forces the methods for V
// 1/2, fixes Length where the version implies it, and cuts O/U/OE/UE to their defined sizes.
bool IsSupported(EncryptionParams& p) {
    if (p.filter != "Standard") return false;
    auto legacyMethod = [](CryptMethod m) {
        return m == CryptMethod::kNone || m == CryptMethod::kRC4 || m == CryptMethod::kAESV2;
    };
    auto modernMethod = [](CryptMethod m) {
        return m == CryptMethod::kNone || m == CryptMethod::kAESV3;
    };
    // V 1 and 2 ignore StmF/StrF, so both methods become RC4 here, and V 1 always means 40 bits.
    if ((p.v == 1 || p.v == 2) && (p.r == 2 || p.r == 3)) {
        p.streamMethod = p.stringMethod = CryptMethod::kRC4;
        if (p.v == 1) p.lengthBits = 40;
    } else if (p.v == 4 && p.r == 4) {
        if (!legacyMethod(p.streamMethod) || !legacyMethod(p.stringMethod)) return false;
        // AESV2 always uses a 128-bit key, so Length is overridden.
        if (p.streamMethod == CryptMethod::kAESV2 || p.stringMethod == CryptMethod::kAESV2) {
            p.lengthBits = 128;
        }
    } else if (p.v == 5 && (p.r == 5 || p.r == 6)) {
        if (!modernMethod(p.streamMethod) || !modernMethod(p.stringMethod)) return false;
        // Longer values occur (padded by some writers); only the defined part counts.
        if (p.o.size() < 48 || p.u.size() < 48 || p.oe.size() < 32 || p.ue.size() < 32) {
            return false;
        }
        p.o.resize(48);
        p.u.resize(48);
        p.oe.resize(32);
        p.ue.resize(32);
        // The R 5/6 path returns here and skips the legacy key-length check below.
        return true;
    } else {
        return false;
    }
    // Cutting U to exactly 32 bytes matters for R 2, which compares the whole of U.
    if (p.o.size() < 32 || p.u.size() < 32 || LegacyKeyLength(p) == 0) return false;
    p.o.resize(32);
    p.u.resize(32);
    return true;
}

// --- RC4 and AES-128 revisions (R 2 to 4) -------------------------------

// Algorithm 2: the file key from a (user) password.
std::string LegacyFileKey(const EncryptionParams& p, std::string_view password) {
    const std::size_t n = LegacyKeyLength(p);
    // The padded password, O, P as four little-endian bytes of its two's-complement value (-4
    // gives FC FF FF FF), then the first ID element.
    std::string input =
        Padded(password) + p.o + LittleEndian(static_cast<std::uint32_t>(p.p), 4) + p.id0;
    if (p.r >= 4 && !p.encryptMetadata) input += "\xFF\xFF\xFF\xFF";
    std::string hash = crypto::Md5(input);
    if (p.r >= 3) {
        // R 3 and up hash the first n bytes 50 more times; with a 16-byte key each round hashes
        // the whole digest.
        for (int i = 0; i < 50; ++i) hash = crypto::Md5(std::string_view(hash).substr(0, n));
    }
    // For R 2 n is 5, so the key is the first 5 bytes of a single digest.
    return hash.substr(0, n);
}

// Algorithms 4 and 5: does this key produce the stored "U"?
bool LegacyUserKeyMatches(const EncryptionParams& p, const std::string& key) {
    // R 2: RC4 of the padding under the key must equal all 32 bytes of U.
    if (p.r == 2) return crypto::Rc4(key, kPadding) == p.u;
    // R 3 and 4: MD5 of the padding and the ID, encrypted under the key and then 19 more times
    // under the key XORed with 1 to 19. Only the first 16 bytes of U are compared.
    std::string x = crypto::Rc4(key, crypto::Md5(std::string(kPadding) + p.id0));
    for (int i = 1; i <= 19; ++i) x = crypto::Rc4(XorKey(key, i), x);
    return x == std::string_view(p.u).substr(0, 16);
}

std::optional<std::string> LegacyUser(const EncryptionParams& p, std::string_view password) {
    std::string key = LegacyFileKey(p, password);
    // The derived key is accepted only if it reproduces U, so a wrong password gives nullopt
    // rather than a wrong key.
    if (LegacyUserKeyMatches(p, key)) return key;
    return std::nullopt;
}

// Algorithm 7: the owner password decrypts "O" to the padded user password.
std::optional<std::string> LegacyOwner(const EncryptionParams& p, std::string_view password) {
    // The RC4 key comes from the owner password alone: MD5 of the padded password, 50 more MD5s
    // for R 3 and up, then the first n bytes.
    const std::size_t n = LegacyKeyLength(p);
    std::string hash = crypto::Md5(Padded(password));
    if (p.r >= 3) {
        for (int i = 0; i < 50; ++i) hash = crypto::Md5(hash);
    }
    const std::string rc4Key = hash.substr(0, n);
    std::string userPassword = p.o;
    if (p.r == 2) {
        userPassword = crypto::Rc4(rc4Key, userPassword);
    } else {
        // Undoes the 20 encryption passes in reverse, from key XOR 19 down to key XOR 0, which is
        // the plain key.
        for (int i = 19; i >= 0; --i) userPassword = crypto::Rc4(XorKey(rc4Key, i), userPassword);
    }
    // The result is the padded user password; Padded leaves it as it is, and the user check both
    // confirms the owner password and yields the file key.
    return LegacyUser(p, userPassword);
}

// --- AES-256 revisions (R 5 and 6) ---------------------------------------

// ISO 32000-2 Algorithm 2.B; R 5 uses a single SHA-256 instead.
std::string PasswordHash(int revision, std::string_view password, std::string_view salt,
                         std::string_view userData) {
    const std::string start = std::string(password) + std::string(salt) + std::string(userData);
    std::string k = crypto::Sha256(start);
    if (revision == 5) return k;
    std::string e;
    // At least 64 rounds, then it continues while the last byte of E exceeds round - 32. At round
    // 64 a last byte of 40 goes on and 20 stops; short-circuiting keeps e.back() away from the
    // empty E.
    for (int round = 0; round < 64 || static_cast<unsigned char>(e.back()) > round - 32; ++round) {
        const std::string block = std::string(password) + k + std::string(userData);
        std::string k1;
        // 64 copies make the input a multiple of 16 bytes whatever the block length, so it is
        // encrypted with the padding flag off.
        k1.reserve(block.size() * 64);
        for (int i = 0; i < 64; ++i) k1 += block;
        // AES-128-CBC, with the first 16 bytes of K as the key and the next 16 as the IV.
        e = crypto::AesCbcEncrypt(std::string_view(k).substr(0, 16),
                                  std::string_view(k).substr(16, 16), k1, false);
        if (e.size() < 16) return {};
        int sum = 0;
        for (int i = 0; i < 16; ++i) sum += static_cast<unsigned char>(e[i]);
        // The byte sum mod 3 picks the next hash; a sum of 2000 gives 2, so SHA-512.
        switch (sum % 3) {
            case 0:
                k = crypto::Sha256(e);
                break;
            case 1:
                k = crypto::Sha384(e);
                break;
            default:
                k = crypto::Sha512(e);
                break;
        }
    }
    // K may be 48 or 64 bytes long after SHA-384/512; only 32 are kept.
    return k.substr(0, 32);
}

const std::string kZeroIv(16, '\0');

std::optional<std::string> ModernUser(const EncryptionParams& p, std::string_view password) {
    const std::string_view u(p.u);
    // U is a 32-byte hash, an 8-byte validation salt and an 8-byte key salt. The first salt checks
    // the password, and the second gives the key that decrypts UE into the file key.
    if (PasswordHash(p.r, password, u.substr(32, 8), {}) != u.substr(0, 32)) return std::nullopt;
    const std::string key = PasswordHash(p.r, password, u.substr(40, 8), {});
    std::string fileKey = crypto::AesCbcDecrypt(key, kZeroIv, p.ue);
    // Any size other than 32 counts as a failed password.
    if (fileKey.size() != 32) return std::nullopt;
    return fileKey;
}

std::optional<std::string> ModernOwner(const EncryptionParams& p, std::string_view password) {
    const std::string_view o(p.o);
    // Owner hashes also take all 48 bytes of U as user data.
    if (PasswordHash(p.r, password, o.substr(32, 8), p.u) != o.substr(0, 32)) return std::nullopt;
    const std::string key = PasswordHash(p.r, password, o.substr(40, 8), p.u);
    std::string fileKey = crypto::AesCbcDecrypt(key, kZeroIv, p.oe);
    if (fileKey.size() != 32) return std::nullopt;
    return fileKey;
}

// The length of the data without its PKCS#7 padding when that padding is
// well formed; otherwise the whole length.
std::size_t UnpaddedLength(std::string_view data) {
    if (data.empty()) return 0;
    const auto pad = static_cast<unsigned char>(data.back());
    // A last byte of 3 with the two bytes before it also 3 strips 3 bytes; a last byte of 0, one
    // above 16 or above the length, or any mismatch keeps everything.
    if (pad == 0 || pad > 16 || pad > data.size()) return data.size();
    for (std::size_t i = data.size() - pad; i < data.size(); ++i) {
        if (static_cast<unsigned char>(data[i]) != pad) return data.size();
    }
    return data.size() - pad;
}

}  // namespace

std::optional<StandardSecurityHandler> StandardSecurityHandler::Open(const EncryptionParams& params,
                                                                     std::string_view password) {
    // A copy, so IsSupported can normalize it without touching the caller's parameters.
    EncryptionParams p = params;
    if (!IsSupported(p)) return std::nullopt;
    if (p.v == 5) {
        // All forms are tried as user password before any as owner, so a password valid as both
        // opens as user.
        const auto forms = crypto::UnicodePasswordForms(password);
        for (const auto& form : forms) {
            if (auto key = ModernUser(p, form)) return StandardSecurityHandler(p, *key, false);
        }
        for (const auto& form : forms) {
            if (auto key = ModernOwner(p, form)) return StandardSecurityHandler(p, *key, true);
        }
        return std::nullopt;
    }
    const auto forms = crypto::LegacyPasswordForms(password);
    for (const auto& form : forms) {
        if (auto key = LegacyUser(p, form)) return StandardSecurityHandler(p, *key, false);
    }
    for (const auto& form : forms) {
        if (auto key = LegacyOwner(p, form)) return StandardSecurityHandler(p, *key, true);
    }
    return std::nullopt;
}

bool StandardSecurityHandler::NeedsSha2AndAes(const EncryptionParams& params) {
    if (params.v == 5) return true;
    return params.v == 4 && (params.streamMethod == CryptMethod::kAESV2 ||
                             params.stringMethod == CryptMethod::kAESV2);
}

std::string StandardSecurityHandler::Crypt(CryptMethod method, std::string_view data,
                                           std::uint32_t objNum, std::uint16_t gen,
                                           bool encrypt) const {
    if (method == CryptMethod::kNone) return std::string(data);
    // AES-256 uses the file key directly.
    std::string key = fileKey_;
    if (method != CryptMethod::kAESV3) {
        // Algorithm 1: the object key.
        std::string input = fileKey_ + LittleEndian(objNum, 3) + LittleEndian(gen, 2);
        if (method == CryptMethod::kAESV2) input += "sAlT";
        // The object key is the file key length + 5 bytes, at most 16: a 5-byte file key gives 10
        // bytes and a 16-byte one gives 16.
        key = crypto::Md5(input).substr(0, std::min<std::size_t>(fileKey_.size() + 5, 16));
    }
    // RC4 is its own inverse, so both directions take the same call.
    if (method == CryptMethod::kRC4) return crypto::Rc4(key, data);
    if (encrypt) {
        std::string iv = crypto::RandomBytes(16);
        if (iv.size() != 16) {
            // CBC needs an unpredictable IV, not a secret one; this only runs
            // when the system's random source is unavailable.
            iv = crypto::Md5(key + std::string(data) + LittleEndian(objNum, 4));
        }
        // The IV leads the output, where decryption reads it back as the first 16 bytes.
        return iv + crypto::AesCbcEncrypt(key, iv, data, true);
    }
    // Data too short to hold an IV decrypts to an empty string.
    if (data.size() < 16) return {};
    const std::string plain = crypto::AesCbcDecrypt(key, data.substr(0, 16), data.substr(16));
    return std::string(std::string_view(plain).substr(0, UnpaddedLength(plain)));
}

std::string StandardSecurityHandler::DecryptString(std::string_view data, std::uint32_t objNum,
                                                   std::uint16_t gen) const {
    // Strings and streams differ only in which crypt filter method they use.
    return Crypt(params_.stringMethod, data, objNum, gen, false);
}

std::string StandardSecurityHandler::DecryptStream(std::string_view data, std::uint32_t objNum,
                                                   std::uint16_t gen) const {
    return Crypt(params_.streamMethod, data, objNum, gen, false);
}

std::string StandardSecurityHandler::EncryptString(std::string_view data, std::uint32_t objNum,
                                                   std::uint16_t gen) const {
    return Crypt(params_.stringMethod, data, objNum, gen, true);
}

std::string StandardSecurityHandler::EncryptStream(std::string_view data, std::uint32_t objNum,
                                                   std::uint16_t gen) const {
    return Crypt(params_.streamMethod, data, objNum, gen, true);
}

}  // namespace papyrion::pdf
