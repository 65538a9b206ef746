#pragma once

#include "core/deploy/DeploymentSettings.h"
#include "core/ws/CurlStoreTransport.h"
#include "core/ws/StoreClient.h"

namespace quillby {

// The store client of the running program: the libcurl transport trusting the deployment's CA
// bundle and taking the system proxy through global, the deployment's endpoints and verify-code
// word, and this program's file version.
class TDeployedStoreClient {
public:
    explicit TDeployedStoreClient(TGlobal& global, const DeploymentSettings& deployment = GetDeploymentSettings());
    TDeployedStoreClient(const TDeployedStoreClient&) = delete;
    TDeployedStoreClient& operator=(const TDeployedStoreClient&) = delete;

    TStoreClient& Client() { return client_; }

private:
    CurlStoreTransport transport_;
    TStoreClient client_;
};

}  // namespace quillby
