#pragma once

#include <filesystem>

namespace quillby::teststore {

// The test CA and the server certificate, kept in the data folder.
struct CertificateFiles {
    std::filesystem::path caCertificate;  // ca.pem: what clients trust
    std::filesystem::path serverCertificate;  // server.pem: the server certificate and then the CA
    std::filesystem::path serverKey;  // server-key.pem (0600)
};

// Creates the CA and a server certificate for 127.0.0.1 and localhost when they are missing or
// expire within a day; otherwise reuses them. Throws on failure.
CertificateFiles EnsureCertificates(const std::filesystem::path& dataFolder);

}  // namespace quillby::teststore
