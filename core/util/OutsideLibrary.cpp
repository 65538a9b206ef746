#include "core/util/OutsideLibrary.h"

#include <dlfcn.h>

#include <filesystem>

namespace quillby {

OutsideLibrary::OutsideLibrary(const std::string& folder, const std::string& fileName)
    // Never a bare name: the loader's search order must not pick up a library from elsewhere.
    : path_((std::filesystem::absolute(folder) / fileName).lexically_normal().string())
{ }

bool OutsideLibrary::Load()
{
    if (handle_)
        return true;
    handle_ = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* error = dlerror();
        loadError_ = error ? error : "";
    }
    return handle_ != nullptr;
}

void* OutsideLibrary::Find(const char* symbol) const
{
    return handle_ ? dlsym(handle_, symbol) : nullptr;
}

}  // namespace quillby
