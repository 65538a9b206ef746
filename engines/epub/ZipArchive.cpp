#include "engines/epub/ZipArchive.h"

#include <stdexcept>
#include <sys/stat.h>
#include <zip.h>

namespace quillby {

ZipArchive::ZipArchive(const std::string& path)
{
    int error = 0;
    archive_ = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (archive_ == nullptr) {
        zip_error_t detail;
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
    const zip_int64_t got = zip_fread(file_, buffer, size);
    if (got < 0)
        throw std::runtime_error(std::string("damaged zip entry: ") + zip_file_strerror(file_));
    return static_cast<std::size_t>(got);
}

}  // namespace quillby
