/*
 * Tests DebugLog's line format, its switch on the QUILLBY_DEBUG environment variable, and the
 * single definition of the file version. The switch test runs DebugLog in forked children, each
 * with its own setting, and captures their standard error through a pipe.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "core/util/DebugLog.h"
#include "core/util/Version.h"

namespace quillby {
namespace {

TEST(DebugLog, LineIsStampSpaceMessage)
{
    // Hours, minutes and seconds are padded to two digits and milliseconds to three, and one space
    // follows even an empty message.
    EXPECT_EQ(FormatDebugLine(9, 5, 7, 42, "hello"), "09:05:07:042 hello");
    EXPECT_EQ(FormatDebugLine(23, 59, 59, 999, ""), "23:59:59:999 ");
}

// What DebugLog writes to standard error in a fresh process with QUILLBY_DEBUG set to `value`
// (nullptr: unset). The switch is read once per process, hence the child.
std::string StderrOfDebugLogWith(const char* value)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return "pipe failed";
    // The child writes to the pipe in place of standard error; _exit ends it without the parent's
    // exit handlers or copied stdio buffers.
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeFds[1], STDERR_FILENO);
        close(pipeFds[0]);
        if (value != nullptr)
            setenv("QUILLBY_DEBUG", value, 1);
        else
            unsetenv("QUILLBY_DEBUG");
        DebugLog("first");
        DebugLogFmt("page %d of %s", 3, "x");
        _exit(0);
    }
    // The parent closes its write end so that read sees end of file once the child exits.
    close(pipeFds[1]);
    std::string out;
    char buffer[256];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<size_t>(n));
    close(pipeFds[0]);
    waitpid(child, nullptr, 0);
    return out;
}

TEST(DebugLog, WritesToStandardErrorOnlyWhenSwitchedOn)
{
    const std::string on = StderrOfDebugLogWith("1");
    // Each line carries a 13-character stamp, 'HH:MM:SS:mmm ', that changes from run to run, so
    // only the lengths and the messages are compared.
    ASSERT_EQ(on.size(), 2 * 13 + std::string("first\npage 3 of x\n").size()) << on;
    EXPECT_EQ(on.substr(13, 6), "first\n");
    EXPECT_EQ(on.substr(13 + 6 + 13), "page 3 of x\n");
    for (const char* off : {static_cast<const char*>(nullptr), "0", "", "yes"})
        EXPECT_EQ(StderrOfDebugLogWith(off), "") << (off ? off : "unset");
}

TEST(Version, FileVersionHasOneDefinition)
{
    EXPECT_EQ(GetFileVersion(), "2.1.3.187");
}

}  // namespace
}  // namespace quillby
