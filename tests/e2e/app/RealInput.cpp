/*
 * Drives the reader the way a user would: the test hook says where a control lies on screen, and
 * xdotool moves the pointer or presses keys at that spot. PlaceOf turns a `where` answer into a
 * ScreenPlace, and Click aims at its centre. Every input goes through Run, which fails the test
 * when xdotool has not finished within ten seconds or exits with a nonzero code. OpenFromShelf
 * combines these to open a book, first downloading it when needed.
 */
#include "tests/e2e/app/RealInput.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>
#include <sstream>

namespace quillby::e2e {

ScreenPlace RealInput::PlaceOf(ReaderProcess& reader, const std::string& control, const std::string& part)
{
    // The part is added only when one is given, for example "where ImageEnViewShelf 42" against a
    // plain "where ButtonSync".
    const std::string line = "where " + control + (part.empty() ? "" : " " + part);
    const std::string answer = reader.Command(line);
    ScreenPlace place;
    std::istringstream in(answer);
    // The answer must be four whitespace-separated integers. An error answer leaves the fields at
    // zero; the check below reports it, but the zero place is still returned.
    const bool read = static_cast<bool>(in >> place.x >> place.y >> place.width >> place.height);
    EXPECT_TRUE(read && place.width > 0 && place.height > 0) << line << ": " << answer;
    return place;
}

void RealInput::Run(const std::vector<std::string>& arguments)
{
    QStringList list;
    for (const std::string& argument : arguments)
        list << QString::fromStdString(argument);
    QProcess xdotool;
    // Forwarded channels send xdotool's output to the test's own output rather than buffering it.
    xdotool.setProcessChannelMode(QProcess::ForwardedChannels);
    xdotool.start(QStringLiteral("xdotool"), list);
    // ASSERT in a void helper returns from Run only, so callers carry on after a failed input.
    ASSERT_TRUE(xdotool.waitForFinished(10000)) << list.join(' ').toStdString();
    ASSERT_EQ(xdotool.exitCode(), 0) << list.join(' ').toStdString();
}

void RealInput::ClickAt(int x, int y)
{
    Run({"mousemove", std::to_string(x), std::to_string(y), "click", "1"});
}

void RealInput::DoubleClickAt(int x, int y)
{
    // Two clicks well within the double-click interval.
    Run({"mousemove", std::to_string(x), std::to_string(y), "click", "--repeat", "2", "--delay", "80", "1"});
}

void RealInput::Click(ReaderProcess& reader, const std::string& control, const std::string& part)
{
    const ScreenPlace place = PlaceOf(reader, control, part);
    ClickAt(place.CentreX(), place.CentreY());
}

void RealInput::PauseBetweenClicks()
{
    // Longer than the double-click interval (400 ms); no event tells when it has passed.
    Run({"sleep", "0.6"});
}

void RealInput::Press(const std::string& key)
{
    Run({"key", "--clearmodifiers", key});
}

void RealInput::Type(const std::string& text)
{
    Run({"type", "--delay", "30", text});
}

void RealInput::OpenFromShelf(ReaderProcess& reader, const std::string& bookId)
{
    using namespace std::chrono_literals;
    ASSERT_TRUE(reader.WaitFor("visible ImageEnViewShelf", "1"));
    const auto covers = reader.WaitUntil("covers ImageEnViewShelf", [&](const std::string& answer) {
        return answer.find(bookId + ":") != std::string::npos;
    });
    ASSERT_TRUE(covers);
    // A cover reads "id:0" until the book is on the device. The first click fetches it, and up to
    // 60 s are allowed for "id:1". The pause then keeps the opening click from being taken as a
    // double-click.
    if (covers->find(bookId + ":0") != std::string::npos) {
        Click(reader, "ImageEnViewShelf", bookId);
        ASSERT_TRUE(reader.WaitUntil(
            "covers ImageEnViewShelf",
            [&](const std::string& answer) { return answer.find(bookId + ":1") != std::string::npos; }, 60s));
        PauseBetweenClicks();
    }
    Click(reader, "ImageEnViewShelf", bookId);
}

}  // namespace quillby::e2e
