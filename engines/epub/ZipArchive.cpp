/*
 * Reads zip archives through libzip for reading only. The constructor opens the archive or throws.
 * Entry reads one entry's name, declared size and Unix file type from the central directory.
 * EntryReader streams an entry's decompressed data and throws when it is damaged.
 * DeclaredZipEntryCount reads only the file's last bytes, so the entry count can be checked before
 * libzip loads the directory.
 */
#include "engines/epub/ZipArchive.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <sys/stat.h>
#include <zip.h>

namespace quillby {
namespace {

// Reads `size` bytes at `at` as an unsigned little-endian number, starting from the last, most
// significant byte; bytes 0x10 0x27 give 0x2710, which is 10000.
std::uint64_t ReadLittleEndian(const std::string& bytes, std::size_t at, int size)
{
    std::uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

}  // namespace

std::optional<std::uint64_t> DeclaredZipEntryCount(const std::string& path)
{
    // The end record is 22 bytes and a comment of at most 65535; the zip64 locator (20 bytes)
    // comes right before it and points at the zip64 end record (56 bytes).
    constexpr std::size_t kEnd = 22, kLocator = 20, kEnd64 = 56;
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return std::nullopt;
    const auto fileSize = static_cast<std::uint64_t>(in.tellg());
    // The tail is long enough for the end record with the longest comment and the zip64 locator
    // before it; a shorter file is read whole.
    const std::size_t tailSize = static_cast<std::size_t>(std::min<std::uint64_t>(fileSize, kEnd + 65535 + kLocator));
    std::string tail(tailSize, '\0');
    in.seekg(static_cast<std::streamoff>(fileSize - tailSize));
    if (!in.read(tail.data(), static_cast<std::streamsize>(tailSize)))
        return std::nullopt;
    // Searching backwards from the last place a 22-byte record still fits finds the signature
    // nearest the file's end; a file shorter than 22 bytes has none.
    const std::size_t end = tailSize < kEnd ? std::string::npos : tail.rfind("PK\x05\x06", tailSize - kEnd);
    if (end == std::string::npos)
        return std::nullopt;
    // Offset 10 of the end record holds the two-byte total of central directory entries.
    std::uint64_t count = ReadLittleEndian(tail, end + 10, 2);
    if (end >= kLocator && tail.compare(end - kLocator, 4, "PK\x06\x07") == 0) {
        // The locator's offset 8 holds the file offset of the zip64 end record.
        const std::uint64_t at = ReadLittleEndian(tail, end - kLocator + 8, 8);
        std::string record(kEnd64, '\0');
        in.seekg(static_cast<std::streamoff>(at));
        // The zip64 record is used only when all 56 bytes fit at that offset and carry its
        // signature. Taking the larger count keeps a small classic count from hiding a larger
        // zip64 one.
        if (fileSize >= kEnd64 && at <= fileSize - kEnd64 && in.read(record.data(), kEnd64) &&
            record.compare(0, 4, "PK\x06\x06") == 0)
            count = std::max(count, ReadLittleEndian(record, 32, 8));
    }
    return count;
}

ZipArchive::ZipArchive(const std::string& path)
{
    int error = 0;
    archive_ = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (archive_ == nullptr) {
        zip_error_t detail;
        // libzip's error code is turned into a message, and the detail is released before
        // throwing.
        zip_error_init_with_code(&detail, error);
        const std::string message = std::string("cannot open zip archive: ") + zip_error_strerror(&detail);
        zip_error_fini(&detail);
        throw std::runtime_error(message);
    }
}

ZipArchive::~ZipArchive()
{
    if (archive_ != nullptr)
        zip_discard(archive_);
}

std::uint64_t ZipArchive::EntryCount() const
{
    const zip_int64_t count = zip_get_num_entries(archive_, 0);
    return count < 0 ? 0 : static_cast<std::uint64_t>(count);
}

ZipEntryInfo ZipArchive::Entry(std::uint64_t index) const
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    // ZIP_FL_ENC_RAW keeps the stored name bytes unconverted; an entry whose name or size is
    // unknown is refused.
    if (zip_stat_index(archive_, index, ZIP_FL_ENC_RAW, &stat) != 0 || (stat.valid & ZIP_STAT_NAME) == 0 ||
        (stat.valid & ZIP_STAT_SIZE) == 0)
        throw std::runtime_error(std::string("cannot read zip entry: ") + zip_strerror(archive_));
    ZipEntryInfo info;
    info.name = stat.name;
    info.size = stat.size;
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive_, index, 0, &opsys, &attributes) != 0)
        throw std::runtime_error(std::string("cannot read zip entry: ") + zip_strerror(archive_));
    // Only Unix-made entries keep their mode in the top 16 bits. For example, 0xA1FF0000 gives
    // 0xA000, which is S_IFLNK; an entry with no mode stays ordinary.
    if (opsys == ZIP_OPSYS_UNIX) {
        const unsigned type = (attributes >> 16) & S_IFMT;
        info.isLink = type == S_IFLNK;
        info.isSpecial = type != 0 && type != S_IFREG && type != S_IFDIR && type != S_IFLNK;
    }
    return info;
}

ZipArchive::EntryReader::EntryReader(zip* archive, std::uint64_t index)
{
    file_ = zip_fopen_index(archive, index, 0);
    if (file_ == nullptr)
        throw std::runtime_error(std::string("cannot open zip entry: ") + zip_strerror(archive));
}

ZipArchive::EntryReader::~EntryReader()
{
    if (file_ != nullptr)
        zip_fclose(file_);
}

std::size_t ZipArchive::EntryReader::Read(char* buffer, std::size_t size)
{
    // zip_fread returns 0 at the end and a negative value on damaged data.
    const zip_int64_t got = zip_fread(file_, buffer, size);
    if (got < 0)
        throw std::runtime_error(std::string("damaged zip entry: ") + zip_file_strerror(file_));
    return static_cast<std::size_t>(got);
}

}  // namespace quillby
