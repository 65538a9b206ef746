#pragma once

#include <map>
#include <string>
#include <vector>

namespace quillby {

// The text of an INI file: "[section]" lines and "key=value" lines, in file order.
// Lines starting with ';' or '#' are comments. Keys and values are trimmed of blanks;
// sections and keys are compared without regard to ASCII case, as the Windows profile
// routines do. Values are kept byte for byte otherwise.
class IniText {
public:
    static IniText Parse(const std::string& text);

    // nullptr when the section or the key is missing.
    const std::string* Find(const std::string& section, const std::string& key) const;
    void Set(const std::string& section, const std::string& key, const std::string& value);
    std::string Serialize() const;

private:
    struct Entry {
        std::string key;
        std::string value;
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
    };
    Section* FindSection(const std::string& name);
    const Section* FindSection(const std::string& name) const;

    std::vector<Section> sections_;
};

}  // namespace quillby
