#include "tools/resetlib/Confirmation.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iostream>
#include <unistd.h>

namespace quillby::resetlib {
namespace {

bool HasDisplay()
{
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0')
            return true;
    }
    return false;
}

std::string Normalised(std::string text)
{
    const auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    text.erase(text.begin(), std::find_if(text.begin(), text.end(), notSpace));
    text.erase(std::find_if(text.rbegin(), text.rend(), notSpace).base(), text.end());
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

}  // namespace

UserDialogs::UserDialogs(int& argc, char** argv) : argc_(argc), argv_(argv)
{ }

UserDialogs::~UserDialogs() = default;

bool UserDialogs::ConfirmOkCancel(const std::string& text)
{
    if (HasDisplay()) {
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
