#include "app/startup/WindowSignOut.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QMenu>
#include <QTimer>

#include "app/cloud/CloudArea.h"
#include "app/collections/CollectionsArea.h"
#include "app/mainwindow/FormMain.h"
#include "app/reading/ReadingPorts.h"
#include "app/shelf/ShelfController.h"
#include "app/shelf/ShelfScreen.h"
#include "app/shelf/ShelfSearchBox.h"
#include "app/shelf/ThumbnailShelf.h"
#include "app/transfers/BookDownloads.h"
#include "app/transfers/CoverFetcher.h"
#include "app/transfers/TransferArea.h"

namespace quillby {

bool WindowSignOut::LeavePdfScreen()
{
    // The screen shows only books the reading area opened, so it is attached whenever it shows.
    if (!main_.Showing(TFormMain::Screen::Pdf) || !pdfReading_)
        return false;
    timers_.closeHint.stop();
    pdfReading_->BackToShelf();
    return true;
}

void WindowSignOut::SetBusyCursor(bool busy)
{
    busyCursor_.Set(busy);
}

void WindowSignOut::StopSyncTimer()
{
    timers_.syncMyBook.stop();
}

void WindowSignOut::EmptyCollectionMenus()
{
    if (areas_.collections)
        areas_.collections->SignedOut();
}

void WindowSignOut::EmptyBookList()
{
    main_.State().BookList.clear();
}

void WindowSignOut::HideCoverViews()
{
    main_.Shelf().CoverShelf().BuildShelfPages({});
}

void WindowSignOut::ForgetArchiveMigrationAsked()
{
    if (areas_.cloud)
        areas_.cloud->ResetOffer();
}

void WindowSignOut::StopTaskTimers()
{
    timers_.downloadBook.stop();
    timers_.getThumbnail.stop();
    // The library-version poll starts from the foreground watch and its check timer.
    timers_.getForeground.stop();
    timers_.checkBookValid.stop();
}

void WindowSignOut::EmptyDownloadQueue()
{
    if (areas_.transfers)
        areas_.transfers->Downloads().StopForClose();
}

void WindowSignOut::EmptySearchBox()
{
    ShelfSearchBox* box = main_.Shelf().Neighbours().search;
    box->clear();
    box->EditSearchShelfExit();
    box->StopSearchTimer();
}

void WindowSignOut::BreakOffTransfers()
{
    if (areas_.transfers) {
        areas_.transfers->Downloads().StopForLogout();
        areas_.transfers->Covers().Stop();
    }
    main_.State().StopBackgroundWork = true;
}

bool WindowSignOut::WaitForBackgroundWork(std::chrono::milliseconds limit)
{
    // No click may start new work while the old winds down; the next sign-in enables the window.
    main_.setEnabled(false);
    return main_.Work().StopAndWait(limit, [](std::chrono::milliseconds slice) {
        // Hand-overs from the tasks still run; the user's clicks wait.
        QEventLoop loop;
        QTimer::singleShot(slice, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    });
}

void WindowSignOut::ForgetSignedOutUser()
{
    // Dialogs opened for the user who left (the profile, a store page, a message about their
    // books) close with them; the login and the update dialog belong to no user.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(window);
        if ((!dialog && !qobject_cast<QMenu*>(window)) || !window->isVisible() ||
            window->objectName() == QLatin1String("FormLogin") || window->objectName() == QLatin1String("frmAutoUpdt"))
            continue;
        if (dialog)
            dialog->reject();  // its own closing steps
        window->hide();  // a dialog busy with a request refuses them; this ends its modal loop too
    }
    // After the wait: a hand-over that ran during it may have drawn the shelf or its counts again.
    // The next sign-in shows the window before its shelf is built, so nothing may be left to show.
    if (ShelfController* shelf = main_.Shelf().Controller())
        shelf->SignedOut();
    main_.Shelf().CoverShelf().BuildShelfPages({});
    if (areas_.collections)
        areas_.collections->SignedOut();
    if (areas_.cloud)
        areas_.cloud->SignedOut();
}

void WindowSignOut::CloseMainWindow()
{
    ForgetSignedOutUser();
    if (main_.isVisible())
        main_.CloseByProgram();
    // The login sets its own cursor when it shows.
    SetBusyCursor(false);
}

void WindowSignOut::Later(std::function<void()> step)
{
    QTimer::singleShot(0, &main_, std::move(step));
}

}  // namespace quillby
