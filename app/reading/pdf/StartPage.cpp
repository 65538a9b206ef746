#include "app/reading/pdf/StartPage.h"

#include <cctype>
#include <charconv>

#include "core/ws/StoreReply.h"

namespace quillby::pdfreading {

namespace {

constexpr const char* kEpoch = "1970-01-01 00:00:01";

bool Digits(const std::string& text, std::size_t from, std::size_t count, int& out)
{
    if (from + count > text.size())
        return false;
    out = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
        out = out * 10 + (text[i] - '0');
    }
    return true;
}

std::optional<std::int64_t> Compose(int y, int mo, int d, int h, int mi, int s)
{
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1 || mo < 1 || mo > 12 || d < 1 || h > 23 || mi > 59 || s > 59)
        return std::nullopt;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (d > kDays[mo - 1] || (mo == 2 && d == 29 && !leap))
        return std::nullopt;
    return ((((static_cast<std::int64_t>(y) * 100 + mo) * 100 + d) * 100 + h) * 100 + mi) * 100 + s;
}

int NotNegative(int page)
{
    return page < 0 ? 0 : page;
}

// The store's page when its reading date is later than the local one; the local page otherwise,
// and on any failure to read the reply.
int SynchronisedPage(int localPage, const std::string& localDate, const std::string& reply)
{
    const auto parsed = StoreReply::Parse(reply);
    if (!parsed)
        return localPage;
    const auto data = parsed->DataObject();
    if (!data)
        return localPage;
    auto text = [&data](const char* name, const char* whenEmpty) -> std::optional<std::string> {
        std::optional<std::string> value = data->Text(name);
        if (whenEmpty && (!value || value->empty()))
            return std::string(whenEmpty);
        return value;
    };
    const auto readingDate = text("reading_pdf_date", kEpoch);
    const auto storePage = text("current_page_pdf", nullptr);
    const auto serverDate = text("server_datetime", kEpoch);
    if (!readingDate || !storePage || !serverDate)
        return localPage;
    const auto local = LocalDateTime(localDate);
    const auto reading = StoreDateTime(*readingDate);
    if (!local || !reading || !StoreDateTime(*serverDate))
        return localPage;
    if (*local < *reading) {
        const auto page = WholeNumber(*storePage);
        return page ? NotNegative(*page) : localPage;
    }
    return localPage;
}

}  // namespace

std::optional<int> WholeNumber(const std::string& text)
{
    std::size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    if (begin < end && text[begin] == '+')
        ++begin;
    int value = 0;
    const char* first = text.data() + begin;
    const char* last = text.data() + end;
    if (first == last)
        return std::nullopt;
    const auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || ptr != last)
        return std::nullopt;
    return value;
}

std::optional<std::int64_t> StoreDateTime(const std::string& text)
{
    int y, mo, d, h, mi, s;
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    if (!Digits(text, 0, 4, y) || !Digits(text, 5, 2, mo) || !Digits(text, 8, 2, d) || !Digits(text, 11, 2, h) ||
        !Digits(text, 14, 2, mi) || !Digits(text, 17, 2, s))
        return std::nullopt;
    return Compose(y, mo, d, h, mi, s);
}

std::optional<std::int64_t> LocalDateTime(const std::string& stamp)
{
    if (stamp.size() != 14)
        return std::nullopt;
    return StoreDateTime(stamp.substr(0, 4) + "-" + stamp.substr(4, 2) + "-" + stamp.substr(6, 2) + " " +
                         stamp.substr(8, 2) + ":" + stamp.substr(10, 2) + ":" + stamp.substr(12, 2));
}

StartPage ChooseStartPage(const LocalPosition& local, const std::optional<std::string>& storeReply, int pageCount)
{
    const auto localPage = WholeNumber(local.currentPage);
    if (!localPage)
        return {1, "add queue - goPage(1) - no current_page value found! on exception"};
    int page = NotNegative(*localPage);
    if (storeReply)
        page = SynchronisedPage(page, local.lastOpenDate, *storeReply);
    if (page > 0 && page <= pageCount)
        return {page, "add queue - goPage(" + std::to_string(page) + ") - current_page value found! normal"};
    return {1, "add queue - goPage(1) - no current_page value found!"};
}

std::optional<int> PageToStore(int viewPage, int pageCount)
{
    if (viewPage < 1 || viewPage > pageCount)
        return std::nullopt;
    return viewPage;
}

}  // namespace quillby::pdfreading
