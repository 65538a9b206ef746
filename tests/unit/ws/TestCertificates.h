#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace quillby::test {

// A throw-away CA and a server certificate it signs, written as PEM files into `folder`.
struct TestCertificates {
    std::filesystem::path caFile;
    std::filesystem::path certFile;
    std::filesystem::path keyFile;
};

// `names`: the server certificate's subject alternative names, e.g. {"IP:127.0.0.1", "DNS:localhost"}.
TestCertificates MakeTestCertificates(const std::filesystem::path& folder, const std::vector<std::string>& names);

}  // namespace quillby::test
