#pragma once

#include <string>

namespace quillby::resetlib {

// Asks OK / Cancel: a message box when a display is there, otherwise on the terminal
// ("y" or "ok" is OK; anything else, an empty line or the end of input is Cancel).
bool ConfirmOkCancel(int& argc, char** argv, const std::string& text);

// Tells the user something and waits for OK (a message box, or a line on standard output).
void ShowMessage(const std::string& text);

}  // namespace quillby::resetlib
