#pragma once

#include "core/ws/HttpGet.h"
#include "core/ws/ProxyRule.h"

#include <string>

namespace quillby {

// IHttpGetter on libcurl: one CurlTransfer per GET, so nothing is shared between transfers.
class CurlHttpGetter : public IHttpGetter {
public:
    // caBundle: the PEM file HTTPS servers must chain to (empty: the system store). proxy: asked
    // before every GET (none: always direct).
    explicit CurlHttpGetter(std::string caBundle, ProxySource proxy = {});

    GetResult GetToFile(const GetRequest& request, const std::filesystem::path& target) override;
    GetResult GetToMemory(const GetRequest& request) override;

private:
    // Receives the body's pieces with the reply's status; false stops the transfer.
    using Receiver = std::function<bool(std::string_view bytes, long status)>;
    GetResult Transfer(const GetRequest& request, std::uint64_t limit, const Receiver& receive);

    std::string caBundle_;
    ProxySource proxy_;
};

}  // namespace quillby
