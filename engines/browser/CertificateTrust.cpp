/*
 * Verifies a server's DER certificate chain with OpenSSL against a store of CAs read once from a
 * PEM bundle. The constructor fills the store and records whether any CA went in. Accepts parses
 * the leaf and the intermediates, binds them to the store in a verification context, sets the
 * server purpose, the security level and the expected host or IP, and lets X509_verify_cert
 * decide. unique_ptr aliases with custom deleters free each OpenSSL object on every return path,
 * and ErrorQueueCleaner empties the thread's error queue on the way out.
 */
#include "engines/browser/CertificateTrust.h"

#include <arpa/inet.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <new>

namespace quillby {
namespace {

// 112-bit security: no RSA keys under 2048 bits, no SHA-1 signatures.
constexpr int kSecurityLevel = 2;

struct CertificateFree {
    void operator()(X509* cert) const { X509_free(cert); }
};
struct CertificateStackFree {
    void operator()(STACK_OF(X509) * stack) const { sk_X509_pop_free(stack, X509_free); }
};
struct ContextFree {
    void operator()(X509_STORE_CTX* ctx) const { X509_STORE_CTX_free(ctx); }
};
struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
using Certificate = std::unique_ptr<X509, CertificateFree>;
using CertificateStack = std::unique_ptr<STACK_OF(X509), CertificateStackFree>;
using Context = std::unique_ptr<X509_STORE_CTX, ContextFree>;
using Bio = std::unique_ptr<BIO, BioFree>;

// OpenSSL's error queue belongs to the thread; what our calls leave there must not surface in a
// later, unrelated call (curl's, Qt's) on the same thread.
struct ErrorQueueCleaner {
    // Declared as a local, so it clears the queue at every return of the function, early returns
    // included.
    ~ErrorQueueCleaner() { ERR_clear_error(); }
};

// One whole DER certificate; none for bytes that are not exactly one.
Certificate FromDer(const std::string& der)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(der.data());
    const unsigned char* next = bytes;
    Certificate cert(d2i_X509(nullptr, &next, static_cast<long>(der.size())));
    // Trailing bytes after a valid certificate also give no certificate, because next must land
    // exactly at the end of the input.
    if (cert && next != bytes + der.size())
        return nullptr;
    return cert;
}

bool IsIpAddress(const std::string& host)
{
    unsigned char address[16];
    return inet_pton(AF_INET, host.c_str(), address) == 1 || inet_pton(AF_INET6, host.c_str(), address) == 1;
}

}  // namespace

void CertificateTrust::StoreFree::operator()(x509_store_st* store) const
{
    X509_STORE_free(store);
}

CertificateTrust::CertificateTrust(const std::string& caBundlePath) : store_(X509_STORE_new())
{
    if (!store_)
        throw std::bad_alloc();
    const ErrorQueueCleaner cleaner;
    if (caBundlePath.empty())
        return;
    const Bio file(BIO_new_file(caBundlePath.c_str(), "r"));
    if (!file)
        return;
    // The loop ends when no further certificate can be read. The store takes its own reference to
    // each certificate it adds, so the Certificate here is still freed at the end of each pass.
    while (Certificate cert {PEM_read_bio_X509(file.get(), nullptr, nullptr, nullptr)}) {
        if (X509_STORE_add_cert(store_.get(), cert.get()) == 1)
            hasAuthorities_ = true;
    }
}

CertificateTrust::~CertificateTrust() = default;

bool CertificateTrust::HasAuthorities() const
{
    return hasAuthorities_;
}

bool CertificateTrust::Accepts(const std::vector<std::string>& derChain, const std::string& host) const
{
    // A store without CAs accepts nothing. A host holding a NUL byte is refused before any
    // certificate is parsed.
    if (!hasAuthorities_ || derChain.empty() || host.empty() || host.find('\0') != std::string::npos)
        return false;
    const ErrorQueueCleaner cleaner;
    const Certificate leaf = FromDer(derChain.front());
    const CertificateStack intermediates(sk_X509_new_null());
    if (!leaf || !intermediates)
        return false;
    // Every chain element after the leaf goes into the untrusted intermediates, and a single
    // unparseable one fails the whole chain.
    for (std::size_t i = 1; i < derChain.size(); ++i) {
        Certificate cert = FromDer(derChain[i]);
        if (!cert || sk_X509_push(intermediates.get(), cert.get()) <= 0)
            return false;
        cert.release();  // the stack owns it now
    }

    const Context ctx(X509_STORE_CTX_new());
    if (!ctx || X509_STORE_CTX_init(ctx.get(), store_.get(), leaf.get(), intermediates.get()) != 1)
        return false;
    if (X509_STORE_CTX_set_purpose(ctx.get(), X509_PURPOSE_SSL_SERVER) != 1)
        return false;
    X509_VERIFY_PARAM* param = X509_STORE_CTX_get0_param(ctx.get());
    X509_VERIFY_PARAM_set_auth_level(param, kSecurityLevel);
    X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    // An IP literal is matched against the certificate's IP addresses. Anything else is matched as
    // a DNS name, and partial wildcards such as 'w*.example.com' are not allowed.
    const int named = IsIpAddress(host) ? X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str())
                                        : X509_VERIFY_PARAM_set1_host(param, host.c_str(), host.size());
    if (named != 1)
        return false;
    // Gives 1 only when the chain reaches a CA from the bundle and passes every check set above,
    // including the validity period at the current time.
    return X509_verify_cert(ctx.get()) == 1;
}

}  // namespace quillby
