#include "core/crypto/Md5.h"

#include <algorithm>
#include <cstring>

namespace quillby {
namespace {

constexpr uint32_t RotateLeft(uint32_t x, int n)
{
    return (x << n) | (x >> (32 - n));
}

constexpr std::array<uint32_t, 64> kSines = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

constexpr std::array<int, 16> kShifts = {7, 12, 17, 22, 5, 9, 14, 20, 4, 11, 16, 23, 6, 10, 15, 21};

// One 64-byte block folded into `state` (RFC 1321, section 3.4).
void Compress(std::array<uint32_t, 4>& state, const uint8_t* block)
{
    uint32_t x[16];
    for (int i = 0; i < 16; ++i) {
        x[i] = uint32_t(block[i * 4]) | (uint32_t(block[i * 4 + 1]) << 8) | (uint32_t(block[i * 4 + 2]) << 16) |
            (uint32_t(block[i * 4 + 3]) << 24);
    }
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        int g;
        const int round = i / 16;
        if (round == 0) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (round == 1) {
            f = (b & d) | (c & ~d);
            g = (5 * i + 1) % 16;
        } else if (round == 2) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        const uint32_t rotated = RotateLeft(a + f + kSines[i] + x[g], kShifts[round * 4 + i % 4]);
        a = d;
        d = c;
        c = b;
        b = b + rotated;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

}  // namespace

TMD5::TMD5()
{
    Init();
}

void TMD5::Init()
{
    state_ = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    bitCount_ = {0, 0};
    bufferFill_ = 0;
    digestStale_ = true;
}

void TMD5::Transform(const uint8_t* block)
{
    Compress(state_, block);
}

void TMD5::Update(const void* bytes, size_t length)
{
    if (length == 0)
        return;
    const auto* in = static_cast<const uint8_t*>(bytes);
    const uint64_t bits = static_cast<uint64_t>(length) << 3;
    const uint32_t low = bitCount_[0] + static_cast<uint32_t>(bits);
    bitCount_[1] += static_cast<uint32_t>(bits >> 32) + (low < bitCount_[0] ? 1u : 0u);
    bitCount_[0] = low;
    digestStale_ = true;

    if (bufferFill_ > 0) {
        const size_t take = std::min<size_t>(64 - bufferFill_, length);
        std::memcpy(buffer_.data() + bufferFill_, in, take);
        bufferFill_ += static_cast<uint32_t>(take);
        in += take;
        length -= take;
        if (bufferFill_ < 64)
            return;
        Transform(buffer_.data());
        bufferFill_ = 0;
    }
    while (length >= 64) {
        Transform(in);
        in += 64;
        length -= 64;
    }
    std::memcpy(buffer_.data(), in, length);
    bufferFill_ = static_cast<uint32_t>(length);
}

void TMD5::UpdateString(const std::string& bytes)
{
    Update(bytes.data(), bytes.size());
}

std::array<uint8_t, 16> TMD5::Final()
{
    if (digestStale_) {
        // Finish a copy so that the running state can take more input afterwards.
        std::array<uint32_t, 4> state = state_;
        std::array<uint8_t, 128> tail {};
        std::memcpy(tail.data(), buffer_.data(), bufferFill_);
        tail[bufferFill_] = 0x80;
        const size_t tailLength = bufferFill_ < 56 ? 64 : 128;
        for (int i = 0; i < 4; ++i) {
            tail[tailLength - 8 + i] = static_cast<uint8_t>(bitCount_[0] >> (8 * i));
            tail[tailLength - 4 + i] = static_cast<uint8_t>(bitCount_[1] >> (8 * i));
        }
        Compress(state, tail.data());
        if (tailLength == 128)
            Compress(state, tail.data() + 64);
        digest_ = state;
        digestStale_ = false;
    }
    std::array<uint8_t, 16> out {};
    for (int i = 0; i < 16; ++i)
        out[i] = static_cast<uint8_t>(digest_[i / 4] >> (8 * (i % 4)));
    return out;
}

std::string TMD5::HexDigest()
{
    static const char kDigits[] = "0123456789ABCDEF";
    const auto bytes = Final();
    std::string hex;
    hex.reserve(32);
    for (uint8_t b : bytes) {
        hex.push_back(kDigits[b >> 4]);
        hex.push_back(kDigits[b & 0x0F]);
    }
    return hex;
}

std::string MD5String(const std::string& bytes)
{
    TMD5 md5;
    md5.UpdateString(bytes);
    return md5.HexDigest();
}

}  // namespace quillby
