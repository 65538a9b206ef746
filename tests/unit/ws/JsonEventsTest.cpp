#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "core/ws/JsonEvents.h"

namespace quillby {
namespace {

using Json = nlohmann::json;

// Writes down every event as text, so two readers of the same text can be compared.
struct Recorder {
    std::string events;

    bool null() { return Add("null"); }
    bool boolean(bool value) { return Add(value ? "true" : "false"); }
    bool number_integer(Json::number_integer_t value) { return Add("i" + std::to_string(value)); }
    bool number_unsigned(Json::number_unsigned_t value) { return Add("u" + std::to_string(value)); }
    bool number_float(Json::number_float_t value, const Json::string_t& token)
    {
        return Add("f" + Json(value).dump() + "<" + token + ">");
    }
    bool string(Json::string_t& value) { return Add("s\"" + value + "\""); }
    bool binary(Json::binary_t&) { return Add("binary"); }
    bool key(Json::string_t& name) { return Add("k\"" + name + "\""); }
    bool start_object(std::size_t) { return Add("{"); }
    bool end_object() { return Add("}"); }
    bool start_array(std::size_t) { return Add("["); }
    bool end_array() { return Add("]"); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

    bool Add(const std::string& event)
    {
        events += event;
        events += ' ';
        return true;
    }
};

// Whether the text is accepted and, when it is, its events: as nlohmann's parser gives them.
void ExpectAsNlohmann(const std::string& text)
{
    SCOPED_TRACE(testing::PrintToString(text));
    Recorder theirs;
    Recorder ours;
    const bool theirsAccepted = Json::sax_parse(text, &theirs);
    const bool oursAccepted = ReadJsonEvents(text, ours);
    ASSERT_EQ(oursAccepted, theirsAccepted);
    if (theirsAccepted) {
        EXPECT_EQ(ours.events, theirs.events);
    }
}

TEST(JsonEvents, AcceptsAndReadsWhatNlohmannDoes)
{
    const std::vector<std::string> texts = {
        // Structure.
        "{}", "[]", " { } ", "{\"a\":1}", "{\"a\":{\"b\":[1,[2,{}],[]]},\"a\":\"again\"}", "[1,2,3]", "1", "\"x\"",
        "true", "false", "null", " \t\r\n[ 1 , 2 ]\n", "{\"a\":1,}", "[1,]", "[,1]", "{,}", "{\"a\"}", "{\"a\":}",
        "{\"a\" 1}", "{1:2}", "[1 2]", "[1]]", "[[1]", "{\"a\":1}}", "{\"a\":1} x", "{\"a\":1}{}", "", "   ", "[", "{",
        "]", "}", ":", ",", "{\"a\":1,\"b\"", "[\"unterminated]",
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
    for (const std::string& text : texts)
        ExpectAsNlohmann(text);
}

TEST(JsonEvents, ReadsADeeplyNestedTextWithoutRecursion)
{
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    Recorder ours;
    EXPECT_TRUE(ReadJsonEvents(deep, ours));
    EXPECT_FALSE(ReadJsonEvents(std::string(200000, '[') + std::string(199999, ']'), ours));
}

TEST(JsonEvents, AHandlerStopsTheReading)
{
    struct StopAtSecondString : Recorder {
        int strings = 0;
        bool string(Json::string_t& value) { return Recorder::string(value) && ++strings < 2; }
    } handler;
    EXPECT_FALSE(ReadJsonEvents(R"(["a","b","c"])", handler));
    EXPECT_EQ(handler.events, "[ s\"a\" s\"b\" ");
}

}  // namespace
}  // namespace quillby
