/*
 * Loads a language file into an IniText after converting its CP874 bytes to UTF-8, and builds the
 * file's path from the program folder and the selected file name.
 */
#include "core/lang/LanguageFile.h"

#include "core/lang/Language.h"
#include "core/paths/DataFolders.h"
#include "core/text/Cp874.h"
#include "core/util/Files.h"

#include <fstream>
#include <sstream>

namespace quillby {

LanguageFile::LanguageFile(const std::string& path)
{
    const std::optional<std::string> bytes = ReadWholeFile(path);
    // An unreadable file leaves the object unloaded with no sections, so every Read gives "".
    if (!bytes)
        return;
    ini_ = IniText::Parse(Cp874ToUtf8(*bytes));
    loaded_ = true;
}

LanguageFile LanguageFile::Current()
{
    return Current(GetExeFolder());
}

LanguageFile LanguageFile::Current(const std::string& programFolder)
{
    const std::string path = CurrentPath(programFolder);
    return path.empty() ? LanguageFile() : LanguageFile(path);
}

std::string LanguageFile::CurrentPath(const std::string& programFolder)
{
    const std::string name = GetLanguageFileName();
    if (name.empty())
        return {};
    std::string folder = programFolder;
    // The separator is added only when missing: "/opt/q" and "/opt/q/" both give
    // "/opt/q/English.lng", and an empty folder gives the bare name.
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder + name;
}

std::string LanguageFile::Read(const std::string& key) const
{
    const std::string* value = ini_.Find("Form1", key);
    return value != nullptr ? *value : std::string();
}

std::string LanguageFile::Caption(const std::string& word) const
{
    // For example, the word "Login" looks up "Caption_Login" in "Form1", with names matched
    // ignoring ASCII case.
    return Read("Caption_" + word);
}

}  // namespace quillby
