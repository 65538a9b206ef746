#pragma once

#include <string>

namespace quillby::lite {

// Opens the book's multimedia list at the address in the media viewer library that lies in this
// library's own folder (loaded there by absolute path the first time and never unloaded, as the
// program does). False when the viewer cannot be loaded or its start failed; a viewer without the
// entry point is skipped.
bool OpenMediaList(const std::string& address);

}  // namespace quillby::lite
