#include "app/mainwindow/FrameSignOut.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QMenu>
#include <QTimer>

#include "app/cloud/CloudArea.h"
#include "app/collections/CollectionsArea.h"
#include "app/mainwindow/FormMain.h"
#include "app/reading/ReadingPorts.h"
#include "app/reading/pdf/PdfScreen.h"
#include "app/shelf/ShelfController.h"
#include "app/shelf/ShelfScreen.h"
#include "app/shelf/ShelfSearchBox.h"
#include "app/shelf/ThumbnailShelf.h"
#include "app/transfers/BookDownloads.h"
#include "app/transfers/CoverFetcher.h"
#include "app/transfers/TransferArea.h"

namespace quillby {

bool FrameSignOut::LeavePdfScreen()
{
    if (!main_.Showing(TFormMain::Screen::Pdf))
        return false;
    main_.timerCloseHint_->stop();
    if (pdfReading_) {
        pdfReading_->BackToShelf();
        return true;
    }
    settings_.Set("nuv zoom", std::to_string(main_.pdf_->ZoomPosition()));
    main_.pdf_->CloseBook();
    main_.ShowScreen(TFormMain::Screen::Shelf);
    return true;
}

void FrameSignOut::SetBusyCursor(bool busy)
{
    busyCursor_.Set(busy);
}

void FrameSignOut::StopSyncTimer()
{
    main_.timerSyncMyBook_->stop();
}

void FrameSignOut::EmptyCollectionMenus()
{
    if (main_.collections_)
        main_.collections_->SignedOut();
}

void FrameSignOut::EmptyBookList()
{
    main_.state_.BookList.clear();
}

void FrameSignOut::HideCoverViews()
{
    main_.shelf_->CoverShelf().BuildShelfPages({});
}

void FrameSignOut::ForgetArchiveMigrationAsked()
{
    if (main_.cloud_)
        main_.cloud_->ResetOffer();
}

void FrameSignOut::StopTaskTimers()
{
    main_.timerDownloadBook_->stop();
    main_.timerGetThumbnail_->stop();
    // The library-version poll starts from the foreground watch and its check timer.
    main_.timerGetForeground_->stop();
    main_.timerCheckBookValid_->stop();
}

void FrameSignOut::EmptyDownloadQueue()
{
    if (main_.transfers_)
        main_.transfers_->Downloads().StopForClose();
}

void FrameSignOut::EmptySearchBox()
{
    ShelfSearchBox* box = main_.shelf_->Neighbours().search;
    box->clear();
    box->EditSearchShelfExit();
    box->StopSearchTimer();
}

void FrameSignOut::BreakOffTransfers()
{
    if (main_.transfers_) {
        main_.transfers_->Downloads().StopForLogout();
        main_.transfers_->Covers().Stop();
    }
    main_.state_.StopBackgroundWork = true;
}

bool FrameSignOut::WaitForBackgroundWork(std::chrono::milliseconds limit)
{
    // No click may start new work while the old winds down; the next sign-in enables the window.
    main_.setEnabled(false);
    return main_.work_.StopAndWait(limit, [](std::chrono::milliseconds slice) {
        // Hand-overs from the tasks still run; the user's clicks wait.
        QEventLoop loop;
        QTimer::singleShot(slice, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    });
}

void FrameSignOut::ForgetSignedOutUser()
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
    if (ShelfController* shelf = main_.shelf_->Controller())
        shelf->SignedOut();
    main_.shelf_->CoverShelf().BuildShelfPages({});
    if (main_.collections_)
        main_.collections_->SignedOut();
    if (main_.cloud_)
        main_.cloud_->SignedOut();
}

void FrameSignOut::CloseMainWindow()
{
    ForgetSignedOutUser();
    if (main_.isVisible())
        main_.CloseByProgram();
    // The login sets its own cursor when it shows.
    SetBusyCursor(false);
}

void FrameSignOut::Later(std::function<void()> step)
{
    QTimer::singleShot(0, &main_, std::move(step));
}

}  // namespace quillby
