/*
 * Maps the pages of a page-image book to numbered pack files and to page slots inside them, using
 * plain integer arithmetic.
 */
#include "engines/render/BookGeometry.h"

namespace quillby {

std::string PackFileName(const std::string& bookId, int pack)
{
    std::string padded = bookId;
    if (padded.size() < 10)
        padded.insert(0, 10 - padded.size(), '0');
    return padded + "_" + std::to_string(pack) + ".nuv";
}

std::string PackFilePath(const std::string& bookFolder, const std::string& bookId, int pack)
{
    std::string path = bookFolder;
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path + PackFileName(bookId, pack);
}

int PackCount(int pageCount, int packSize)
{
    if (pageCount <= 0 || packSize <= 0)
        return 0;
    // This is ceiling division: 25 pages in packs of 10 give (25 + 9) / 10 = 3.
    return (pageCount + packSize - 1) / packSize;
}

int PagesInPack(int pageCount, int packSize, int pack)
{
    if (pack < 0 || pack >= PackCount(pageCount, packSize))
        return 0;
    const int rest = pageCount - pack * packSize;
    // Only the last pack may be short: with 25 pages, pack 2 holds 25 − 20 = 5 pages.
    return rest < packSize ? rest : packSize;
}

std::optional<PackLocation> LocatePage(const BookGeometry& book, int bookPage)
{
    const int packSize = book.packSize;
    if (packSize <= 0 || bookPage < 1 || bookPage > book.pageCount)
        return std::nullopt;
    // With 25 pages read right to left, book page 1 becomes page 25, which is pack 24 / 10 = 2,
    // page 25 − 20 = 5.
    const int page = book.invertReadDirection ? book.pageCount + 1 - bookPage : bookPage;
    const int pack = (page - 1) / packSize;
    return PackLocation {pack, page - pack * packSize};
}

}  // namespace quillby
