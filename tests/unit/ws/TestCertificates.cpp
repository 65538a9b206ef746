/*
 * Builds a throw-away two-level certificate chain with OpenSSL for TLS tests. MakeTestCertificates
 * makes two P-256 keys, a self-signed CA and a server certificate signed by that CA, then writes
 * both certificates and the server key as PEM files. MakeCert fills the common fields and
 * AddExtension attaches parsed extensions. Signing is left to the caller so it comes after every
 * extension. Each OpenSSL failure goes through Check and becomes a runtime_error, and the
 * unique_ptr aliases free keys and certificates on every path out.
 */
#include "TestCertificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace quillby::test {
namespace {

// Deleters that let Key and Cert release OpenSSL objects even when Check throws partway through.
struct KeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CertFree {
    void operator()(X509* c) const { X509_free(c); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

void Check(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(std::string("test certificate: ") + what);
}

// The issuer goes into the context because an authority key identifier ("keyid") is taken from it.
// X509_add_ext stores its own copy, so the parsed extension is freed here.
void AddExtension(X509* cert, X509* issuer, int nid, const std::string& value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    Check(ext != nullptr, "extension");
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// Version value 2 is X.509 v3, which extensions need. The certificate is valid from an hour ago
// for one day, so small clock differences do not reject it. With no issuer, the subject name
// doubles as the issuer name (self-signed). The result is returned unsigned.
Cert MakeCert(EVP_PKEY* key, const char* commonName, X509* issuer, long serial)
{
    Cert cert(X509_new());
    Check(cert != nullptr, "X509_new");
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 86400L);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    X509_set_issuer_name(cert.get(), issuer ? X509_get_subject_name(issuer) : name);
    return cert;
}

// Writes the certificate when one is given, otherwise the key without encryption. The file is
// closed before Check, so a failed write does not leave it open.
void WritePem(const std::filesystem::path& path, X509* cert, EVP_PKEY* key)
{
    FILE* f = std::fopen(path.c_str(), "w");
    Check(f != nullptr, "open");
    const bool ok =
        cert ? PEM_write_X509(f, cert) == 1 : PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    std::fclose(f);
    Check(ok, "write");
}

}  // namespace

TestCertificates MakeTestCertificates(const std::filesystem::path& folder, const std::vector<std::string>& names)
{
    Key caKey(EVP_EC_gen("P-256"));
    Key serverKey(EVP_EC_gen("P-256"));
    Check(caKey && serverKey, "key");

    Cert ca = MakeCert(caKey.get(), "Quillby Test CA", nullptr, 1);
    AddExtension(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    // The subject key identifier must exist before the server's authority key identifier ("keyid")
    // is built from this CA below.
    AddExtension(ca.get(), ca.get(), NID_subject_key_identifier, "hash");
    Check(X509_sign(ca.get(), caKey.get(), EVP_sha256()) > 0, "sign CA");

    Cert server = MakeCert(serverKey.get(), "quillby test server", ca.get(), 2);
    std::string san;
    for (const auto& n : names)
        san += (san.empty() ? "" : ",") + n;
    AddExtension(server.get(), ca.get(), NID_basic_constraints, "CA:FALSE");
    AddExtension(server.get(), ca.get(), NID_subject_alt_name, san);
    AddExtension(server.get(), ca.get(), NID_ext_key_usage, "serverAuth");
    AddExtension(server.get(), ca.get(), NID_authority_key_identifier, "keyid");
    // Signed with the CA key only after all extensions, since anything added later would not be
    // covered by the signature.
    Check(X509_sign(server.get(), caKey.get(), EVP_sha256()) > 0, "sign server");

    // The folder must already exist, because fopen does not create directories.
    TestCertificates files {folder / "ca.pem", folder / "server.pem", folder / "server-key.pem"};
    WritePem(files.caFile, ca.get(), nullptr);
    WritePem(files.certFile, server.get(), nullptr);
    WritePem(files.keyFile, nullptr, serverKey.get());
    return files;
}

}  // namespace quillby::test
