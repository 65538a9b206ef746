#pragma once

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace quillby::teststore {

std::string Base64Encode(std::string_view bytes);
// Strict RFC 4648 decoding (padding required); nullopt on any other character.
std::optional<std::string> Base64Decode(std::string_view text);
// Lower-case hexadecimal MD5 of the bytes, as the store compares passwords.
std::string Md5Hex(std::string_view bytes);
std::string RandomHex(size_t bytes);
bool IsValidUtf8(std::string_view bytes);
// 8-bit (CP874) text as UTF-8; valid UTF-8 passes unchanged.
std::string ToUtf8(std::string_view bytes);
std::string ToLower(std::string text);
bool IsDigits(std::string_view text);
// The local time as "yyyy-mm-dd hh:nn:ss", the store's date format.
std::string StoreDateTime();
std::string IsoTimeUtc();

// Parses a request payload the way the store does, except that 8-bit bytes that are not UTF-8
// survive: each such byte comes back unchanged from JsonText(). Throws on invalid JSON.
nlohmann::json ParsePayload(const std::string& text);
// A member of a parsed payload as its original bytes; numbers in their decimal form; "" if absent.
std::string JsonText(const nlohmann::json& object, const char* name);

// A reply in the store's JSON style: non-ASCII as \uXXXX and "/" as "\/".
std::string StoreJson(const nlohmann::ordered_json& value);

std::string HtmlEscape(std::string_view text);
std::string UrlEncode(std::string_view text);

}  // namespace quillby::teststore
