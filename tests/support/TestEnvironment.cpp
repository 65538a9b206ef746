#include "tests/support/TestEnvironment.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace quillby::test {
namespace {

fs::path g_root;

void SetEnv(const char* name, const fs::path& value)
{
    fs::create_directories(value);
    ::setenv(name, value.c_str(), 1);
}

fs::path EnvPath(const char* name)
{
    const char* v = std::getenv(name);
    if (v == nullptr || *v == '\0')
        throw std::runtime_error(std::string(name) + " is not set; run the tests through ctest");
    return v;
}

struct RootRemover {
    ~RootRemover()
    {
        if (!g_root.empty()) {
            std::error_code ec;
            fs::remove_all(g_root, ec);
        }
    }
} g_remover;

}  // namespace

void TestEnvironment::Install()
{
    if (!g_root.empty())
        return;
    std::string pattern = (fs::temp_directory_path() / "quillby-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a temporary test folder");
    g_root = pattern;
    fs::permissions(g_root, fs::perms::owner_all, fs::perm_options::replace);
    SetEnv("HOME", g_root / "home");
    SetEnv("XDG_DATA_HOME", g_root / "home/.local/share");
    SetEnv("XDG_CONFIG_HOME", g_root / "home/.config");
    SetEnv("XDG_CACHE_HOME", g_root / "home/.cache");
    SetEnv("XDG_RUNTIME_DIR", g_root / "runtime");
    fs::permissions(g_root / "runtime", fs::perms::owner_all, fs::perm_options::replace);
}

const fs::path& TestEnvironment::Root()
{
    return g_root;
}
fs::path TestEnvironment::SourceDir()
{
    return EnvPath("QUILLBY_SOURCE_DIR");
}
fs::path TestEnvironment::BuildDir()
{
    return EnvPath("QUILLBY_BUILD_DIR");
}
fs::path TestEnvironment::ProgramDir()
{
    return EnvPath("QUILLBY_PROGRAM_DIR");
}

fs::path MakeTempDir(const std::string& prefix)
{
    std::string pattern = (g_root / (prefix + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a temporary folder");
    return pattern;
}

}  // namespace quillby::test
