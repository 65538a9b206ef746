#pragma once

#include <memory>
#include <string>

class QApplication;

namespace quillby::resetlib {

// The tool's two questions to the user: message boxes when the X display opens, otherwise the
// terminal ("y", "yes" or "ok" is OK; anything else, an empty line or the end of input is Cancel).
// Owns the application object of the message boxes, so it must live inside main().
class UserDialogs {
public:
    UserDialogs(int& argc, char** argv);
    ~UserDialogs();
    UserDialogs(const UserDialogs&) = delete;
    UserDialogs& operator=(const UserDialogs&) = delete;

    bool ConfirmOkCancel(const std::string& text);
    // Tells the user something and waits for OK (a message box, or a line on standard output).
    void ShowMessage(const std::string& text);

private:
    int& argc_;
    char** argv_;
    std::unique_ptr<QApplication> application_;
};

}  // namespace quillby::resetlib
