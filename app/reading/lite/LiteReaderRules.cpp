/*
 * Turns the channel's row values into decisions without touching widgets: the arguments the lite
 * reader starts with, the page to open at, the switch timer's step and the hint's count. Numbers
 * come from text columns through WholeNumber, and a value that does not read falls back to a
 * default instead of failing.
 */
#include "app/reading/lite/LiteReaderRules.h"

#include "app/widgets/Text.h"
#include "core/util/TextUtil.h"
#include "core/util/TimeStamp.h"
#include "core/ws/StoreReply.h"

namespace quillby {

namespace {

int NotNegative(int page)
{
    return page < 0 ? 0 : page;
}

}  // namespace

StartReadBookArgs BuildStartReadBookArgs(const LiteBookValues& values, int pageToOpenAt,
                                         const std::string& mediaListUrl)
{
    StartReadBookArgs args;
    // With resourceFolder "res/", user "u1" and book "42", the folder is "res/u1/42/".
    args.bookFolder = values.resourceFolder + values.userName + "/" + values.bookId + "/";
    args.userName = values.userName;
    // The lite reader's caption shows the store's names as far as our own captions do.
    args.windowTitle = "Quillby E-Library - " + Shown(values.displayName).toStdString() + "'" + "s " +
        Shown(values.bookName).toStdString();
    args.bookId = values.bookId;
    // An empty offset is sent as "0". Unreadable page counts, pack sizes and double-page modes
    // become 0.
    args.bookIdOffset = values.bookIdOffset.empty() ? "0" : values.bookIdOffset;
    args.databasePath = values.databasePath;
    args.pageCount = WholeNumber<std::int32_t>(values.pageCount).value_or(0);
    args.packSize = WholeNumber<std::int32_t>(values.packSize).value_or(0);
    args.pageToOpenAt = pageToOpenAt;
    args.rightToLeft = values.invertReadDirection == "1" ? 1 : 0;
    args.doublePageMode = WholeNumber<std::int32_t>(values.doublePageMode).value_or(0);
    args.colourMode = ColourModeOfColumn(values.colorMode);
    args.token = values.token;
    args.sync = values.syncLastRead == "1" ? 1 : 0;
    args.hasMultimedia = values.hasStruct == "1" ? 1 : 0;
    args.mediaListUrl = mediaListUrl;
    return args;
}

int ColourModeOfColumn(const std::string& colorMode)
{
    // Both the digits and the words are accepted; any other value gives 0.
    if (colorMode == "1" || colorMode == "sepia")
        return 1;
    if (colorMode == "2" || colorMode == "night")
        return 2;
    return 0;
}

int LocalStartPage(const std::string& currentPage)
{
    return NotNegative(WholeNumber<std::int32_t>(currentPage).value_or(0));
}

int StartPageWithStore(const std::string& localCurrentPage, const std::string& localLastOpenDate,
                       const std::string& userOpenBookReply)
{
    const int local = LocalStartPage(localCurrentPage);
    // Every step that fails returns the local page: a reply that does not parse, a missing data
    // object, or a date that does not read.
    const auto reply = StoreReply::Parse(userOpenBookReply);
    if (!reply)
        return local;
    const auto data = reply->DataObject();
    if (!data)
        return local;
    const auto storeDate = StoreDateTime(data->Text("reading_pdf_date", ""));
    const auto serverNow = StoreDateTime(data->Text("server_datetime", ""));
    const auto localDate = StampDateTime(localLastOpenDate);
    if (!storeDate || !serverNow || !localDate)
        return local;
    // Only a strictly later store date wins, so equal dates keep the local page. A store page of
    // "-3" gives 0, and one that does not read gives the local page.
    if (*localDate < *storeDate) {
        const auto storePage = WholeNumber<std::int32_t>(data->Text("current_page_pdf", ""));
        return storePage ? NotNegative(*storePage) : local;
    }
    return local;
}

SwitchStep DecideSwitchStep(bool mainWindowActive, const std::string& liteMode, const std::string& modeSwitching)
{
    if (!mainWindowActive)
        return SwitchStep::Wait;
    if (liteMode == "0" && modeSwitching == "1")
        return SwitchStep::ReopenInBookView;
    if (modeSwitching == "2")
        return SwitchStep::ResetAndStop;
    return SwitchStep::Wait;
}

std::optional<int> HintCountAfterShowing(bool hintEnabled, const std::string& storedCount, bool countIt)
{
    if (!hintEnabled)
        return std::nullopt;
    const auto count = WholeNumber<std::int32_t>(storedCount);
    // Counts below 3 show, so a stored "2" with countIt gives 3. A count of 3 or more, including
    // the accepted count "4", never shows.
    if (!count || *count >= 3)
        return std::nullopt;
    return countIt ? *count + 1 : *count;
}

}  // namespace quillby
