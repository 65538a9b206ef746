#include "tools/resetlib/Confirmation.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>

#include <xcb/xcb.h>

#include <cstdlib>
#include <iostream>
#include <unistd.h>

#include "core/util/TextUtil.h"

namespace quillby::resetlib {
namespace {

// Qt ends the process when its display cannot be opened, so the display is tried first: a DISPLAY
// that names no reachable X server (a closed session, an ssh login without forwarding) means the
// terminal.
bool CanOpenDisplay()
{
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0')
        return false;
    xcb_connection_t* connection = xcb_connect(display, nullptr);
    const bool opened = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);  // also frees a connection in error
    return opened;
}

std::string Normalised(const std::string& text)
{
    return AsciiLower(Trim(text));
}

}  // namespace

UserDialogs::UserDialogs(int& argc, char** argv) : argc_(argc), argv_(argv)
{ }

UserDialogs::~UserDialogs() = default;

bool UserDialogs::ConfirmOkCancel(const std::string& text)
{
    if (application_ || CanOpenDisplay()) {
        if (!application_)
            application_ = std::make_unique<QApplication>(argc_, argv_);
        QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), QString::fromStdString(text),
                        QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Ok);
        return box.exec() == QMessageBox::Ok;
    }
    std::cout << text << " [y = OK, n = Cancel]: " << std::flush;
    std::string answer;
    if (!std::getline(std::cin, answer))
        answer.clear();
    if (!::isatty(STDIN_FILENO))
        std::cout << '\n';  // the answer was not echoed: end the prompt's line
    answer = Normalised(answer);
    return answer == "y" || answer == "yes" || answer == "ok";
}

void UserDialogs::ShowMessage(const std::string& text)
{
    if (application_) {
        QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), QString::fromStdString(text),
                        QMessageBox::Ok);
        box.exec();
        return;
    }
    std::cout << text << std::endl;
}

}  // namespace quillby::resetlib
