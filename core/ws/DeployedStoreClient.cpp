#include "core/ws/DeployedStoreClient.h"

#include "core/util/Version.h"

namespace quillby {

TDeployedStoreClient::TDeployedStoreClient(const DeploymentSettings& deployment, CurlStoreTransport::ProxySource proxy)
    : transport_(deployment.caBundle, SystemLocalTime, std::move(proxy)),
      client_(transport_, StoreEndpoints::FromDeployment(deployment), deployment.verifyCodeWord, GetFileVersion())
{
}

}  // namespace quillby
