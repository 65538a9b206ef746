/*
 * Tests the string encryption helpers and the hex and Base64 text helpers around them. The cipher
 * text is hex: 16 digits hold the plain length as eight bytes, low byte first, then 32 digits
 * follow for each 16-byte block, with the last block padded with zero bytes. DecryptString returns
 * the padded blocks, so a caller runs StripNulChars to get the text back. keySize chooses how much
 * of the key is read, and a short key is filled with zero bytes.
 */
#include <gtest/gtest.h>

#include "core/crypto/StringCrypto.h"

#include <stdexcept>
#include <string>

namespace quillby {
namespace {

const std::string kKey = "0123456789abcdef0123456789abcdef";

TEST(StringCrypto, KnownCipherText)
{
    // Pins the exact output for one text, key and key size, so any change in layout or cipher
    // shows; the first 16 digits hold the length 5.
    EXPECT_EQ(EncryptString("hello", kKey, 2), "050000000000000011177DEA3777287204C2DE6387AB13A2");
}

TEST(StringCrypto, LayoutAndRoundTrip)
{
    for (int keySize : {0, 1, 2}) {
        for (size_t length : {0u, 1u, 15u, 16u, 17u, 32u, 100u}) {
            std::string text;
            for (size_t i = 0; i < length; ++i)
                text.push_back(static_cast<char>('A' + i % 26));
            const std::string hex = EncryptString(text, kKey, keySize);
            // The block count rounds up: 15 or 16 bytes need 1 block, and 17 need 2.
            const size_t blocks = (length + 15) / 16;
            ASSERT_EQ(hex.size(), 16 + 32 * blocks) << length;
            EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos);
            char lengthHex[17];
            // Builds the expected length field, low byte and then the next byte. For example,
            // length 100 gives "6400000000000000"; the other six bytes are zero for every length
            // used here.
            std::snprintf(lengthHex, sizeof lengthHex, "%02X%02X%02X%02X%02X%02X%02X%02X", unsigned(length & 0xFF),
                          unsigned((length >> 8) & 0xFF), 0u, 0u, 0u, 0u, 0u, 0u);
            EXPECT_EQ(hex.substr(0, 16), lengthHex);
            // An empty text gives the length field and no blocks, and decrypting that is refused.
            if (length == 0) {
                EXPECT_EQ(hex, "0000000000000000");
                EXPECT_THROW(DecryptString(hex, kKey, keySize), std::invalid_argument);
                continue;
            }
            std::string plain = DecryptString(hex, kKey, keySize);
            ASSERT_EQ(plain.size(), 16 * blocks);
            EXPECT_EQ(plain.substr(0, length), text);
            // The padding after the text is zero bytes up to the end of the block; for example, 17
            // bytes of text leave 15 zero bytes.
            EXPECT_EQ(plain.substr(length), std::string(16 * blocks - length, '\0'));
            StripNulChars(plain);
            EXPECT_EQ(plain, text);
        }
    }
    // 17 is 0x11, written low byte first.
    EXPECT_EQ(EncryptString(std::string(17, 'x'), kKey, 2).substr(0, 16), "1100000000000000");
}

TEST(StringCrypto, KeyIsZeroFilledAndCut)
{
    // A one-character key and the same key followed by zero bytes encrypt alike, so a short key is
    // zero-filled.
    EXPECT_EQ(EncryptString("secret", "A", 2), EncryptString("secret", std::string("A\0\0", 3), 2));
    // Key size 2 reads 32 bytes of key, so anything after them is ignored.
    EXPECT_EQ(EncryptString("secret", kKey + "tail", 2), EncryptString("secret", kKey, 2));
    // Key size 0 reads only the first 16 bytes of the key.
    EXPECT_EQ(EncryptString("secret", kKey, 0), EncryptString("secret", kKey.substr(0, 16), 0));
    EXPECT_NE(EncryptString("secret", kKey, 2), EncryptString("secret", kKey, 0));
    // A wrong key decrypts to other bytes, without an error.
    const std::string hex = EncryptString("secret", kKey, 2);
    // Decryption does not check the key, so only the content comes out different.
    EXPECT_NE(DecryptString(hex, "another key", 2).substr(0, 6), "secret");
}

TEST(StringCrypto, MalformedCipherTextThrows)
{
    const std::string good = EncryptString("hello", kKey, 2);
    for (const std::string& bad : {
             std::string(""),  // no blocks
             good.substr(0, 16),  // length only
             good.substr(0, good.size() - 2),  // a block cut short
             good + "00",  // one byte too many
             good.substr(0, 20) + "ZZ" + good.substr(22),  // not hexadecimal
             good.substr(0, good.size() - 1) + "g",
         }) {
        // Each case breaks the layout in one way: too short, not a whole number of blocks, or a
        // character that is not a hex digit. Every one throws.
        EXPECT_THROW(DecryptString(bad, kKey, 2), std::invalid_argument) << bad;
    }
}

TEST(HexText, BytesToHexAndBack)
{
    EXPECT_EQ(BytesToHex(std::string("\x00\x01\xAB\xFF", 4)), "0001ABFF");
    EXPECT_EQ(BytesToHex(""), "");
    EXPECT_EQ(HexToBytes("0001abFF"), std::string("\x00\x01\xAB\xFF", 4));
    // A last single digit is one byte on its own.
    EXPECT_EQ(HexToBytes("ABC"), std::string("\xAB\x0C", 2));
    EXPECT_EQ(HexToBytes("7"), std::string("\x07", 1));
    EXPECT_EQ(HexToBytes(""), "");
    // Signs, spaces, a "0x" prefix and a non-ASCII byte are all refused rather than skipped.
    for (const char* bad : {"0G", "G", "12 4", "-1", "0x12", "1\xE0"})
        EXPECT_THROW(HexToBytes(bad), std::invalid_argument) << bad;
}

TEST(HexText, StripNulChars)
{
    // Zero bytes are removed wherever they are, not only at the end.
    std::string text("\0a\0\0b\0", 6);
    StripNulChars(text);
    EXPECT_EQ(text, "ab");
}

TEST(Base64, Rfc4648Vectors)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\xFF\xFE\x00", 3), "//4A"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(Base64Encode(bytes), text);
}

}  // namespace
}  // namespace quillby
