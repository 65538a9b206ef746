/*
 * Checks ReadJsonEvents against nlohmann's SAX parser by having both drive a Recorder, which turns
 * each event into a short token. A Reading pairs acceptance with those tokens, so one EXPECT_EQ
 * compares whole results. One test feeds hand-picked valid and broken texts, and another reads
 * sample replies mutated at random. A third reads very deep nesting, and the last shows that a
 * handler returning false ends the reading. For a refused text only the refusal is compared,
 * because the events recorded before the failure are dropped.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/ws/JsonEvents.h"

namespace quillby {
namespace {

using Json = nlohmann::json;

// Writes down every event as text, so two readers of the same text can be compared.
struct Recorder {
    // One token per event, each followed by a space; reading "[1]" leaves "[ i1 ] ".
    std::string events;

    bool null() { return Add("null"); }
    bool boolean(bool value) { return Add(value ? "true" : "false"); }
    // Signed and unsigned get different prefixes, so a number landing in the other callback shows
    // as a difference, as 9223372036854775808 would.
    bool number_integer(Json::number_integer_t value) { return Add("i" + std::to_string(value)); }
    bool number_unsigned(Json::number_unsigned_t value) { return Add("u" + std::to_string(value)); }
    bool number_float(Json::number_float_t value, const Json::string_t& token)
    {
        // Both the value and the raw token are kept; "-2.50" records as "f-2.5<-2.50> ", so
        // readers must agree on the text as well as the number.
        return Add("f" + Json(value).dump() + "<" + token + ">");
    }
    bool string(Json::string_t& value) { return Add("s\"" + value + "\""); }
    bool binary(Json::binary_t&) { return Add("binary"); }
    bool key(Json::string_t& name) { return Add("k\"" + name + "\""); }
    bool start_object(std::size_t) { return Add("{"); }
    bool end_object() { return Add("}"); }
    bool start_array(std::size_t) { return Add("["); }
    bool end_array() { return Add("]"); }
    // Returning false stops the parse, so a syntax error shows only as a refused Reading, never as
    // events.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

    bool Add(const std::string& event)
    {
        events += event;
        events += ' ';
        return true;
    }
};

// Whether a reader accepted the text and, when it did, its events.
struct Reading {
    bool accepted = false;
    std::string events;

    // Defaulted equality compares acceptance and events together.
    bool operator==(const Reading&) const = default;
};

// Lets gtest print a Reading readably in failure messages.
void PrintTo(const Reading& reading, std::ostream* out)
{
    *out << (reading.accepted ? "accepted: " + reading.events : std::string("refused"));
}

Reading Theirs(const std::string& text)
{
    Recorder recorder;
    // With the default input format, so the text is read as JSON.
    const bool accepted = Json::sax_parse(text, &recorder);
    // Events of a refused text are dropped for both readers alike.
    return {accepted, accepted ? recorder.events : std::string()};
}

Reading Ours(const std::string& text)
{
    Recorder recorder;
    const bool accepted = ReadJsonEvents(text, recorder);
    return {accepted, accepted ? recorder.events : std::string()};
}

TEST(JsonEvents, AcceptsAndReadsWhatNlohmannDoes)
{
    const std::vector<std::string> texts = {
        // Structure.
        "{}", "[]", " { } ", "{\"a\":1}", "{\"a\":{\"b\":[1,[2,{}],[]]},\"a\":\"again\"}", "[1,2,3]", "1", "\"x\"",
        "true", "false", "null", " \t\r\n[ 1 , 2 ]\n", "{\"a\":1,}", "[1,]", "[,1]", "{,}", "{\"a\"}", "{\"a\":}",
        "{\"a\" 1}", "{1:2}", "[1 2]", "[1]]", "[[1]", "{\"a\":1}}", "{\"a\":1} x", "{\"a\":1}{}", "", "   ", "[", "{",
        "]", "}", ":", ",", "{\"a\":1,\"b\"", "[\"unterminated]",
        // Closed by the wrong bracket, or by something else.
        "[1}", "{\"a\":1]", "[\"x\"E", "[true)", "[[1]}", "{\"a\":[1}}", "{\"a\":{}]", "[{\"a\":1]]", "{\"a\":[1]]",
        // Literals.
        "[tru]", "[truex]", "[nul]", "[null,false,true]", "[True]", "[NULL]",
        // Numbers.
        "[0]", "[-0]", "[01]", "[-01]", "[1.]", "[.5]", "[-]", "[+1]", "[1e]", "[1e+]", "[1E-2]", "[1.5e3]", "[-2.50]",
        "[9223372036854775807]", "[9223372036854775808]", "[-9223372036854775808]", "[-9223372036854775809]",
        "[18446744073709551615]", "[18446744073709551616]", "[1e308]", "[1e309]", "[-1e400]", "[1e-400]",
        "[123456789012345678901234567890]", "[0.1]", "[2.5]", "[1e2]", "[0e0]", "[-0.0]", "[1x]", "[0x10]",
        "[Infinity]", "[NaN]",
        // Strings and escapes.
        R"(["a\"b\\c\/d\b\f\n\r\t"])", R"(["\u0041\u00e9\u0e09\uffff"])", R"(["\u0000"])", R"(["\ud83d\ude00"])",
        R"(["\ud83d"])", R"(["\ud83dx"])", R"(["\ud83d\u0041"])", R"(["\ude00"])", R"(["\u12"])", R"(["\u12G4"])",
        R"(["\x"])", R"(["\'"])", "[\"tab\there\"]", "[\"nl\nhere\"]", "[\"\x7f\"]", "[\"\\\"]",
        // UTF-8 in strings.
        "[\"หนังสือ\"]", "[\"\xC2\x80\"]", "[\"\xC1\xBF\"]", "[\"\xE0\xA0\x80\"]", "[\"\xE0\x9F\xBF\"]",
        "[\"\xED\x9F\xBF\"]", "[\"\xED\xA0\x80\"]", "[\"\xF0\x90\x80\x80\"]", "[\"\xF0\x8F\xBF\xBF\"]",
        "[\"\xF4\x8F\xBF\xBF\"]", "[\"\xF4\x90\x80\x80\"]", "[\"\xF5\x80\x80\x80\"]", "[\"\x80\"]", "[\"\xC3\"]",
        "[\"\xE0\xA0\"]", "[\"\xFF\"]", "[\xC3\xA9]",
        // A byte order mark, whole or not, and only first.
        "\xEF\xBB\xBF{}", "\xEF\xBB{}", " \xEF\xBB\xBF{}", "\xEF\xBB\xBF",
        // A NUL byte outside a string.
        std::string("[1,\0 2]", 7), std::string("[1]\0", 4), std::string("[1] \0x]", 7), std::string("\0[1]", 4)};
    // PrintToString shows the text with its NUL and non-ASCII bytes escaped, naming which entry
    // failed.
    for (const std::string& text : texts)
        EXPECT_EQ(Ours(text), Theirs(text)) << testing::PrintToString(text);
}

// Texts nobody wrote for the reader: replies mutated at random (a fixed seed, so a failure comes
// again), each an edit or three away from JSON, read by both.
TEST(JsonEvents, ReadsMutatedRepliesAsNlohmannDoes)
{
    const std::vector<std::string> replies = {
        R"({"books":[{"id":"4711","title":"หนังสือ","pages":320,"price":-12.5e2,"free":false,"cover":null}],)"
        R"("next":"a\"b\\c\u0041\ud83d\ude00"})",
        R"([[1,2,[3]],{"a":{"b":[]}},"",0,-0.0,1E+2,true,{}])",
        R"({"a":[{"b":{}},[[]]],"c":"\/\b\f\n\r\t","d":[18446744073709551615,-9223372036854775808]})",
    };
    // JSON's own characters mostly, some bytes of UTF-8 and a NUL.
    const std::string bytes = std::string("{}[]:,\"\\ \t-+.eE019tfnrulas\x01\x7F\xC3\xA9\xED\xF0") + '\0';
    // A fixed seed makes the 5000 mutated texts the same on every run.
    std::mt19937 random(54);
    // Gives a value in [0, bound); bound must not be zero.
    const auto below = [&random](std::size_t bound) { return static_cast<std::size_t>(random() % bound); };
    std::vector<std::string> differing;
    for (int i = 0; i < 5000; ++i) {
        std::string text = replies[below(replies.size())];
        for (std::size_t edits = 1 + below(3); edits > 0; --edits) {
            // Ranges over size + 1 positions, so an insertion may land at the end.
            const std::size_t at = below(text.size() + 1);
            const char byte = bytes[below(bytes.size())];
            // An empty text can only take an insertion, since the other edits index into it.
            switch (text.empty() ? 0 : below(4)) {
            case 0:
                text.insert(at, 1, byte);
                break;
            case 1: {  // a bracket put for another, or any byte for any other
                // Clamps at == size to the last byte.
                char& replaced = text[std::min(at, text.size() - 1)];
                // A bracket becomes a random bracket, possibly itself, which keeps the count of
                // brackets but can mismatch their kind.
                replaced = std::string_view("{}[]").find(replaced) != std::string_view::npos ? "{}[]"[below(4)] : byte;
                break;
            }
            case 2:
                text.erase(std::min(at, text.size() - 1), 1);
                break;
            default: {  // a piece of the text again somewhere in it, brackets and all
                const std::size_t from = below(text.size());
                // from < size and the length is in [1, size - from], so the copied piece is never
                // empty and stays inside the text.
                text.insert(at, text.substr(from, below(text.size() - from) + 1));
                break;
            }
            }
        }
        if (Ours(text) != Theirs(text))
            differing.push_back(text);
    }
    // gtest streams the message only when the check fails, so front() is reached only when the
    // list has an entry.
    EXPECT_TRUE(differing.empty()) << differing.size() << " read otherwise, the first "
                                   << testing::PrintToString(differing.front()) << ": ours "
                                   << testing::PrintToString(Ours(differing.front())) << ", theirs "
                                   << testing::PrintToString(Theirs(differing.front()));
}

TEST(JsonEvents, ReadsADeeplyNestedTextWithoutRecursion)
{
    // 200000 levels would exhaust the stack of a reader that recursed once per bracket.
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    Recorder ours;
    EXPECT_TRUE(ReadJsonEvents(deep, ours));
    // One closing bracket short, so the text must be refused; the reused recorder's events are not
    // looked at.
    EXPECT_FALSE(ReadJsonEvents(std::string(200000, '[') + std::string(199999, ']'), ours));
}

TEST(JsonEvents, AHandlerStopsTheReading)
{
    struct StopAtSecondString : Recorder {
        int strings = 0;
        // The first string makes strings 1 and goes on; the second makes it 2, fails 2 < 2 and
        // stops after recording "b".
        bool string(Json::string_t& value) { return Recorder::string(value) && ++strings < 2; }
    } handler;
    EXPECT_FALSE(ReadJsonEvents(R"(["a","b","c"])", handler));
    EXPECT_EQ(handler.events, "[ s\"a\" s\"b\" ");
}

}  // namespace
}  // namespace quillby
