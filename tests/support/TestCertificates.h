#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

typedef struct evp_pkey_st EVP_PKEY;
typedef struct x509_st X509;

namespace quillby::test {

// A key and a certificate made by a test with OpenSSL.
struct TestCertificate {
    std::shared_ptr<EVP_PKEY> key;
    std::shared_ptr<X509> cert;

    std::string Der() const;
    std::string Pem() const;
};

struct CertificateOptions {
    std::string commonName = "test";
    std::string altNames = "IP:127.0.0.1,DNS:localhost";  // subjectAltName; empty for none
    std::string extendedKeyUsage = "serverAuth";  // empty for none
    bool isAuthority = false;  // basicConstraints CA:TRUE and keyCertSign
    long validFromDays = -1;  // relative to now
    long validUntilDays = 30;
    int rsaBits = 0;  // 0: an EC P-256 key
};

// A self-signed CA.
TestCertificate MakeTestAuthority(const std::string& commonName);

// A certificate issued by `issuer` (which need not be a CA: tests use that too).
TestCertificate MakeTestCertificate(const TestCertificate& issuer, const CertificateOptions& options = {});

// Writes the certificates as one PEM file.
void WritePemFile(const std::filesystem::path& path, const std::vector<TestCertificate>& certificates);

}  // namespace quillby::test
