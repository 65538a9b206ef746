/*
 * Tests CertificateTrust against a PEM bundle on disk that holds the deployment CA and an
 * unrelated one, by asking whether a DER chain is accepted for a given host. The suite builds its
 * authorities once and shares them across tests. Two authorities carry the same subject name but
 * different keys, so an accepted row must rest on the key and not on the name. The first test runs
 * a table of chains and hosts with the expected answer for each. The second shows that a missing,
 * empty or non-certificate bundle leaves no authorities and refuses everything.
 */
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "engines/browser/CertificateTrust.h"
#include "tests/support/TestCertificates.h"
#include "tests/support/TestEnvironment.h"

namespace fs = std::filesystem;

namespace quillby {
namespace {

using test::CertificateOptions;
using test::MakeTestAuthority;
using test::MakeTestCertificate;
using test::TestCertificate;

// Turns the certificates into DER strings in the order given, leaf first as a server sends them;
// an empty list gives an empty chain.
std::vector<std::string> Chain(const std::vector<TestCertificate>& certificates)
{
    std::vector<std::string> der;
    for (const TestCertificate& certificate : certificates)
        der.push_back(certificate.Der());
    return der;
}

// Starts from default options and applies one change, so each table row differs from the defaults
// only in the fields its captureless lambda sets.
CertificateOptions With(void (*change)(CertificateOptions&))
{
    CertificateOptions options;
    change(options);
    return options;
}

// The deployment's CA and a stranger's, with their bundles on disk.
class CertificateTrustTest : public ::testing::Test {
protected:
    // Runs once for the whole suite; the heap objects live in statics until TearDownTestSuite
    // frees them. The bundle puts the unrelated CA ahead of ours, so ours must be found even when
    // it is not the first entry.
    static void SetUpTestSuite()
    {
        folder_ = new fs::path(test::MakeTempDir("trust"));
        ours_ = new TestCertificate(MakeTestAuthority("deployment CA"));
        // Never written to the bundle, so any chain it signs has no trusted root despite the
        // matching name.
        theirs_ = new TestCertificate(MakeTestAuthority("deployment CA"));  // the same name, another key
        test::WritePemFile(*folder_ / "bundle.pem", {MakeTestAuthority("unrelated CA"), *ours_});
    }
    static void TearDownTestSuite()
    {
        delete ours_;
        delete theirs_;
        delete folder_;
    }
    static std::string Bundle() { return (*folder_ / "bundle.pem").string(); }

    static fs::path* folder_;
    static TestCertificate* ours_;
    static TestCertificate* theirs_;
};
// Stay null until SetUpTestSuite runs, so Bundle() and the fixtures are usable only inside the
// suite's tests.
fs::path* CertificateTrustTest::folder_ = nullptr;
TestCertificate* CertificateTrustTest::ours_ = nullptr;
TestCertificate* CertificateTrustTest::theirs_ = nullptr;

TEST_F(CertificateTrustTest, AcceptsOnlyChainsFromTheBundleForTheHost)
{
    const TestCertificate& ca = *ours_;
    const TestCertificate server = MakeTestCertificate(ca);
    // Marked as an authority, with no alternative names or extended key usage, so it can sign the
    // next certificate but cannot itself serve a host.
    const TestCertificate intermediate = MakeTestCertificate(ca, With([](CertificateOptions& o) {
                                                                 o.isAuthority = true;
                                                                 o.altNames.clear();
                                                                 o.extendedKeyUsage.clear();
                                                             }));
    const TestCertificate behindIntermediate = MakeTestCertificate(intermediate);
    // Host matching ignores DNS case, and the address or name must be in the certificate. An
    // intermediate counts only when the server sends it. A CA sent along in the chain gives no
    // trust unless the bundle holds that same key. A lone CA certificate, undecodable bytes and
    // trailing bytes after valid DER are all refused.
    const struct {
        const char* name;
        std::vector<std::string> chain;
        std::string host;
        bool accepted;
    } rows[] = {
        {"our CA, IP address", Chain({server}), "127.0.0.1", true},
        {"our CA, DNS name", Chain({server}), "localhost", true},
        {"our CA, DNS name in capitals", Chain({server}), "LOCALHOST", true},
        {"the chain as the server sends it, CA included", Chain({server, ca}), "127.0.0.1", true},
        {"through an intermediate the server sends", Chain({behindIntermediate, intermediate}), "localhost", true},
        {"through an intermediate the server leaves out", Chain({behindIntermediate}), "localhost", false},
        {"another host name", Chain({server}), "store.example", false},
        {"another IP address", Chain({server}), "127.0.0.2", false},
        {"no host", Chain({server}), "", false},
        {"another CA of the same name", Chain({MakeTestCertificate(*theirs_)}), "127.0.0.1", false},
        {"another CA, with our CA sent along", Chain({MakeTestCertificate(*theirs_), ca}), "127.0.0.1", false},
        {"expired", Chain({MakeTestCertificate(ca, With([](CertificateOptions& o) {
                                                   // Both day offsets lie before now, which gives a
                                                   // window that has already closed.
                                                   o.validFromDays = -60;
                                                   o.validUntilDays = -1;
                                               }))}),
         "127.0.0.1", false},
        {"not valid yet", Chain({MakeTestCertificate(ca, With([](CertificateOptions& o) {
                                                         // The window opens two days ahead, so the
                                                         // certificate is not yet valid at check time.
                                                         o.validFromDays = 2;
                                                         o.validUntilDays = 30;
                                                     }))}),
         "127.0.0.1", false},
        {"for clients only",
         Chain({MakeTestCertificate(ca, With([](CertificateOptions& o) { o.extendedKeyUsage = "clientAuth"; }))}),
         "127.0.0.1", false},
        {"issued by a server certificate", Chain({MakeTestCertificate(server), server}), "127.0.0.1", false},
        {"a 1024-bit RSA key", Chain({MakeTestCertificate(ca, With([](CertificateOptions& o) { o.rsaBits = 1024; }))}),
         "127.0.0.1", false},
        {"our CA itself", Chain({ca}), "127.0.0.1", false},
        {"no certificate", {}, "127.0.0.1", false},
        {"bytes that are no certificate", {"not DER"}, "127.0.0.1", false},
        {"a certificate with bytes after it", {server.Der() + "x"}, "127.0.0.1", false},
    };
    // HasAuthorities is asserted first so that refused rows fail for their stated reason and not
    // because the bundle went unread.
    const CertificateTrust trust(Bundle());
    ASSERT_TRUE(trust.HasAuthorities());
    for (const auto& row : rows)
        EXPECT_EQ(trust.Accepts(row.chain, row.host), row.accepted) << row.name;
}

TEST_F(CertificateTrustTest, ABundleWithoutCertificatesTrustsNothing)
{
    const fs::path folder = test::MakeTempDir("bundles");
    test::WritePemFile(folder / "empty.pem", {});
    // A text file with no PEM block, as opposed to the empty PEM file above it.
    std::ofstream(folder / "text.pem") << "not a certificate\n";
    const std::vector<std::string> chain = Chain({MakeTestCertificate(*ours_)});
    const std::vector<std::string> bundles = {"", (folder / "missing.pem").string(), (folder / "empty.pem").string(),
                                              (folder / "text.pem").string()};
    for (const std::string& path : bundles) {
        const CertificateTrust trust(path);
        EXPECT_FALSE(trust.HasAuthorities()) << path;
        EXPECT_FALSE(trust.Accepts(chain, "127.0.0.1")) << path;
    }
}

}  // namespace
}  // namespace quillby
