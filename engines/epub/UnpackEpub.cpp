/*
 * Unpacks a book's 01.nvbk zip container into its temp folder. UnpackEpub skips the work when temp
 * already holds META-INF/container.xml. Otherwise UnpackInto checks the declared entry count and
 * plans every entry (a safe relative path, no links, a total size under a bound derived from the
 * container's size, the last duplicate winning). It then extracts into a fresh staging folder and
 * renames that folder to temp, so temp never holds a partial extraction. Failures are sorted into
 * Refused, NotWritten and Stopped, and UnpackBookContainer deletes a refused container together
 * with its temp.
 */
#include "engines/epub/UnpackEpub.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <unistd.h>
#include <unordered_map>
#include <vector>

#include "core/paths/StaleTemporaries.h"
#include "core/util/DebugLog.h"
#include "core/util/FileDescriptor.h"
#include "core/util/TextUtil.h"
#include "engines/epub/ZipArchive.h"

namespace fs = std::filesystem;

namespace quillby {
namespace {

// The entry of `folder` named `name` in any letter case (the exact name first), or empty.
fs::path FindIgnoringCase(const fs::path& folder, const std::string& name, fs::file_type wanted)
{
    std::error_code ec;
    const fs::path exact = folder / name;
    // symlink_status does not follow links, so a link carrying the wanted name is never returned
    // as a folder or file.
    if (fs::symlink_status(exact, ec).type() == wanted)
        return exact;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (EqualsIgnoringAsciiCase(it->path().filename().string(), name) && it->symlink_status(ec).type() == wanted)
            return it->path();
    }
    return {};
}

class FileWriter {
public:
    explicit FileWriter(const fs::path& path)
        : fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644)), path_(path)
    {
        if (fd_.get() < 0)
            throw std::system_error(errno, std::generic_category(), "cannot create " + path.string());
    }

    void Write(const char* data, std::size_t size)
    {
        while (size > 0) {
            // write may put fewer bytes than asked, so the loop continues from where it stopped,
            // and a call interrupted by a signal is retried.
            const ssize_t put = ::write(fd_.get(), data, size);
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                throw std::system_error(errno, std::generic_category(), "cannot write " + path_.string());
            }
            data += put;
            size -= static_cast<std::size_t>(put);
        }
    }
    void Close()
    {
        // release hands the descriptor to close, so it is closed only once here. A failing close
        // is reported as a write error.
        if (::close(fd_.release()) != 0)
            throw std::system_error(errno, std::generic_category(), "cannot write " + path_.string());
    }

private:
    FileDescriptor fd_;
    fs::path path_;
};

// One entry to extract: its index in the archive, its cleaned relative path (ending in '/' for a
// folder) and its declared size.
struct PlannedEntry {
    std::uint64_t index;
    std::string path;
    std::uint64_t size;
    bool isFolder;
};

// Keeps only the last entry written to each path, as unzip does when it overwrites.
std::vector<PlannedEntry> LastEntryPerPath(const std::vector<PlannedEntry>& plan)
{
    // Each path maps to the index of its last occurrence, and the second pass keeps only those
    // entries, in archive order. For the paths a, b, a, the plan becomes b, a.
    std::unordered_map<std::string, std::size_t> last;
    for (std::size_t i = 0; i < plan.size(); ++i)
        last[plan[i].path] = i;
    std::vector<PlannedEntry> kept;
    kept.reserve(last.size());
    for (std::size_t i = 0; i < plan.size(); ++i) {
        if (last.at(plan[i].path) == i)
            kept.push_back(plan[i]);
    }
    return kept;
}

// Checks every entry before anything is written; throws when the container must be refused.
std::vector<PlannedEntry> PlanExtraction(const ZipArchive& archive, std::uint64_t limit)
{
    const std::uint64_t count = archive.EntryCount();
    if (count > kMaxEpubEntries)
        throw std::runtime_error("too many entries: " + std::to_string(count));
    std::vector<PlannedEntry> plan;
    plan.reserve(count);
    std::uint64_t total = 0;
    for (std::uint64_t i = 0; i < count; ++i) {
        const ZipEntryInfo entry = archive.Entry(i);
        const auto path = SafeEntryPath(entry.name);
        if (!path)
            throw std::runtime_error("unsafe entry name: " + entry.name);
        if (entry.isLink || entry.isSpecial)
            throw std::runtime_error("link or special entry: " + entry.name);
        // Written as a subtraction so that the sum cannot overflow: total never exceeds limit, so
        // limit - total never wraps.
        if (entry.size > limit - total)
            throw std::runtime_error("unpacked size beyond " + std::to_string(limit) + " bytes");
        total += entry.size;
        // SafeEntryPath gives an empty path for names such as './'. Such a name counts as a
        // folder, so data in it is refused too.
        const bool isFolder = path->empty() || path->back() == '/';
        if (isFolder && entry.size != 0)
            throw std::runtime_error("folder entry with data: " + entry.name);
        if (path->empty())
            continue;  // "./": the staging folder itself
        plan.push_back({i, *path, entry.size, isFolder});
    }
    return LastEntryPerPath(plan);
}

void Extract(const ZipArchive& archive, const std::vector<PlannedEntry>& plan, const fs::path& staging,
             const std::function<bool()>& stopped)
{
    // Asked before each file and each chunk of one: an entry may take up to the whole bound,
    // seconds of writing, and a close waits for this work.
    const auto stopIfAsked = [&stopped] {
        if (stopped && stopped())
            throw std::runtime_error("stopped");  // told apart from a refusal by the caller
    };
    for (const PlannedEntry& entry : plan) {
        stopIfAsked();
        const fs::path target = staging / entry.path;
        if (entry.isFolder) {
            fs::create_directories(target);
            continue;
        }
        // Parent folders are made even without folder entries, since a zip may list only files.
        fs::create_directories(target.parent_path());
        FileWriter writer(target);
        const std::uint64_t written =
            archive.ReadEntry(entry.index, entry.size, [&writer, &stopIfAsked](const char* data, std::size_t size) {
                stopIfAsked();
                writer.Write(data, size);
            });
        // Any returned count other than the declared size refuses the container.
        if (written != entry.size)
            throw std::runtime_error("entry shorter than declared: " + entry.path);
        writer.Close();
    }
}

void RemoveLeftoverStaging(const fs::path& bookFolder)
{
    std::error_code ec;
    std::vector<fs::path> leftovers;
    for (fs::directory_iterator it(bookFolder, ec), end; !ec && it != end; it.increment(ec)) {
        // A staging folder is removed on every failure it sees, so folders with this prefix are
        // leftovers of a run that ended mid-unpack.
        if (it->path().filename().string().starts_with(kEpubStagingPrefix))
            leftovers.push_back(it->path());
    }
    for (const fs::path& leftover : leftovers)
        fs::remove_all(leftover, ec);
}

void UnpackInto(const fs::path& book, const std::function<bool()>& stopped)
{
    const fs::path temp = book / "temp";
    RemoveLeftoverStaging(book);
    const fs::path container = book / "01.nvbk";
    // libzip reads the whole central directory before it answers anything, about a second for
    // 100,000 entries, with no way to stop it: a count beyond the bound is refused before that.
    if (const auto declared = DeclaredZipEntryCount(container.string()); declared && *declared > kMaxEpubEntries)
        throw std::runtime_error("too many entries: " + std::to_string(*declared));
    const ZipArchive archive(container.string());
    const std::vector<PlannedEntry> plan = PlanExtraction(archive, EpubUnpackLimit(fs::file_size(container)));

    // mkdtemp replaces the six X's with a unique name and creates the folder with mode 0700.
    std::string pattern = (book / std::string(kEpubStagingPrefix)).string() + "XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::system_error(errno, std::generic_category(), "cannot create the staging folder");
    const fs::path staging = pattern;
    try {
        // The folder is widened from 0700 to rwxr-xr-x (0755).
        fs::permissions(staging,
                        fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                            fs::perms::others_exec);
        Extract(archive, plan, staging, stopped);
        // A temp/ that is here without container.xml is an earlier, unusable attempt.
        std::error_code ec;
        if (fs::symlink_status(temp, ec).type() != fs::file_type::not_found)
            fs::remove_all(temp);
        // The rename happens only after every entry is written.
        fs::rename(staging, temp);
    } catch (...) {
        std::error_code ec;
        fs::remove_all(staging, ec);
        throw;
    }
}

}  // namespace

std::optional<std::string> SafeEntryPath(const std::string& entryName)
{
    std::string name = entryName;
    // Backslashes count as separators, so 'a\..\b' is checked like 'a/../b'.
    for (char& c : name) {
        if (c == '\\')
            c = '/';
    }
    if (name.empty() || name.front() == '/')
        return std::nullopt;
    // A drive-letter name such as 'C:x' is refused as absolute.
    if (name.size() >= 2 && name[1] == ':' &&
        ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')))
        return std::nullopt;
    const bool isFolder = name.back() == '/';
    std::string path;
    std::size_t start = 0;
    while (start < name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        const std::string part = name.substr(start, end - start);
        start = end + 1;
        // Empty and '.' parts are dropped, so 'a//./b' gives 'a/b'. Any '..' refuses the name,
        // even where the path would stay inside.
        if (part.empty() || part == ".")
            continue;
        if (part == "..")
            return std::nullopt;
        if (!path.empty())
            path += '/';
        path += part;
    }
    if (path.empty())
        return std::string();  // only "." parts: the folder the container is unpacked into
    if (isFolder)
        path += '/';
    return path;
}

std::string FindContainerXml(const std::string& unpackedFolder)
{
    const fs::path metaInf = FindIgnoringCase(unpackedFolder, "META-INF", fs::file_type::directory);
    if (metaInf.empty())
        return {};
    return FindIgnoringCase(metaInf, "container.xml", fs::file_type::regular).string();
}

std::uint64_t EpubUnpackLimit(std::uint64_t containerBytes)
{
    // The division is checked first so that containerBytes * kMaxEpubExpansion cannot overflow;
    // past that point the relative bound would exceed the cap anyway.
    const std::uint64_t relative = containerBytes > kMaxEpubUnpackedBytes / kMaxEpubExpansion
        ? kMaxEpubUnpackedBytes
        : containerBytes * kMaxEpubExpansion;
    // The result is never more than kMaxEpubUnpackedBytes and otherwise at least
    // kEpubUnpackedFloorBytes, so a tiny container still gets the floor.
    return std::min(kMaxEpubUnpackedBytes, std::max(relative, kEpubUnpackedFloorBytes));
}

UnpackResult UnpackEpub(const std::string& bookFolder, const std::function<bool()>& stopped)
{
    using Kind = UnpackResult::Kind;
    const fs::path book(bookFolder);
    // An unpack already in place is kept. The function returns a default-made result, the same one
    // a successful unpack below returns, without opening the container.
    if (!FindContainerXml((book / "temp").string()).empty())
        return {};
    UnpackResult result;
    try {
        UnpackInto(book, stopped);
        // Extraction can succeed for a zip that lacks container.xml, and the book is still
        // refused.
        if (FindContainerXml((book / "temp").string()).empty())
            result = {Kind::Refused, "no META-INF/container.xml"};
    } catch (const std::system_error& error) {
        // A failing disk is not the container's fault; anything else (a name clash, a path the
        // system refuses) is.
        const int code = error.code().value();
        const bool disk = error.code().category() == std::generic_category() &&
            (code == ENOSPC || code == EDQUOT || code == EFBIG || code == EROFS || code == EIO);
        result =
            disk ? UnpackResult {Kind::NotWritten, error.code().message()} : UnpackResult {Kind::Refused, error.what()};
    } catch (const std::exception& error) {
        result = {Kind::Refused, error.what()};
    }
    // A stop throws like any refusal. If a stop has been asked by now, the refusal becomes
    // Stopped, so UnpackBookContainer does not delete a container that was only interrupted.
    if (result.kind == Kind::Refused && stopped && stopped())
        result.kind = Kind::Stopped;
    if (result.kind != Kind::Unpacked)
        DebugLog("UnpackEpub: " + result.reason);
    return result;
}

UnpackResult UnpackBookContainer(const std::string& bookFolder, const std::function<bool()>& stopped)
{
    UnpackResult unpacked = UnpackEpub(bookFolder + "/", stopped);
    // Only a refused container is deleted along with its temp; NotWritten and Stopped keep both
    // for a later attempt.
    if (unpacked.kind == UnpackResult::Kind::Refused) {
        std::error_code ignored;
        fs::remove(fs::path(bookFolder) / "01.nvbk", ignored);
        fs::remove_all(fs::path(bookFolder) / "temp", ignored);
    }
    return unpacked;
}

}  // namespace quillby
