#pragma once

#include <optional>
#include <string>

namespace quillby {

// Thai 8-bit text (code page 874), used only where a peer or a file format needs it.
// A character with no CP874 code gives nullopt rather than a "?".
std::optional<std::string> Utf8ToCp874(const std::string& utf8);
std::string Cp874ToUtf8(const std::string& bytes);

}  // namespace quillby
