#pragma once

#include <cstddef>
#include <string>

class QIODevice;

namespace quillby {

// Small text routines used to read an EPUB's paths and links. Texts are UTF-8 bytes.

// The part after the last '\' or '/'; the whole text when neither occurs.
std::string ExtractLastPathPart(const std::string& text);

// The part up to and including the last '\' or '/'; empty when neither occurs.
std::string ExtractFolderPart(const std::string& text);

// Everything from the last raw '#' on removed, then every valid percent escape decoded (the
// bytes form UTF-8, so Thai file names come back readable). An escaped "%23" stays in the name.
std::string DecodeHref(const std::string& text);

// The whole content of the device from its start; empty for none.
std::string StreamToString(QIODevice* stream);

// Non-overlapping occurrences of `part` in `text`; 0 for an empty part.
std::size_t CountOccurrences(const std::string& part, const std::string& text);

// The characters (UTF-8 code points; a stray byte counts as one) in reverse order.
std::string ReverseText(const std::string& text);

}  // namespace quillby
