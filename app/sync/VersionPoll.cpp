#include "app/sync/VersionPoll.h"

namespace quillby {

bool PollReplyNeedsSync(const std::string& reply, const std::string& storedVersion)
{
    if (reply.compare(0, 8, "nuvvalid") != 0)
        return false;
    return reply == "nuvvalidnocachefound" || reply.substr(8, 20) != storedVersion;
}

bool ForegroundWatch::Tick(Front front)
{
    bool poll = false;
    if (front == Front::Other)
        ++awayTicks_;
    if (front == Front::MainWindow) {
        poll = !mainWasInFront_ && awayTicks_ > 8;
        awayTicks_ = 0;
    }
    mainWasInFront_ = front == Front::MainWindow;
    return poll;
}

}  // namespace quillby
