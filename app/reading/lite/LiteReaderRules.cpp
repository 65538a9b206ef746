#include "app/reading/lite/LiteReaderRules.h"

#include <charconv>
#include <tuple>

#include "app/widgets/Text.h"
#include "core/ws/StoreReply.h"

namespace quillby {

namespace {

int NotNegative(int page)
{
    return page < 0 ? 0 : page;
}

// A moment as its six numbers, compared field by field (both sides are local times).
using Moment = std::tuple<int, int, int, int, int, int>;

// Reads "yyyy-mm-dd hh:nn:ss" exactly, the fields in their ranges; nothing otherwise.
std::optional<Moment> ReadMoment(const std::string& text)
{
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    int fields[6] {};
    const int starts[6] {0, 5, 8, 11, 14, 17};
    const int lengths[6] {4, 2, 2, 2, 2, 2};
    for (int i = 0; i < 6; ++i) {
        const char* first = text.data() + starts[i];
        const char* last = first + lengths[i];
        for (const char* c = first; c != last; ++c)
            if (*c < '0' || *c > '9')
                return std::nullopt;
        std::from_chars(first, last, fields[i]);
    }
    if (fields[1] < 1 || fields[1] > 12 || fields[2] < 1 || fields[2] > 31 || fields[3] > 23 || fields[4] > 59 ||
        fields[5] > 59)
        return std::nullopt;
    return Moment {fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]};
}

// "yyyymmddhhnnss" as "yyyy-mm-dd hh:nn:ss".
std::string SpelledOut(const std::string& stamp)
{
    if (stamp.size() != 14)
        return {};
    return stamp.substr(0, 4) + "-" + stamp.substr(4, 2) + "-" + stamp.substr(6, 2) + " " + stamp.substr(8, 2) + ":" +
        stamp.substr(10, 2) + ":" + stamp.substr(12, 2);
}

std::string Or1970(const std::string& text)
{
    return text.empty() ? "1970-01-01 00:00:01" : text;
}

}  // namespace

std::optional<std::int32_t> WholeNumber(const std::string& text)
{
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (first != last && *first == '+')
        ++first;
    std::int32_t value = 0;
    auto [end, error] = std::from_chars(first, last, value);
    if (first == last || error != std::errc() || end != last)
        return std::nullopt;
    return value;
}

StartReadBookArgs BuildStartReadBookArgs(const LiteBookValues& values, int pageToOpenAt,
                                         const std::string& mediaListUrl)
{
    StartReadBookArgs args;
    args.bookFolder = values.resourceFolder + values.userName + "/" + values.bookId + "/";
    args.userName = values.userName;
    // The lite reader's caption shows the store's names as far as our own captions do.
    args.windowTitle = "Quillby E-Library - " + Shown(values.displayName).toStdString() + "'" + "s " +
        Shown(values.bookName).toStdString();
    args.bookId = values.bookId;
    args.bookIdOffset = values.bookIdOffset.empty() ? "0" : values.bookIdOffset;
    args.databasePath = values.databasePath;
    args.pageCount = WholeNumber(values.pageCount).value_or(0);
    args.packSize = WholeNumber(values.packSize).value_or(0);
    args.pageToOpenAt = pageToOpenAt;
    args.rightToLeft = values.invertReadDirection == "1" ? 1 : 0;
    args.doublePageMode = WholeNumber(values.doublePageMode).value_or(0);
    args.colourMode = ColourModeOfColumn(values.colorMode);
    args.token = values.token;
    args.sync = values.syncLastRead == "1" ? 1 : 0;
    args.hasMultimedia = values.hasStruct == "1" ? 1 : 0;
    args.mediaListUrl = mediaListUrl;
    return args;
}

int ColourModeOfColumn(const std::string& colorMode)
{
    if (colorMode == "1" || colorMode == "sepia")
        return 1;
    if (colorMode == "2" || colorMode == "night")
        return 2;
    return 0;
}

int LocalStartPage(const std::string& currentPage)
{
    return NotNegative(WholeNumber(currentPage).value_or(0));
}

int StartPageWithStore(const std::string& localCurrentPage, const std::string& localLastOpenDate,
                       const std::string& userOpenBookReply)
{
    const int local = LocalStartPage(localCurrentPage);
    const auto reply = StoreReply::Parse(userOpenBookReply);
    if (!reply)
        return local;
    const auto data = reply->DataObject();
    if (!data)
        return local;
    const auto storeDate = ReadMoment(Or1970(data->Text("reading_pdf_date", "")));
    const auto serverNow = ReadMoment(Or1970(data->Text("server_datetime", "")));
    const auto localDate = ReadMoment(SpelledOut(localLastOpenDate));
    if (!storeDate || !serverNow || !localDate)
        return local;
    if (*localDate < *storeDate) {
        const auto storePage = WholeNumber(data->Text("current_page_pdf", ""));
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
    const auto count = WholeNumber(storedCount);
    if (!count || *count >= 3)
        return std::nullopt;
    return countIt ? *count + 1 : *count;
}

}  // namespace quillby
