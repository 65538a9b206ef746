#pragma once

#include <optional>
#include <string>

namespace quillby {

// The page-image book the renderer shows: handed in with the book, never read from globals.
struct BookGeometry {
    std::string bookId;  // decimal digits
    int pageCount = 0;
    int packSize = 0;  // pages per pack file
    bool invertReadDirection = false;  // right-to-left book: packs hold the pages mirrored
    std::string bookFolder;  // folder of the pack files

    bool operator==(const BookGeometry&) const = default;
};

// Where a book page lives: pack number counted from 0 and the page inside it counted from 1.
struct PackLocation {
    int pack = 0;
    int pageInPack = 0;
    bool operator==(const PackLocation&) const = default;
};

// "0000004711_2.nuv": the id left-padded with "0" to 10 characters (longer ids unchanged),
// "_", the pack number, ".nuv".
std::string PackFileName(const std::string& bookId, int pack);

// Folder + separator + PackFileName; a folder already ending in a separator gets no second one.
std::string PackFilePath(const std::string& bookFolder, const std::string& bookId, int pack);

// Pack count: page count / pack size rounded up (0 when either is 0 or less).
int PackCount(int pageCount, int packSize);

// Pages the given pack must hold: the pack size, less for a short last pack; 0 outside the book.
int PagesInPack(int pageCount, int packSize, int pack);

// The pack and in-pack page of a book page; nothing when the pack size is 0 or less or the page
// lies outside 1..page count. Right-to-left books map page p to the mirrored page count + 1 - p.
std::optional<PackLocation> LocatePage(const BookGeometry& book, int bookPage);

}  // namespace quillby
