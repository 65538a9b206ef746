#pragma once

#include <string>

namespace quillby::teststore {

// Book files a hostile or broken server could send, served by the "file" fault in place of the
// real one. Each is made once and kept.
//   "zip_bomb"    an EPUB container of ~100 KB whose entries unpack to 100 MB of zeros
//   "bomb_10g"    an EPUB container of ~10 MB whose entries unpack to 10 GiB of zeros
//   "lying_size"  an EPUB container of ~10 MB whose entry declares 1 GB and unpacks to 10 GiB
//   "huge_entry"  a small EPUB container declaring one entry of 1.9 GiB
//   "many_entries" an EPUB container of 100,000 empty entries (~10 MB)
//   "locked_pdf"  a one-page pack locked with a user password
// Throws std::invalid_argument for another name.
const std::string& HostileFile(const std::string& name);
bool IsHostileFileName(const std::string& name);

}  // namespace quillby::teststore
