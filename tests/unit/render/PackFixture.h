#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "engines/render/BookGeometry.h"

namespace quillby::test {

// Each fixture page is 300 x 400 points with one 40 x 40 point square whose colour and place
// depend on the book page number. The page paints a white background of its own, or none (the
// renderer must then clear to white itself).
enum class FixturePaper { White, None };
constexpr int kFixturePageWidth = 300;
constexpr int kFixturePageHeight = 400;

struct PageMarker {
    std::array<std::uint8_t, 3> rgb;
    int left;  // points from the page's left edge
    int top;  // points from the page's top edge
};

PageMarker MarkerOf(int bookPage);

// Writes the book's pack files into book.bookFolder (created), in the
// order the packs hold them (mirrored for a right-to-left book).
void WriteFixtureBook(const BookGeometry& book, FixturePaper paper = FixturePaper::White);

// One pack's path.
std::filesystem::path FixturePackPath(const BookGeometry& book, int pack);

// Runs a shell command; true on exit status 0.
bool RunCommand(const std::string& command);

}  // namespace quillby::test
