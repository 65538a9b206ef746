#pragma once

#include <cstddef>

// Where a page's drawing changes its way, in one place (engines/render/README.md tells the ways).

namespace quillby {

// Rows per band: a band of about kBandBytes stays in the cache while MuPDF clears it, draws into
// it and the caller's pass over its rows runs. Each band edge draws the lines across it twice:
// measured on pages 1580 wide, bands of 2 MB beat bands of 1 MB and of 512 KB. A page up to
// kOneBandBytes is drawn as one band, without the display list bands need: on pages 790 wide in
// RGB, and 1580 wide in grey, that beat two bands (engines/render/MuHandles.cpp).
constexpr int kBandBytes = 2048 * 1024;
constexpr int kLeastBandRows = 16;
constexpr std::size_t kOneBandBytes = std::size_t {4} << 20;

// A pack with pages in colour most likely has more: after this many, its pages are drawn in RGB
// at once. A page whose colour comes last costs a grey drawing for nothing, at most this many
// times a pack (engines/render/TMuFile.cpp).
constexpr std::size_t kColourPagesBeforeRgb = 2;

}  // namespace quillby
