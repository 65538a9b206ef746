/*
 * Encrypts and checks the stored sign-in secret. The plaintext is the device id, the user name and
 * the secret joined, and it is keyed by the device id. Decryption rejects any value whose length
 * header, block fill or leading device-and-user prefix does not match.
 */
#include "core/state/StoredCredential.h"

#include "core/crypto/StringCrypto.h"

#include <cstdint>

namespace quillby {
namespace {

constexpr int kKeySize = 2;  // AES-256: the 32-character identifier fills the key
constexpr size_t kBlockHexDigits = 32;
constexpr size_t kLengthHexDigits = 16;

}  // namespace

bool IsNoToken(const std::string& encToken)
{
    return encToken.empty() || encToken == kNoToken;
}

std::string EncryptCredential(const std::string& deviceId, const std::string& userName, const std::string& secret)
{
    return EncryptString(deviceId + userName + secret, deviceId, kKeySize);
}

std::optional<std::string> DecryptCredential(const std::string& stored, const std::string& deviceId,
                                             const std::string& userName)
{
    // The value must be 16 hex digits of length header followed by whole 32-digit blocks. For
    // example, 80 characters pass (16 + 2 × 32) and 70 do not.
    if (IsNoToken(stored) || stored.size() <= kLengthHexDigits ||
        (stored.size() - kLengthHexDigits) % kBlockHexDigits != 0)
        return std::nullopt;
    try {
        const std::string header = HexToBytes(stored.substr(0, kLengthHexDigits));
        uint64_t length = 0;
        // The header's bytes are read little-endian: bytes 05 00 00 00 00 00 00 00 give a length
        // of 5.
        for (size_t i = 0; i < header.size(); ++i)
            length |= static_cast<uint64_t>(static_cast<unsigned char>(header[i])) << (8 * i);
        const std::string plain = DecryptString(stored, deviceId, kKeySize);
        // The stored length must fit the blocks exactly, and the block fill must be zero bytes:
        // a cut or altered value does not pass.
        const std::string prefix = deviceId + userName;
        // Testing length > plain.size() first keeps the subtraction from wrapping. For example, 48
        // decrypted bytes with length 40 leave 8 fill bytes and pass; length 30 leaves 18 and is
        // rejected.
        if (length > plain.size() || plain.size() - length >= 16 || length < prefix.size())
            return std::nullopt;
        if (plain.find_first_not_of('\0', length) != std::string::npos)
            return std::nullopt;
        if (plain.compare(0, prefix.size(), prefix) != 0)
            return std::nullopt;
        std::string secret = plain.substr(prefix.size(), length - prefix.size());
        StripNulChars(secret);
        return secret;
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace quillby
