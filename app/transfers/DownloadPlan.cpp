/*
 * Turns a store reply into a download plan (where the book lives, its file id and type, how many
 * packs), builds the pack and container addresses from that plan, works out the per cent shown
 * during a transfer, and checks files on disk. On disk, it checks whether a book folder holds
 * every file its row calls for, and whether a fetched pack or container is whole, judged only by
 * the bytes at its two ends.
 */
#include "app/transfers/DownloadPlan.h"

#include <algorithm>
#include <cmath>
#include <fcntl.h>
#include <filesystem>
#include <system_error>
#include <unistd.h>

#include "core/util/FileDescriptor.h"
#include "core/util/TextUtil.h"
#include "core/ws/StoreReply.h"
#include "engines/render/BookGeometry.h"

namespace quillby {
namespace {

std::string AfterLastSlash(const std::string& text)
{
    const std::size_t at = text.rfind('/');
    return at == std::string::npos ? text : text.substr(at + 1);
}

std::string WithoutLast(const std::string& text)
{
    return text.empty() ? text : text.substr(0, text.size() - 1);
}

// Every occurrence of `part` taken out of `text`, compared without regard to case.
std::string RemoveAll(const std::string& text, const std::string& part)
{
    if (part.empty())
        return text;
    const std::string lowerText = AsciiLower(text);
    const std::string lowerPart = AsciiLower(part);
    std::string out;
    std::size_t from = 0;
    // The search runs on lowered copies but the kept pieces come from the original text, which
    // relies on AsciiLower keeping the length. RemoveAll("A/Bc/bc", "BC") finds matches at 2 and 5
    // and returns "A//".
    for (std::size_t at; (at = lowerText.find(lowerPart, from)) != std::string::npos; from = at + part.size())
        out.append(text, from, at - from);
    out.append(text, from);
    return out;
}

bool IsHttpAddress(const std::string& path)
{
    // substr with start 0 never throws; a shorter path is compared whole and simply fails to
    // match.
    return AsciiLower(path.substr(0, 7)) == "http://" || AsciiLower(path.substr(0, 8)) == "https://";
}

// The file's first `head` and last `tail` bytes (fewer when the file is shorter).
bool ReadEnds(const std::string& path, std::string& head, std::size_t headBytes, std::string& tail,
              std::size_t tailBytes)
{
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0)
        return false;
    const off_t size = ::lseek(file.get(), 0, SEEK_END);
    // An empty file and a failed lseek (-1) are both refused here.
    if (size <= 0)
        return false;
    head.resize(std::min<std::size_t>(headBytes, static_cast<std::size_t>(size)));
    tail.resize(std::min<std::size_t>(tailBytes, static_cast<std::size_t>(size)));
    // A short read counts as failure. On a file smaller than headBytes plus tailBytes, head and
    // tail overlap.
    return ::pread(file.get(), head.data(), head.size(), 0) == static_cast<ssize_t>(head.size()) &&
        ::pread(file.get(), tail.data(), tail.size(), size - static_cast<off_t>(tail.size())) ==
        static_cast<ssize_t>(tail.size());
}

}  // namespace

std::string download_text::ContainerError(long status)
{
    return "ไม่สามารถโหลดหนังสือได้ : Error code - " + std::to_string(status) +
        "กรุณาลองใหม่อีกครั้งภายหลัง หรือแจ้งปัญหาทาง Contact us";
}

std::string DownloadFileId(const std::string& bookPath, const std::string& bookId)
{
    std::string last = AfterLastSlash(bookPath);
    if (last.empty())
        last = AfterLastSlash(WithoutLast(bookPath)) + "/";
    // Every occurrence of `last` is removed, not only the one at the end.
    const std::string base = RemoveAll(bookPath, last);
    std::string folder = AfterLastSlash(base);
    if (folder.empty())
        folder = AfterLastSlash(WithoutLast(base));
    std::string id = IsDecimalDigits(folder) ? folder : bookId;
    // Only shorter ids are zero-padded; ids of ten or more characters are kept as they are.
    if (id.size() < 10)
        id.insert(0, 10 - id.size(), '0');
    return id;
}

std::string DownloadPlan::PackUrl(int pack) const
{
    return path + fileId + "_" + std::to_string(pack) + "." + fileType + "?action=download_file";
}

std::string DownloadPlan::ContainerUrl() const
{
    return path + fileId + "." + fileType;
}

PlanOrMessage PlanDownload(const std::string& reply, const std::string& bookId, bool useSparePath)
{
    PlanOrMessage result;
    // An empty reply means the store could not be reached. Every later refusal keeps the
    // unknown-error message set just below.
    if (reply.empty()) {
        result.message = download_text::kCannotConnect;
        return result;
    }
    result.message = download_text::kUnknownError;
    const std::optional<StoreReply> parsed = StoreReply::Parse(reply);
    const std::optional<std::string> success = parsed ? parsed->Success() : std::nullopt;
    // Success must be exactly "True" or "False"; a missing or unparsable reply, or any other
    // value, is an unknown error.
    if (!success || (*success != "True" && *success != "False"))
        return result;
    if (*success == "False") {
        result.message = std::string(download_text::kRefusedPrefix) + parsed->Message().value_or("");
        return result;
    }
    const std::optional<std::string> path = parsed->Top(useSparePath ? "book_path_spare" : "book_path");
    const std::optional<std::string> fileType = parsed->Top("file_type");
    // A path is only ever fetched, over http or https.
    if (!path || path->empty() || !IsHttpAddress(*path) || !fileType)
        return result;
    const std::optional<long long> pageCount = WholeNumber<long long>(parsed->Top("page_count").value_or(""));
    // A missing or unreadable pack_size falls back to 1, but page_count has no default.
    const long long packSize = WholeNumber<long long>(parsed->Top("pack_size").value_or("")).value_or(1);
    // These bounds keep the casts to int below in range.
    if (!pageCount || *pageCount < 0 || *pageCount > 1000000 || packSize <= 0 || packSize > 1000000)
        return result;

    DownloadPlan plan;
    plan.path = *path;
    // An empty file_type is taken as "nuv".
    plan.fileType = fileType->empty() ? "nuv" : *fileType;
    plan.fileId = DownloadFileId(plan.path, bookId);
    plan.pageCount = static_cast<int>(*pageCount);
    plan.packSize = static_cast<int>(packSize);
    if (plan.fileType == "nvbk") {
        plan.kind = DownloadPlan::Kind::Container;
        plan.packCount = 1;
    } else if (plan.fileType == "nuv") {
        plan.kind = DownloadPlan::Kind::Packs;
        plan.packCount = PackCount(plan.pageCount, plan.packSize);
    } else {
        // Other types still yield a plan; the caller decides what to do with them.
        plan.kind = DownloadPlan::Kind::OtherType;
    }
    result.plan = std::move(plan);
    // An empty message together with a plan marks success.
    result.message.clear();
    return result;
}

int DownloadPercent(long long received, long long contentLength, int packsDone, int packCount)
{
    if (packCount <= 0)
        return 0;
    // Without a known length, the current pack counts as not started.
    const double part = contentLength > 0 ? static_cast<double>(received) / static_cast<double>(contentLength) : 0.0;
    // For 50 of 200 bytes with 1 of 4 packs done: (0.25 + 1) * 100 / 4 = 31.25, shown as 31. With
    // 1 of 8 packs done and no bytes yet: 12.5, shown as 12.
    const double percent = std::nearbyint((part + packsDone) * 100.0 / packCount);  // halves to even
    return static_cast<int>(std::clamp(percent, 0.0, 100.0));
}

bool BookFilesPresent(const std::string& pageCount, const std::string& packSize, const std::string& fileType,
                      const std::string& bookFolder, const std::string& bookId)
{
    const std::optional<long long> pages = WholeNumber<long long>(pageCount);
    const std::optional<long long> perPack = WholeNumber<long long>(packSize);
    if (!pages || !perPack || *perPack <= 0 || *pages < 0)
        return false;
    std::error_code ec;
    // A container book needs only its single "01.nvbk".
    if (fileType == "nvbk")
        return std::filesystem::is_regular_file(std::filesystem::path(bookFolder) / "01.nvbk", ec);
    // Rounds up, so 10 pages at 4 a pack means packs 0 to 2. Zero pages need no files and count as
    // present.
    const long long count = (*pages + *perPack - 1) / *perPack;
    for (long long pack = 0; pack < count; ++pack)
        if (!std::filesystem::is_regular_file(PackFilePath(bookFolder, bookId, static_cast<int>(pack)), ec))
            return false;
    return true;
}

bool IsWholePack(const std::string& path)
{
    std::string head, tail;
    if (!ReadEnds(path, head, 5, tail, 64) || head != "%PDF-")
        return false;
    const std::size_t end = tail.find_last_not_of(" \t\r\n\f");
    // Whitespace after "%%EOF" is allowed, and end >= 4 keeps the compare start inside the tail.
    return end != std::string::npos && end >= 4 && tail.compare(end - 4, 5, "%%EOF") == 0;
}

bool IsWholeContainer(const std::string& path)
{
    // The end record is 22 bytes plus a comment of at most 65535.
    std::string head, tail;
    if (!ReadEnds(path, head, 4, tail, 22 + 65535) || head != std::string("PK\x03\x04", 4))
        return false;
    const std::size_t record = tail.rfind(std::string("PK\x05\x06", 4));
    // The last end-record signature in the tail must have its full 22 bytes after it.
    return record != std::string::npos && tail.size() - record >= 22;
}

}  // namespace quillby
