#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "tests/support/TestEnvironment.h"
#include "tests/unit/tools/ToolRunner.h"

namespace fs = std::filesystem;

namespace quillby {
namespace {

// The program folder carries no path of the build tree: a copy elsewhere loads the libraries of
// its own lib/, for the programs at its top and for our libraries that need each other.
TEST(RelocatedProgram, ACopyLoadsItsOwnLibraries)
{
    const fs::path program = test::TestEnvironment::ProgramDir();
    const fs::path copy = test::MakeTempDir("moved") / "program";
    fs::create_directories(copy);
    fs::copy(program / "lib", copy / "lib", fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    std::vector<fs::path> binaries;
    for (const char* name : {"resetlib", "relocator", "nuv"}) {
        if (fs::exists(program / name)) {
            fs::copy_file(program / name, copy / name);
            binaries.push_back(copy / name);
        }
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(copy / "lib")) {
        if (entry.path().filename().string().starts_with("libquillby_"))
            binaries.push_back(entry.path());
    }
    ASSERT_GE(binaries.size(), 3u);

    for (const fs::path& binary : binaries) {
        SCOPED_TRACE(binary.string());
        // LD_LIBRARY_PATH would hide where the binary itself looks.
        const test::ToolResult linked =
            test::RunProgram("/usr/bin/ldd", {binary.string()}, "", {{"LD_LIBRARY_PATH", ""}});
        ASSERT_EQ(linked.exitCode, 0) << linked.output;
        std::istringstream lines(linked.output);
        for (std::string line; std::getline(lines, line);) {
            if (line.find("libquillby_") != std::string::npos) {
                EXPECT_NE(line.find("=> " + (copy / "lib").string() + "/"), std::string::npos) << line;
            }
        }
    }

    const test::ToolResult reset = test::RunProgram(copy / "resetlib", {}, "n\n", {{"LD_LIBRARY_PATH", ""}});
    EXPECT_EQ(reset.exitCode, 0);
    EXPECT_EQ(reset.output.rfind("Do reset database\n", 0), 0u) << reset.output;
}

}  // namespace
}  // namespace quillby
