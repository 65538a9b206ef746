#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillby {

// The page talks to the program through its document title. Two kinds of title are reports;
// every other title (the URL and the chapter's own <title> pass by on every load) is ignored.

// Position report: top + "return_page_height1" + height + "return_page_height2" + visible, in pixels.
struct PageReport {
    long long top = 0;
    long long height = 0;
    long long visible = 0;
};
std::optional<PageReport> ParsePositionReport(std::string_view title);

struct PagePosition {
    double percent = 0;  // the share of the document above the visible area's bottom, 0..100
    bool fits = false;  // the whole chapter is (nearly) visible
};
// None for a height of 0 or less, or a top or visible height below 0.
std::optional<PagePosition> PositionFrom(const PageReport& report);

// Link report, made by the page's click listener for a click on a link:
// "quillby-link|" + serial + "|" + (1 trusted, 0 made by a script) + "|" + the link's href as written.
// The serial makes a second click on the same link a new title.
struct LinkReport {
    bool trusted = false;
    std::string href;
};
std::optional<LinkReport> ParseLinkReport(std::string_view title);

}  // namespace quillby
