/*
 * Checks the MD5 wrapper in three ways: against known digests of fixed texts, against itself when
 * the same bytes arrive in uneven pieces, and for how a running TMD5 state behaves across repeated
 * digests and Init. MD5String and HexDigest give the digest as 32 upper-case hexadecimal
 * characters, while Final gives the raw bytes.
 */
#include <gtest/gtest.h>

#include "core/crypto/Md5.h"

#include <string>

namespace quillby {
namespace {

TEST(Md5, Rfc1321SuiteInUpperCase)
{
    const struct {
        std::string text;
        std::string digest;
    } cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "D174AB98D277D9F5A5611C2C9F419D9F"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    // A failing case prints its text in quotes, so an empty text is still visible.
    for (const auto& c : cases)
        EXPECT_EQ(MD5String(c.text), c.digest) << '"' << c.text << '"';
}

TEST(Md5, ChunkingDoesNotChangeTheDigest)
{
    // Lengths around the 56- and 64-byte boundaries of the final block, fed in uneven pieces.
    for (size_t length : {55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 128u, 1000u}) {
        std::string text;
        for (size_t i = 0; i < length; ++i)
            text.push_back(static_cast<char>((i * 37 + 11) & 0xFF));
        TMD5 pieces;
        // Pieces grow as 1, 3, 7, 15, 31 and so on. For length 55 they start at 0, 1, 4, 11 and
        // 26, and the last is cut to 29 bytes, so pieces straddle the block boundaries.
        for (size_t at = 0, step = 1; at < length; at += step, step = step * 2 + 1)
            pieces.Update(text.data() + at, std::min(step, length - at));
        EXPECT_EQ(pieces.HexDigest(), MD5String(text)) << length;
    }
}

TEST(Md5, FinalKeepsTheRunningState)
{
    TMD5 md5;
    md5.UpdateString("a");
    // Taking a digest does not reset the state: the same digest comes twice, and later updates
    // carry on from "a" to give the digest of "abc".
    EXPECT_EQ(md5.HexDigest(), "0CC175B9C0F1B6A831C399E269772661");
    EXPECT_EQ(md5.HexDigest(), "0CC175B9C0F1B6A831C399E269772661");  // again without an update
    md5.UpdateString("bc");
    EXPECT_EQ(md5.HexDigest(), "900150983CD24FB0D6963F7D28E17F72");
    md5.UpdateString("");
    EXPECT_EQ(md5.HexDigest(), "900150983CD24FB0D6963F7D28E17F72");
    md5.Init();
    // Init returns the state to empty, which gives the empty-text digest.
    EXPECT_EQ(md5.HexDigest(), "D41D8CD98F00B204E9800998ECF8427E");

    const auto bytes = MD5String("abc");
    TMD5 raw;
    raw.UpdateString("abc");
    const auto digest = raw.Final();
    // The raw bytes match the first and last hex pairs of the "abc" digest above.
    EXPECT_EQ(digest[0], 0x90);
    EXPECT_EQ(digest[15], 0x72);
    EXPECT_EQ(bytes.size(), 32u);
}

}  // namespace
}  // namespace quillby
