#pragma once

#include <optional>
#include <string>

namespace quillby {

// Thai 8-bit text (code page 874), used only where a peer or a file format needs it.
// A character with no CP874 code gives nullopt rather than a "?".
std::optional<std::string> Utf8ToCp874(const std::string& utf8);
// A byte that has no character in CP874 (0xDB-0xDE, 0xFC-0xFF and a few below 0xA0) gives U+FFFD.
std::string Cp874ToUtf8(const std::string& bytes);

}  // namespace quillby
