/*
 * Turns the dotted file version and an installer address into digit strings and orders them.
 * VersionDigits pads the dotted parts, and OfferedVersionDigits extracts the digits before the
 * extension. IsLaterVersion cuts both strings at widths 2, 2, 2 and the rest, so the fourth part
 * may have any length.
 */
#include "app/update/UpdateVersion.h"

#include <algorithm>
#include <array>
#include <compare>

namespace quillby {
namespace {

std::string TwoDigitsAtLeast(const std::string& part)
{
    // "3" becomes "03", "187" stays as it is, and an empty part becomes "0".
    return part.size() < 2 ? "0" + part : part;
}

bool AllDigits(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// One field's digits as a number of any length: leading zeros dropped, then the longer is greater.
std::strong_ordering CompareNumbers(std::string a, std::string b)
{
    // An all-zero field has no non-zero character, so npos is clamped to the size and the whole
    // string is erased; "000" and "0" both become "" and compare equal.
    a.erase(0, std::min(a.find_first_not_of('0'), a.size()));
    b.erase(0, std::min(b.find_first_not_of('0'), b.size()));
    // After stripping, the longer string is the larger number: "187" beats "4" on length alone.
    if (a.size() != b.size())
        return a.size() <=> b.size();
    const int c = a.compare(b);
    return c < 0 ? std::strong_ordering::less : c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
}

std::optional<std::array<std::string, 4>> Fields(const std::string& digits)
{
    if (digits.size() < 8 || !AllDigits(digits))
        return std::nullopt;
    return std::array<std::string, 4> {digits.substr(0, 2), digits.substr(2, 2), digits.substr(4, 2), digits.substr(6)};
}

}  // namespace

std::string VersionDigits(const std::string& fileVersion)
{
    std::string out;
    std::string rest = fileVersion;
    for (int i = 0; i < 3; ++i) {
        const auto dot = rest.find('.');
        if (dot == std::string::npos)
            break;
        out += TwoDigitsAtLeast(rest.substr(0, dot));
        rest.erase(0, dot + 1);
    }
    return out + TwoDigitsAtLeast(rest);
}

std::optional<std::string> OfferedVersionDigits(const std::string& installerUrl)
{
    const auto dot = installerUrl.rfind('.');
    if (dot == std::string::npos)
        return std::nullopt;
    size_t start = dot;
    // Walks back over the digits that end at the last dot: in "x_020103187.exe" it stops after the
    // "_".
    while (start > 0 && installerUrl[start - 1] >= '0' && installerUrl[start - 1] <= '9')
        --start;
    // Fewer than eight digits, as in "setup2.exe", do not count as a version.
    if (dot - start < 8)
        return std::nullopt;
    return installerUrl.substr(start, dot - start);
}

bool IsLaterVersion(const std::string& offered, const std::string& current)
{
    const auto a = Fields(offered);
    const auto b = Fields(current);
    if (!a || !b)
        return false;
    for (size_t i = 0; i < a->size(); ++i) {
        const auto order = CompareNumbers((*a)[i], (*b)[i]);
        if (order != std::strong_ordering::equal)
            return order == std::strong_ordering::greater;
    }
    // Versions that are equal in every field are not later.
    return false;
}

}  // namespace quillby
