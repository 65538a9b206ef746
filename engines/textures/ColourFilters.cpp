#include "engines/textures/ColourFilters.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace quillby {

namespace {

// Four pixels at a time: the filters are passes over megabytes of page, and whole registers
// keep them near the memory's pace.
using Lanes = std::uint32_t __attribute__((vector_size(16)));
constexpr std::size_t kLanes = 4;

// 255 - v of the first three bytes is an exclusive or with 0xFF; alpha (the high byte of a
// little-endian word) stays.
void NightSpan(std::uint8_t* p, std::size_t count)
{
    std::size_t i = 0;
    for (; i + kLanes <= count; i += kLanes, p += 4 * kLanes) {
        Lanes words;
        std::memcpy(&words, p, sizeof words);
        words ^= 0x00FFFFFFu;
        std::memcpy(p, &words, sizeof words);
    }
    for (; i < count; ++i, p += 4) {
        std::uint32_t word;
        std::memcpy(&word, p, 4);
        word ^= 0x00FFFFFFu;
        std::memcpy(p, &word, 4);
    }
}

// True when every lane of a comparison's result is set.
bool AllSet(Lanes mask)
{
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    std::memcpy(&low, &mask, sizeof low);
    std::memcpy(&high, reinterpret_cast<const char*>(&mask) + sizeof low, sizeof high);
    return (low & high) == ~std::uint64_t {0};
}

// Rounds to the nearest whole number, halves to even (the FPU's default rounding mode).
std::uint8_t RoundHalfEven(double v)
{
    return static_cast<std::uint8_t>(std::nearbyint(v));
}

// L per pixel, from tables of each byte's share. Summing in the same order as the formula (b2
// term, then b1, then b0) keeps the doubles identical to the direct computation.
const std::array<std::array<double, 256>, 3>& LuminanceTables()
{
    static const auto tables = [] {
        std::array<std::array<double, 256>, 3> t {};
        for (int v = 0; v < 256; ++v) {
            t[0][static_cast<std::size_t>(v)] = 0.2126 * v;
            t[1][static_cast<std::size_t>(v)] = 0.7152 * v;
            t[2][static_cast<std::size_t>(v)] = 0.0722 * v;
        }
        return t;
    }();
    return tables;
}

// The three result bytes (alpha byte 0) of a pixel of luminance `l`.
std::uint32_t SepiaOf(double l)
{
    return static_cast<std::uint32_t>(RoundHalfEven(l * 245 / 255)) |
        static_cast<std::uint32_t>(RoundHalfEven(l * 239 / 255)) << 8 |
        static_cast<std::uint32_t>(RoundHalfEven(l * 220 / 255)) << 16;
}

// The result for every grey, from the same sums as any other pixel: black text's smoothed edges
// are greys, and a page of text has them on every line.
const std::array<std::uint32_t, 256>& GreySepia()
{
    static const auto greys = [] {
        const auto& t = LuminanceTables();
        std::array<std::uint32_t, 256> g {};
        for (std::size_t v = 0; v < 256; ++v)
            g[v] = SepiaOf(t[0][v] + t[1][v] + t[2][v]);
        return g;
    }();
    return greys;
}

#if defined(__SSE2__)
// The grey table's bytes by multiplication, four pixels at a time with no memory read: byte k of
// grey g is ((256 g + bias k) * factor k) >> 24, which rounds g * 245 / 255, g * 239 / 255 and
// g * 220 / 255 as the table does for every g (none of them lies within 1/510 of a half, far
// more than the table's error). The constants were searched for; GreysByProduct checks them
// against the table once, and the table serves if they ever disagree.
__m128i GreysOfFour(__m128i words)
{
    // Per pixel two 16-bit lanes: the low one makes the first byte, the high one the third; a
    // second product makes the middle byte.
    const __m128i biasFirstThird = _mm_set1_epi32(136 | 151 << 16);
    const __m128i factorFirstThird = _mm_set1_epi32(static_cast<int>(62962u | 56537u << 16));
    const __m128i biasMiddle = _mm_set1_epi32(136);
    const __m128i factorMiddle = _mm_set1_epi32(61424);
    const __m128i g = _mm_and_si128(words, _mm_set1_epi32(0xFF));
    const __m128i x = _mm_slli_epi16(_mm_or_si128(g, _mm_slli_epi32(g, 16)), 8);
    const __m128i firstThird = _mm_srli_epi16(_mm_mulhi_epu16(_mm_add_epi16(x, biasFirstThird), factorFirstThird), 8);
    const __m128i middle = _mm_srli_epi16(_mm_mulhi_epu16(_mm_add_epi16(x, biasMiddle), factorMiddle), 8);
    return _mm_or_si128(_mm_or_si128(firstThird, _mm_and_si128(_mm_slli_epi32(middle, 8), _mm_set1_epi32(0xFF00))),
                        _mm_and_si128(words, _mm_set1_epi32(static_cast<int>(0xFF000000u))));
}

// Per pixel, zero when it is a grey (its first three bytes equal).
__m128i GreyDifferences(__m128i words)
{
    return _mm_and_si128(_mm_xor_si128(words, _mm_srli_epi32(words, 8)), _mm_set1_epi32(0xFFFF));
}

bool AllZero(__m128i differences)
{
    return _mm_movemask_epi8(_mm_cmpeq_epi32(differences, _mm_setzero_si128())) == 0xFFFF;
}

bool GreysByProduct()
{
    static const bool same = [] {
        const auto& greys = GreySepia();
        for (std::uint32_t g = 0; g < 256; g += kLanes) {
            alignas(16) std::uint32_t words[kLanes];
            for (std::uint32_t k = 0; k < kLanes; ++k)
                words[k] = (g + k) * 0x010101u;
            _mm_store_si128(reinterpret_cast<__m128i*>(words),
                            GreysOfFour(_mm_load_si128(reinterpret_cast<const __m128i*>(words))));
            for (std::uint32_t k = 0; k < kLanes; ++k)
                if (words[k] != greys[g + k])
                    return false;
        }
        return true;
    }();
    return same;
}
#endif

#if defined(__x86_64__)
// The same eight pixels at a time, for processors that have AVX2 (most of those the program runs
// on): chosen when the program runs, so the program still runs on any x86-64.
#define QUILLBY_AVX2 __attribute__((target("avx2")))

QUILLBY_AVX2 __m256i GreysOfEight(__m256i words)
{
    const __m256i biasFirstThird = _mm256_set1_epi32(136 | 151 << 16);
    const __m256i factorFirstThird = _mm256_set1_epi32(static_cast<int>(62962u | 56537u << 16));
    const __m256i biasMiddle = _mm256_set1_epi32(136);
    const __m256i factorMiddle = _mm256_set1_epi32(61424);
    const __m256i g = _mm256_and_si256(words, _mm256_set1_epi32(0xFF));
    const __m256i x = _mm256_slli_epi16(_mm256_or_si256(g, _mm256_slli_epi32(g, 16)), 8);
    const __m256i firstThird =
        _mm256_srli_epi16(_mm256_mulhi_epu16(_mm256_add_epi16(x, biasFirstThird), factorFirstThird), 8);
    const __m256i middle = _mm256_srli_epi16(_mm256_mulhi_epu16(_mm256_add_epi16(x, biasMiddle), factorMiddle), 8);
    return _mm256_or_si256(
        _mm256_or_si256(firstThird, _mm256_and_si256(_mm256_slli_epi32(middle, 8), _mm256_set1_epi32(0xFF00))),
        _mm256_and_si256(words, _mm256_set1_epi32(static_cast<int>(0xFF000000u))));
}

QUILLBY_AVX2 __m256i GreyDifferences(__m256i words)
{
    return _mm256_and_si256(_mm256_xor_si256(words, _mm256_srli_epi32(words, 8)), _mm256_set1_epi32(0xFFFF));
}

QUILLBY_AVX2 bool AllZero(__m256i differences)
{
    return _mm256_movemask_epi8(_mm256_cmpeq_epi32(differences, _mm256_setzero_si256())) == -1;
}

QUILLBY_AVX2 __m256i Load(const std::uint8_t* at)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

QUILLBY_AVX2 void Store(std::uint8_t* at, __m256i words)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), words);
}

QUILLBY_AVX2 bool EightGreysMatchTheTable()
{
    const auto& greys = GreySepia();
    for (std::uint32_t g = 0; g < 256; g += 8) {
        alignas(32) std::uint32_t words[8];
        for (std::uint32_t k = 0; k < 8; ++k)
            words[k] = (g + k) * 0x010101u;
        Store(reinterpret_cast<std::uint8_t*>(words), GreysOfEight(Load(reinterpret_cast<const std::uint8_t*>(words))));
        for (std::uint32_t k = 0; k < 8; ++k)
            if (words[k] != greys[g + k])
                return false;
    }
    return true;
}

// True when this processor has AVX2 and its products give the table's bytes for every grey.
bool EightAtATime()
{
    static const bool usable = __builtin_cpu_supports("avx2") && EightGreysMatchTheTable();
    return usable;
}

QUILLBY_AVX2 void Stream(std::uint8_t* at, __m256i words)
{
    _mm256_stream_si256(reinterpret_cast<__m256i*>(at), words);
}

// Eight opaque pixels from the 24 bytes at `rgb` (32 read): their words 0-3 and 3-6 spread over
// the two halves of the register, each half shuffled to four pixels.
QUILLBY_AVX2 __m256i ExpandEight(const std::uint8_t* rgb)
{
    const __m256i spread = _mm256_setr_epi32(0, 1, 2, 3, 3, 4, 5, 6);
    const __m256i shuffle = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 0, 1, 2, -1, 3, 4, 5,
                                             -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m256i words = _mm256_permutevar8x32_epi32(Load(rgb), spread);
    return _mm256_or_si256(_mm256_shuffle_epi8(words, shuffle), _mm256_set1_epi32(static_cast<int>(0xFF000000u)));
}

QUILLBY_AVX2 std::size_t ExpandEights(const std::uint8_t* rgb, std::uint8_t* rgba, std::size_t count)
{
    std::size_t i = 0;
    // The last read ends 8 bytes past its pixels: it stops short of the end of the row.
    for (; i + 11 <= count; i += 8)
        Store(rgba + 4 * i, ExpandEight(rgb + 3 * i));
    return i;
}

// Pixels are streamed in groups of 32, whole cache lines; the group's last read ends 8 bytes past
// its pixels.
constexpr std::size_t kGroup = 32;
constexpr std::size_t kGroupReach = kGroup + 3;

// Opaque pixels from 3-byte ones in whole groups, streamed to a line-aligned `out`, inverted for
// night; returns how many.
QUILLBY_AVX2 std::size_t ExpandGroups(const std::uint8_t* rgb, std::uint8_t* out, std::size_t count, bool invert)
{
    const __m256i flip = _mm256_set1_epi32(invert ? 0x00FFFFFF : 0);
    std::size_t i = 0;
    for (; i + kGroupReach <= count; i += kGroup, rgb += 3 * kGroup, out += 4 * kGroup)
        for (std::size_t k = 0; k < kGroup; k += 8)
            Stream(out + 4 * k, _mm256_xor_si256(ExpandEight(rgb + 3 * k), flip));
    return i;
}

// Opaque pixels from greys in whole groups, streamed to a line-aligned `out`: as they are for day,
// inverted for night, by the grey products for sepia; returns how many.
QUILLBY_AVX2 std::size_t ExpandGreyGroups(const std::uint8_t* grey, std::uint8_t* out, std::size_t count,
                                          int colourMode, std::uint32_t paperWord)
{
    // Eight greys in each half of the register, each half spreading four of them to pixels.
    const __m256i spread = _mm256_setr_epi8(0, 0, 0, -1, 1, 1, 1, -1, 2, 2, 2, -1, 3, 3, 3, -1, 4, 4, 4, -1, 5, 5, 5,
                                            -1, 6, 6, 6, -1, 7, 7, 7, -1);
    const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const __m256i flip = _mm256_set1_epi32(colourMode == kNightColours ? 0x00FFFFFF : 0);
    const __m256i paper = _mm256_set1_epi32(static_cast<int>(paperWord));
    const __m256i ones = _mm256_set1_epi32(-1);
    const bool sepia = colourMode != kDayColours && colourMode != kNightColours;
    std::size_t i = 0;
    for (; i + kGroup <= count; i += kGroup, grey += kGroup, out += 4 * kGroup) {
        // Paper, most of a page of text, is one word in any mode.
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(Load(grey), ones)) == -1) {
            for (std::size_t k = 0; k < kGroup; k += 8)
                Stream(out + 4 * k, paper);
            continue;
        }
        for (std::size_t k = 0; k < kGroup; k += 8) {
            long long eight = 0;
            std::memcpy(&eight, grey + k, sizeof eight);
            const __m256i words = _mm256_or_si256(_mm256_shuffle_epi8(_mm256_set1_epi64x(eight), spread), alpha);
            Stream(out + 4 * k, sepia ? GreysOfEight(words) : _mm256_xor_si256(words, flip));
        }
    }
    return i;
}

bool HasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// Pixels from `at` (4-byte aligned) to the next cache line.
std::size_t PixelsToLine(const std::uint8_t* at)
{
    return ((64 - (reinterpret_cast<std::uintptr_t>(at) & 63)) & 63) / 4;
}
#endif

// Pages are mostly runs of a few colours: the filter remembers the last pixel and recent results,
// across all the rows of a page.
class SepiaFilter {
public:
#if defined(__x86_64__)
    // Opaque sepia pixels from 3-byte ones in whole groups, streamed to a line-aligned `out`;
    // returns how many. Paper and greys are computed in the registers; a group with a colour is
    // filtered in a small buffer first.
    QUILLBY_AVX2 std::size_t ExpandGroups(const std::uint8_t* rgb, std::uint8_t* out, std::size_t count)
    {
        const __m256i paper = _mm256_set1_epi32(static_cast<int>(greys_[255] | 0xFF000000u));
        const __m256i ones = _mm256_set1_epi32(-1);
        std::size_t i = 0;
        for (; i + kGroupReach <= count; i += kGroup, rgb += 3 * kGroup, out += 4 * kGroup) {
            const __m256i w0 = ExpandEight(rgb), w1 = ExpandEight(rgb + 24), w2 = ExpandEight(rgb + 48),
                          w3 = ExpandEight(rgb + 72);
            const __m256i all = _mm256_and_si256(_mm256_and_si256(w0, w1), _mm256_and_si256(w2, w3));
            if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(all, ones)) == -1) {
                Stream(out, paper);
                Stream(out + 32, paper);
                Stream(out + 64, paper);
                Stream(out + 96, paper);
            } else if (AllZero(_mm256_or_si256(_mm256_or_si256(GreyDifferences(w0), GreyDifferences(w1)),
                                               _mm256_or_si256(GreyDifferences(w2), GreyDifferences(w3))))) {
                Stream(out, GreysOfEight(w0));
                Stream(out + 32, GreysOfEight(w1));
                Stream(out + 64, GreysOfEight(w2));
                Stream(out + 96, GreysOfEight(w3));
            } else {
                alignas(32) std::uint8_t group[128];
                Store(group, w0);
                Store(group + 32, w1);
                Store(group + 64, w2);
                Store(group + 96, w3);
                Apply(group, 32);
                for (int k = 0; k < 128; k += 32)
                    Stream(out + k, Load(group + k));
            }
        }
        return i;
    }
#endif

    void Apply(std::uint8_t* p, std::size_t count)
    {
        const std::uint32_t paper = greys_[255];
        std::size_t i = 0;
#if defined(__x86_64__)
        if (eightAtATime_) {
            i = ApplyEights(p, count);
            p += 4 * i;
        }
#endif
#if defined(__SSE2__)
        if (byProduct_) {
            const std::size_t done = ApplyVectors(p, count - i);
            i += done;
            p += 4 * done;
        }
#endif
        // Sixteen pixels of white paper (most of a page of text) at a time.
        for (; i + 4 * kLanes <= count; i += 4 * kLanes, p += 16 * kLanes) {
            Lanes words[4];
            std::memcpy(words, p, sizeof words);
            const Lanes all = words[0] & words[1] & words[2] & words[3];
            if (AllSet((all & 0x00FFFFFFu) == 0x00FFFFFFu)) {
                for (Lanes& w : words)
                    w = (w & 0xFF000000u) | paper;
                std::memcpy(p, words, sizeof words);
            } else {
                for (std::size_t k = 0; k < 4; ++k)
                    ApplyLanes(p + 4 * kLanes * k);
            }
        }
        for (; i + kLanes <= count; i += kLanes, p += 4 * kLanes)
            ApplyLanes(p);
        for (; i < count; ++i, p += 4)
            ApplyOne(p);
    }

private:
#if defined(__x86_64__)
    // As ApplyVectors, in whole groups of eight.
    QUILLBY_AVX2 std::size_t ApplyEights(std::uint8_t* p, std::size_t count)
    {
        const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
        const __m256i paper = _mm256_set1_epi32(static_cast<int>(greys_[255]));
        const __m256i ones = _mm256_set1_epi32(-1);
        std::size_t i = 0;
        for (; i + 32 <= count; i += 32, p += 128) {
            const __m256i w0 = Load(p), w1 = Load(p + 32), w2 = Load(p + 64), w3 = Load(p + 96);
            const __m256i all =
                _mm256_or_si256(_mm256_and_si256(_mm256_and_si256(w0, w1), _mm256_and_si256(w2, w3)), alpha);
            if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(all, ones)) == -1) {
                Store(p, _mm256_or_si256(_mm256_and_si256(w0, alpha), paper));
                Store(p + 32, _mm256_or_si256(_mm256_and_si256(w1, alpha), paper));
                Store(p + 64, _mm256_or_si256(_mm256_and_si256(w2, alpha), paper));
                Store(p + 96, _mm256_or_si256(_mm256_and_si256(w3, alpha), paper));
            } else if (AllZero(_mm256_or_si256(_mm256_or_si256(GreyDifferences(w0), GreyDifferences(w1)),
                                               _mm256_or_si256(GreyDifferences(w2), GreyDifferences(w3))))) {
                Store(p, GreysOfEight(w0));
                Store(p + 32, GreysOfEight(w1));
                Store(p + 64, GreysOfEight(w2));
                Store(p + 96, GreysOfEight(w3));
            } else {
                for (std::uint8_t* at = p; at < p + 128; at += 32) {
                    const __m256i words = Load(at);
                    if (AllZero(GreyDifferences(words))) {
                        Store(at, GreysOfEight(words));
                    } else {
                        for (std::size_t k = 0; k < 8; ++k)
                            ApplyOne(at + 4 * k);
                    }
                }
            }
        }
        return i;
    }
#endif
#if defined(__SSE2__)
    // The pixels in whole groups of four; returns how many. Each group of greys is computed at
    // once, a group with a colour pixel by pixel.
    std::size_t ApplyVectors(std::uint8_t* p, std::size_t count)
    {
        const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
        const __m128i paper = _mm_set1_epi32(static_cast<int>(greys_[255]));
        const __m128i ones = _mm_set1_epi32(-1);
        auto load = [](const std::uint8_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
        auto store = [](std::uint8_t* at, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(at), v); };
        auto four = [&](std::uint8_t* at, __m128i words) {
            if (AllZero(GreyDifferences(words))) {
                store(at, GreysOfFour(words));
            } else {
                for (std::size_t k = 0; k < kLanes; ++k)
                    ApplyOne(at + 4 * k);
            }
        };
        std::size_t i = 0;
        // Sixteen pixels of white paper (most of a page of text) at a time.
        for (; i + 4 * kLanes <= count; i += 4 * kLanes, p += 16 * kLanes) {
            const __m128i w0 = load(p), w1 = load(p + 16), w2 = load(p + 32), w3 = load(p + 48);
            const __m128i all = _mm_or_si128(_mm_and_si128(_mm_and_si128(w0, w1), _mm_and_si128(w2, w3)), alpha);
            if (_mm_movemask_epi8(_mm_cmpeq_epi8(all, ones)) == 0xFFFF) {
                store(p, _mm_or_si128(_mm_and_si128(w0, alpha), paper));
                store(p + 16, _mm_or_si128(_mm_and_si128(w1, alpha), paper));
                store(p + 32, _mm_or_si128(_mm_and_si128(w2, alpha), paper));
                store(p + 48, _mm_or_si128(_mm_and_si128(w3, alpha), paper));
            } else if (AllZero(_mm_or_si128(_mm_or_si128(GreyDifferences(w0), GreyDifferences(w1)),
                                            _mm_or_si128(GreyDifferences(w2), GreyDifferences(w3))))) {
                // Sixteen greys (black text and its smoothed edges) without a branch per pixel.
                store(p, GreysOfFour(w0));
                store(p + 16, GreysOfFour(w1));
                store(p + 32, GreysOfFour(w2));
                store(p + 48, GreysOfFour(w3));
            } else {
                four(p, w0);
                four(p + 16, w1);
                four(p + 32, w2);
                four(p + 48, w3);
            }
        }
        for (; i + kLanes <= count; i += kLanes, p += 4 * kLanes)
            four(p, load(p));
        return i;
    }
#endif

    void ApplyLanes(std::uint8_t* p)
    {
        Lanes words;
        std::memcpy(&words, p, sizeof words);
        const Lanes keys = words & 0x00FFFFFFu;
        // Four greys (black text and its smoothed edges) at once, with no branch per pixel.
        if (AllSet(((keys ^ (keys >> 8)) & 0xFFFFu) == 0u)) {
            words = (words & 0xFF000000u) | LookUp(keys);
            std::memcpy(p, &words, sizeof words);
        } else {
            for (std::size_t k = 0; k < kLanes; ++k)
                ApplyOne(p + 4 * k);
        }
    }

    Lanes LookUp(Lanes keys) const
    {
        const std::uint32_t* greys = greys_.data();
        return Lanes {greys[keys[0] & 0xFFu], greys[keys[1] & 0xFFu], greys[keys[2] & 0xFFu], greys[keys[3] & 0xFFu]};
    }

    void ApplyOne(std::uint8_t* p)
    {
        std::uint32_t word;
        std::memcpy(&word, p, 4);
        const std::uint32_t key = word & 0x00FFFFFFu;
        if (key != lastKey_) {
            lastKey_ = key;
            if (p[0] == p[1] && p[1] == p[2]) {
                lastOut_ = greys_[p[0]];
            } else {
                Memo& slot = memo_[(key ^ (key >> 10) ^ (key >> 20)) & 1023];
                if (slot.key != key) {
                    slot.key = key;
                    slot.out = SepiaOf(tables_[0][p[2]] + tables_[1][p[1]] + tables_[2][p[0]]);
                }
                lastOut_ = slot.out;
            }
        }
        word = (word & 0xFF000000u) | lastOut_;
        std::memcpy(p, &word, 4);
    }

    struct Memo {
        std::uint32_t key = 0xFFFFFFFF;  // never a key: keys have a zero top byte
        std::uint32_t out = 0;  // the three result bytes, alpha byte 0
    };
    const std::array<std::array<double, 256>, 3>& tables_ = LuminanceTables();
    const std::array<std::uint32_t, 256>& greys_ = GreySepia();
#if defined(__SSE2__)
    const bool byProduct_ = GreysByProduct();
#endif
#if defined(__x86_64__)
    const bool eightAtATime_ = EightAtATime();
#endif
    std::array<Memo, 1024> memo_ {};
    std::uint32_t lastKey_ = 0xFFFFFFFF;
    std::uint32_t lastOut_ = 0;
};

}  // namespace

// One colour mode's filter over any number of spans.
class ColourFilter {
public:
    explicit ColourFilter(int colourMode) : colourMode_(colourMode) { }

    void Apply(std::uint8_t* p, std::size_t count)
    {
        if (colourMode_ == kDayColours)
            return;
        if (colourMode_ == kNightColours)
            NightSpan(p, count);
        else
            sepia_.Apply(p, count);
    }

    // Opaque pixels in the mode's colours from `count` 3-byte ones. The whole cache lines of `out`
    // are written with streaming stores: the texture's rows are not read again here, and writing
    // them past the caches saves reading each line in first.
    void ExpandStreamed(const std::uint8_t* rgb, std::uint8_t* out, std::size_t count)
    {
        std::size_t i = 0;
#if defined(__x86_64__)
        if (Groups() && (reinterpret_cast<std::uintptr_t>(out) & 3) == 0) {
            i = std::min(count, PixelsToLine(out));
            ExpandFew(rgb, out, i);
            i += colourMode_ == kDayColours || colourMode_ == kNightColours
                ? ExpandGroups(rgb + 3 * i, out + 4 * i, count - i, colourMode_ == kNightColours)
                : sepia_.ExpandGroups(rgb + 3 * i, out + 4 * i, count - i);
        }
#endif
        for (; i < count; i += kFew)
            ExpandFew(rgb + 3 * i, out + 4 * i, std::min(kFew, count - i));
    }

    // The same from `count` greys, each written as its R G B pixel would be.
    void ExpandGreysStreamed(const std::uint8_t* grey, std::uint8_t* out, std::size_t count)
    {
        std::size_t i = 0;
#if defined(__x86_64__)
        if (Groups() && (reinterpret_cast<std::uintptr_t>(out) & 3) == 0) {
            for (const std::size_t lead = std::min(count, PixelsToLine(out)); i < lead; ++i)
                std::memcpy(out + 4 * i, &greyPixels_[grey[i]], 4);
            i += ExpandGreyGroups(grey + i, out + 4 * i, count - i, colourMode_, greyPixels_[255]);
        }
#endif
        for (; i < count; ++i)
            std::memcpy(out + 4 * i, &greyPixels_[grey[i]], 4);
    }

private:
    static constexpr std::size_t kFew = 64;

#if defined(__x86_64__)
    // Whole groups of pixels at once need AVX2; sepia's groups compute greys by products, which
    // must match the table.
    bool Groups() const
    {
        return colourMode_ == kDayColours || colourMode_ == kNightColours ? HasAvx2() : EightAtATime();
    }
#endif

    // Each grey's opaque pixel in the mode's colours, as the filter makes it.
    std::array<std::uint32_t, 256> GreyPixels()
    {
        std::array<std::uint32_t, 256> pixels {};
        for (std::uint32_t g = 0; g < 256; ++g) {
            std::uint32_t word = g * 0x010101u | 0xFF000000u;
            Apply(reinterpret_cast<std::uint8_t*>(&word), 1);
            pixels[g] = word;
        }
        return pixels;
    }

    // Up to kFew pixels expanded and filtered in a buffer of our own, then copied: filtered in
    // place, they would be read back from texture rows not in the cache, and wait for them.
    void ExpandFew(const std::uint8_t* rgb, std::uint8_t* out, std::size_t count)
    {
        std::uint8_t few[4 * kFew];
        ExpandRgb(rgb, few, count);
        Apply(few, count);
        std::memcpy(out, few, 4 * count);
    }

    int colourMode_;
    SepiaFilter sepia_;
    std::array<std::uint32_t, 256> greyPixels_ = GreyPixels();
};

void ExpandRgb(const std::uint8_t* rgb, std::uint8_t* rgba, std::size_t count)
{
    std::size_t i = 0;
#if defined(__x86_64__)
    if (HasAvx2())
        i = ExpandEights(rgb, rgba, count);
#endif
    for (; i < count; ++i) {
        rgba[4 * i] = rgb[3 * i];
        rgba[4 * i + 1] = rgb[3 * i + 1];
        rgba[4 * i + 2] = rgb[3 * i + 2];
        rgba[4 * i + 3] = 255;
    }
}

void ApplyNightColours(Bitmap32& bitmap)
{
    NightSpan(bitmap.pixels.data(), bitmap.pixels.size() / 4);
}

void ApplySepia(Bitmap32& bitmap)
{
    SepiaFilter().Apply(bitmap.pixels.data(), bitmap.pixels.size() / 4);
}

void ApplyColourMode(Bitmap32& bitmap, int colourMode)
{
    ColourFilter(colourMode).Apply(bitmap.pixels.data(), bitmap.pixels.size() / 4);
}

class TextureColourPass::Filter : public ColourFilter {
public:
    using ColourFilter::ColourFilter;
};

TextureColourPass::TextureColourPass(Bitmap32& texture, int pageWidth, int pageHeight, int colourMode)
    : texture_(texture), pageWidth_(std::min(pageWidth, texture.width)),
      pageHeight_(std::min(pageHeight, texture.height)), filter_(std::make_unique<Filter>(colourMode))
{
    std::uint8_t white[4] = {255, 255, 255, 255};
    ColourFilter(colourMode).Apply(white, 1);
    std::memcpy(&white_, white, 4);
    // A buffer recycled from a page no larger, filtered in the same mode, already holds this
    // white everywhere outside the new page: the renderer drew inside the page only. Only the
    // page is filtered then, which saves writing most of a large texture again for every page.
    const KnownPadding& known = texture.padding;
    paddingHolds_ =
        known.width >= 0 && known.colour == white_ && pageWidth_ >= known.width && pageHeight_ >= known.height;
    if (!paddingHolds_) {
        // One row of filtered white, copied over everything outside the page.
        fill_.resize(texture.RowBytes());
        for (std::size_t x = 0; x < fill_.size(); x += 4)
            std::memcpy(fill_.data() + x, white, 4);
    }
    texture.padding = {};
}

TextureColourPass::~TextureColourPass() = default;

template <class Write>
void TextureColourPass::EachRow(int top, int rows, Write&& write)
{
    const int end = std::min(top + rows, pageHeight_);
    const std::size_t pageBytes = static_cast<std::size_t>(pageWidth_) * 4;
    for (int y = std::max(top, 0); y < end; ++y) {
        std::uint8_t* row = texture_.Row(y);
        write(static_cast<std::size_t>(y - top), row);
        if (!paddingHolds_)
            std::memcpy(row + pageBytes, fill_.data(), fill_.size() - pageBytes);
    }
}

void TextureColourPass::Rows(int top, int rows)
{
    EachRow(top, rows,
            [this](std::size_t, std::uint8_t* row) { filter_->Apply(row, static_cast<std::size_t>(pageWidth_)); });
}

void TextureColourPass::RgbRows(int top, int rows, const std::uint8_t* rgb, std::size_t stride)
{
    EachRow(top, rows, [&](std::size_t band, std::uint8_t* row) {
        filter_->ExpandStreamed(rgb + stride * band, row, static_cast<std::size_t>(pageWidth_));
    });
    // Streaming stores are ordered with the others only after a fence: the texture is handed to
    // another thread.
    StreamedRowsDone();
}

void TextureColourPass::GreyRows(int top, int rows, const std::uint8_t* grey, std::size_t stride)
{
    EachRow(top, rows, [&](std::size_t band, std::uint8_t* row) {
        filter_->ExpandGreysStreamed(grey + stride * band, row, static_cast<std::size_t>(pageWidth_));
    });
    StreamedRowsDone();
}

void TextureColourPass::StreamedRowsDone()
{
#if defined(__SSE2__)
    _mm_sfence();
#endif
}

void TextureColourPass::Finish()
{
    if (!paddingHolds_)
        for (int y = pageHeight_; y < texture_.height; ++y)
            std::memcpy(texture_.Row(y), fill_.data(), fill_.size());
    texture_.padding = {pageWidth_, pageHeight_, white_};
}

void ApplyColourModeToTexture(Bitmap32& texture, int pageWidth, int pageHeight, int colourMode)
{
    TextureColourPass pass(texture, pageWidth, pageHeight, colourMode);
    pass.Rows(0, pageHeight);
    pass.Finish();
}

}  // namespace quillby
