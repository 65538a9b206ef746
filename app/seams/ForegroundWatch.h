#pragma once

namespace quillby {

// Counts the seconds the user spends in other programs; coming back to the main window after more
// than eight ticks away asks the store whether the library changed.
class ForegroundWatch {
public:
    enum class Front {
        MainWindow,
        OwnDialog,  // a confirmation box or the footnote dialog: time there neither counts nor resets
        Other,
    };

    // One tick of the watch; true when a version poll should start.
    bool Tick(Front front);
    // Time in the program's own modal dialogs, a synchronisation run or going offline never
    // starts a poll.
    void Reset() { awayTicks_ = 0; }
    int AwayTicks() const { return awayTicks_; }

private:
    int awayTicks_ = 0;
    bool mainWasInFront_ = false;
};

}  // namespace quillby
