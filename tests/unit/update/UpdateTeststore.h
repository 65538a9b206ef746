/*
 * Test helper around a local store process that offers an installer of a given version.
 * UpdateStore starts the store, builds a curl getter that trusts the store's CA file, and reads
 * the installer's URL from the store's update descriptor. The store's control endpoint takes fault
 * rules as JSON and keeps a log of request targets, which ClearRequests empties. FolderNames lists
 * a folder's entries for the tests' comparisons.
 */
#pragma once

// The local store offering an installer, and what the update tests read of it.
#include "tests/support/TestEnvironment.h"
#include "tests/support/TeststoreHttp.h"
#include "tests/support/TeststoreProcess.h"

#include "core/util/Files.h"
#include "core/ws/CurlHttpGetter.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace quillby::test {

class UpdateStore {
public:
    // store_ is declared before getter_, so it is constructed first and its CaFile() is ready for
    // the getter.
    explicit UpdateStore(const std::string& offeredVersion = "2.1.4.1")
        : store_(std::filesystem::path {}, {"--offer-version", offeredVersion}),
          getter_(std::make_unique<CurlHttpGetter>(store_.CaFile()))
    { }

    const TeststoreProcess& Store() const { return store_; }
    IHttpGetter& Getter() { return *getter_; }
    std::string PartnerHttpHost() const { return store_.HttpHost(); }

    // The installer's address as the descriptor names it.
    std::string InstallerUrl() const
    {
        // The descriptor's first line is the installer's URL; without a CRLF, find gives npos and
        // substr keeps the whole body.
        const std::string body =
            HttpGet(store_.Http() + "/download/nuv/windows-elibrary/updateVer.php?action=New").body;
        return body.substr(0, body.find("\r\n"));
    }
    // Takes the URL to begin with the store's HTTP base and cuts that prefix off, leaving the path
    // that fault rules name.
    std::string InstallerPath() const { return InstallerUrl().substr(store_.Http().size()); }

    void AddFault(const nlohmann::json& fault) const
    {
        const HttpResult r = HttpPost(store_.Control() + "/faults", fault.dump(), "application/json");
        // ASSERT_EQ returns only from this function, so the failure is recorded but the calling
        // test carries on.
        ASSERT_EQ(r.status, 200) << r.body;
    }
    void ClearRequests() const { HttpDelete(store_.Control() + "/requests"); }
    // The targets (path and query) of the requests since the last ClearRequests.
    std::vector<std::string> Targets() const
    {
        std::vector<std::string> out;
        // Every entry of the JSON array must hold a string 'target'; at() throws if one lacks it.
        for (const auto& entry : nlohmann::json::parse(HttpGet(store_.Control() + "/requests").body))
            out.push_back(entry.at("target").get<std::string>());
        return out;
    }

private:
    TeststoreProcess store_;
    std::unique_ptr<CurlHttpGetter> getter_;
};

// The names in a folder, sorted.
inline std::vector<std::string> FolderNames(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace quillby::test
