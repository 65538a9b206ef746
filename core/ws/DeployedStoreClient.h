#pragma once

#include "core/deploy/DeploymentSettings.h"
#include "core/ws/CurlHttpGetter.h"
#include "core/ws/CurlStoreTransport.h"
#include "core/ws/StoreClient.h"

namespace quillby {

// The store client of the running program: the libcurl transport trusting the deployment's CA
// bundle and taking the system proxy through global, the deployment's endpoints and verify-code
// word, and this program's file version; beside it the GET for downloads, covers, the update
// and the sign-in code exchange, under the same trust and proxy rules.
class DeployedStoreClient {
public:
    explicit DeployedStoreClient(TGlobal& global, const DeploymentSettings& deployment = GetDeploymentSettings());
    DeployedStoreClient(const DeployedStoreClient&) = delete;
    DeployedStoreClient& operator=(const DeployedStoreClient&) = delete;

    StoreClient& Client() { return client_; }
    IHttpGetter& Getter() { return getter_; }

private:
    CurlStoreTransport transport_;
    StoreClient client_;
    CurlHttpGetter getter_;
};

}  // namespace quillby
