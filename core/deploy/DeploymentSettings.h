#pragma once

#include <optional>
#include <string>

namespace quillby {

// Where this installation finds its store, web sites and sign-in provider, and what it shares
// with them. Nothing of this is built into the code: it comes from deployment.conf in the program
// folder, or from the file that the environment variable QUILLBY_DEPLOYMENT names.
//
// The file holds "key = value" lines; blank lines and lines starting with '#' or ';' are ignored.
// Hosts are "name" or "name:port", without scheme or path. A site reached over both HTTPS and
// plain HTTP has a second key for HTTP ("..._http_host"); it defaults to the HTTPS host, which is
// what a real deployment on ports 443 and 80 needs. The local store listens on two ports.
struct DeploymentSettings {
    std::string storeApiHost;  // store_api_host: store web service over HTTPS
    std::string storeApiHttpHost;  // store_api_http_host: the same over HTTP (thumbnail links)
    std::string storeWebHost;  // store_web_host: store web pages
    std::string storeWebHttpHost;  // store_web_http_host
    std::string partnerHost;  // partner_host: partner site (contact page, update descriptor)
    std::string partnerHttpHost;  // partner_http_host
    std::string downloadHost;  // download_host: download site
    std::string downloadHttpHost;  // download_http_host
    std::string signInHost;  // signin_host: sign-in provider (HTTPS only)
    std::string signInAppId;
    std::string signInAppSecret;
    std::string caBundle;  // PEM file of trusted CAs; empty = the system's store
    std::string verifyCodeWord;  // shared with the store for the sign-up request
    std::string remoteSupportCommand;  // remote_support_command: program run by Help > Remote Support
    std::string socialPageUrl;  // social_page_url: the store's page on the social network
    // transfer_library: the libcurl the transfers load, a file name searched where the system
    // searches libraries, or a path. The default is the name of libcurl's binary interface since
    // 2006, whichever TLS library it was built with.
    std::string transferLibrary = "libcurl.so.4";
};

// Parses the text of a deployment file. A relative ca_bundle is taken relative to baseFolder
// (the folder of the file). Unknown keys are ignored.
DeploymentSettings ParseDeploymentSettings(const std::string& text, const std::string& baseFolder);

// The path of the deployment file in use: $QUILLBY_DEPLOYMENT when set and not empty, else
// GetExeFolder() + "deployment.conf".
std::string DeploymentFilePath();

// Reads DeploymentFilePath(); nullopt when the file cannot be read.
std::optional<DeploymentSettings> LoadDeploymentSettings();

// The settings of this process, read once on first use (empty settings when the file is missing).
const DeploymentSettings& GetDeploymentSettings();

}  // namespace quillby
