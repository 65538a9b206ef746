#include "readers/lite/LiteMediaViewer.h"

#include <dlfcn.h>

#include <filesystem>

#include "core/util/OutsideLibrary.h"
#include "readers/ReaderEntryPoints.h"

namespace quillby::lite {

namespace {

// The folder this library was loaded from, wherever the program keeps it.
std::string OwnFolder()
{
    Dl_info info {};
    if (dladdr(reinterpret_cast<void*>(&OpenMediaList), &info) == 0 || info.dli_fname == nullptr)
        return {};
    return std::filesystem::path(info.dli_fname).parent_path().string();
}

}  // namespace

bool OpenMediaList(const std::string& address)
{
    static const std::string folder = OwnFolder();
    if (folder.empty())
        return false;  // never a library found by the loader's search order
    static OutsideLibrary viewer(folder, readers::kMediaViewerLibrary);
    if (!viewer.Load())
        return false;
    const auto start = reinterpret_cast<StartMediaViewerFn>(viewer.Find(readers::kStartMediaViewer));
    return !start || start(address.c_str()) == 0;
}

}  // namespace quillby::lite
