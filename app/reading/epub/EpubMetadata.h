#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quillby {

// What the reading screen knows of a book's package: one entry per spine itemref, in order.
struct EpubSpine {
    std::vector<std::string> ids;  // idref
    std::vector<std::string> hrefs;  // the manifest href, decoded (DecodeHref); "" when no item matched
    std::vector<std::string> names;  // the last path part of the href
    std::string ncxHref;  // href of the item the spine's toc attribute names; "" when none
};

// One navPoint of the NCX, in depth-first order, so entry k is the tree's node with absolute index k.
struct TocEntry {
    std::string label;  // the navLabel's text
    std::string source;  // the content src as written
    std::string name;  // DecodeHref of the source's last path part
    int parent = -1;  // index of the enclosing navPoint's entry; -1 at the top level
};

// The full-path of the first rootfile in tempFolder/META-INF/container.xml; "" when the file is
// missing or unreadable or has no such attribute.
std::string ReadEpubRootFile(const std::filesystem::path& tempFolder);

// Repairs bare ampersands in the OPF (EscapeAmpersands) and reads its spine and manifest.
// None when the OPF lies outside the book, cannot be read or parsed, or its spine is empty.
std::optional<EpubSpine> ReadEpubSpine(const std::filesystem::path& tempFolder, const std::string& opfPath);

// Writes the cleaned copy META-INF/Index.ncx (PrepareNcxIndex) and walks its navMap. Empty when
// the NCX lies outside the book, is missing or has no navMap.
std::vector<TocEntry> ReadEpubToc(const std::filesystem::path& tempFolder, const std::string& ncxPath);

// Number of '/' in the OPF path minus the number of "../" in it.
int OpfDepth(const std::string& opfPath);
// The OPF path up to and including its first '/'; "" when it has none. Chapter paths start there.
std::string OpfPrefix(const std::string& opfPath);

}  // namespace quillby
