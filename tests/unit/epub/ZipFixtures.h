#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quillby::test {

struct ZipFixtureEntry {
    enum class Kind { File, Folder, Symlink };
    std::string name;
    std::string data;  // the link target for a symlink
    Kind kind = Kind::File;
    bool deflated = false;  // compressed, as a zip bomb's entries are
};

// Writes a zip archive with libzip; entries are stored uncompressed (unless `deflated`) so tests
// can find their bytes.
void WriteZip(const std::filesystem::path& path, const std::vector<ZipFixtureEntry>& entries);

// Writes a zip64 archive by hand whose central directory declares `declaredSize` for each entry
// while the stored data is only `data` (libzip writes true sizes only).
struct DeclaredEntry {
    std::string name;
    std::string data;
    std::uint64_t declaredSize;
};
void WriteZipWithDeclaredSizes(const std::filesystem::path& path, const std::vector<DeclaredEntry>& entries);

// A well-formed small EPUB: mimetype, container.xml, package, two chapters (one with a Thai
// name), a picture, an empty file and a folder entry.
std::vector<ZipFixtureEntry> SampleEpub(const std::string& chapterText = "<p>one</p>",
                                        const std::string& metaInf = "META-INF/container.xml");

}  // namespace quillby::test
