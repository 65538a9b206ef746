#pragma once

#include "core/settings/IniText.h"

#include <string>

namespace quillby {

// One language file: an INI file in CP874 with the captions in section "Form1". Texts come back
// as UTF-8; a missing file or key gives "".
class LanguageFile {
public:
    explicit LanguageFile(const std::string& path);

    // The current language file (GetLanguageFileName) in the program folder, by default the
    // folder of the running program. No file is read when no language file is selected.
    static LanguageFile Current();
    static LanguageFile Current(const std::string& programFolder);
    // The path of the current language file in `programFolder`; "" when none is selected.
    static std::string CurrentPath(const std::string& programFolder);

    bool IsLoaded() const { return loaded_; }
    std::string Read(const std::string& key) const;  // any key of section "Form1"
    std::string Caption(const std::string& word) const;  // key "Caption_" + word

private:
    LanguageFile() = default;

    IniText ini_;
    bool loaded_ = false;
};

}  // namespace quillby
