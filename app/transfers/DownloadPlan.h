#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/lang/BookFileTexts.h"

namespace quillby {

// The download's messages, as the store's users know them (with those about the book's file in
// BookFileTexts.h).
namespace download_text {
inline constexpr std::string_view kCannotConnect = "Cannot start download book : cannot connect to server";
inline constexpr std::string_view kRefusedPrefix = "Cannot start download book :";
inline constexpr std::string_view kUnknownError = "Cannot start download book : unknown error";
inline constexpr std::string_view kReadyToDownload = "Ready to Download";
// A container's HTTP error status on the spare path.
std::string ContainerError(long status);
// A pack's HTTP error status on the spare path.
inline constexpr std::string_view kPackError = "ไม่สามารถโหลดหนังสือได้กรุณาลองใหม่อีกครั้งภายหลัง หรือแจ้งปัญหาทาง Contact us";
}  // namespace download_text

// Fewer free bytes than this on the data folder's file system stop the downloads.
inline constexpr long long kMinimumFreeBytes = 50000;

// The id the file server names a book's files by: the number of the folder above the book's own
// when there is one, else the book id; left-padded with "0" to 10 characters.
std::string DownloadFileId(const std::string& bookPath, const std::string& bookId);

// Where a book's files are, from the store's bookDownloadStartNuv reply.
struct DownloadPlan {
    enum class Kind {
        Packs,  // page-image book: packs 0 .. packCount - 1
        Container,  // EPUB book: one "01.nvbk"
        OtherType,  // neither: "Ready to Download" and off the queue
    };
    Kind kind = Kind::Packs;
    std::string path;  // the folder's address, ending in "/"
    std::string fileType;  // "nuv" or "nvbk" (or another type for OtherType)
    std::string fileId;
    int pageCount = 0;
    int packSize = 1;
    int packCount = 0;

    std::string PackUrl(int pack) const;
    std::string ContainerUrl() const;
};

// A plan, or the message with which the book leaves the queue.
struct PlanOrMessage {
    std::optional<DownloadPlan> plan;
    std::string message;
};
PlanOrMessage PlanDownload(const std::string& reply, const std::string& bookId, bool useSparePath);

// Progress of a run in per cent: the packs done plus the part of the current file, halves to even,
// clamped to 0..100; without a known length only the packs done count.
int DownloadPercent(long long received, long long contentLength, int packsDone, int packCount);

// True when every file the book's row calls for is in its folder. A page count or pack size that is
// not a whole number, or a pack size that is not positive, gives false.
bool BookFilesPresent(const std::string& pageCount, const std::string& packSize, const std::string& fileType,
                      const std::string& bookFolder, const std::string& bookId);

// The checks a downloaded file passes before it takes its final name.
bool IsWholePack(const std::string& path);  // "%PDF-" ... "%%EOF" (trailing blanks allowed)
bool IsWholeContainer(const std::string& path);  // ZIP signature and an end-of-central-directory record

}  // namespace quillby
