/*
 * Builds the hostile files that file faults send in place of a real body. One is a libzip archive
 * of zero-filled entries, and others come from ZipOf, which writes zip records by hand so they can
 * declare sizes and counts no library would write. The last is a locked PDF. Make dispatches by
 * name, and HostileFile builds each file once per process under a mutex, then hands out references
 * into its cache.
 */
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

// Points at OEBPS/content.opf, which none of these archives contain.
const std::string kContainerXml =
    "<?xml version=\"1.0\"?><container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">"
    "<rootfiles><rootfile full-path=\"OEBPS/content.opf\" media-type=\"application/oebps-package+xml\"/>"
    "</rootfiles></container>";

struct ZipDiscard {
    void operator()(zip_t* z) const { zip_discard(z); }
};

// Ten deflated entries of 10 MiB of zeros each, 100 MiB unpacked, written by libzip. The temporary
// name uses only the process id, which is enough here because Make runs under HostileFile's mutex.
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

// Little-endian writers, built from one another; for example Put32 of 0x12345678 appends 78 56 34
// 12.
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

std::uint32_t Crc(const std::string& data)
{
    // zlib's CRC-32 of the whole string, starting from the initial value 0.
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

// One entry as the archive's records describe it, its data already in the stored form.
struct RawEntry {
    std::string name;
    std::uint16_t method = 0;  // 0 stored, 8 deflated
    std::string data;
    std::uint32_t crc = 0;
    // May differ from what data unpacks to; the records declare this value as it stands.
    std::uint64_t size = 0;  // the uncompressed size the records declare
};

// A stored entry whose CRC and size are true to its data.
RawEntry Stored(const std::string& name, const std::string& data)
{
    return {name, 0, data, Crc(data), data.size()};
}

// A zip archive written record by record, so the records can say what no zip library would
// write. Sizes past 32 bits, and more than 65,535 entries, take the zip64 forms.
std::string ZipOf(const std::vector<RawEntry>& entries)
{
    // Local headers and their data accumulate in file, central directory records in directory,
    // which is appended after all the data.
    std::string file, directory;
    for (const RawEntry& entry : entries) {
        // When either size cannot fit 32 bits, both 32-bit size fields hold 0xFFFFFFFF and a zip64
        // extra field carries the uncompressed size, then the compressed size.
        const bool wide = entry.size >= 0xFFFFFFFFULL || entry.data.size() >= 0xFFFFFFFFULL;
        std::string extra;
        if (wide) {
            Put16(extra, 0x0001);
            Put16(extra, 16);
            Put64(extra, entry.size);
            Put64(extra, entry.data.size());
        }
        const auto offset = static_cast<std::uint32_t>(file.size());
        // The fields shared by local and central records, from the version needed to the
        // extra-field length. 45 is the zip64 version and 20 the plain one; the compressed size is
        // data.size() and the uncompressed size is entry.size.
        auto common = [&](std::string& out) {
            Put16(out, wide ? 45 : 20);
            Put16(out, 0);
            Put16(out, entry.method);
            Put16(out, 0);
            Put16(out, 0x21);
            Put32(out, entry.crc);
            Put32(out, wide ? 0xFFFFFFFF : static_cast<std::uint32_t>(entry.data.size()));
            Put32(out, wide ? 0xFFFFFFFF : static_cast<std::uint32_t>(entry.size));
            Put16(out, static_cast<std::uint16_t>(entry.name.size()));
            Put16(out, static_cast<std::uint16_t>(extra.size()));
        };
        Put32(file, 0x04034b50);
        common(file);
        file += entry.name + extra;
        file += entry.data;
        // A central record puts its version-made-by before the shared fields, then comment length,
        // disk number, attributes and the local header's offset after them.
        Put32(directory, 0x02014b50);
        Put16(directory, 0x031E);
        common(directory);
        Put16(directory, 0);
        Put16(directory, 0);
        Put16(directory, 0);
        Put32(directory, 0100644u << 16);
        Put32(directory, offset);
        directory += entry.name + extra;
    }
    const std::uint64_t directoryOffset = file.size();
    file += directory;
    // Past 65,535 entries the counts no longer fit: a zip64 end record and its locator precede the
    // classic end record, which then holds 0xFFFF.
    const bool many = entries.size() > 0xFFFF;
    if (many) {
        const std::uint64_t recordOffset = file.size();
        Put32(file, 0x06064b50);
        // 44 is the record's size after its first 12 bytes: 2+2+4+4+8+8+8+8.
        Put64(file, 44);
        Put16(file, 45);
        Put16(file, 45);
        Put32(file, 0);
        Put32(file, 0);
        Put64(file, entries.size());
        Put64(file, entries.size());
        Put64(file, directory.size());
        Put64(file, directoryOffset);
        Put32(file, 0x07064b50);
        Put32(file, 0);
        Put64(file, recordOffset);
        Put32(file, 1);
    }
    const auto count = static_cast<std::uint16_t>(many ? 0xFFFF : entries.size());
    Put32(file, 0x06054b50);
    Put16(file, 0);
    Put16(file, 0);
    Put16(file, count);
    Put16(file, count);
    // The classic end record takes the directory size and offset cut to 32 bits.
    Put32(file, static_cast<std::uint32_t>(directory.size()));
    Put32(file, static_cast<std::uint32_t>(directoryOffset));
    Put16(file, 0);
    return file;
}

// A deflated entry of `mebibytes` MiB of zeros, made without compressing them all: one MiB is
// compressed up to a full flush, which leaves the stream byte-aligned and free of references to
// what came before, so the same bytes may follow each other; an empty last block ends it.
RawEntry DeflatedZeros(const std::string& name, std::uint64_t mebibytes)
{
    constexpr std::size_t kMiB = 1 << 20;
    const std::string zeros(kMiB, '\0');
    auto deflateRaw = [](const std::string& input, int flush) {
        z_stream stream {};
        // Window bits of -15 give raw deflate with no zlib header, the form zip entries hold.
        if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
            throw std::runtime_error("deflateInit2");
        // deflateBound plus slack lets a single deflate call emit all output for one MiB.
        std::string output(deflateBound(&stream, input.size()) + 64, '\0');
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
        stream.avail_in = static_cast<uInt>(input.size());
        stream.next_out = reinterpret_cast<Bytef*>(output.data());
        stream.avail_out = static_cast<uInt>(output.size());
        const int result = deflate(&stream, flush);
        output.resize(output.size() - stream.avail_out);
        deflateEnd(&stream);
        if (result != Z_OK && result != Z_STREAM_END)
            throw std::runtime_error("deflate");
        return output;
    };
    // After a full flush the chunk refers to nothing before it, so copies of it can follow each
    // other; 1024 copies stand for 1 GiB.
    const std::string chunk = deflateRaw(zeros, Z_FULL_FLUSH);
    // The declared size is the true unpacked size, mebibytes times 1 MiB; the CRC starts at 0, the
    // CRC of nothing.
    RawEntry entry {name, 8, {}, 0, mebibytes * kMiB};
    entry.data.reserve(chunk.size() * mebibytes + 16);
    const auto chunkCrc = static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(zeros.data()), kMiB));
    for (std::uint64_t i = 0; i < mebibytes; ++i) {
        entry.data += chunk;
        // crc32_combine yields the CRC of the concatenation from the two CRCs and the second
        // length, without rereading the zeros.
        entry.crc = static_cast<std::uint32_t>(crc32_combine(entry.crc, chunkCrc, kMiB));
    }
    // Empty input with Z_FINISH emits only the final block that ends the stream.
    entry.data += deflateRaw({}, Z_FINISH);
    return entry;
}

std::vector<RawEntry> EpubStart()
{
    return {Stored("mimetype", "application/epub+zip"), Stored("META-INF/container.xml", kContainerXml)};
}

// Ten entries of 1 GiB of zeros each: 10 GiB in about 10 MB.
std::string TenGibBomb()
{
    std::vector<RawEntry> entries = EpubStart();
    // Built once and copied ten times, only the names differ; each declares 1024 MiB, under 32
    // bits, so no zip64 form is used.
    const RawEntry zeros = DeflatedZeros("", 1024);
    for (int i = 0; i < 10; ++i) {
        RawEntry entry = zeros;
        entry.name = "OEBPS/Text/zeros" + std::to_string(i) + ".xhtml";
        entries.push_back(std::move(entry));
    }
    return ZipOf(entries);
}

// An entry that declares 1 GB, within the bound of its ~10 MB container, while its data unpacks
// to 10 GiB of zeros: the lie shows only once 1 GB was written.
std::string LyingSize()
{
    std::vector<RawEntry> entries = EpubStart();
    // The CRC covers the full 10240 MiB; the declared size is then overwritten, and since both
    // sizes now fit 32 bits the records are not wide.
    RawEntry entry = DeflatedZeros("OEBPS/Text/chapter1.xhtml", 10240);
    entry.size = 1'000'000'000;
    entries.push_back(std::move(entry));
    return ZipOf(entries);
}

// 100,000 empty entries, which takes the zip64 end records.
std::string ManyEntries()
{
    std::vector<RawEntry> entries = EpubStart();
    // Counting starts after the two EPUB entries, so the total is exactly 100,000, named OEBPS/2
    // to OEBPS/99999.
    for (std::size_t i = entries.size(); i < 100000; ++i)
        entries.push_back(Stored("OEBPS/" + std::to_string(i), {}));
    return ZipOf(entries);
}

// A container whose last entry declares `declared` bytes while only a few are there.
std::string HugeEntry(std::uint64_t declared)
{
    std::vector<RawEntry> entries = EpubStart();
    RawEntry entry = Stored("OEBPS/huge.bin", "small");
    // The CRC still belongs to "small"; only the declared size is replaced.
    entry.size = declared;
    entries.push_back(std::move(entry));
    return ZipOf(entries);
}

std::string LockedPdf()
{
    pdfwriter::PdfWriter writer;
    // One page whose content stream writes "Locked"; the lock is applied before Finish produces
    // the bytes.
    writer.AddPage(595, 842, "BT /F1 24 Tf 72 720 Td (Locked) Tj ET");
    writer.LockWithUnknownPassword();
    return writer.Finish();
}

std::string Make(const std::string& name)
{
    if (name == "zip_bomb")
        return ZipBomb();
    // 1900 MiB is 1,992,294,400 bytes, which fits 32 bits, so classic records are written.
    if (name == "huge_entry")
        return HugeEntry(1900ULL << 20);
    if (name == "bomb_10g")
        return TenGibBomb();
    if (name == "lying_size")
        return LyingSize();
    if (name == "many_entries")
        return ManyEntries();
    if (name == "locked_pdf")
        return LockedPdf();
    throw std::invalid_argument("unknown hostile file: " + name);
}

}  // namespace

bool IsHostileFileName(const std::string& name)
{
    // These names must match those Make accepts, since FromJson checks file faults against this
    // list.
    for (const char* known : {"zip_bomb", "bomb_10g", "lying_size", "huge_entry", "many_entries", "locked_pdf"}) {
        if (name == known)
            return true;
    }
    return false;
}

const std::string& HostileFile(const std::string& name)
{
    // std::map nodes do not move, so returned references stay valid as more files are added. Make
    // runs before emplace, so a throw leaves the cache unchanged, and the lock makes concurrent
    // first requests build a file only once.
    static std::mutex mutex;
    static std::map<std::string, std::string> made;
    std::lock_guard lock(mutex);
    auto it = made.find(name);
    if (it == made.end())
        it = made.emplace(name, Make(name)).first;
    return it->second;
}

}  // namespace quillby::teststore
