#pragma once

#include "teststore/HttpReply.h"
#include "teststore/StoreState.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace quillby::teststore {

using QueryParams = std::map<std::string, std::string>;

// Everything but the store endpoint: the download hosts (packs, EPUB containers, covers), the
// store web site and the partner site's pages, the update descriptor and installer, and the
// sign-in provider's OAuth pages.
class WebSite {
public:
    WebSite(StoreState& state, const StoreUrls& urls, std::filesystem::path catalogueFolder,
            std::string offeredVersion);

    // nullopt: no such page (the caller answers 404).
    // `cookie`: the request's Cookie header ("" when none).
    std::optional<HttpReply> Handle(const std::string& method, const std::string& path, const QueryParams& params,
                                    const std::string& cookie = {});

    // "2.1.3.187" -> "020103187": the digits an installer's file name carries.
    static std::string VersionDigits(const std::string& version);
    std::string InstallerPath() const;

private:
    std::optional<HttpReply> BookFile(const std::string& path, const QueryParams& params);
    std::optional<HttpReply> Cover(const std::string& path);
    HttpReply PartnerSite(const QueryParams& params);
    HttpReply CloudList(const QueryParams& params);
    HttpReply Subscriptions(const QueryParams& params);
    HttpReply ContactForm(const std::string& method, const QueryParams& params);
    HttpReply MediaList(const QueryParams& params);
    HttpReply BookDetails(const std::string& bookId, const std::string& token);
    HttpReply OAuthDialog(const QueryParams& params, const std::string& cookie);
    HttpReply OAuthApprove(const QueryParams& params);
    HttpReply AccessToken(const QueryParams& params);
    HttpReply FeedDialog(const QueryParams& params);
    HttpReply UpdateDescriptor();
    HttpReply Installer() const;

    StoreState& state_;
    const StoreUrls& urls_;
    std::filesystem::path catalogue_;
    std::string offeredVersion_;
};

}  // namespace quillby::teststore
