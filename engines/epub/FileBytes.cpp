/*
 * Wraps the program's whole-file read and atomic write so that failures reach callers as
 * std::system_error carrying errno and the path.
 */
#include "engines/epub/FileBytes.h"

#include <cerrno>
#include <optional>
#include <system_error>

#include "core/util/Files.h"

namespace quillby::epub_detail {
namespace {

[[noreturn]] void ThrowErrno(const std::string& what, const std::filesystem::path& path)
{
    throw std::system_error(errno, std::generic_category(), what + " " + path.string());
}

}  // namespace

std::string ReadFileBytes(const std::filesystem::path& path)
{
    std::optional<std::string> bytes = ReadWholeFile(path.string());
    if (!bytes)
        ThrowErrno("cannot read", path);
    return std::move(*bytes);
}

void WriteFileReplacing(const std::filesystem::path& path, const std::string& bytes)
{
    std::string error;
    // 0644 is the mode of the written file. On failure, error holds the message
    // WriteFileAtomically gave, and that message becomes the exception's text.
    if (!WriteFileAtomically(path.string(), bytes, 0644, &error))
        throw std::system_error(errno, std::generic_category(), error);
}

}  // namespace quillby::epub_detail
