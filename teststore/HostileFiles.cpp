#include "teststore/HostileFiles.h"

#include "teststore/pdfwriter/PdfWriter.h"

#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

namespace quillby::teststore {
namespace {

const std::string kContainerXml =
    "<?xml version=\"1.0\"?><container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">"
    "<rootfiles><rootfile full-path=\"OEBPS/content.opf\" media-type=\"application/oebps-package+xml\"/>"
    "</rootfiles></container>";

struct ZipDiscard {
    void operator()(zip_t* z) const { zip_discard(z); }
};

std::string ZipBomb()
{
    const fs::path temp = fs::temp_directory_path() / ("teststore-bomb-" + std::to_string(::getpid()) + ".nvbk");
    const std::string zeros(10 * 1024 * 1024, '\0');
    int error = 0;
    std::unique_ptr<zip_t, ZipDiscard> archive(zip_open(temp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error));
    if (!archive)
        throw std::runtime_error("cannot create " + temp.string());
    auto add = [&](const std::string& name, const std::string& data) {
        zip_source_t* source = zip_source_buffer(archive.get(), data.data(), data.size(), 0);
        if (!source || zip_file_add(archive.get(), name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(source);
            throw std::runtime_error("zip add " + name);
        }
    };
    // libzip reads the buffers only at zip_close: they live until then.
    const std::string mimetype = "application/epub+zip";
    add("mimetype", mimetype);
    add("META-INF/container.xml", kContainerXml);
    for (int i = 0; i < 10; ++i)
        add("OEBPS/Text/zeros" + std::to_string(i) + ".xhtml", zeros);
    if (zip_close(archive.get()) != 0)
        throw std::runtime_error("cannot write " + temp.string());
    archive.release();
    std::ifstream in(temp, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    fs::remove(temp);
    return out.str();
}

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

// A zip64 archive of stored entries whose records declare `declared` bytes for each entry while
// only its data is there (no zip library writes such a lie).
std::string ZipDeclaring(const std::vector<std::pair<std::string, std::uint64_t>>& entries)
{
    std::string file, directory;
    for (const auto& [name, declared] : entries) {
        const std::string data = name == "META-INF/container.xml" ? kContainerXml : std::string("small");
        const auto crc = static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
        const std::uint64_t size = declared ? declared : data.size();
        std::string extra;
        Put16(extra, 0x0001);
        Put16(extra, 16);
        Put64(extra, size);
        Put64(extra, data.size());
        const auto offset = static_cast<std::uint32_t>(file.size());
        auto common = [&](std::string& out) {
            Put16(out, 45);
            Put16(out, 0);
            Put16(out, 0);  // stored
            Put16(out, 0);
            Put16(out, 0x21);
            Put32(out, crc);
            Put32(out, 0xFFFFFFFF);
            Put32(out, 0xFFFFFFFF);
            Put16(out, static_cast<std::uint16_t>(name.size()));
            Put16(out, static_cast<std::uint16_t>(extra.size()));
        };
        Put32(file, 0x04034b50);
        common(file);
        file += name + extra + data;
        Put32(directory, 0x02014b50);
        Put16(directory, 0x031E);
        common(directory);
        Put16(directory, 0);
        Put16(directory, 0);
        Put16(directory, 0);
        Put32(directory, 0100644u << 16);
        Put32(directory, offset);
        directory += name + extra;
    }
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
    return file;
}

std::string LockedPdf()
{
    pdfwriter::PdfWriter writer;
    writer.AddPage(595, 842, "BT /F1 24 Tf 72 720 Td (Locked) Tj ET");
    writer.LockWithUnknownPassword();
    return writer.Finish();
}

std::string Make(const std::string& name)
{
    if (name == "zip_bomb")
        return ZipBomb();
    if (name == "huge_entry")
        return ZipDeclaring({{"mimetype", 0}, {"META-INF/container.xml", 0}, {"OEBPS/huge.bin", 1900ULL << 20}});
    if (name == "locked_pdf")
        return LockedPdf();
    throw std::invalid_argument("unknown hostile file: " + name);
}

}  // namespace

bool IsHostileFileName(const std::string& name)
{
    return name == "zip_bomb" || name == "huge_entry" || name == "locked_pdf";
}

const std::string& HostileFile(const std::string& name)
{
    static std::mutex mutex;
    static std::map<std::string, std::string> made;
    std::lock_guard lock(mutex);
    auto it = made.find(name);
    if (it == made.end())
        it = made.emplace(name, Make(name)).first;
    return it->second;
}

}  // namespace quillby::teststore
