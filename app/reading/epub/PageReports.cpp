/*
 * Parses the two kinds of title report the page sends and turns a position report into a reading
 * percentage. Each parser returns nothing for any title that does not match exactly, so ordinary
 * titles pass by unnoticed.
 */
#include "app/reading/epub/PageReports.h"

#include <algorithm>

#include "core/util/TextUtil.h"

namespace quillby {

namespace {

constexpr std::string_view kHeightWord = "return_page_height1";
constexpr std::string_view kVisibleWord = "return_page_height2";
constexpr std::string_view kLinkPrefix = "quillby-link|";

}  // namespace

std::optional<PageReport> ParsePositionReport(std::string_view title)
{
    const auto a = title.find(kHeightWord);
    if (a == std::string_view::npos)
        return std::nullopt;
    // The visible word is looked for only after the height word, so a title with them in the other
    // order is no report.
    const auto b = title.find(kVisibleWord, a + kHeightWord.size());
    if (b == std::string_view::npos)
        return std::nullopt;
    const auto top = WholeNumber<long long>(title.substr(0, a));
    const auto height = WholeNumber<long long>(title.substr(a + kHeightWord.size(), b - a - kHeightWord.size()));
    const auto visible = WholeNumber<long long>(title.substr(b + kVisibleWord.size()));
    // If any of the three parts is not a whole number, the whole title counts as no report.
    if (!top || !height || !visible)
        return std::nullopt;
    return PageReport {*top, *height, *visible};
}

std::optional<PagePosition> PositionFrom(const PageReport& report)
{
    if (report.height <= 0 || report.top < 0 || report.visible < 0)
        return std::nullopt;
    PagePosition position;
    // The chapter fits when height and visible differ by less than 20 pixels: 1000 and 985 fit,
    // but 1000 and 900 do not.
    position.fits =
        (report.height > report.visible ? report.height - report.visible : report.visible - report.height) < 20;
    // At the very top the percent is 0 even though a screenful shows; below the top the visible
    // height counts. For example, top 500, height 2000 and visible 500 give (500 + 500) * 100 /
    // 2000 = 50.
    const long long visible = report.top == 0 ? 0 : report.visible;
    const double percent = static_cast<double>(report.top + visible) * 100.0 / static_cast<double>(report.height);
    position.percent = std::clamp(percent, 0.0, 100.0);
    return position;
}

std::optional<LinkReport> ParseLinkReport(std::string_view title)
{
    if (title.substr(0, kLinkPrefix.size()) != kLinkPrefix)
        return std::nullopt;
    title.remove_prefix(kLinkPrefix.size());
    const auto serialEnd = title.find('|');
    // The serial only has to be a number; it is not kept.
    if (serialEnd == std::string_view::npos || !WholeNumber<long long>(title.substr(0, serialEnd)))
        return std::nullopt;
    title.remove_prefix(serialEnd + 1);
    // After the serial must come a single 0 or 1 and a '|'; the rest, even if empty, is the href.
    if (title.size() < 2 || (title[0] != '0' && title[0] != '1') || title[1] != '|')
        return std::nullopt;
    return LinkReport {title[0] == '1', std::string(title.substr(2))};
}

}  // namespace quillby
