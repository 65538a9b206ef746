/*
 * Stores named string values in one INI section of a per-user configuration file. Each write takes
 * a process-wide lock, reads and parses the whole file, sets the escaped value and writes the file
 * back atomically with owner-only permissions. Each read takes the same lock, parses the file
 * afresh and unescapes the value. A missing or unreadable file reads as empty, so the first write
 * creates it.
 */
#include "core/settings/Settings.h"

#include "core/paths/DataFolders.h"
#include "core/settings/IniText.h"
#include "core/util/DebugLog.h"
#include "core/util/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace quillby {
namespace {

constexpr const char* kSection = "QuillbyLibrary";

// Constructed on first use. It serialises the read-modify-write of SetRegistryString against
// readers within this process only, not against other processes editing the file.
std::mutex& SettingsMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Only an absolute XDG_CONFIG_HOME is used; an unset, empty or relative value falls back to the
// home folder's .config.
std::string ConfigRoot()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && xdg[0] == '/')
        return xdg;
    return GetHomeFolder() + "/.config";
}

// INI lines are trimmed and end at a line break: keep those characters in escaped form.
std::string EscapeValue(const std::string& value)
{
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        // The backslash is doubled so that an escaped "\n" is told apart from a literal backslash
        // followed by n. A space is escaped only at either end, for example "  a b " becomes "\s a
        // b\s".
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (c == ' ' && (i == 0 || i + 1 == value.size()))
            out += "\\s";
        else
            out += c;
    }
    return out;
}

std::string UnescapeValue(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A backslash that ends the text has nothing to escape and is kept as is. An unknown
        // escape such as "\q" yields just the character after the backslash, which also turns "\\"
        // back into one backslash.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        switch (text[++i]) {
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 's':
            out += ' ';
            break;
        default:
            out += text[i];
            break;
        }
    }
    return out;
}

bool EnsureFolder(const fs::path& folder)
{
    std::error_code ec;
    if (fs::is_directory(folder, ec))
        return true;
    fs::create_directories(folder, ec);
    if (ec)
        return false;
    // The mode is set only on a folder made here, and only on the last folder of the path; an
    // existing folder keeps its mode, and a failure to set it does not make the call return false.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
    return true;
}

}  // namespace

std::string GetSettingsFilePath()
{
    return ConfigRoot() + "/NuvCorporation/QuillbyLibrary.conf";
}

void SetRegistryString(const std::string& name, const std::string& value)
{
    std::lock_guard lock(SettingsMutex());
    const std::string path = GetSettingsFilePath();
    if (!EnsureFolder(fs::path(path).parent_path())) {
        DebugLog("settings: cannot create the folder of " + path);
        return;
    }
    // A missing or unreadable file parses as an empty document, so the first write creates the
    // file with just this one value.
    IniText ini = IniText::Parse(ReadWholeFile(path).value_or(std::string()));
    ini.Set(kSection, name, EscapeValue(value));
    // A failed write is only logged and the caller gets no result; the log names the key but never
    // the value.
    if (!WriteFileAtomically(path, ini.Serialize(), 0600))
        DebugLog("settings: cannot write " + path + " (value \"" + name + "\")");
}

std::string GetRegistryString(const std::string& name)
{
    std::lock_guard lock(SettingsMutex());
    // The file is parsed again on every call, so a change written by another process is seen at
    // the next read.
    const IniText ini = IniText::Parse(ReadWholeFile(GetSettingsFilePath()).value_or(std::string()));
    const std::string* value = ini.Find(kSection, name);
    // A missing key and a value stored as empty both give "".
    return value != nullptr ? UnescapeValue(*value) : std::string();
}

}  // namespace quillby
