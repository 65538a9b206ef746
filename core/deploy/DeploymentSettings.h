#pragma once

#include <optional>
#include <string>

namespace quillby {

// Where this installation finds its store, web sites and sign-in provider, and what it shares
// with them. Nothing of this is built into the code: it comes from deployment.conf in the program
// folder, or from the file that the environment variable QUILLBY_DEPLOYMENT names.
//
// The file holds "key = value" lines; blank lines and lines starting with '#' or ';' are ignored.
// Hosts are "name" or "name:port", without scheme or path.
struct DeploymentSettings {
    std::string storeApiHost;      // store web service over HTTPS
    std::string storeApiHttpHost;  // the same over plain HTTP (thumbnail links); defaults to storeApiHost
    std::string storeWebHost;      // store web pages
    std::string partnerHost;       // partner site (update descriptor, contact pages)
    std::string downloadHost;      // download site
    std::string signInHost;        // sign-in provider
    std::string signInAppId;
    std::string signInAppSecret;
    std::string caBundle;          // PEM file of trusted CAs; empty = the system's store
    std::string verifyCodeWord;    // shared with the store for the sign-up request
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
