/*
 * Loads the browser library on the first call of Browsers() and keeps the BrowserViews object that
 * its exported entry returns. If the library or its entry cannot be found, qFatal ends the
 * program.
 */
#include "engines/browser/BrowserViews.h"

#include <dlfcn.h>

#include <QtGlobal>
#include <filesystem>
#include <string>

#include "core/paths/DataFolders.h"
#include "core/util/OutsideLibrary.h"

namespace quillby {
namespace {

constexpr const char* kBrowserLibrary = "libquillby_webviews.so";

// The library lies beside this one: in the program folder's lib/, which tests find the same way.
std::string LibraryFolder()
{
    Dl_info info {};
    // dladdr names the file that holds Browsers, so the library is looked for beside that file; if
    // dladdr fails, the program folder's lib is used instead.
    if (dladdr(reinterpret_cast<void*>(&Browsers), &info) == 0 || info.dli_fname == nullptr)
        return GetExeFolder() + "lib";
    return std::filesystem::path(info.dli_fname).parent_path().string();
}

BrowserViews* LoadBrowsers()
{
    static OutsideLibrary library(LibraryFolder(), kBrowserLibrary);
    if (!library.Load())
        qFatal("cannot load the browser library %s: %s", library.Path().c_str(), library.LoadError().c_str());
    auto entry = reinterpret_cast<BrowserViewsEntry>(library.Find(kBrowserViewsEntry));
    if (!entry)
        qFatal("the browser library %s has no entry %s", library.Path().c_str(), kBrowserViewsEntry);
    return entry();
}

}  // namespace

BrowserViews& Browsers()
{
    static BrowserViews* const views = LoadBrowsers();
    return *views;
}

}  // namespace quillby
