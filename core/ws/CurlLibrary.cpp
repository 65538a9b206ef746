/*
 * Loads the curl shared library at run time and resolves every function the program calls into a
 * CurlLibrary of function pointers. Get does this once, on its first call, from the file the
 * deployment settings name. The language runs a function-local static's initialiser once even
 * under concurrent first callers. A failed load is logged and recorded once, and from then on Get
 * returns nullptr for the rest of the run.
 */
#include "core/ws/CurlLibrary.h"

#include "core/deploy/DeploymentSettings.h"
#include "core/util/DebugLog.h"
#include "core/ws/TransferLibraryFault.h"

#include <dlfcn.h>

namespace quillby {
namespace {

template <typename Function>
bool Resolve(void* library, const char* name, Function*& function)
{
    // A missing symbol leaves the pointer null and makes Resolve return false.
    function = reinterpret_cast<Function*>(::dlsym(library, name));
    return function != nullptr;
}

}  // namespace

std::optional<CurlLibrary> CurlLibrary::Load(const std::string& file, std::string& reason)
{
    // Never unloaded: curl keeps global state for the life of the program.
    void* library = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* error = ::dlerror();
        reason = "cannot load " + file + ": " + (error != nullptr ? error : "unknown error");
        return std::nullopt;
    }
    // Value-initialised, so every function pointer starts out null.
    CurlLibrary curl {};
    CURLcode (*globalInit)(long flags) = nullptr;
    // The && chain stops at the first name that fails to resolve, so later pointers stay null.
    const bool complete = Resolve(library, "curl_global_init", globalInit) &&
        Resolve(library, "curl_easy_init", curl.easy_init) &&
        Resolve(library, "curl_easy_cleanup", curl.easy_cleanup) &&
        Resolve(library, "curl_easy_setopt", curl.easy_setopt) &&
        Resolve(library, "curl_easy_getinfo", curl.easy_getinfo) &&
        Resolve(library, "curl_easy_strerror", curl.easy_strerror) &&
        Resolve(library, "curl_multi_init", curl.multi_init) &&
        Resolve(library, "curl_multi_cleanup", curl.multi_cleanup) &&
        Resolve(library, "curl_multi_add_handle", curl.multi_add_handle) &&
        Resolve(library, "curl_multi_remove_handle", curl.multi_remove_handle) &&
        Resolve(library, "curl_multi_perform", curl.multi_perform) &&
        Resolve(library, "curl_multi_info_read", curl.multi_info_read) &&
        Resolve(library, "curl_multi_poll", curl.multi_poll) &&
        Resolve(library, "curl_slist_append", curl.slist_append) &&
        Resolve(library, "curl_slist_free_all", curl.slist_free_all);
    if (!complete) {
        reason = file + " lacks a function the program uses";
        return std::nullopt;
    }
    // curl_global_init is called only after every function has resolved, and, when reached through
    // Get, only once per run.
    if (globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        reason = file + ": global initialisation failed";
        return std::nullopt;
    }
    return curl;
}

const CurlLibrary* CurlLibrary::Get()
{
    static const std::optional<CurlLibrary> loaded = [] {
        const std::string& file = GetDeploymentSettings().transferLibrary;
        std::string reason;
        std::optional<CurlLibrary> curl = Load(file, reason);
        if (!curl) {
            DebugLogFmt("curl: %s", reason.c_str());
            RecordTransferLibraryFault({file, reason});
        }
        return curl;
    }();
    // The pointer refers to the static, so it stays valid for the whole run. After a failed load
    // this returns nullptr every time, with no retry.
    return loaded ? &*loaded : nullptr;
}

}  // namespace quillby
