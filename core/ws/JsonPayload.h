#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillby {

// Writes the "data" payload of a store request: one JSON object whose members keep the order in
// which they are added, with no white space except the one space the store's frame puts before
// "app_ver". Values are byte strings already in their wire encoding (UTF-8 or CP874); they are
// escaped ('"', '\\', control characters) and 8-bit bytes pass through unchanged.
//
// A member that must be a bare number and is not decimal digits, or a value that could not be
// encoded, marks the payload invalid: such a request is never sent.
class JsonPayload {
public:
    JsonPayload& String(std::string_view name, std::string_view value);
    JsonPayload& Bare(std::string_view name, std::string_view digits);
    JsonPayload& StringArray(std::string_view name, const std::vector<std::string>& values);
    // "app_id":"ZVR","app_platform":"WIN", "app_ver":<version>,"app_type_id":"2"
    JsonPayload& AppMembers(std::string_view appVersion);
    void Invalidate() { valid_ = false; }

    bool Valid() const { return valid_; }
    std::string Text() const { return "{" + members_ + "}"; }

private:
    void Name(std::string_view name);

    std::string members_;
    bool valid_ = true;
};

// The JSON string literal for `bytes` (quotes included), escaped as JsonPayload does.
std::string JsonQuote(std::string_view bytes);

}  // namespace quillby
