#include "app/mainwindow/MainCloseFlow.h"

#include <string>

namespace quillby {

bool MainCloseFlow::Run()
{
    // A close that arrives while we already wait for the background work changes nothing.
    if (closing_)
        return false;

    const bool bookOpen = hooks_.readerVisible() || hooks_.epubVisible();
    if (!global_.ReloginNeeded && bookOpen) {
        switch (hooks_.askCloseDialog()) {
        case CloseChoice::None:
        case CloseChoice::Cancel:
            return false;
        case CloseChoice::BackToShelf:
            if (hooks_.epubVisible())
                hooks_.closeEpubBook();
            else
                hooks_.closePdfBook();
            return false;
        case CloseChoice::Close:
            break;
        }
    }
    closing_ = true;
    // From here on the close goes through: no click may start new work while we wait for the
    // old. The window hides disabled; whoever shows it again enables it.
    if (hooks_.setWindowEnabled)
        hooks_.setWindowEnabled(false);

    if (hooks_.epubVisible() && !state_.EpubClosedOnExit) {
        state_.EpubClosedOnExit = true;
        hooks_.closeEpubBook();
    }

    // The quit flag is raised only once the background work has stopped, so the splash's
    // close watch cannot end the program while we wait.
    const bool relogin = global_.ReloginNeeded;

    hooks_.setSetting("nuv show tips", "0");
    hooks_.setSetting("nuv sort", std::to_string(hooks_.sortIndex()));

    if (hooks_.readerVisible())
        hooks_.saveReadingPosition();

    hooks_.stopDownloads();
    state_.StopBackgroundWork = true;
    work_.StopAndWait(waitLimit_, hooks_.pumpEvents);

    if (relogin) {
        global_.ReloginNeeded = false;
        global_.QuitRequested = false;
    } else {
        global_.QuitRequested = true;
    }

    closing_ = false;
    return true;
}

}  // namespace quillby
