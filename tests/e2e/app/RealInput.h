#pragma once

#include <string>
#include <vector>

#include "tests/e2e/app/ReaderHarness.h"

namespace quillby::e2e {

// A control's place on the screen, as the test hook's `where` answers it.
struct ScreenPlace {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int CentreX() const { return x + width / 2; }
    int CentreY() const { return y + height / 2; }
};

// Input as a user gives it: the X server of the test's display receives it through its XTEST
// extension (xdotool) and delivers it to whichever window it shows under the pointer or has given
// the keyboard to, exactly as it would a real mouse and keyboard.
class RealInput {
public:
    // Where the hook places `control` (and `part` of it: a cover by book id, a contents entry by
    // its place from the top); fails the test when it is not shown.
    static ScreenPlace PlaceOf(ReaderProcess& reader, const std::string& control, const std::string& part = "");

    static void ClickAt(int x, int y);
    static void DoubleClickAt(int x, int y);
    // Clicks the middle of a control (or of a part of it).
    static void Click(ReaderProcess& reader, const std::string& control, const std::string& part = "");
    // A user's pause between two clicks on one place: long enough that the second is a click of
    // its own, not the second half of a double-click.
    static void PauseBetweenClicks();
    // One key by its X name: "Right", "KP_Add", "F11", "Escape", "n".
    static void Press(const std::string& key);
    static void Type(const std::string& text);
    // A user's click on a book's cover on the shelf, a first one to download it when it is not
    // on the device yet.
    static void OpenFromShelf(ReaderProcess& reader, const std::string& bookId);

private:
    static void Run(const std::vector<std::string>& arguments);
};

}  // namespace quillby::e2e
