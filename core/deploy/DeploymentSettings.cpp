/*
 * Turns the deployment file into DeploymentSettings: the text is split into trimmed key = value
 * lines, known keys fill fields, and unknown ones are dropped. After parsing, empty HTTP hosts
 * take their HTTPS host, and a relative ca_bundle is joined to the file's folder.
 * GetDeploymentSettings loads the file once per process and keeps the result.
 */
#include "core/deploy/DeploymentSettings.h"

#include "core/paths/DataFolders.h"
#include "core/util/DebugLog.h"
#include "core/util/Files.h"
#include "core/util/TextUtil.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <utility>

namespace quillby {
namespace {

std::string FolderOf(const std::string& path)
{
    // The folder keeps its trailing slash; a path with no slash gives "", which leaves a relative
    // ca_bundle as written.
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

DeploymentSettings ParseDeploymentSettings(const std::string& text, const std::string& baseFolder)
{
    DeploymentSettings s;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const std::string t = Trim(line);
        // Section headers are skipped, so keys from every section merge, and a key repeated later
        // wins.
        if (t.empty() || t[0] == '#' || t[0] == ';' || t[0] == '[')
            continue;
        // Only the first '=' splits, so "signin_app_secret = a=b" stores "a=b".
        const auto eq = t.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = Trim(t.substr(0, eq));
        const std::string value = Trim(t.substr(eq + 1));
        if (key == "store_api_host")
            s.storeApiHost = value;
        else if (key == "store_api_http_host")
            s.storeApiHttpHost = value;
        else if (key == "store_web_host")
            s.storeWebHost = value;
        else if (key == "store_web_http_host")
            s.storeWebHttpHost = value;
        else if (key == "partner_host")
            s.partnerHost = value;
        else if (key == "partner_http_host")
            s.partnerHttpHost = value;
        else if (key == "download_host")
            s.downloadHost = value;
        else if (key == "download_http_host")
            s.downloadHttpHost = value;
        else if (key == "signin_host")
            s.signInHost = value;
        else if (key == "signin_app_id")
            s.signInAppId = value;
        else if (key == "signin_app_secret")
            s.signInAppSecret = value;
        else if (key == "ca_bundle")
            s.caBundle = value;
        else if (key == "verify_code_word")
            s.verifyCodeWord = value;
        else if (key == "remote_support_command")
            s.remoteSupportCommand = value;
        else if (key == "social_page_url")
            s.socialPageUrl = value;
        else if (key == "transfer_library" && !value.empty())
            s.transferLibrary = value;
    }
    // The HTTP fallback runs after the whole file is read, so the order of keys in the file does
    // not matter.
    for (auto [http, https] :
         {std::pair {&s.storeApiHttpHost, &s.storeApiHost}, std::pair {&s.storeWebHttpHost, &s.storeWebHost},
          std::pair {&s.partnerHttpHost, &s.partnerHost}, std::pair {&s.downloadHttpHost, &s.downloadHost}})
        if (http->empty())
            *http = *https;
    // With base "/opt/q" and "certs/ca.pem" the result is "/opt/q/certs/ca.pem"; a path starting
    // with '/' is kept.
    if (!s.caBundle.empty() && s.caBundle[0] != '/' && !baseFolder.empty()) {
        std::string base = baseFolder;
        if (base.back() != '/')
            base += '/';
        s.caBundle = base + s.caBundle;
    }
    return s;
}

std::string DeploymentFilePath()
{
    const char* env = std::getenv("QUILLBY_DEPLOYMENT");
    // An empty variable counts as unset.
    if (env != nullptr && *env != '\0')
        return env;
    return GetExeFolder() + "deployment.conf";
}

std::optional<DeploymentSettings> LoadDeploymentSettings()
{
    const std::string path = DeploymentFilePath();
    const std::optional<std::string> text = ReadWholeFile(path);
    if (!text) {
        DebugLog("deployment: cannot read " + path);
        return std::nullopt;
    }
    return ParseDeploymentSettings(*text, FolderOf(path));
}

const DeploymentSettings& GetDeploymentSettings()
{
    // The static is built once, on first use; a missing file gives default settings and is not
    // read again later.
    static const DeploymentSettings settings = LoadDeploymentSettings().value_or(DeploymentSettings {});
    return settings;
}

}  // namespace quillby
