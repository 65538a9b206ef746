// Closing the window: the close flow decides, these hooks reach the screens and areas it needs.
#include <QCloseEvent>
#include <QEventLoop>
#include <QTimer>

#include "app/mainwindow/CloseDlg.h"
#include "app/mainwindow/FormMain.h"
#include "app/reading/epub/EpubScreen.h"
#include "app/reading/pdf/PdfScreen.h"
#include "app/shelf/ShelfScreen.h"

namespace quillby {

MainCloseFlow::Hooks TFormMain::CloseHooks()
{
    MainCloseFlow::Hooks hooks;
    hooks.readerVisible = [this] { return Showing(Screen::Pdf); };
    hooks.epubVisible = [this] { return Showing(Screen::Epub); };
    hooks.askCloseDialog = [this] { return closeDlg_ ? closeDlg_->Ask() : CloseChoice::Close; };
    hooks.closeEpubBook = [this] {
        epub_->Back();
        ShowScreen(Screen::Shelf);
    };
    hooks.closePdfBook = [this] {
        pdf_->ButtonBackClick();
        ShowScreen(Screen::Shelf);
    };
    hooks.setSetting = [this](const std::string& name, const std::string& value) {
        services_.settings.Set(name, value);
    };
    hooks.sortIndex = [this] { return shelf_->SortIndex(); };
    hooks.saveReadingPosition = [this] {
        pdf_->SaveReadingPosition();
        services_.settings.Set("nuv zoom", std::to_string(pdf_->ZoomPosition()));
    };
    hooks.stopDownloads = [this] { emit ClosingStopsTransfers(); };
    hooks.pumpEvents = [](std::chrono::milliseconds limit) {
        // Hand-overs from the tasks still run; the user's clicks wait.
        QEventLoop loop;
        QTimer::singleShot(limit, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    };
    hooks.setWindowEnabled = [this](bool enabled) { setEnabled(enabled); };
    return hooks;
}

void TFormMain::CloseByProgram()
{
    if (!closeFlow_->Run())
        return;
    // A sign-in's pending restore would bring a closed window back beside the login.
    timerRestoreWindow_->stop();
    hide();
    emit Closed();
}

void TFormMain::closeEvent(QCloseEvent* event)
{
    if (!closeFlow_->Run()) {
        event->ignore();
        return;
    }
    timerRestoreWindow_->stop();
    event->accept();
    emit Closed();
}

}  // namespace quillby
