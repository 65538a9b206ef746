#pragma once

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <locale.h>
#include <stdlib.h>

#include "core/util/TextUtil.h"

namespace quillby {

// A JSON text read in one pass as a stream of events, for replies too large to build a tree of.
// It accepts and rejects exactly the texts nlohmann::json's parser does (a UTF-8 byte order mark
// first is skipped, a NUL byte after the value ends the text; strings must be valid UTF-8 with paired surrogate escapes; a number too large
// for an integer reads as a double, and one too large for a double is an error), and calls the
// same handler members as its SAX interface, so a handler serves both:
//   null(), boolean(bool), number_integer(std::int64_t), number_unsigned(std::uint64_t),
//   number_float(double, const std::string& token), string(std::string&), key(std::string&),
//   start_object(std::size_t), end_object(), start_array(std::size_t), end_array()
// each returning false to stop the reading. Nesting is kept on the heap, so no depth overflows
// the stack. False when the text is not JSON or the handler stopped.
template <typename Handler>
bool ReadJsonEvents(std::string_view text, Handler& handler);

namespace json_events_detail {

constexpr std::size_t kUnknownSize = static_cast<std::size_t>(-1);

inline bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

inline void AppendUtf8(std::string& out, std::uint32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

class Cursor {
public:
    explicit Cursor(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) { }

    bool AtEnd() const { return p_ == end_; }
    char Peek() const { return *p_; }
    void Skip() { ++p_; }
    void SkipSpace()
    {
        while (p_ != end_ && IsSpace(*p_))
            ++p_;
    }
    bool Take(std::string_view word)
    {
        if (static_cast<std::size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word)
            return false;
        p_ += word.size();
        return true;
    }

    // A string whose opening quote is next; its text decoded into `out`.
    bool String(std::string& out)
    {
        out.clear();
        ++p_;
        const char* run = p_;
        for (;;) {
            while (p_ != end_ && static_cast<unsigned char>(*p_) >= 0x20 && static_cast<unsigned char>(*p_) < 0x80 &&
                   *p_ != '"' && *p_ != '\\')
                ++p_;
            if (p_ == end_)
                return false;
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                out.append(run, p_);
                ++p_;
                return true;
            }
            if (c < 0x20)
                return false;
            if (c >= 0x80) {
                if (!Utf8Sequence())
                    return false;
                continue;
            }
            out.append(run, p_);
            ++p_;
            if (!Escape(out))
                return false;
            run = p_;
        }
    }

    // A number starting here, handed to the handler as nlohmann's parser hands it.
    template <typename Handler>
    bool Number(Handler& handler)
    {
        const char* start = p_;
        bool integer = true;
        const bool negative = *p_ == '-';
        if (negative)
            ++p_;
        if (p_ == end_)
            return false;
        if (*p_ == '0') {
            ++p_;
        } else if (*p_ >= '1' && *p_ <= '9') {
            SkipDigits();
        } else {
            return false;
        }
        if (p_ != end_ && *p_ == '.') {
            integer = false;
            ++p_;
            if (!SkipDigits())
                return false;
        }
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            integer = false;
            ++p_;
            if (p_ != end_ && (*p_ == '+' || *p_ == '-'))
                ++p_;
            if (!SkipDigits())
                return false;
        }
        if (integer) {
            if (negative) {
                std::int64_t value = 0;
                if (std::from_chars(start, p_, value).ec == std::errc())
                    return handler.number_integer(value);
            } else {
                std::uint64_t value = 0;
                if (std::from_chars(start, p_, value).ec == std::errc())
                    return handler.number_unsigned(value);
            }
        }
        // As strtod reads it in the C locale: a magnitude too small is zero, one too large no number.
        static const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", nullptr);
        std::string token(start, p_);
        const double value = strtod_l(token.c_str(), nullptr, cLocale);
        if (!std::isfinite(value))
            return false;
        return handler.number_float(value, token);
    }

private:
    bool SkipDigits()
    {
        const char* from = p_;
        while (p_ != end_ && *p_ >= '0' && *p_ <= '9')
            ++p_;
        return p_ != from;
    }

    bool Continuation(unsigned char low = 0x80, unsigned char high = 0xBF)
    {
        if (p_ == end_)
            return false;
        const auto c = static_cast<unsigned char>(*p_);
        if (c < low || c > high)
            return false;
        ++p_;
        return true;
    }

    // One multi-byte UTF-8 character, its first byte next (the ranges of RFC 3629).
    bool Utf8Sequence()
    {
        const auto c = static_cast<unsigned char>(*p_++);
        if (c >= 0xC2 && c <= 0xDF)
            return Continuation();
        if (c == 0xE0)
            return Continuation(0xA0, 0xBF) && Continuation();
        if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF)
            return Continuation() && Continuation();
        if (c == 0xED)
            return Continuation(0x80, 0x9F) && Continuation();
        if (c == 0xF0)
            return Continuation(0x90, 0xBF) && Continuation() && Continuation();
        if (c >= 0xF1 && c <= 0xF3)
            return Continuation() && Continuation() && Continuation();
        if (c == 0xF4)
            return Continuation(0x80, 0x8F) && Continuation() && Continuation();
        return false;
    }

    // Four hex digits after "\u"; -1 when they are not.
    long Hex4()
    {
        if (end_ - p_ < 4)
            return -1;
        long value = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = HexValue(*p_++);
            if (digit < 0)
                return -1;
            value = value * 16 + digit;
        }
        return value;
    }

    // The escape after a backslash.
    bool Escape(std::string& out)
    {
        if (p_ == end_)
            return false;
        switch (*p_++) {
        case '"':
            out.push_back('"');
            return true;
        case '\\':
            out.push_back('\\');
            return true;
        case '/':
            out.push_back('/');
            return true;
        case 'b':
            out.push_back('\b');
            return true;
        case 'f':
            out.push_back('\f');
            return true;
        case 'n':
            out.push_back('\n');
            return true;
        case 'r':
            out.push_back('\r');
            return true;
        case 't':
            out.push_back('\t');
            return true;
        case 'u':
            break;
        default:
            return false;
        }
        const long first = Hex4();
        if (first < 0 || (first >= 0xDC00 && first <= 0xDFFF))
            return false;
        if (first < 0xD800 || first > 0xDBFF) {
            AppendUtf8(out, static_cast<std::uint32_t>(first));
            return true;
        }
        // A high surrogate stands only before a low one.
        if (!Take("\\u"))
            return false;
        const long second = Hex4();
        if (second < 0xDC00 || second > 0xDFFF)
            return false;
        AppendUtf8(out, static_cast<std::uint32_t>(0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00)));
        return true;
    }

    const char* p_;
    const char* end_;
};

}  // namespace json_events_detail

template <typename Handler>
bool ReadJsonEvents(std::string_view text, Handler& handler)
{
    using namespace json_events_detail;
    Cursor in(text);
    in.Take("\xEF\xBB\xBF");
    std::vector<bool> open;  // the containers the reading is in, true for an object
    std::string text_;
    for (;;) {
        // A value.
        in.SkipSpace();
        if (in.AtEnd())
            return false;
        bool ended = true;  // a whole value was read (not the start of a container)
        switch (in.Peek()) {
        case '{':
            in.Skip();
            if (!handler.start_object(kUnknownSize))
                return false;
            in.SkipSpace();
            if (!in.AtEnd() && in.Peek() == '}') {
                in.Skip();
                if (!handler.end_object())
                    return false;
            } else {
                open.push_back(true);
                ended = false;
            }
            break;
        case '[':
            in.Skip();
            if (!handler.start_array(kUnknownSize))
                return false;
            in.SkipSpace();
            if (!in.AtEnd() && in.Peek() == ']') {
                in.Skip();
                if (!handler.end_array())
                    return false;
            } else {
                open.push_back(false);
                ended = false;
            }
            break;
        case '"': {
            std::string value;
            if (!in.String(value) || !handler.string(value))
                return false;
            break;
        }
        case 't':
            if (!in.Take("true") || !handler.boolean(true))
                return false;
            break;
        case 'f':
            if (!in.Take("false") || !handler.boolean(false))
                return false;
            break;
        case 'n':
            if (!in.Take("null") || !handler.null())
                return false;
            break;
        default:
            if ((in.Peek() < '0' || in.Peek() > '9') && in.Peek() != '-')
                return false;
            if (!in.Number(handler))
                return false;
            break;
        }
        // What follows the value: the next member or entry, or the ends of containers.
        bool needKey = !ended && open.back();
        while (ended) {
            in.SkipSpace();
            if (open.empty())
                return in.AtEnd() || in.Peek() == '\0';  // nlohmann's reading ends at a NUL byte
            if (in.AtEnd())
                return false;
            const char c = in.Peek();
            in.Skip();
            if (c == ',') {
                needKey = open.back();
                break;
            }
            if (c != (open.back() ? '}' : ']'))
                return false;
            if (!(open.back() ? handler.end_object() : handler.end_array()))
                return false;
            open.pop_back();
        }
        if (needKey) {
            in.SkipSpace();
            if (in.AtEnd() || in.Peek() != '"' || !in.String(text_) || !handler.key(text_))
                return false;
            in.SkipSpace();
            if (in.AtEnd() || in.Peek() != ':')
                return false;
            in.Skip();
        }
    }
}

}  // namespace quillby
