/*
 * Reads and writes the update config file in the data folder, creating it on the first check.
 */
#include "app/update/UpdateConfig.h"

#include "core/util/Files.h"

#include <filesystem>

namespace quillby {

bool UpdateConfig::SaveConfig(const std::string& versionDigits) const
{
    // "1" is always written, so saving turns the automatic check on.
    return WriteFileAtomically(Path(), "1\r\n" + versionDigits + "\r\n");
}

bool UpdateConfig::IsAutoCheckEnabled(const std::string& versionDigits) const
{
    std::error_code ec;
    // An error while testing for the file reads as missing, so the file is written again.
    if (!std::filesystem::exists(Path(), ec))
        SaveConfig(versionDigits);
    const auto text = ReadWholeFile(Path());
    if (!text)
        return false;
    const std::string firstLine = text->substr(0, text->find_first_of("\r\n"));
    // Only an exact "1" turns the check on; "1 " or "0" do not.
    return firstLine == "1";
}

}  // namespace quillby
