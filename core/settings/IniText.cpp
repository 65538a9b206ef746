/*
 * Parses INI text into ordered sections of ordered key/value pairs, with section and key names
 * matched ignoring ASCII case, and writes them back out. Parse, Find and Set share the same
 * lookups, so text that is read, changed and serialized keeps its order, while comments are
 * dropped.
 */
#include "core/settings/IniText.h"

#include "core/util/TextUtil.h"

namespace quillby {

IniText IniText::Parse(const std::string& text)
{
    IniText ini;
    Section* current = nullptr;
    size_t start = 0;
    bool firstLine = true;
    // Using <= runs one more pass after the last newline, so a final line without '\n' is still
    // read. For text ending in '\n', that pass sees an empty line and skips it.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = Trim(text.substr(start, end - start));
        start = end + 1;
        if (firstLine && line.rfind("\xEF\xBB\xBF", 0) == 0)  // a UTF-8 byte-order mark
            line = Trim(line.substr(3));
        firstLine = false;
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line.front() == '[') {
            const size_t close = line.find(']');
            // The name is what lies between '[' and the first ']', trimmed, or the rest of the
            // line when no ']' follows: "[ Form1 ]" gives "Form1".
            const std::string name = Trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1));
            // A repeated header, in any case, reopens the first section of that name instead of
            // adding another.
            current = ini.FindSection(name);
            if (current == nullptr) {
                ini.sections_.push_back({name, {}});
                // current points into sections_, which grows only here, and current is reset at
                // that same point.
                current = &ini.sections_.back();
            }
            continue;
        }
        const size_t equals = line.find('=');
        if (current == nullptr || equals == std::string::npos)
            continue;
        // The line is split at the first '=': "a = b=c" gives key "a" and value "b=c".
        const std::string key = Trim(line.substr(0, equals));
        if (key.empty())
            continue;
        bool known = false;
        for (const auto& entry : current->entries)
            known = known || EqualsIgnoringAsciiCase(entry.key, key);
        if (!known)  // the first of two equal keys wins
            current->entries.push_back({key, Trim(line.substr(equals + 1))});
    }
    return ini;
}

IniText::Section* IniText::FindSection(const std::string& name)
{
    for (auto& section : sections_) {
        if (EqualsIgnoringAsciiCase(section.name, name))
            return &section;
    }
    return nullptr;
}

const IniText::Section* IniText::FindSection(const std::string& name) const
{
    return const_cast<IniText*>(this)->FindSection(name);
}

const std::string* IniText::Find(const std::string& section, const std::string& key) const
{
    const Section* s = FindSection(section);
    if (s == nullptr)
        return nullptr;
    for (const auto& entry : s->entries) {
        if (EqualsIgnoringAsciiCase(entry.key, key))
            return &entry.value;
    }
    return nullptr;
}

void IniText::Set(const std::string& section, const std::string& key, const std::string& value)
{
    Section* s = FindSection(section);
    if (s == nullptr) {
        sections_.push_back({section, {}});
        s = &sections_.back();
    }
    for (auto& entry : s->entries) {
        if (EqualsIgnoringAsciiCase(entry.key, key)) {
            entry.value = value;
            return;
        }
    }
    s->entries.push_back({key, value});
}

std::string IniText::Serialize() const
{
    std::string text;
    for (const auto& section : sections_) {
        if (!text.empty())
            text += '\n';
        text += '[' + section.name + "]\n";
        for (const auto& entry : section.entries)
            text += entry.key + '=' + entry.value + '\n';
    }
    return text;
}

}  // namespace quillby
