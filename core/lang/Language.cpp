#include "core/lang/Language.h"

#include "core/settings/Settings.h"

#include <atomic>
#include <mutex>

namespace quillby {
namespace {

constexpr const char* kSetting = "selectedLanguage";

std::atomic<int> g_languageIndex {kLanguageThai};
std::mutex g_fileNameMutex;
std::string g_languageFileName;

}  // namespace

int GetLanguageIndex()
{
    return g_languageIndex.load();
}
void SetLanguageIndex(int index)
{
    g_languageIndex.store(index);
}

std::string GetLanguageFileName()
{
    std::lock_guard lock(g_fileNameMutex);
    return g_languageFileName;
}

void SelectLanguageFile()
{
    const int index = GetLanguageIndex();
    std::lock_guard lock(g_fileNameMutex);
    if (index == kLanguageThai)
        g_languageFileName = "Thai.lng";
    else if (index == kLanguageEnglish)
        g_languageFileName = "English.lng";
}

void ChooseLanguageAtStart()
{
    const std::string stored = GetRegistryString(kSetting);
    if (stored.empty())
        SetRegistryString(kSetting, "0");
    SetLanguageIndex(stored == "1" ? kLanguageEnglish : kLanguageThai);
    SelectLanguageFile();
}

void ChangeLanguage(int index)
{
    SetRegistryString(kSetting, std::to_string(index));
    SetLanguageIndex(index);
    SelectLanguageFile();
}

}  // namespace quillby
