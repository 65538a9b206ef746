#pragma once

#include <cstdint>
#include <functional>

#include "engines/bookview/BookViewModel.h"

namespace quillby {

// The reader's gestures on the book view, free of widgets: drag with the left button, clicks on
// the edges, double-click zoom, middle-button auto-scroll. Coordinates are the view's client
// pixels; screen y values are global.
class BookViewInput {
public:
    enum class Button { Left, Middle, Right };
    // Screen cursors: the arrow, the auto-scroll cursor, the open and the closed hand.
    enum class Cursor { Arrow = 0, AutoScroll = 1, OpenHand = 2, ClosedHand = 3 };

    explicit BookViewInput(BookViewModel& model) : model_(model) { }

    void SetOnCursor(std::function<void(Cursor)> callback) { onCursor_ = std::move(callback); }
    // Starts (true) or stops (false) the 50 ms auto-scroll timer.
    void SetOnAutoScrollTimer(std::function<void(bool)> callback) { onAutoScrollTimer_ = std::move(callback); }

    void MouseEnter() { SetCursor(Cursor::OpenHand); }
    void MouseLeave() { SetCursor(Cursor::Arrow); }
    // True when the press was consumed (the inherited handling must not follow).
    bool MouseDown(Button button, int x, int y, int screenY);
    // True while dragging (the move was consumed).
    bool MouseMove(int x, int y);
    void MouseUp(Button button, int x, int y);
    // `parentScreenTop` is the screen y of the view's parent panel's top edge.
    void DblClick(int cursorScreenY, int parentScreenTop);
    void AutoScrollTimer(int cursorScreenY);

    bool Dragging() const { return dragging_; }
    bool AutoScrolling() const { return autoScrolling_; }

private:
    void SetCursor(Cursor c)
    {
        if (onCursor_)
            onCursor_(c);
    }
    void SetAutoScrollTimer(bool on)
    {
        if (onAutoScrollTimer_)
            onAutoScrollTimer_(on);
    }

    BookViewModel& model_;
    std::function<void(Cursor)> onCursor_;
    std::function<void(bool)> onAutoScrollTimer_;
    bool autoScrolling_ = false;
    bool dragging_ = false;
    bool dragged_ = false;
    bool pressEndedAutoScroll_ = false;
    int anchorY_ = 0;
    int lastX_ = 0;
    int lastY_ = 0;
};

}  // namespace quillby
