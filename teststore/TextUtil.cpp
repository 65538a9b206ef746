/*
 * Text and encoding helpers for the store: Base64, MD5 and random hex, UTF-8 checks with CP874
 * fallback, the store's date formats, and HTML and URL escaping. ParsePayload and JsonText work as
 * a pair. ParsePayload turns every byte that is not part of a valid UTF-8 sequence into the
 * private-use code point U+F700 plus that byte, so the JSON parser accepts the text. JsonText then
 * maps those code points back to the original bytes. Utf8SequenceLength is the single validity
 * check used by both the escaping and IsValidUtf8.
 */
#include "teststore/TextUtil.h"

#include <nlohmann/json.hpp>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <iconv.h>

#include <chrono>
#include <ctime>
#include <stdexcept>

namespace quillby::teststore {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Bytes that are not UTF-8 travel through the JSON parser as U+F700 + byte.
constexpr unsigned kByteEscapeBase = 0xF700;

// Writes the three-byte UTF-8 form only. That is enough for the escape range U+F700..U+F7FF this
// file uses; for example, byte 0xA1 becomes U+F7A1, which is EF 9E A1.
std::string EncodeCodePoint(unsigned cp)
{
    std::string out;
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
    return out;
}

// Length of the valid UTF-8 sequence at i, or 0.
size_t Utf8SequenceLength(std::string_view s, size_t i)
{
    // The lead byte decides the length and gives the high bits of the code point. Each
    // continuation byte adds six bits.
    const auto c = static_cast<unsigned char>(s[i]);
    size_t n = 0;
    unsigned cp = 0;
    if (c < 0x80)
        return 1;
    if ((c & 0xE0) == 0xC0) {
        n = 2;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4;
        cp = c & 0x07;
    } else
        return 0;
    // A sequence cut off by the end of the text counts as invalid rather than being read past the
    // end.
    if (i + n > s.size())
        return 0;
    for (size_t k = 1; k < n; ++k) {
        const auto cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms (C0 80 decodes to 0 in two bytes), surrogates (ED A0 80 is U+D800) and values
    // above U+10FFFF are all rejected, just as a lone continuation byte is.
    if ((n == 2 && cp < 0x80) || (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

// Valid sequences are copied unchanged and only offending bytes are replaced, one at a time. The
// result is always valid UTF-8.
std::string EscapeStrayBytes(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t n = Utf8SequenceLength(text, i);
        if (n == 0) {
            out += EncodeCodePoint(kByteEscapeBase + static_cast<unsigned char>(text[i]));
            ++i;
        } else {
            out.append(text, i, n);
            i += n;
        }
    }
    return out;
}

// Reverses EscapeStrayBytes. Any three-byte sequence decoding to U+F700..U+F7FF collapses to one
// byte, including one that was already in the payload as a real character.
std::string RestoreStrayBytes(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The test i + 2 < size makes sure both following bytes exist before they are read.
        if (c == 0xEF && i + 2 < text.size()) {
            const unsigned cp = ((c & 0x0F) << 12) | ((static_cast<unsigned char>(text[i + 1]) & 0x3F) << 6) |
                (static_cast<unsigned char>(text[i + 2]) & 0x3F);
            if (cp >= kByteEscapeBase && cp < kByteEscapeBase + 0x100) {
                out += static_cast<char>(cp - kByteEscapeBase);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

}  // namespace

// Standard Base64 with '=' padding. For example, "M" encodes as "TQ==" and "Ma" as "TWE=". Whole
// three-byte groups go through the loop and a one- or two-byte tail is handled after it.
std::string Base64Encode(std::string_view bytes)
{
    std::string out;
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
            (static_cast<unsigned char>(bytes[i + 1]) << 8) | static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    if (i < bytes.size()) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        // With two tail bytes the third character is real and only the last one is '='. With one
        // tail byte both are '='.
        out += i + 1 < bytes.size() ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<std::string> Base64Decode(std::string_view text)
{
    // Any length that is not a multiple of four is refused, so unpadded input such as "TWE" fails.
    if (text.size() % 4 != 0)
        return std::nullopt;
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z')
            return c - 'A';
        if (c >= 'a' && c <= 'z')
            return c - 'a' + 26;
        if (c >= '0' && c <= '9')
            return c - '0' + 52;
        if (c == '+')
            return 62;
        if (c == '/')
            return 63;
        return -1;
    };
    std::string out;
    for (size_t i = 0; i < text.size(); i += 4) {
        int v[4];
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text[i + k];
            // '=' is accepted only in the final group and only in its last two positions. "A==="
            // fails at position one, and "AB=C" fails because a character follows padding.
            if (c == '=' && i + 4 == text.size() && k >= 2) {
                v[k] = 0;
                ++pad;
                continue;
            }
            if (pad > 0)
                return std::nullopt;
            v[k] = value(c);
            if (v[k] < 0)
                return std::nullopt;
        }
        const unsigned n = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
        out += static_cast<char>((n >> 16) & 0xFF);
        // Padding lowers the output: one '=' drops the last byte of the group and two drop the
        // last two. So "TWE=" gives 2 bytes.
        if (pad < 2)
            out += static_cast<char>((n >> 8) & 0xFF);
        if (pad < 1)
            out += static_cast<char>(n & 0xFF);
    }
    return out;
}

// EVP_Digest with MD5 yields 16 bytes, so the result is always 32 lower-case hex characters. A
// failing digest throws rather than returning a partial string.
std::string Md5Hex(std::string_view bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr) != 1)
        throw std::runtime_error("MD5 failed");
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < length; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

// Produces two hex characters per random byte, so RandomHex(4) is 8 characters. It throws when
// OpenSSL cannot supply the bytes.
std::string RandomHex(size_t bytes)
{
    std::string raw(bytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(bytes)) != 1)
        throw std::runtime_error("no random bytes");
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (char c : raw) {
        out += hex[static_cast<unsigned char>(c) >> 4];
        out += hex[static_cast<unsigned char>(c) & 15];
    }
    return out;
}

bool IsValidUtf8(std::string_view bytes)
{
    for (size_t i = 0; i < bytes.size();) {
        const size_t n = Utf8SequenceLength(bytes, i);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

// Valid UTF-8 is returned as is, so text that is already UTF-8 is never converted a second time.
// If iconv cannot open the CP874 converter, the bytes come back unchanged.
std::string ToUtf8(std::string_view bytes)
{
    if (IsValidUtf8(bytes))
        return std::string(bytes);
    iconv_t cd = iconv_open("UTF-8", "CP874");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::string(bytes);
    // A single-byte input character becomes at most three UTF-8 bytes, as does the replacement, so
    // four bytes per input plus slack cannot run out.
    std::string out(bytes.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char* o = out.data();
    size_t outLeft = out.size();
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &o, &outLeft) == static_cast<size_t>(-1)) {
            // A byte with no CP874 meaning: keep a replacement character and go on.
            ++in;
            --inLeft;
            const char repl[] = "\xEF\xBF\xBD";
            for (char c : std::string_view(repl, 3)) {
                *o++ = c;
                --outLeft;
            }
        }
    }
    iconv_close(cd);
    // outLeft is what iconv did not fill, so trimming it leaves exactly the converted bytes.
    out.resize(out.size() - outLeft);
    return out;
}

// Only ASCII A–Z change. Bytes of other scripts pass through untouched.
std::string ToLower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// An empty string is not a number here, and only ASCII 0–9 count, so signs, spaces and dots fail.
bool IsDigits(std::string_view text)
{
    if (text.empty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Uses localtime_r, so the result depends on the host's time zone.
std::string StoreDateTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local);
    return buffer;
}

// Whole seconds in UTC followed by three millisecond digits and 'Z'. The milliseconds are the
// remainder of the epoch count, so they always fall in 0–999.
std::string IsoTimeUtc()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc {};
    gmtime_r(&seconds, &utc);
    char buffer[40];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S", &utc);
    char out[48];
    std::snprintf(out, sizeof out, "%s.%03dZ", buffer, static_cast<int>(ms));
    return out;
}

nlohmann::json ParsePayload(const std::string& text)
{
    // Throws what nlohmann's parser throws on invalid JSON. Stray bytes alone never cause a
    // failure because they were escaped first.
    return nlohmann::json::parse(EscapeStrayBytes(text));
}

// A non-object, a missing member and an explicit null all give "". Numbers and booleans come back
// in their dumped form, such as 42 or true. Arrays and objects come back as their JSON text with
// stray bytes restored.
std::string JsonText(const nlohmann::json& object, const char* name)
{
    if (!object.is_object())
        return {};
    auto it = object.find(name);
    if (it == object.end() || it->is_null())
        return {};
    if (it->is_string())
        return RestoreStrayBytes(it->get<std::string>());
    if (it->is_number_integer() || it->is_number_unsigned() || it->is_number_float() || it->is_boolean())
        return it->dump();
    return RestoreStrayBytes(it->dump());
}

std::string StoreJson(const nlohmann::ordered_json& value)
{
    const std::string dumped = value.dump(-1, ' ', true, nlohmann::ordered_json::error_handler_t::replace);
    std::string out;
    out.reserve(dumped.size() + dumped.size() / 16);
    for (char c : dumped) {
        // '/' can only occur inside JSON strings, so putting a backslash before each one keeps the
        // output valid JSON.
        if (c == '/')
            out += '\\';
        out += c;
    }
    return out;
}

// Escapes the five characters that matter inside HTML text and inside quoted attributes, single
// quotes included.
std::string HtmlEscape(std::string_view text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Keeps only RFC 3986 unreserved characters and percent-encodes every other byte in upper-case
// hex. A space becomes "%20", never "+", so "a b" becomes "a%20b".
std::string UrlEncode(std::string_view text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace quillby::teststore
