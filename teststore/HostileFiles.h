#pragma once

#include <string>

namespace quillby::teststore {

// Book files a hostile or broken server could send, served by the "file" fault in place of the
// real one. Each is made once and kept.
//   "zip_bomb"    an EPUB container of ~100 KB whose entries unpack to 100 MB of zeros
//   "huge_entry"  a small EPUB container declaring one entry of 1.9 GiB
//   "locked_pdf"  a one-page pack locked with a user password
// Throws std::invalid_argument for another name.
const std::string& HostileFile(const std::string& name);
bool IsHostileFileName(const std::string& name);

}  // namespace quillby::teststore
