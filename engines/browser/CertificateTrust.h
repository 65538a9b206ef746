#pragma once

#include <memory>
#include <string>
#include <vector>

struct x509_store_st;

namespace quillby {

// Decides whether a server's certificate chain is one the deployment trusts: it must verify with
// OpenSSL against the CAs of one PEM bundle file, name the host the page was loaded from (a DNS
// name, or an IP address literal), be valid now and be meant for a TLS server. The browser asks
// this only for chains it could not verify itself, so the local store's own CA works in every
// embedded browser while any other certificate error still fails the load.
class CertificateTrust {
public:
    // Reads the CAs of caBundlePath. A bundle that cannot be read, or holds no certificate,
    // trusts nothing.
    explicit CertificateTrust(const std::string& caBundlePath);
    ~CertificateTrust();
    CertificateTrust(const CertificateTrust&) = delete;
    CertificateTrust& operator=(const CertificateTrust&) = delete;

    // True when the bundle gave at least one CA.
    bool HasAuthorities() const;

    // derChain: the server's certificate first, then the intermediates it sent, each DER-encoded.
    // host: as in the page's URL (IPv6 without brackets).
    bool Accepts(const std::vector<std::string>& derChain, const std::string& host) const;

private:
    struct StoreFree {
        void operator()(x509_store_st* store) const;
    };
    std::unique_ptr<x509_store_st, StoreFree> store_;
    bool hasAuthorities_ = false;
};

}  // namespace quillby
