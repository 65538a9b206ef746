/*
 * The caption words as a fixed table, handed out as a read-only view so callers can walk every
 * word without copying. The view refers to storage that lasts for the whole run.
 */
#include "core/lang/CaptionKeys.h"

#include <array>

namespace quillby {
namespace {

// The size is spelled out in the type, and std::array rejects more initializers than slots, so
// adding a word without raising the size fails to compile.
constexpr std::array<std::string_view, 94> kWords = {
    "About", "Account", "Add", "AddReview", "AllBook", "Birthday", "BuyThis", "Cancel", "CancelDownload",
    "ChangePass", "CheckDisplayName", "CheckMail", "CheckUpdate", "Collection", "Collections", "ConnectFB",
    "Contact", "ContactUs", "CreateUser", "CreateUserNuv", "Create_nuv_account", "CurrentPass", "DayMode",
    "DeSelect", "Displayname", "Done", "DoubleP", "Download", "ELibrary", "Edit", "EditBook", "EditProfile",
    "Email", "EnterDisplayName", "EnterPass", "FBPage", "Female", "FirstName", "FitHeight", "FitWidth",
    "Forgot_Password", "FullScreen", "Gender", "Help", "LastName", "Library", "LiteMode", "Login", "Logout",
    "Male", "MoveTo", "MoveToCloud", "MoveToCollection", "MyBook", "MyCloud", "MyShelf", "MySub", "NewPass",
    "New_To_nuv", "Newsletter", "NextChapter", "NightMode", "OK", "Open", "Password", "PasswordMismatch",
    "PreviousChapter", "Privilege", "ReDownload", "RemoteSupport", "RetypePass", "SearchResult", "SelectAll",
    "SepiaMode", "Settings", "ShareFB", "SingleP", "SortAuthor", "SortBook", "SortCat", "SortPub",
    "SortRecent", "SortTitle", "Sync", "SyncBook", "SyncLastRead", "TOC", "Txt_Login", "Unspecified",
    "Username", "View", "ViewBy", "ZoomIn", "ZoomOut",
};

}  // namespace

// Converts the array to a span over all 94 slots; nothing is allocated per call.
std::span<const std::string_view> AllCaptionWords() { return kWords; }

}  // namespace quillby
