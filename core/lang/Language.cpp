/*
 * The index lives in an atomic and the file name behind a mutex, so either may be read or set from
 * any thread. The name follows the index only when SelectLanguageFile runs after SetLanguageIndex.
 */
#include "core/lang/Language.h"

#include <atomic>
#include <mutex>

namespace quillby {
namespace {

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
    // The index is read before the lock is taken, so a change made meanwhile needs another call.
    const int index = GetLanguageIndex();
    std::lock_guard lock(g_fileNameMutex);
    if (index == kLanguageThai)
        g_languageFileName = "Thai.lng";
    else if (index == kLanguageEnglish)
        g_languageFileName = "English.lng";
}

}  // namespace quillby
