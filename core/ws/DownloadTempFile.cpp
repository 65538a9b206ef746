/*
 * Streams a download into a private temporary beside its target, and puts it under the target's
 * name only once the data is on disk. The constructor creates the file with mkostemps, Write
 * appends through the descriptor, and Commit fsyncs, closes and renames. A failure records the
 * first errno and reason, and Discard closes and unlinks the temporary, which the destructor also
 * runs. RemoveLeftovers recognises the same name pattern to delete temporaries a killed process
 * left behind.
 */
#include "core/ws/DownloadTempFile.h"

#include "core/util/FileDescriptor.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace quillby {
namespace {

constexpr std::string_view kTempEnding = ".part";
constexpr std::size_t kRandomChars = 6;

// A target given as a bare file name lives in the current directory.
std::filesystem::path FolderOf(const std::filesystem::path& target)
{
    return target.has_parent_path() ? target.parent_path() : ".";
}

std::string TempPrefix(const std::filesystem::path& target)
{
    return "." + target.filename().string() + ".";
}

// mkostemps fills the Xs with letters and digits.
bool IsTempOf(const std::string& name, const std::string& prefix)
{
    // Example: target "book.epub" has the prefix ".book.epub.", so a match is 11 + 6 + 5
    // characters long, such as ".book.epub.a1B2c3.part".
    if (name.size() != prefix.size() + kRandomChars + kTempEnding.size() || !name.starts_with(prefix) ||
        !name.ends_with(kTempEnding))
        return false;
    for (std::size_t i = prefix.size(); i < prefix.size() + kRandomChars; ++i) {
        const char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

}  // namespace

DownloadTempFile::DownloadTempFile(std::filesystem::path target) : target_(std::move(target))
{
    const std::string pattern =
        (FolderOf(target_) / (TempPrefix(target_) + std::string(kRandomChars, 'X') + std::string(kTempEnding)))
            .string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // The suffix length tells mkostemps that the Xs sit before ".part". The file is created
    // exclusively with mode 0600, and O_CLOEXEC keeps the descriptor out of child processes.
    fd_ = ::mkostemps(name.data(), static_cast<int>(kTempEnding.size()), O_CLOEXEC);
    if (fd_ < 0) {
        Fail("create");
        return;
    }
    // Set only on success, so Discard never unlinks a name this object did not create.
    temp_ = name.data();
}

DownloadTempFile::~DownloadTempFile()
{
    Discard();
}

void DownloadTempFile::Fail(const char* what)
{
    // Only the first failure is kept; a later one caused by the cleanup does not overwrite the
    // real reason.
    if (error_.empty()) {
        errorNumber_ = errno;
        error_ = std::string(what) + ": " + std::strerror(errno);
    }
}

void DownloadTempFile::Discard()
{
    // Safe to call repeatedly: the descriptor and the name are reset, so a second call does
    // nothing.
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (!temp_.empty())
        ::unlink(temp_.c_str());
    temp_.clear();
}

bool DownloadTempFile::Write(std::string_view bytes)
{
    if (fd_ < 0)
        return false;
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        // A write interrupted by a signal before it stored anything is retried.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;  // a write that takes nothing: the disk has no room
            Fail("write");
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool DownloadTempFile::Commit()
{
    if (fd_ < 0)
        return false;
    // The data reaches the disk before the name does, so a crash leaves the old file or the new
    // one, never a short one under the final name.
    if (::fsync(fd_) != 0) {
        Fail("fsync");
        Discard();
        return false;
    }
    // The descriptor is cleared before close, so Discard cannot close it a second time when close
    // fails.
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        Fail("close");
        Discard();
        return false;
    }
    if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        Fail("rename");
        Discard();
        return false;
    }
    // The temporary name no longer exists after the rename; clearing it leaves the destructor's
    // Discard nothing to unlink.
    temp_.clear();
    FileDescriptor dir(::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get());  // the rename itself; the file is complete either way
    return true;
}

void DownloadTempFile::RemoveLeftovers(const std::filesystem::path& target)
{
    const std::string prefix = TempPrefix(target);
    std::error_code error;
    // Any error, such as a missing folder, ends the scan quietly, since there is then nothing to
    // remove.
    for (std::filesystem::directory_iterator it(FolderOf(target), error), end; !error && it != end;
         it.increment(error)) {
        std::error_code ignored;
        // symlink_status does not follow links, so only regular files with a matching name are
        // deleted, never a link's target.
        if (IsTempOf(it->path().filename().string(), prefix) &&
            it->symlink_status(ignored).type() == std::filesystem::file_type::regular)
            std::filesystem::remove(it->path(), ignored);
    }
}

}  // namespace quillby
