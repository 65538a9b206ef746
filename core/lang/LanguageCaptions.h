#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "core/lang/LanguageFile.h"

namespace quillby {

// The captions of the current language file. Every label of every form asks for its caption, and
// reading and converting the file for each one showed at start-up: the file is read once, and
// again only when another language is selected or the file changed on disk. Any thread may ask.
class LanguageCaptions {
public:
    explicit LanguageCaptions(std::string programFolder);

    std::string Caption(const std::string& word);

private:
    std::mutex mutex_;
    const std::string programFolder_;
    // What the file read was: its path, and its time and size when it was read.
    std::string path_;
    std::filesystem::file_time_type modified_ {};
    std::uintmax_t size_ = 0;
    std::optional<LanguageFile> file_;
};

}  // namespace quillby
