/*
 * Turns mouse events into scrolling, zooming and section changes on a BookViewModel, and reports
 * cursor and auto-scroll timer changes through optional callbacks. A left press starts a drag,
 * which MouseMove turns into direct scroll jumps. MouseUp treats a release without vertical
 * movement as a click on the view's edges. A middle press starts auto-scroll, driven by the
 * owner's timer calling AutoScrollTimer, and the next press of any button ends it.
 */
#include "engines/bookview/BookViewInput.h"

#include <cmath>

#include "core/util/DebugLog.h"

namespace quillby {

bool BookViewInput::MouseDown(Button button, int x, int y, int screenY)
{
    // The anchor is taken on every press, so auto-scroll speed counts from where the starting
    // middle press happened.
    anchorY_ = screenY;
    pressEndedAutoScroll_ = false;
    if (autoScrolling_) {
        // Any press only ends auto-scrolling.
        autoScrolling_ = false;
        pressEndedAutoScroll_ = true;
        SetAutoScrollTimer(false);
        SetCursor(Cursor::Arrow);
        return true;
    }
    if (button == Button::Middle) {
        autoScrolling_ = true;
        SetAutoScrollTimer(true);
        SetCursor(Cursor::AutoScroll);
        // False, so the inherited handling of the middle press still follows.
        return false;
    }
    if (button != Button::Left)
        return false;
    dragged_ = false;
    SetCursor(Cursor::ClosedHand);
    lastX_ = x;
    lastY_ = y;
    dragging_ = true;
    return true;
}

bool BookViewInput::MouseMove(int x, int y)
{
    if (!dragging_)
        return false;
    TAnimationProperty& scroll = model_.ScrollPosition();
    const double zoom = model_.Zoom();
    // Pixel movement divided by zoom gives content units: at zoom 2, a 10 px drag moves the target
    // by 5.
    const double dy = (y - lastY_) / zoom;
    const double newX = (x - lastX_) / zoom + scroll.TargetX();
    const double newY = dy + scroll.TargetY();
    // Once the content moved vertically during this press, the release is no click.
    if (dy > 0.5 || dy < -0.5)
        dragged_ = true;
    // Clamped against the previous targets, then jumped to without animation.
    const ScrollPoint p = model_.ClampScroll(newX, newY, scroll.TargetY(), scroll.TargetX());
    model_.JumpScrollTo(p.x, p.y);
    lastX_ = x;
    lastY_ = y;
    model_.DetectCurrentPage(false);
    model_.Repaint();
    return true;
}

void BookViewInput::MouseUp(Button button, int x, int y)
{
    if (button == Button::Left)
        SetCursor(Cursor::OpenHand);
    const bool wasDragging = dragging_;
    dragging_ = false;
    if (wasDragging && dragged_) {
        DebugLogFmt("DragDiff %d", lastY_ - y);
        dragged_ = false;
        model_.Repaint();
        return;
    }
    dragged_ = false;
    // The release of the press that ended auto-scrolling is no click either.
    if (pressEndedAutoScroll_) {
        pressEndedAutoScroll_ = false;
        return;
    }
    const double h = model_.ViewHeight() / 10.0;
    // Edges are a tenth of the view height. With a height of 600, a release within 60 px of the
    // top or left goes back a section, and one within 60 px of the bottom or right goes forward.
    if (y < h || x < h)
        model_.PreviousSection();
    else if (y > model_.ViewHeight() - h || x > model_.ParentWidth() - h)
        model_.NextSection();
}

void BookViewInput::DblClick(int cursorScreenY, int parentScreenTop)
{
    const double zoom = model_.Zoom();
    // Below about 1.58 it zooms in to 1.6; otherwise it zooms out to 0.8.
    const double z = zoom < 1.58 ? 1.6 : 0.8;
    // For example, with a parent height of 800, zoom 1 and z 1.6, y0 is 250 px below the parent's
    // top. The scroll then moves by y0's distance from the cursor in content units.
    const double y0 = std::round(model_.ParentHeight() / 2.0 * zoom / z + parentScreenTop);
    TAnimationProperty& scroll = model_.ScrollPosition();
    model_.JumpScrollTo(scroll.TargetX(), scroll.TargetY() + (y0 - cursorScreenY) / zoom);
    model_.DetectCurrentPage(false);
    model_.Repaint();
    // The zoom changes only after the scroll has been placed at the old zoom.
    model_.SetZoom(z);
}

void BookViewInput::AutoScrollTimer(int cursorScreenY)
{
    if (!autoScrolling_)
        return;
    TAnimationProperty& scroll = model_.ScrollPosition();
    // Speed is half the cursor's distance from the anchor, rounded: 30 px below the anchor lowers
    // the target y by 15 per tick.
    const double d = std::round(std::abs(cursorScreenY - anchorY_) / 2.0);
    const double oldY = scroll.TargetY();
    double newY = oldY;
    if (cursorScreenY > anchorY_)
        newY -= d;
    else if (cursorScreenY < anchorY_)
        newY += d;
    // Kept inside the same limits as dragging and the wheel.
    const ScrollPoint p = model_.ClampScroll(scroll.TargetX(), newY, oldY, scroll.TargetX());
    model_.JumpScrollTo(scroll.TargetX(), p.y);
    model_.DetectCurrentPage(false);
    model_.Repaint();
}

}  // namespace quillby
