#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

struct zip;
struct zip_file;

namespace quillby {

// One entry of a zip archive as its central directory declares it.
struct ZipEntryInfo {
    std::string name;  // raw bytes of the stored name
    std::uint64_t size = 0;  // declared uncompressed size
    bool isLink = false;  // stored with Unix link mode
    bool isSpecial = false;  // stored with a Unix mode that is neither file, folder nor link
};

// The number of entries the end records of the zip archive at `path` declare (the larger of the
// classic and the zip64 count), read without the central directory, which libzip reads whole
// and without a way to stop; none when no end record is found.
std::optional<std::uint64_t> DeclaredZipEntryCount(const std::string& path);

// A zip archive opened read-only through libzip; closed when destroyed.
class ZipArchive {
public:
    // Throws std::runtime_error when the file is missing or not a readable zip archive.
    explicit ZipArchive(const std::string& path);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    std::uint64_t EntryCount() const;
    ZipEntryInfo Entry(std::uint64_t index) const;  // throws std::runtime_error

    // Streams the entry's data to `sink` in chunks; libzip checks the CRC at the end.
    // Throws std::runtime_error on a damaged entry or when the data passes `maxBytes`.
    template <typename Sink>
    std::uint64_t ReadEntry(std::uint64_t index, std::uint64_t maxBytes, Sink&& sink) const;

private:
    class EntryReader;
    zip* archive_ = nullptr;
};

class ZipArchive::EntryReader {
public:
    EntryReader(zip* archive, std::uint64_t index);
    ~EntryReader();
    EntryReader(const EntryReader&) = delete;
    EntryReader& operator=(const EntryReader&) = delete;
    // Bytes read into buffer, 0 at the end; throws std::runtime_error on a damaged entry.
    std::size_t Read(char* buffer, std::size_t size);

private:
    zip_file* file_ = nullptr;
};

template <typename Sink>
std::uint64_t ZipArchive::ReadEntry(std::uint64_t index, std::uint64_t maxBytes, Sink&& sink) const
{
    EntryReader reader(archive_, index);
    char buffer[65536];
    std::uint64_t total = 0;
    for (;;) {
        const std::size_t got = reader.Read(buffer, sizeof buffer);
        if (got == 0)
            return total;
        total += got;
        if (total > maxBytes)
            throw std::runtime_error("zip entry larger than declared");
        sink(buffer, got);
    }
}

}  // namespace quillby
