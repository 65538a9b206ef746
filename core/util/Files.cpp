/*
 * Reads and writes whole files through raw descriptors, retrying any call that EINTR interrupts.
 * ReadWholeFile reads to end of file in 64 KiB pieces. WriteFileAtomically writes into a temporary
 * beside the target, sets its mode, flushes it, renames it over the target, and then flushes the
 * folder through SyncFolder. The temporary's name is the path, then kTemporaryInfix, then six
 * characters that mkostemp fills in; IsTemporaryFileName checks for exactly that shape.
 */
#include "core/util/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "core/util/FileDescriptor.h"

namespace quillby {
namespace {

// The loop is needed because write may take only part of the bytes. EINTR retries, and any other
// error returns false with errno left as write set it.
bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
}

}  // namespace

std::optional<std::string> ReadWholeFile(const std::string& path)
{
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0)
        return std::nullopt;
    std::string bytes;
    struct stat info { };
    // The fstat size only reserves capacity. The loop still reads to end of file, so a file that
    // grows, or one that reports a size of zero, is read in full.
    if (::fstat(file.get(), &info) == 0 && info.st_size > 0)
        bytes.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (got == 0)
            return bytes;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

bool SyncFolder(const std::string& folder)
{
    // An empty folder, which parent_path gives for a bare file name, means the current directory.
    FileDescriptor dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0)
        return false;
    return ::fsync(dir.get()) == 0;
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, mode_t mode, std::string* error)
{
    // errno stays the cause, for callers that raise std::system_error.
    const auto fail = [&](const std::string& what, int code) {
        if (error)
            *error = what + ": " + std::strerror(code);
        errno = code;
        return false;
    };
    // For "a/b.json" the template is "a/b.json.tmp-XXXXXX". mkostemp replaces the six X's in
    // place, so temporary must stay a writable string.
    std::string temporary = path + std::string(kTemporaryInfix) + "XXXXXX";
    FileDescriptor file(::mkostemp(temporary.data(), O_CLOEXEC));
    if (file.get() < 0)
        return fail("cannot create a file beside " + path, errno);
    // The && chain short-circuits: a failed fchmod skips the write and the fsync, so errno read
    // just after names the first step that failed.
    const bool written = ::fchmod(file.get(), mode) == 0 && WriteAll(file.get(), bytes) && ::fsync(file.get()) == 0;
    const int writeError = errno;
    // release() hands the descriptor over to close, so close's result can be checked and
    // FileDescriptor does not close it a second time.
    const bool closed = ::close(file.release()) == 0;
    if (!written || !closed || ::rename(temporary.c_str(), path.c_str()) != 0) {
        // A write failure keeps the errno captured before close. Otherwise the cause is the errno
        // that close or rename left.
        const int code = !written ? writeError : errno;
        ::unlink(temporary.c_str());
        return fail("cannot write " + path, code);
    }
    // The result is ignored because the rename has already happened, so the call reports success
    // either way.
    SyncFolder(std::filesystem::path(path).parent_path().string());
    return true;
}

bool IsTemporaryFileName(std::string_view fileName)
{
    const std::size_t at = fileName.rfind(kTemporaryInfix);
    // The name needs text before the infix and exactly six characters after it.
    // "b.json.tmp-a1B2c3" passes; ".tmp-a1B2c3" (at is 0) and "b.json.tmp-" (5 left, not 11) do
    // not.
    return at != std::string_view::npos && at > 0 && fileName.size() - at == kTemporaryInfix.size() + 6;
}

}  // namespace quillby
