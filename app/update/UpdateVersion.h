#pragma once

#include <optional>
#include <string>

namespace quillby {

// The program's file version a.b.c.d as digits: each of the first three parts written with at
// least two digits, then the rest the same way. "1.2.3.4" gives "01020304", "2.1.3.187" gives
// "020103187".
std::string VersionDigits(const std::string& fileVersion);

// The version digits an installer's address carries: the whole run of digits that ends directly
// before the last "." ("..._020103187.exe" gives "020103187"). Nothing when the run is shorter than
// eight digits.
std::optional<std::string> OfferedVersionDigits(const std::string& installerUrl);

// Whether `offered` names a later version than `current`, both as VersionDigits writes them: the
// digits are split back into two, two, two and the rest and compared field by field as numbers, so
// "02010401" (2.1.4.1) is later than "020103187" (2.1.3.187). Digits that do not form a version
// (fewer than eight, or not digits) are never later.
bool IsLaterVersion(const std::string& offered, const std::string& current);

}  // namespace quillby
