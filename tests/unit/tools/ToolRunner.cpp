/*
 * Starts a program with a built environment, writes the given input to its standard input,
 * collects all of its standard output and waits for its exit code. Snapshot records a folder tree
 * so tests can compare it before and after such a run. RunTool only resolves a name in the program
 * folder and passes no arguments on to RunProgram.
 */
#include "tests/unit/tools/ToolRunner.h"

#include <cerrno>
#include <csignal>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "tests/support/TestEnvironment.h"

extern char** environ;

namespace fs = std::filesystem;

namespace quillby::test {

ToolResult RunTool(const std::string& name, const std::string& input,
                   const std::map<std::string, std::string>& environment)
{
    return RunProgram(TestEnvironment::ProgramDir() / name, {}, input, environment);
}

ToolResult RunProgram(const fs::path& path, const std::vector<std::string>& arguments, const std::string& input,
                      const std::map<std::string, std::string>& environment)
{
    // Copied from environ into a map so that later assignments replace earlier ones; entries
    // without '=' are skipped.
    std::map<std::string, std::string> variables;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry(*e);
        const size_t eq = entry.find('=');
        if (eq != std::string::npos)
            variables[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    variables.erase("DISPLAY");
    variables.erase("WAYLAND_DISPLAY");
    // An empty value removes the variable, so a variable cannot be passed with an empty value.
    for (const auto& [key, value] : environment) {
        if (value.empty())
            variables.erase(key);
        else
            variables[key] = value;
    }
    // envp points into these strings, so entries must stay alive and unchanged until execve.
    std::vector<std::string> entries;
    for (const auto& [key, value] : variables)
        entries.push_back(key + "=" + value);
    std::vector<char*> envp;
    for (std::string& entry : entries)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    const std::string program = path.string();
    // argv[0] is the program path itself.
    std::vector<std::string> argumentTexts {program};
    argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : argumentTexts)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    int in[2];
    int out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0)
        throw std::runtime_error("pipe failed");
    const pid_t pid = ::fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    // In the child, the pipe ends are moved onto standard input and output, and every original
    // pipe descriptor is closed. If execve fails, the exit code is 127. Standard error stays the
    // test's own.
    if (pid == 0) {
        ::dup2(in[0], STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        ::close(in[0]);
        ::close(in[1]);
        ::close(out[0]);
        ::close(out[1]);
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    // Ignored for the whole test process, so writing to a tool that has already closed its input
    // returns an error rather than ending the test.
    std::signal(SIGPIPE, SIG_IGN);
    // The tools read at most one line, so the input fits the pipe and cannot block.
    if (!input.empty() && ::write(in[1], input.data(), input.size()) < 0) {
        // The tool may end without reading; its output still tells.
    }
    ::close(in[1]);
    ToolResult result;
    char buffer[4096];
    // Reads until end of file, which comes only after the parent has closed its copy of the write
    // end and the child has ended or closed its output. EINTR is retried; any other error stops
    // the loop.
    for (;;) {
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        result.output.append(buffer, static_cast<size_t>(n));
    }
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A tool ended by a signal reports -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::map<std::string, std::string> Snapshot(const fs::path& root)
{
    std::map<std::string, std::string> entries;
    // A missing root gives an empty map, the same as an empty folder.
    if (!fs::exists(root))
        return entries;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        const std::string relative = fs::relative(entry.path(), root).string();
        if (entry.is_directory()) {
            // Folders get a trailing slash and empty content, so empty folders count too. For
            // example, root/alice/9/x.nuv yields "alice/", "alice/9/" and "alice/9/x.nuv".
            entries[relative + "/"] = "";
        } else {
            std::ifstream file(entry.path(), std::ios::binary);
            std::ostringstream content;
            content << file.rdbuf();
            entries[relative] = content.str();
        }
    }
    return entries;
}

}  // namespace quillby::test
