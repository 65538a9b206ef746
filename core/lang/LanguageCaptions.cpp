/*
 * Serves captions from one cached LanguageFile and reloads it when the selected path, or the
 * file's time or size, differ from what was read.
 */
#include "core/lang/LanguageCaptions.h"

#include <system_error>
#include <utility>

namespace quillby {

LanguageCaptions::LanguageCaptions(std::string programFolder) : programFolder_(std::move(programFolder))
{ }

std::string LanguageCaptions::Caption(const std::string& word)
{
    const std::string path = LanguageFile::CurrentPath(programFolder_);
    if (path.empty())
        return {};
    std::error_code error;
    // The file is stamped outside the lock. A missing file fails both calls and gives the same
    // stamp each time, so it is not read again for every caption.
    const auto modified = std::filesystem::last_write_time(path, error);
    const std::uintmax_t size = error ? 0 : std::filesystem::file_size(path, error);
    std::lock_guard lock(mutex_);
    if (!file_ || path != path_ || modified != modified_ || size != size_) {
        file_.emplace(path);
        path_ = path;
        modified_ = modified;
        size_ = size;
    }
    return file_->Caption(word);
}

}  // namespace quillby
