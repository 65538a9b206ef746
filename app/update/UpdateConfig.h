#pragma once

#include <string>

namespace quillby {

// "PrgCfg.crx": two lines, each ended by CR LF. Line 1 is "1" while the automatic update check is
// on (any other text turns it off); line 2 is the version digits of the program that wrote it
// (written, never read). It lives in the data folder.
class UpdateConfig {
public:
    // `folder` ends in '/'.
    explicit UpdateConfig(std::string folder) : folder_(std::move(folder)) { }

    static constexpr const char* kFileName = "PrgCfg.crx";

    // Writes "1" and `versionDigits`; false when the file could not be written.
    bool SaveConfig(const std::string& versionDigits) const;
    // When the file is missing it is written first (with `versionDigits`, empty before the version
    // was read); then whether line 1 is "1".
    bool IsAutoCheckEnabled(const std::string& versionDigits) const;

    std::string Path() const { return folder_ + kFileName; }
    const std::string& Folder() const { return folder_; }

private:
    std::string folder_;
};

}  // namespace quillby
