/*
 * Builds the program's store client from the deployment, with one transport and one GET helper
 * sharing the CA bundle and the system proxy.
 */
#include "core/ws/DeployedStoreClient.h"

#include "core/util/Version.h"

namespace quillby {

// transport_ is declared before client_, so it is fully built when client_ takes its reference.
DeployedStoreClient::DeployedStoreClient(TGlobal& global, const DeploymentSettings& deployment)
    : transport_(deployment.caBundle, SystemLocalTime, SystemProxySource(global)),
      client_(transport_, StoreEndpoints::FromDeployment(deployment), deployment.verifyCodeWord, GetFileVersion()),
      getter_(deployment.caBundle, SystemProxySource(global))
{ }

}  // namespace quillby
