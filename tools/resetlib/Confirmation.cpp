#include "tools/resetlib/Confirmation.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <unistd.h>

namespace quillby::resetlib {
namespace {

std::unique_ptr<QApplication> g_application;

bool HasDisplay()
{
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0')
            return true;
    }
    return false;
}

std::string Trimmed(std::string text)
{
    const auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    text.erase(text.begin(), std::find_if(text.begin(), text.end(), notSpace));
    text.erase(std::find_if(text.rbegin(), text.rend(), notSpace).base(), text.end());
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

}  // namespace

bool ConfirmOkCancel(int& argc, char** argv, const std::string& text)
{
    if (HasDisplay()) {
        g_application = std::make_unique<QApplication>(argc, argv);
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
    answer = Trimmed(answer);
    return answer == "y" || answer == "yes" || answer == "ok";
}

void ShowMessage(const std::string& text)
{
    if (g_application) {
        QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), QString::fromStdString(text),
                        QMessageBox::Ok);
        box.exec();
        return;
    }
    std::cout << text << std::endl;
}

}  // namespace quillby::resetlib
