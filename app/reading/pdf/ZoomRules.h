#pragma once

#include <optional>
#include <string>

namespace quillby::pdfreading {

// The zoom track bar's range in per cent.
inline constexpr int kZoomMin = 50;
inline constexpr int kZoomMax = 250;

// Zoom in and out by the buttons: to a multiple of ten, kept within the track bar's range.
int ZoomIn(int position);
int ZoomOut(int position);

// The zoom box's text on Enter, kept within the range; nothing when it is not a whole number.
std::optional<int> ZoomBoxValue(const std::string& text);

// The page box's text on Enter: the page to go to when it is a whole page of the book.
std::optional<int> PageBoxTarget(const std::string& text, int pageCount);

// The keys the zoom and page boxes take: backspace, the digits and the decimal separator.
bool EditBoxKeyAccepted(char32_t key, char32_t decimalSeparator);

}  // namespace quillby::pdfreading
