/*
 * Checks the stored sign-in credential. EncryptCredential must equal EncryptString over the device
 * id, user and secret joined, keyed by the device id with 2 as the last argument.
 * DecryptCredential must return the secret only for the same device and user, and nothing for
 * empty, placeholder, cut, padded, altered or foreign input.
 */
#include <gtest/gtest.h>

#include "core/crypto/StringCrypto.h"
#include "core/state/StoredCredential.h"

#include <string>

namespace quillby {
namespace {

// Two well-formed 32-character lower-case hex device ids, so the foreign-machine case fails on the
// key and not on format.
const std::string kDevice = "0123456789abcdef0123456789abcdef";
const std::string kOtherDevice = "fedcba9876543210fedcba9876543210";

TEST(StoredCredential, RoundTripsForEveryLength)
{
    // Secrets that end inside a block and on a block boundary come back alike.
    for (const std::string user : {"alice", "a", "ผู้ใช้ไทย", ""}) {
        for (size_t length = 0; length <= 40; ++length) {
            std::string secret;
            for (size_t i = 0; i < length; ++i)
                secret.push_back(static_cast<char>('a' + i % 26));
            const std::string stored = EncryptCredential(kDevice, user, secret);
            EXPECT_EQ(stored, EncryptString(kDevice + user + secret, kDevice, 2));
            const auto back = DecryptCredential(stored, kDevice, user);
            ASSERT_TRUE(back.has_value()) << user << " " << length;
            EXPECT_EQ(*back, secret);
        }
    }
}

TEST(StoredCredential, AnythingDoubtfulMeansNobodySignedIn)
{
    const std::string stored = EncryptCredential(kDevice, "alice", "token-1234567890");
    std::string flippedLength = stored;
    // Each flip swaps one character for another valid one, in the leading length digit, at offset
    // 20 and three from the end. Only the content changes, never the format.
    flippedLength[0] = flippedLength[0] == '0' ? '1' : '0';
    std::string flippedFirstBlock = stored;
    flippedFirstBlock[20] = flippedFirstBlock[20] == 'A' ? 'B' : 'A';
    std::string flippedLastBlock = stored;
    flippedLastBlock[stored.size() - 3] = flippedLastBlock[stored.size() - 3] == 'A' ? 'B' : 'A';

    const struct {
        const char* what;
        std::string value;
        std::string device;
        std::string user;
    } cases[] = {
        {"empty", "", kDevice, "alice"},
        {"No Token", "No Token", kDevice, "alice"},
        {"not hexadecimal", std::string(stored.size(), 'Z'), kDevice, "alice"},
        {"lower-case garbage", "No token at all, really", kDevice, "alice"},
        {"length only", stored.substr(0, 16), kDevice, "alice"},
        {"cut by a block", stored.substr(0, stored.size() - 32), kDevice, "alice"},
        {"cut by a digit", stored.substr(0, stored.size() - 1), kDevice, "alice"},
        {"one byte longer", stored + "00", kDevice, "alice"},
        {"a block longer", stored + std::string(32, '0'), kDevice, "alice"},
        {"altered length", flippedLength, kDevice, "alice"},
        {"altered first block", flippedFirstBlock, kDevice, "alice"},
        {"altered last block", flippedLastBlock, kDevice, "alice"},
        {"another machine", stored, kOtherDevice, "alice"},
        {"another user", stored, kDevice, "bob"},
        {"empty key", stored, "", "alice"},
    };
    // Every case must yield no value, so a caller treats it as nobody signed in rather than
    // reading a partial secret.
    for (const auto& c : cases)
        EXPECT_FALSE(DecryptCredential(c.value, c.device, c.user).has_value()) << c.what;

    // An empty value and the literal "No Token" both mean signed out; a real stored credential
    // does not.
    EXPECT_TRUE(IsNoToken(""));
    EXPECT_TRUE(IsNoToken("No Token"));
    EXPECT_FALSE(IsNoToken(stored));
}

}  // namespace
}  // namespace quillby
