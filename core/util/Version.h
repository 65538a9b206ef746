#pragma once

#include <string>

namespace quillby {

// The program's file version ("2.1.3.187"), defined once in the top-level CMakeLists.txt.
std::string GetFileVersion();

}  // namespace quillby
