/*
 * Turns the store's and the local database's text values into reading numbers and back. It chooses
 * where to resume, what to save on leaving, and the font, colour and zoom settings. Store replies
 * are parsed without exceptions, and anything unreadable falls back to the local values or a
 * default. Numbers go through from_chars and to_chars, so the locale never changes them.
 */
#include "app/reading/epub/ReadingState.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "core/util/TextUtil.h"
#include "core/util/TimeStamp.h"

namespace quillby {

namespace {

// Only a whole, finite number is accepted: "3.5" gives 3.5, while "3.5x", "" or "inf" give
// nothing. from_chars also refuses leading spaces and a leading '+'.
std::optional<double> ParseNumber(const std::string& text)
{
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// A member as text, whether the store sent it as a string or a number.
std::optional<std::string> MemberText(const nlohmann::json& object, const char* name)
{
    const auto member = object.find(name);
    // A missing or null member reads as an empty string, not as a failure. Only another kind of
    // member, such as a float, a bool or an object, fails.
    if (member == object.end() || member->is_null())
        return std::string();
    if (member->is_string())
        return member->get<std::string>();
    if (member->is_number_integer())
        return std::to_string(member->get<long long>());
    return std::nullopt;
}

std::optional<ResumePoint> StoreResumePoint(const LocalReadingState& local, const std::string& reply)
{
    // Malformed JSON gives a discarded value rather than throwing. That value is not an object, so
    // it ends in nullopt.
    const nlohmann::json root = nlohmann::json::parse(reply, nullptr, false);
    if (!root.is_object() || !root.contains("data") || !root["data"].is_object())
        return std::nullopt;
    const nlohmann::json& data = root["data"];
    std::optional<std::string> readingDate = MemberText(data, "reading_epub_date");
    if (!readingDate)
        return std::nullopt;
    const std::optional<std::int64_t> storeTime = StoreDateTime(*readingDate);
    const std::optional<std::int64_t> localTime = StampDateTime(local.lastOpenDate);
    // The store wins only when its reading date is strictly later than the local last opening.
    // Equal dates, or dates that cannot be read, keep the local values.
    if (!storeTime || !localTime || !(*localTime < *storeTime))
        return std::nullopt;
    const std::optional<std::string> chapter = MemberText(data, "current_chapter_epub");
    const std::optional<std::string> position = MemberText(data, "current_position_epub");
    const std::optional<long long> hundredths = position ? WholeNumber<long long>(*position) : std::nullopt;
    if (!chapter || !hundredths)
        return std::nullopt;
    // The store keeps hundredths of a per cent: 4250 becomes 42.5, which std::round makes 43.
    return ResumePoint {*chapter, std::round(static_cast<double>(*hundredths) / 100.0)};
}

double ClampPercent(double percent)
{
    // std::clamp would pass NaN through unchanged, so NaN is turned into 0 first.
    if (std::isnan(percent))
        return 0;
    return std::clamp(percent, 0.0, 100.0);
}

constexpr std::array<std::pair<const char*, const char*>, 5> kFonts {{
    {"Angsa", "AngsanaUPC"},
    {"Browa", "BrowalliaUPC"},
    {"Cordia", "CordiaUPC"},
    {"Freesia", "FreesiaUPC"},
    {"Iris", "IrisUPC"},
}};

}  // namespace

ResumePoint ChooseResumePoint(const LocalReadingState& local, const std::optional<std::string>& storeReply)
{
    if (storeReply) {
        if (std::optional<ResumePoint> fromStore = StoreResumePoint(local, *storeReply))
            return *fromStore;
    }
    const std::optional<long long> page = WholeNumber<long long>(local.currentPage);
    // A local page that is not a whole number resumes at the chapter's top.
    return ResumePoint {local.currentChapter, page ? static_cast<double>(*page) : 0.0};
}

StartChapter ChooseStartChapter(const ResumePoint& resume, int spineSize)
{
    const std::optional<long long> index = WholeNumber<long long>(resume.chapterText);
    // A chapter text that is not a number, or lies outside 0..spineSize-1, opens the first chapter
    // at 0.
    if (!index || *index < 0 || *index >= spineSize)
        return {};
    return StartChapter {static_cast<int>(*index), ClampPercent(resume.position)};
}

SavedReadingState ReadingStateToSave(int spineIndex, double readPercent)
{
    const double percent = ClampPercent(readPercent);
    // For example, 42.567 gives currentPage "43" and reportPosition "4257".
    return SavedReadingState {std::to_string(spineIndex), std::to_string(std::lround(percent)),
                              std::to_string(std::lround(percent * 100.0))};
}

ReadingFont ReadingFontAt(int index)
{
    if (index < 0 || index >= static_cast<int>(kFonts.size()))
        index = 0;
    return ReadingFont {index, kFonts[index].first, kFonts[index].second};
}

ReadingFont ReadingFontFor(const std::string& fontFamily)
{
    for (std::size_t i = 0; i < kFonts.size(); ++i) {
        if (fontFamily == kFonts[i].first)
            return ReadingFontAt(static_cast<int>(i));
    }
    return ReadingFontAt(0);
}

int ColorModeFor(const std::string& colorMode)
{
    if (colorMode == "1" || colorMode == "sepia")
        return 1;
    if (colorMode == "2" || colorMode == "night")
        return 2;
    return 0;
}

double ZoomLevelFor(const std::string& fontSize)
{
    const std::optional<double> level = ParseNumber(fontSize);
    return level ? std::clamp(*level, kMinZoomLevel, kMaxZoomLevel) : kDefaultZoomLevel;
}

double ZoomedIn(double level)
{
    // The step stops at the limit: 5.8 becomes 6.0, not 6.3. Levels from ZoomLevelFor need not lie
    // on the 0.5 grid.
    return level < kMaxZoomLevel ? std::min(level + 0.5, kMaxZoomLevel) : level;
}

double ZoomedOut(double level)
{
    return level > kMinZoomLevel ? std::max(level - 0.5, kMinZoomLevel) : level;
}

double ZoomFactorFor(double level)
{
    // Level 3 gives 1.728, and level -4 gives about 0.48.
    return std::pow(1.2, level);
}

std::string FormatNumber(double value)
{
    if (!std::isfinite(value))
        return "0";
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes the shortest text that reads back as the same double, such as "3.5" or
    // "0.1". Should it ever fail, the result is "0".
    return error == std::errc() ? std::string(buffer, end) : std::string("0");
}

}  // namespace quillby
