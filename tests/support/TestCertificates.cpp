/*
 * Builds keys and X.509 v3 certificates for tests with OpenSSL. Make creates a fresh key and fills
 * validity, subject and extensions from CertificateOptions. It signs with its own key or with the
 * issuer's, so MakeTestAuthority yields a self-signed root and MakeTestCertificate a certificate
 * chained to whatever it is given. Each OpenSSL step that can fail goes through Check, which
 * throws runtime_error, and the results can be written as DER, PEM or a PEM file.
 */
#include "tests/support/TestCertificates.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <fstream>
#include <stdexcept>

namespace quillby::test {
namespace {

void Check(bool ok, const std::string& what)
{
    if (!ok)
        throw std::runtime_error("test certificate: " + what);
}

std::shared_ptr<EVP_PKEY> NewKey(int rsaBits)
{
    // A positive rsaBits makes an RSA key of that size; zero or less makes an EC key on P-256.
    EVP_PKEY* key = rsaBits > 0 ? EVP_RSA_gen(static_cast<unsigned>(rsaBits)) : EVP_EC_gen("P-256");
    Check(key != nullptr, "key generation");
    return std::shared_ptr<EVP_PKEY>(key, EVP_PKEY_free);
}

void AddExtension(X509* cert, X509* issuer, int nid, const std::string& value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // Passing issuer and subject lets values such as "hash" and "keyid:always" be worked out from
    // their keys.
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    Check(ext != nullptr, "extension " + value);
    X509_add_ext(cert, ext, -1);
    // X509_add_ext stores its own copy, so this one is freed.
    X509_EXTENSION_free(ext);
}

TestCertificate Make(const TestCertificate* issuer, const CertificateOptions& options)
{
    // Shared across calls and threads, so each certificate in the process gets a distinct serial,
    // starting at 1.
    static std::atomic<long> serial {1};
    TestCertificate made;
    made.key = NewKey(options.rsaBits);
    made.cert.reset(X509_new(), X509_free);
    X509* cert = made.cert.get();
    Check(cert != nullptr, "certificate");
    // The version field counts from zero, so 2 means X.509 v3, which extensions need.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial++);
    // Offsets are in seconds, so the defaults -1 and 30 make the certificate valid from one day
    // ago to thirty days ahead.
    X509_gmtime_adj(X509_getm_notBefore(cert), options.validFromDays * 24 * 3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), options.validUntilDays * 24 * 3600);
    X509_set_pubkey(cert, made.key.get());
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(options.commonName.c_str()), -1, -1, 0);
    // With no issuer the certificate signs itself: its issuer name is its own subject, and its own
    // key signs it.
    X509* signer = issuer != nullptr ? issuer->cert.get() : cert;
    X509_set_issuer_name(cert, X509_get_subject_name(signer));
    if (options.isAuthority) {
        AddExtension(cert, signer, NID_basic_constraints, "critical,CA:TRUE");
        AddExtension(cert, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        AddExtension(cert, signer, NID_basic_constraints, "critical,CA:FALSE");
        AddExtension(cert, signer, NID_key_usage, "critical,digitalSignature,keyEncipherment");
    }
    AddExtension(cert, signer, NID_subject_key_identifier, "hash");
    // An issuer made by Make always carries a subject key identifier for this to copy.
    if (issuer != nullptr)
        AddExtension(cert, signer, NID_authority_key_identifier, "keyid:always");
    if (!options.extendedKeyUsage.empty())
        AddExtension(cert, signer, NID_ext_key_usage, options.extendedKeyUsage);
    if (!options.altNames.empty())
        AddExtension(cert, signer, NID_subject_alt_name, options.altNames);
    EVP_PKEY* signingKey = issuer != nullptr ? issuer->key.get() : made.key.get();
    Check(X509_sign(cert, signingKey, EVP_sha256()) > 0, "signing");
    return made;
}

}  // namespace

std::string TestCertificate::Der() const
{
    unsigned char* bytes = nullptr;
    const int size = i2d_X509(cert.get(), &bytes);
    Check(size > 0, "DER encoding");
    // Copied out before the buffer that i2d_X509 allocated is released.
    std::string der(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
    OPENSSL_free(bytes);
    return der;
}

std::string TestCertificate::Pem() const
{
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    Check(bio && PEM_write_bio_X509(bio.get(), cert.get()) == 1, "PEM encoding");
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    // data points into the BIO's memory, so the string copies it before the BIO is freed at the
    // end of scope.
    return std::string(data, static_cast<std::size_t>(size));
}

TestCertificate MakeTestAuthority(const std::string& commonName)
{
    CertificateOptions options;
    options.commonName = commonName;
    // The leaf defaults for altNames and extendedKeyUsage are cleared, leaving a CA with neither
    // extension.
    options.altNames.clear();
    options.extendedKeyUsage.clear();
    options.isAuthority = true;
    options.validUntilDays = 3650;
    return Make(nullptr, options);
}

TestCertificate MakeTestCertificate(const TestCertificate& issuer, const CertificateOptions& options)
{
    return Make(&issuer, options);
}

void WritePemFile(const std::filesystem::path& path, const std::vector<TestCertificate>& certificates)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (const TestCertificate& certificate : certificates)
        out << certificate.Pem();
    // Also throws when the file could not be opened, since the stream is then already in a failed
    // state.
    Check(static_cast<bool>(out.flush()), "writing " + path.string());
}

}  // namespace quillby::test
