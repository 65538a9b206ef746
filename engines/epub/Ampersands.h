#pragma once

#include <string>

namespace quillby {

// Repairs a file that holds bare ampersands and no "&amp;": every "&" that does not begin a
// character or entity reference becomes "&amp;" and the file is written back. A file that
// holds "&amp;" is left untouched, as is one with no "&". File errors are thrown as
// std::system_error.
void EscapeAmpersands(const std::string& path);

// The text EscapeAmpersands would write, or the text unchanged.
std::string EscapeBareAmpersands(const std::string& text);

}  // namespace quillby
