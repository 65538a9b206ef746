#pragma once

#include <filesystem>
#include <string>

namespace quillby::epub_detail {

// The whole file as bytes; throws std::system_error when it cannot be read.
std::string ReadFileBytes(const std::filesystem::path& path);

// Writes the bytes to a temporary name in the same folder and renames it into place, so the
// file is either the old one or the complete new one. Throws std::system_error on failure.
void WriteFileReplacing(const std::filesystem::path& path, const std::string& bytes);

}  // namespace quillby::epub_detail
