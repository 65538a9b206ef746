/*
 * Builds zip files on disk for the EPUB tests in two ways. WriteZip drives libzip, keeping names
 * as raw bytes, choosing compression per entry and marking symlinks through Unix attributes; any
 * libzip failure becomes a std::runtime_error naming the entry. WriteZipWithDeclaredSizes
 * assembles the bytes itself with the little-endian Put helpers so each entry can claim a size
 * other than the data it stores. SampleEpub supplies the small well-formed book most tests start
 * from.
 */
#include "tests/unit/epub/ZipFixtures.h"

#include <fstream>
#include <stdexcept>
#include <sys/stat.h>
#include <zip.h>
#include <zlib.h>

namespace quillby::test {
namespace {

// zip_strerror reports the archive's last error, so Check must run right after the call that
// failed.
void Check(bool ok, zip_t* archive, const std::string& what)
{
    if (!ok)
        throw std::runtime_error(what + ": " + zip_strerror(archive));
}

// Zip fields are little-endian: Put16(out, 0x1234) appends 0x34 then 0x12, and Put32 and Put64
// write their low half first.
void Put16(std::string& out, std::uint16_t v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}
void Put32(std::string& out, std::uint32_t v)
{
    Put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
    Put16(out, static_cast<std::uint16_t>(v >> 16));
}
void Put64(std::string& out, std::uint64_t v)
{
    Put32(out, static_cast<std::uint32_t>(v & 0xFFFFFFFF));
    Put32(out, static_cast<std::uint32_t>(v >> 32));
}

}  // namespace

void WriteZip(const std::filesystem::path& path, const std::vector<ZipFixtureEntry>& entries)
{
    int error = 0;
    // ZIP_TRUNCATE replaces any earlier archive at the path, which tests rely on when they rewrite
    // a container.
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr)
        throw std::runtime_error("cannot create " + path.string());
    for (const ZipFixtureEntry& entry : entries) {
        if (entry.kind == ZipFixtureEntry::Kind::Folder) {
            // ZIP_FL_ENC_RAW keeps names byte for byte, so backslashes, "./" prefixes and the Thai
            // chapter name reach the archive unaltered.
            Check(zip_dir_add(archive, entry.name.c_str(), ZIP_FL_ENC_RAW) >= 0, archive, entry.name);
            continue;
        }
        // The buffer is neither copied nor freed by libzip (last argument 0) and is read at
        // zip_close, so `entries` must outlive that call, which holds since it is borrowed for the
        // whole function.
        zip_source_t* source = zip_source_buffer(archive, entry.data.data(), entry.data.size(), 0);
        Check(source != nullptr, archive, entry.name);
        const zip_int64_t index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_RAW);
        // On a failed add libzip has not taken the source, so it is freed here before Check
        // throws.
        if (index < 0) {
            zip_source_free(source);
            Check(false, archive, entry.name);
        }
        const auto at = static_cast<zip_uint64_t>(index);
        // Store unless deflated; the final 1 is the compression level.
        Check(zip_set_file_compression(archive, at, entry.deflated ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 1) == 0, archive,
              entry.name);
        if (entry.kind == ZipFixtureEntry::Kind::Symlink)
            Check(zip_file_set_external_attributes(archive, at, 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777u) << 16) == 0,
                  archive, entry.name);
    }
    if (zip_close(archive) != 0) {
        // The message is copied first because zip_discard frees the archive it belongs to.
        const std::string message = zip_strerror(archive);
        zip_discard(archive);
        throw std::runtime_error("cannot write " + path.string() + ": " + message);
    }
}

void WriteZipWithDeclaredSizes(const std::filesystem::path& path, const std::vector<DeclaredEntry>& entries)
{
    std::string file;
    std::string directory;
    for (const DeclaredEntry& entry : entries) {
        // The CRC covers the real data, so the archive passes checksum tests while its sizes lie.
        const auto crc = static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(entry.data.data()), static_cast<uInt>(entry.data.size())));
        std::string extra;
        Put16(extra, 0x0001);  // zip64 extended information
        Put16(extra, 16);
        // Uncompressed size first, then compressed: readers see declaredSize as the unpacked size
        // while the compressed size matches the stored bytes.
        Put64(extra, entry.declaredSize);
        Put64(extra, entry.data.size());
        // The 32-bit offsets and 16-bit counts hold only for archives under 4 GiB with at most
        // 65535 entries.
        const auto offset = static_cast<std::uint32_t>(file.size());

        Put32(file, 0x04034b50);
        Put16(file, 45);
        Put16(file, 0);  // flags
        Put16(file, 0);  // stored
        Put16(file, 0);
        Put16(file, 0x21);
        Put32(file, crc);
        // All-ones 32-bit sizes send readers to the zip64 extra field for the values.
        Put32(file, 0xFFFFFFFF);
        Put32(file, 0xFFFFFFFF);
        Put16(file, static_cast<std::uint16_t>(entry.name.size()));
        Put16(file, static_cast<std::uint16_t>(extra.size()));
        file += entry.name + extra + entry.data;

        Put32(directory, 0x02014b50);
        Put16(directory, 0x031E);  // made on Unix
        Put16(directory, 45);
        Put16(directory, 0);
        Put16(directory, 0);
        Put16(directory, 0);
        Put16(directory, 0x21);
        Put32(directory, crc);
        Put32(directory, 0xFFFFFFFF);
        Put32(directory, 0xFFFFFFFF);
        Put16(directory, static_cast<std::uint16_t>(entry.name.size()));
        Put16(directory, static_cast<std::uint16_t>(extra.size()));
        Put16(directory, 0);  // comment
        Put16(directory, 0);  // disk
        Put16(directory, 0);  // internal attributes
        Put32(directory, (S_IFREG | 0644u) << 16);
        Put32(directory, offset);
        directory += entry.name + extra;
    }
    // The central directory follows all local entries, and the plain end record points at it with
    // 32-bit size and offset.
    const auto directoryOffset = static_cast<std::uint32_t>(file.size());
    file += directory;
    Put32(file, 0x06054b50);
    Put16(file, 0);
    Put16(file, 0);
    Put16(file, static_cast<std::uint16_t>(entries.size()));
    Put16(file, static_cast<std::uint16_t>(entries.size()));
    Put32(file, static_cast<std::uint32_t>(directory.size()));
    Put32(file, directoryOffset);
    Put16(file, 0);
    // The stream truncates the file, so its length depends only on the entries written now.
    std::ofstream(path, std::ios::binary) << file;
}

std::vector<ZipFixtureEntry> SampleEpub(const std::string& chapterText, const std::string& metaInf)
{
    using Kind = ZipFixtureEntry::Kind;
    // Tests rely on this order: index 1 is container.xml and the first chapter sits at index 3;
    // the picture's string is given length 11 so its zero bytes are not cut at the first NUL.
    return {
        {"mimetype", "application/epub+zip"},
        {metaInf,
         "<?xml version=\"1.0\"?><container version=\"1.0\" "
         "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles><rootfile "
         "full-path=\"OEBPS/content.opf\" media-type=\"application/oebps-package+xml\"/></rootfiles></container>"},
        {"OEBPS/content.opf", "<package><spine toc=\"ncx\"><itemref idref=\"c1\"/></spine></package>"},
        {"OEBPS/Text/ch1.xhtml", "<html><body>" + chapterText + "</body></html>"},
        {"OEBPS/Text/\xE0\xB8\x9A\xE0\xB8\x97\xE0\xB8\x97\xE0\xB8\xB5\xE0\xB9\x88 2.xhtml", "<html>2</html>"},
        {"OEBPS/Images/", "", Kind::Folder},
        {"OEBPS/Images/cover.jpg", std::string("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11) + std::string(5000, '\x7F')},
        {"OEBPS/empty.css", ""},
    };
}

}  // namespace quillby::test
