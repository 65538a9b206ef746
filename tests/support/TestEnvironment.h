#pragma once

#include <filesystem>
#include <string>

namespace quillby::test {

// A private temporary home for one test process: HOME, XDG_DATA_HOME, XDG_CONFIG_HOME,
// XDG_CACHE_HOME and XDG_RUNTIME_DIR all point inside it, so nothing touches the real home.
// Created before the first test runs and removed when the process ends.
class TestEnvironment {
public:
    static void Install();
    static const std::filesystem::path& Root();

    // The source tree, the build tree and the assembled program folder of this build.
    static std::filesystem::path SourceDir();
    static std::filesystem::path BuildDir();
    static std::filesystem::path ProgramDir();
};

// A fresh empty folder under the test root, removed with it.
std::filesystem::path MakeTempDir(const std::string& prefix = "t");

// Points HOME and the XDG folders at a fresh home under the test root: a program started from
// here on begins signed out, with no books.
void UseFreshHome(const std::string& prefix);

}  // namespace quillby::test
