#pragma once

#include <optional>
#include <string>

namespace quillby {

// The rules that turn stored text into an EPUB reading position and back. Every number written
// for the page or the database is formatted without the locale ("3.5", never "3,5").

// The mybooks values read before the store is asked (the shelf stamps last_open_date right after
// the book opens, so it must be read first).
struct LocalReadingState {
    std::string currentChapter;  // current_chapter
    std::string currentPage;  // current_page
    std::string lastOpenDate;  // last_open_date, "yyyymmddhhnnss"
};

struct ResumePoint {
    std::string chapterText;
    double position = 0;  // per cent
};

// The store's chapter and position win when `storeReply` (userOpenBook's reply, given only while
// the user synchronises the last read position) says the book was read elsewhere after the local
// last opening; any reply that cannot be read falls back to the local values.
ResumePoint ChooseResumePoint(const LocalReadingState& local, const std::optional<std::string>& storeReply);

struct StartChapter {
    int index = 0;
    double position = 0;
};
// The chapter to open: the chapter text as an index when it is a number within the spine, else
// the first chapter at its top. The position is clamped to 0..100.
StartChapter ChooseStartChapter(const ResumePoint& resume, int spineSize);

// What leaving the book stores and reports.
struct SavedReadingState {
    std::string currentChapter;  // the spine index
    std::string currentPage;  // round(percent)
    std::string reportPosition;  // round(percent * 100): the store keeps hundredths of a per cent
};
// `readPercent` is clamped to 0..100 (NaN counts as 0).
SavedReadingState ReadingStateToSave(int spineIndex, double readPercent);

// users.fontFamily to the font box's item (0..4) and its word; any other value gives 0, "Angsa".
struct ReadingFont {
    int index = 0;
    std::string word;
    std::string family;  // the font box's text
};
ReadingFont ReadingFontFor(const std::string& fontFamily);
ReadingFont ReadingFontAt(int index);  // out of range gives item 0

// users.colorMode: "1" or "sepia" -> 1, "2" or "night" -> 2, anything else 0 (read crosswise as
// the page-image screen reads it).
int ColorModeFor(const std::string& colorMode);

inline constexpr double kMinZoomLevel = -4.0;
inline constexpr double kMaxZoomLevel = 6.0;
inline constexpr double kDefaultZoomLevel = 3.0;
// users.fontSize as a zoom level: not a number gives 3.0; the value is clamped to -4..6.
double ZoomLevelFor(const std::string& fontSize);
// One step of 0.5 up or down, never past the limits.
double ZoomedIn(double level);
double ZoomedOut(double level);
// The browser's zoom factor for a level: 1.2 to the power of the level.
double ZoomFactorFor(double level);

// Shortest decimal text that reads back as the value, with a '.' whatever the locale.
std::string FormatNumber(double value);

}  // namespace quillby
