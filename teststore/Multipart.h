#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quillby::teststore {

struct MultipartPart {
    std::string headers;  // the part's header lines exactly as sent (without the blank line)
    std::string name;  // from Content-Disposition
    std::string contentType;  // empty when the part has none
    std::string data;  // the value's exact bytes
};

// The boundary parameter of a multipart/form-data content type, or nullopt.
std::optional<std::string> MultipartBoundary(const std::string& contentType);

// Splits an RFC 7578 body; nullopt when it is not well formed.
std::optional<std::vector<MultipartPart>> ParseMultipart(const std::string& body, const std::string& boundary);

}  // namespace quillby::teststore
