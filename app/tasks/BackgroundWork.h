#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace quillby {

// The main window's background work as the close and the logout see it: every area that runs
// pool tasks registers how to break them off and how to tell that they have finished.
class BackgroundWork {
public:
    struct Item {
        std::string name;
        std::function<void()> breakOff;  // disconnects its transfers; may be empty
        std::function<bool()> finished;  // a task never started counts as finished
    };

    void Register(Item item);

    void BreakOffAll();  // failures are ignored
    bool AllFinished() const;

    // Breaks everything off, then runs `pumpEvents(remaining)` until every item has finished or
    // `limit` has passed. pumpEvents must let queued hand-overs run and return when an event
    // came or the time given is up. True when everything finished in time.
    bool StopAndWait(std::chrono::milliseconds limit, const std::function<void(std::chrono::milliseconds)>& pumpEvents);

private:
    mutable std::mutex mutex_;
    std::vector<Item> items_;
};

}  // namespace quillby
