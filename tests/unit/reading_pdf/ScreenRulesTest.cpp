/*
 * Checks the PDF screen's pure rules. Colour-mode text maps to a mode and back. Zoom buttons step
 * through multiples of ten within 50 to 250, and the zoom and page boxes turn typed text into a
 * value or nothing. A key filter decides which keys the edit boxes accept.
 */
#include <gtest/gtest.h>

#include "app/reading/pdf/ColourModes.h"
#include "app/reading/pdf/ZoomRules.h"

namespace quillby::pdfreading {
namespace {

TEST(ColourModes, StoredTextToModeAndBack)
{
    // Only exact "0", "1" and "2" and the words "day", "sepia" and "night" are read. "sepia" maps
    // to night and "night" to sepia. Capitals, a leading blank, signs and unknown numbers all read
    // as day.
    const std::pair<const char*, int> read[] = {{"0", kDay},       {"1", kNight}, {"2", kSepia}, {"sepia", kNight},
                                                {"night", kSepia}, {"day", kDay}, {"", kDay},    {"3", kDay},
                                                {"Night", kDay},   {" 1", kDay},  {"-1", kDay}};
    for (const auto& [stored, mode] : read)
        EXPECT_EQ(ColourModeFromSetting(stored), mode) << stored;
    // What the buttons write reads back as the same mode.
    for (int mode : {kDay, kNight, kSepia}) {
        // Buttons write the mode as its decimal number, which reads back as the same mode.
        EXPECT_EQ(ColourModeSetting(mode), std::to_string(mode));
        EXPECT_EQ(ColourModeFromSetting(ColourModeSetting(mode)), mode);
    }
}

TEST(ZoomRules, ButtonsStepToMultiplesOfTenWithinTheRange)
{
    // Zooming in from 100 or 105 goes to 110, but from 106 it goes to 120. Results stop at 250, so
    // 244 and 246 both land on 250.
    const std::pair<int, int> in[] = {{100, 110}, {105, 110}, {106, 120}, {246, 250}, {250, 250}, {50, 60}, {244, 250}};
    for (const auto& [from, to] : in)
        EXPECT_EQ(ZoomIn(from), to) << from;
    // Zooming out from 100 or 104 goes to 90, but from 105 it goes to 100. Results stop at 50, so
    // 54 and 59 both land on 50.
    const std::pair<int, int> out[] = {{100, 90}, {104, 90}, {105, 100}, {54, 50}, {50, 50}, {250, 240}, {59, 50}};
    for (const auto& [from, to] : out)
        EXPECT_EQ(ZoomOut(from), to) << from;
}

TEST(ZoomRules, ZoomBoxTakesWholeNumbersKeptInRange)
{
    // Whole numbers are clamped into 50 to 250, and even "-5" reads and becomes 50. Empty text, a
    // decimal point or comma, and trailing letters give nothing.
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"300", 250}, {"20", 50},         {"125", 125},          {"250", 250},          {"50", 50},
        {"-5", 50},   {"", std::nullopt}, {"1.5", std::nullopt}, {"1,5", std::nullopt}, {"12a", std::nullopt}};
    for (const auto& [text, value] : cases)
        EXPECT_EQ(ZoomBoxValue(text), value) << text;
}

TEST(ZoomRules, PageBoxGoesOnlyToAWholePageOfTheBook)
{
    // Only whole numbers from 1 to the page count, here 7, are pages. Zero, negatives, decimals, a
    // trailing comma and a number beyond the int range give nothing.
    const std::pair<const char*, std::optional<int>> cases[] = {{"1", 1},
                                                                {"7", 7},
                                                                {"8", std::nullopt},
                                                                {"0", std::nullopt},
                                                                {"-2", std::nullopt},
                                                                {"", std::nullopt},
                                                                {"3.0", std::nullopt},
                                                                {"3,", std::nullopt},
                                                                {"99999999999", std::nullopt}};
    for (const auto& [text, page] : cases)
        EXPECT_EQ(PageBoxTarget(text, 7), page) << text;
}

TEST(ZoomRules, EditBoxesTakeDigitsBackspaceAndTheSeparator)
{
    // ASCII digits, backspace (8) and the separator passed in are accepted.
    for (char32_t key : {U'0', U'5', U'9', char32_t(8), U','})
        EXPECT_TRUE(EditBoxKeyAccepted(key, U',')) << static_cast<unsigned>(key);
    // A point, a letter, a minus, a space, carriage return (13) and a non-ASCII digit are refused.
    for (char32_t key : {U'.', U'a', U'-', U' ', char32_t(13), U'๕'})
        EXPECT_FALSE(EditBoxKeyAccepted(key, U',')) << static_cast<unsigned>(key);
}

}  // namespace
}  // namespace quillby::pdfreading
