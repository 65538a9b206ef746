/*
 * Keeps a test certificate authority and a loopback server certificate in a data folder,
 * generating both with OpenSSL when the files are missing or close to expiry. NewKey and
 * NewCertificate produce EC P-256 keys and SHA-256-signed X.509 certificates, one extension at a
 * time through AddExtension. EnsureCertificates then writes them as PEM files with owner-only or
 * world-readable permissions. The deleter structs let unique_ptr free OpenSSL objects and close
 * files on every path, including when Check throws.
 */
#include "teststore/Certificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

namespace quillby::teststore {
namespace {

struct KeyFree {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct CertFree {
    void operator()(X509* p) const { X509_free(p); }
};
struct FileClose {
    void operator()(FILE* f) const { std::fclose(f); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;
using File = std::unique_ptr<FILE, FileClose>;

void Check(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(std::string("certificate set-up failed: ") + what);
}

Key NewKey()
{
    Key key(EVP_EC_gen("P-256"));
    Check(key != nullptr, "key generation");
    return key;
}

void AddExtension(X509* cert, X509* issuer, int nid, const char* value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // Passing both issuer and subject lets the "hash" subject key id and the "keyid:always"
    // authority key id be computed from the keys involved.
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    Check(ext != nullptr, "extension");
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

Cert NewCertificate(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey, long serial, long days)
{
    Cert cert(X509_new());
    Check(cert != nullptr, "certificate");
    // X.509 version numbers are zero-based, so 2 marks a v3 certificate, which the extensions
    // below require.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    // Backdating validity by an hour lets a client whose clock runs slightly behind still accept a
    // freshly made certificate.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), days * 24 * 3600);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Quillby teststore"), -1,
                               -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    // With no issuer the certificate is self-signed: it names itself as issuer, gets the CA
    // extensions and is signed with its own key.
    X509* signer = issuer != nullptr ? issuer : cert.get();
    X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
    if (issuer == nullptr) {
        AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
        AddExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
        AddExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
    } else {
        AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
        AddExtension(cert.get(), signer, NID_key_usage, "critical,digitalSignature,keyEncipherment");
        AddExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
        AddExtension(cert.get(), signer, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
        AddExtension(cert.get(), signer, NID_authority_key_identifier, "keyid:always");
    }
    Check(X509_sign(cert.get(), issuerKey != nullptr ? issuerKey : key, EVP_sha256()) > 0, "signing");
    return cert;
}

File OpenForWrite(const fs::path& path, fs::perms perms)
{
    File f(std::fopen(path.c_str(), "wb"));
    Check(f != nullptr, "cannot write a certificate file");
    // Permissions are replaced right after creating the file, before any key bytes are written.
    fs::permissions(path, perms, fs::perm_options::replace);
    return f;
}

Cert ReadCertificate(const fs::path& path)
{
    File f(std::fopen(path.c_str(), "rb"));
    if (!f)
        return nullptr;
    return Cert(PEM_read_X509(f.get(), nullptr, nullptr, nullptr));
}

bool StillValid(const fs::path& path)
{
    Cert cert = ReadCertificate(path);
    if (!cert)
        return false;
    time_t tomorrow = time(nullptr) + 24 * 3600;
    // X509_cmp_time is positive only when notAfter is later than now plus one day; its 0 on error
    // also counts as not valid.
    return X509_cmp_time(X509_get0_notAfter(cert.get()), &tomorrow) > 0;
}

}  // namespace

CertificateFiles EnsureCertificates(const fs::path& dataFolder)
{
    CertificateFiles files {dataFolder / "ca.pem", dataFolder / "server.pem", dataFolder / "server-key.pem"};
    // All three served files must be usable to skip generation; ca-key.pem is written below but
    // not checked here.
    if (fs::exists(files.serverKey) && StillValid(files.caCertificate) && StillValid(files.serverCertificate))
        return files;

    Key caKey = NewKey();
    Cert ca = NewCertificate(caKey.get(), "Quillby teststore CA", nullptr, nullptr, 1, 3650);
    Key serverKey = NewKey();
    Cert server =
        NewCertificate(serverKey.get(), "127.0.0.1", ca.get(), caKey.get(), static_cast<long>(time(nullptr)), 820);

    const auto privatePerms = fs::perms::owner_read | fs::perms::owner_write;
    const auto publicPerms = privatePerms | fs::perms::group_read | fs::perms::others_read;
    {
        File f = OpenForWrite(files.caCertificate, publicPerms);
        Check(PEM_write_X509(f.get(), ca.get()) == 1, "writing ca.pem");
    }
    {
        File f = OpenForWrite(dataFolder / "ca-key.pem", privatePerms);
        Check(PEM_write_PrivateKey(f.get(), caKey.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1, "ca key");
    }
    {
        File f = OpenForWrite(files.serverCertificate, publicPerms);
        // server.pem carries the server certificate followed by the CA, so a server that loads it
        // presents the whole chain.
        Check(PEM_write_X509(f.get(), server.get()) == 1 && PEM_write_X509(f.get(), ca.get()) == 1, "server.pem");
    }
    {
        File f = OpenForWrite(files.serverKey, privatePerms);
        Check(PEM_write_PrivateKey(f.get(), serverKey.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1, "server key");
    }
    return files;
}

}  // namespace quillby::teststore
