#pragma once

#include <string>

namespace quillby {

// True when MuPDF opens the PDF file at `path` without a password and finds `pages` pages in it
// (any number when `pages` is negative). Callable from any thread: it uses a context of its own.
bool PackFileOpens(const std::string& path, int pages);

}  // namespace quillby
