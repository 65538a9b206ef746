#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillby {

// What moving books to My Cloud decides, without widgets or the network.

// The collection the archive offer restores the old archive's books into.
inline constexpr std::string_view kOldArchiveCollection = "My Old Archive";
inline constexpr std::string_view kMoveSuccessCode = "MyBooks_deleteFromMyBook_Success";
inline constexpr std::string_view kMoveConfirmText =
    "Move to Cloud will delete selected book(s) in this device. You can restore purchased via My Cloud "
    "anytime.\r\nหนังสือที่เลือกจะโดนลบจากเครื่อง โดยเล่มที่ไม่ใช่ Sample จะถูกเก็บไว้บน Cloud, "
    "คุณสามารถนำกลับมาอ่านได้เสมอจากเมนู My Cloud";
inline constexpr std::string_view kMoveSuccessText = "Move selected book(s) to Cloud Success !";
inline constexpr std::string_view kMoveFailText =
    "Sorry, Moving selected book(s) to Cloud Fail. Please try again later.";
inline constexpr std::string_view kOfflineText = "Internet connection appear to be offline.\rไม่สามารถเชื่อมต่อเซิร์ฟเวอร์ได้";
inline constexpr std::string_view kOfferDoneText =
    "Congratulation! setting up \"Move to Cloud\" feature was completed!";
inline constexpr std::string_view kOfferFailText =
    "Something wrongs happended while processing your books.' NUV will ask you about these choices next time when "
    "you open the application";

// The ids as the store's list member takes them: joined by the three characters  ","  .
std::string JoinBookIds(const std::vector<std::string>& ids);

// The store's answer to deleteFromMyBook.
struct CloudReply {
    bool readable = false;  // false: empty or not the store's frame; the offline message shows
    bool removed = false;  // success "true" (any case) and the success message: the books may go
    std::string code;  // the message code (empty when not readable)
};
CloudReply ReadCloudReply(std::string_view body);

// The selected books of the shelf in display order.
std::vector<std::string> SelectedBookIds(const std::vector<std::string>& bookIds, const std::vector<bool>& selected);

}  // namespace quillby
