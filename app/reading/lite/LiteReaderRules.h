#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The lite reader channel's decisions, free of widgets: what the outside reader is given, which
// page it opens at, what the switch timer does and when the hint shows.

namespace quillby {

// The columns of the book's mybooks row and of the users row that the lite reader is started with.
struct LiteBookValues {
    std::string resourceFolder;  // ends in '/'
    std::string userName;
    std::string displayName;
    std::string databasePath;
    std::string token;
    std::string bookId;
    std::string bookName;
    std::string bookIdOffset;
    std::string pageCount;
    std::string packSize;
    std::string invertReadDirection;
    std::string hasStruct;
    std::string doublePageMode;  // users
    std::string colorMode;  // users
    std::string syncLastRead;  // users
};

// The sixteen arguments of start_read_book, in their order.
struct StartReadBookArgs {
    std::string bookFolder;
    std::string userName;
    std::string windowTitle;
    std::string bookId;
    std::string bookIdOffset;
    std::string databasePath;
    std::int32_t pageCount = 0;
    std::int32_t packSize = 0;
    std::int32_t pageToOpenAt = 0;
    std::int32_t rightToLeft = 0;
    std::int32_t doublePageMode = 0;
    std::int32_t colourMode = 0;
    std::string token;
    std::int32_t sync = 0;
    std::int32_t hasMultimedia = 0;
    std::string mediaListUrl;
    bool operator==(const StartReadBookArgs&) const = default;
};

StartReadBookArgs BuildStartReadBookArgs(const LiteBookValues& values, int pageToOpenAt,
                                         const std::string& mediaListUrl);

// The colour mode a users.colorMode value selects: "1" or "sepia" night (1), "2" or "night" sepia (2),
// anything else day (0). The words select crosswise; the program itself writes only the digits.
int ColourModeOfColumn(const std::string& colorMode);

// The page the local row gives: its current_page as a number, negative or unreadable as 0.
int LocalStartPage(const std::string& currentPage);

// The start page when the store was asked: the store's "current_page_pdf" when its
// "reading_pdf_date" is later than the local last_open_date ("yyyymmddhhnnss"), else the local page;
// any reply or member that does not read falls back to the local page. Negative pages become 0;
// the page is not checked against the page count.
int StartPageWithStore(const std::string& localCurrentPage, const std::string& localLastOpenDate,
                       const std::string& userOpenBookReply);

// What one tick of the switch-to-normal timer does.
enum class SwitchStep {
    Wait,  // keep the timer running
    ReopenInBookView,  // the reader asked to continue in the normal reader
    ResetAndStop,  // the reader closed
};
// Ticks while another window is in front do nothing, so the reopened book does not jump out at a
// user who is elsewhere.
SwitchStep DecideSwitchStep(bool mainWindowActive, const std::string& liteMode, const std::string& modeSwitching);

// The hint's count after a showing, or nothing when the hint does not show: it shows while enabled
// and the stored count is a number below 3; `countIt` adds this showing.
std::optional<int> HintCountAfterShowing(bool hintEnabled, const std::string& storedCount, bool countIt);

// The stored count once the reader accepted the hint: it never shows again.
inline constexpr const char* kHintAcceptedCount = "4";

}  // namespace quillby
