#include "app/session/FrameSignOut.h"

#include <QEventLoop>
#include <QTimer>

#include "app/cloud/CloudArea.h"
#include "app/mainwindow/FormMain.h"
#include "app/reading/ReadingPorts.h"
#include "app/reading/pdf/PdfScreen.h"
#include "app/shelf/ShelfScreen.h"
#include "app/shelf/ShelfSearchBox.h"
#include "app/shelf/ThumbnailShelf.h"
#include "app/transfers/BookDownloads.h"
#include "app/transfers/CoverFetcher.h"
#include "app/transfers/TransferArea.h"

namespace quillby {

void FrameSignOut::StopTimer(const char* name)
{
    if (auto* timer = main_.findChild<QTimer*>(QLatin1String(name)))
        timer->stop();
}

bool FrameSignOut::LeavePdfScreen()
{
    if (!main_.Showing(TFormMain::Screen::Pdf))
        return false;
    StopTimer("TimerCloseHint");
    if (pdfReading_) {
        pdfReading_->BackToShelf();
        return true;
    }
    if (auto* pdf = main_.findChild<PdfScreen*>()) {
        settings_.Set("nuv zoom", std::to_string(pdf->ZoomPosition()));
        pdf->CloseBook();
    }
    main_.ShowScreen(TFormMain::Screen::Shelf);
    return true;
}

void FrameSignOut::SetBusyCursor(bool busy)
{
    busyCursor_.Set(busy);
}

void FrameSignOut::StopSyncTimer()
{
    StopTimer("TimerSyncMyBook");
}

void FrameSignOut::EmptyCollectionMenus()
{
    // The collections area empties its menus and buttons here once it is joined to the frame.
}

void FrameSignOut::EmptyBookList()
{
    main_.State().BookList.clear();
}

void FrameSignOut::HideCoverViews()
{
    if (auto* shelf = main_.findChild<ShelfScreen*>())
        shelf->CoverShelf().BuildShelfPages({});
}

void FrameSignOut::ForgetArchiveMigrationAsked()
{
    if (CloudArea* cloud = main_.Cloud())
        cloud->ResetOffer();
}

void FrameSignOut::StopTaskTimers()
{
    StopTimer("TimerDownloadBook");
    StopTimer("TimerGetThumbnail");
    // The library-version poll starts from the foreground watch and its check timer.
    StopTimer("TimerGetForeground");
    StopTimer("TimerCheckBookValid");
}

void FrameSignOut::EmptyDownloadQueue()
{
    if (TransferArea* transfers = main_.Transfers())
        transfers->Downloads().StopForClose();
}

void FrameSignOut::EmptySearchBox()
{
    if (auto* box = main_.findChild<ShelfSearchBox*>(QStringLiteral("EditSearchShelf"))) {
        box->clear();
        box->EditSearchShelfExit();
    }
    StopTimer("TimerSearchShelf");
}

void FrameSignOut::BreakOffTransfers()
{
    if (TransferArea* transfers = main_.Transfers()) {
        transfers->Downloads().StopForLogout();
        transfers->Covers().Stop();
    }
    main_.State().StopBackgroundWork = true;
}

bool FrameSignOut::WaitForBackgroundWork(std::chrono::milliseconds limit)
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

void FrameSignOut::CloseMainWindow()
{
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
