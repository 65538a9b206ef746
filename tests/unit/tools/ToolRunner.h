#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace quillby::test {

struct ToolResult {
    int exitCode = -1;
    std::string output;  // standard output
};

// Runs a program of the program folder with `input` on its standard input, in this process's
// environment without DISPLAY and WAYLAND_DISPLAY, with `environment` added (an empty value
// removes the variable).
ToolResult RunTool(const std::string& name, const std::string& input,
                   const std::map<std::string, std::string>& environment = {});
// The same for any program by its path, with arguments.
ToolResult RunProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                      const std::string& input, const std::map<std::string, std::string>& environment = {});

// Every file and folder below `root` with the content of each file, for before/after comparisons.
std::map<std::string, std::string> Snapshot(const std::filesystem::path& root);

}  // namespace quillby::test
