/*
 * One tick of the foreground watch: it counts ticks spent in other programs and reports a return
 * to the main window after more than eight of them.
 */
#include "app/seams/ForegroundWatch.h"

namespace quillby {

bool ForegroundWatch::Tick(Front front)
{
    bool poll = false;
    if (front == Front::Other)
        ++awayTicks_;
    if (front == Front::MainWindow) {
        // Only the first tick back in the main window can start a poll. OwnDialog ticks leave the
        // away count unchanged.
        poll = !mainWasInFront_ && awayTicks_ > 8;
        awayTicks_ = 0;
    }
    mainWasInFront_ = front == Front::MainWindow;
    return poll;
}

}  // namespace quillby
