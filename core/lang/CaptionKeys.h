#pragma once

#include <span>
#include <string_view>

namespace quillby {

// Every key word the program reads from the language files (key "Caption_" + word, section
// "Form1"). Both shipped language files carry each of them.
std::span<const std::string_view> AllCaptionWords();

}  // namespace quillby
