/*
 * Rules for the zoom buttons and the zoom and page boxes; each one clamps or rejects input against
 * the track bar's range or the page count.
 */
#include "app/reading/pdf/ZoomRules.h"

#include <algorithm>

#include "core/util/TextUtil.h"

namespace quillby::pdfreading {

namespace {

int Clamp(int position)
{
    return std::clamp(position, kZoomMin, kZoomMax);
}

}  // namespace

int ZoomIn(int position)
{
    const int r = position % 10;
    // Rounds up to a multiple of ten and skips one more step past the midpoint: 100 goes to 110,
    // 105 to 110, and 106 to 120, since 106 - 6 + 20 = 120.
    return Clamp(r <= 5 ? position - r + 10 : position - r + 20);
}

int ZoomOut(int position)
{
    const int r = position % 10;
    // A remainder up to 4 drops a full ten below the lower multiple, so 104 goes to 90; a larger
    // remainder goes to the lower multiple, so 107 goes to 100.
    return Clamp(r <= 4 ? position - r - 10 : position - r);
}

std::optional<int> ZoomBoxValue(const std::string& text)
{
    const auto value = WholeNumber<int>(text);
    if (!value)
        return std::nullopt;
    return Clamp(*value);
}

std::optional<int> PageBoxTarget(const std::string& text, int pageCount)
{
    const auto page = WholeNumber<int>(text);
    if (!page || *page < 1 || *page > pageCount)
        return std::nullopt;
    return page;
}

bool EditBoxKeyAccepted(char32_t key, char32_t decimalSeparator)
{
    // 8 is the backspace character code.
    return key == 8 || (key >= U'0' && key <= U'9') || key == decimalSeparator;
}

}  // namespace quillby::pdfreading
