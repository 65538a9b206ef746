#pragma once

#include <curl/curl.h>

#include <optional>
#include <string>

namespace quillby {

// libcurl, loaded at the first transfer instead of with the program: it and the two dozen
// libraries it pulls in (TLS, Kerberos, LDAP, SSH ...) cost about as much to load and initialise
// as the rest of start-up before the first window, and the first window never talks to the store.
// Transfers run on the task pool, so the loading never falls on the window's thread.
struct CurlLibrary {
    CURL* (*easy_init)();
    void (*easy_cleanup)(CURL* handle);
    CURLcode (*easy_setopt)(CURL* handle, CURLoption option, ...);
    CURLcode (*easy_getinfo)(CURL* handle, CURLINFO info, ...);
    const char* (*easy_strerror)(CURLcode code);
    CURLM* (*multi_init)();
    CURLMcode (*multi_cleanup)(CURLM* multi);
    CURLMcode (*multi_add_handle)(CURLM* multi, CURL* handle);
    CURLMcode (*multi_remove_handle)(CURLM* multi, CURL* handle);
    CURLMcode (*multi_perform)(CURLM* multi, int* running);
    CURLMsg* (*multi_info_read)(CURLM* multi, int* queued);
    CURLMcode (*multi_poll)(CURLM* multi, curl_waitfd extra[], unsigned extraCount, int timeoutMs, int* ready);
    curl_slist* (*slist_append)(curl_slist* list, const char* text);
    void (*slist_free_all)(curl_slist* list);

    // The library the deployment names, loaded and globally initialised on the first call (from
    // any thread); null when it cannot be used, which every transfer then reports as its failure
    // and the run's TransferLibraryFault records.
    static const CurlLibrary* Get();

    // Loads `file` and initialises it; nothing, with the reason, when it cannot be used.
    static std::optional<CurlLibrary> Load(const std::string& file, std::string& reason);
};

}  // namespace quillby
