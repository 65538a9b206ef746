/*
 * Turns byte strings into upper-case hexadecimal AES-ECB text and back through OpenSSL's EVP
 * interface, with the hexadecimal, NUL-stripping and Base64 helpers that go with it. EncryptString
 * writes an 8-byte little-endian length, fills the text with zeros to whole 16-byte blocks,
 * enciphers them with RunCipher and turns the lot into hexadecimal. DecryptString turns the
 * hexadecimal back into bytes, checks the block framing and deciphers everything after the length
 * field. Both directions reach the cipher only through RunCipher, which takes the cipher from
 * CipherFor and the key bytes from MakeKey, so they share one key derivation. The zero fill
 * survives decryption and is left for StripNulChars.
 */
#include "core/crypto/StringCrypto.h"

#include "core/util/TextUtil.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>

namespace quillby {
namespace {

// AES block size in bytes; both the padding in EncryptString and the framing check in
// DecryptString round to it.
constexpr size_t kBlock = 16;
constexpr size_t kLengthBytes = 8;

// Throws for any keySize outside 0..2. RunCipher calls this before MakeKey, so a bad size never
// shapes a key.
const EVP_CIPHER* CipherFor(int keySize)
{
    switch (keySize) {
    case 0:
        return EVP_aes_128_ecb();
    case 1:
        return EVP_aes_192_ecb();
    case 2:
        return EVP_aes_256_ecb();
    default:
        throw std::invalid_argument("key size must be 0, 1 or 2");
    }
}

// The key text's bytes in a zero-filled key of the cipher's size, cut when longer.
std::string MakeKey(const std::string& key, int keySize)
{
    // 16 + 8 * keySize gives 16, 24 or 32 bytes; the key "abc" with keySize 0 becomes "abc"
    // followed by 13 zero bytes, and a longer key text is cut to the size.
    std::string bytes(static_cast<size_t>(16 + 8 * keySize), '\0');
    std::copy_n(key.begin(), std::min(key.size(), bytes.size()), bytes.begin());
    return bytes;
}

struct CipherContextDeleter {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

// ECB over whole blocks, no padding: `data` must be a whole number of blocks.
std::string RunCipher(const std::string& data, const std::string& key, int keySize, bool encrypt)
{
    const EVP_CIPHER* cipher = CipherFor(keySize);
    const std::string keyBytes = MakeKey(key, keySize);
    std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter> ctx(EVP_CIPHER_CTX_new());
    if (!ctx)
        throw std::runtime_error("cannot create a cipher context");
    const auto* keyPtr = reinterpret_cast<const unsigned char*>(keyBytes.data());
    if (EVP_CipherInit_ex(ctx.get(), cipher, nullptr, keyPtr, nullptr, encrypt ? 1 : 0) != 1)
        throw std::runtime_error("cannot initialise the cipher");
    // With padding off, input that is not a whole number of blocks makes EVP_CipherFinal_ex fail,
    // which throws "cipher failure".
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    // Leaves one spare block of room, because EVP_CipherUpdate may write up to a block beyond the
    // input length.
    std::string out(data.size() + kBlock, '\0');
    int written = 0;
    int finalWritten = 0;
    auto* outPtr = reinterpret_cast<unsigned char*>(out.data());
    if (EVP_CipherUpdate(ctx.get(), outPtr, &written, reinterpret_cast<const unsigned char*>(data.data()),
                         static_cast<int>(data.size())) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), outPtr + written, &finalWritten) != 1)
        throw std::runtime_error("cipher failure");
    // Cuts the buffer to the byte count OpenSSL reported, which equals data's size for whole
    // blocks.
    out.resize(static_cast<size_t>(written + finalWritten));
    return out;
}

}  // namespace

std::string EncryptString(const std::string& text, const std::string& key, int keySize)
{
    std::string bytes(kLengthBytes, '\0');
    const uint64_t length = text.size();
    // Little-endian: a 5-byte text stores 05 followed by seven zero bytes.
    for (size_t i = 0; i < kLengthBytes; ++i)
        bytes[i] = static_cast<char>((length >> (8 * i)) & 0xFF);
    // Empty text yields only the 8 length bytes (16 hex digits), which DecryptString then refuses
    // as too short.
    if (!text.empty()) {
        std::string padded = text;
        // Rounds up to whole blocks: 5 bytes become 16, 16 stay 16 and 17 become 32, so "hello"
        // yields 8 + 16 = 24 bytes, or 48 hex digits.
        padded.resize((text.size() + kBlock - 1) / kBlock * kBlock, '\0');
        bytes += RunCipher(padded, key, keySize, true);
    }
    return BytesToHex(bytes);
}

std::string DecryptString(const std::string& hexText, const std::string& key, int keySize)
{
    const std::string bytes = HexToBytes(hexText);
    if (bytes.size() <= kLengthBytes || (bytes.size() - kLengthBytes) % kBlock != 0)
        throw std::invalid_argument("Invalid buffer size for decryption");
    // The stored length is not used to cut the result: the caller strips the zero fill.
    return RunCipher(bytes.substr(kLengthBytes), key, keySize, false);
}

std::string BytesToHex(const std::string& bytes)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (unsigned char b : bytes) {
        hex.push_back(kDigits[b >> 4]);
        hex.push_back(kDigits[b & 0x0F]);
    }
    return hex;
}

std::string HexToBytes(const std::string& hexText)
{
    std::string bytes;
    bytes.reserve((hexText.size() + 1) / 2);
    // With odd-length input, the last single digit becomes a byte of its own, so "ABC" gives 0xAB
    // and 0x0C.
    for (size_t i = 0; i < hexText.size(); i += 2) {
        int value = 0;
        for (size_t j = i; j < std::min(i + 2, hexText.size()); ++j) {
            const int digit = HexValue(hexText[j]);
            if (digit < 0)
                throw std::invalid_argument("'" + hexText.substr(i, 2) + "' is not a valid hexadecimal value");
            value = value * 16 + digit;
        }
        bytes.push_back(static_cast<char>(value));
    }
    return bytes;
}

void StripNulChars(std::string& text)
{
    std::erase(text, '\0');
}

std::string Base64Encode(const std::string& bytes)
{
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    // Each group of three bytes gives four characters, taking its 24 bits six at a time.
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t n = (uint32_t(uint8_t(bytes[i])) << 16) | (uint32_t(uint8_t(bytes[i + 1])) << 8) |
            uint32_t(uint8_t(bytes[i + 2]));
        out.push_back(kAlphabet[(n >> 18) & 63]);
        out.push_back(kAlphabet[(n >> 12) & 63]);
        out.push_back(kAlphabet[(n >> 6) & 63]);
        out.push_back(kAlphabet[n & 63]);
    }
    const size_t rest = bytes.size() - i;
    // A one-byte tail gives two characters and "==", and a two-byte tail gives three characters
    // and "=". So 4 input bytes produce 8 characters.
    if (rest > 0) {
        uint32_t n = uint32_t(uint8_t(bytes[i])) << 16;
        if (rest == 2)
            n |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        out.push_back(kAlphabet[(n >> 18) & 63]);
        out.push_back(kAlphabet[(n >> 12) & 63]);
        out.push_back(rest == 2 ? kAlphabet[(n >> 6) & 63] : '=');
        out.push_back('=');
    }
    return out;
}

}  // namespace quillby
