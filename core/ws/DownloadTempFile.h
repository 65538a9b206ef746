#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quillby {

// The file a download streams into: a new private (0600) file beside the target, named
// "." + target name + "." + six random characters + ".part", so it never equals a final name and
// never replaces another download's temporary. Commit() flushes it to disk and renames it over
// the target; an object destroyed without a commit removes its file. Whoever reads the target's
// folder sees either no file or the whole one.
class DownloadTempFile {
public:
    explicit DownloadTempFile(std::filesystem::path target);
    ~DownloadTempFile();
    DownloadTempFile(const DownloadTempFile&) = delete;
    DownloadTempFile& operator=(const DownloadTempFile&) = delete;

    // False when the temporary could not be made (no such folder, no permission); see Error().
    bool IsOpen() const { return fd_ >= 0; }
    bool Write(std::string_view bytes);
    // fsync, close, rename into place, fsync the folder. False (and the temporary gone) on failure.
    bool Commit();

    const std::filesystem::path& TempPath() const { return temp_; }
    const std::string& Error() const { return error_; }

    // Deletes the temporaries of `target` that a killed process left beside it. Only for a target
    // no download of this process is writing at the moment.
    static void RemoveLeftovers(const std::filesystem::path& target);
    // The errno of the first failure (ENOSPC for a full disk); 0 while nothing failed.
    int ErrorNumber() const { return errorNumber_; }

private:
    void Fail(const char* what);
    void Discard();

    std::filesystem::path target_;
    std::filesystem::path temp_;
    int fd_ = -1;
    std::string error_;
    int errorNumber_ = 0;
};

}  // namespace quillby
