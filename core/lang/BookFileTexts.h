#pragma once

#include <string>
#include <string_view>

namespace quillby {

// What the user reads about a book's file on disk, whoever found the fault: the download that
// fetched it, or the reading screen that unpacks a container left packed.
namespace download_text {
inline constexpr std::string_view kLowFreeSpace = "Low free space hard drive.";
// A file that arrived whole but cannot be used: a container refused when unpacked, a pack that
// needs a password or does not hold its pages. The book is not fetched again until asked.
inline constexpr std::string_view kRefusedFile =
    "The file of this book is damaged and cannot be opened. Choose \"Download\" in the book's menu to try again.";
// A file the disk would not take, with the system's words for the cause.
std::string NotSaved(const std::string& cause);
}  // namespace download_text

}  // namespace quillby
