// The C edge of the lite reader: nothing thrown gets past it, every failure is a non-zero status.

#include <QApplication>
#include <QPointer>
#include <chrono>

#include "readers/ReaderEntryPoints.h"
#include "readers/lite/LiteBackground.h"
#include "readers/lite/LiteReaderWindow.h"

namespace {

constexpr std::int32_t kOk = 0;
constexpr std::int32_t kFailed = 1;
// The library runs inside a program's QApplication and never makes one of its own.
constexpr std::int32_t kNoApplication = 2;

// How long the program's close of the reader waits for the closed window's rows and page report;
// a report still running then is cancelled.
constexpr std::chrono::seconds kCloseWait {5};

QPointer<quillby::lite::LiteReaderWindow> openWindow;
quillby::lite::LiteBackground* background = nullptr;

// The reader's background work, for as long as the program's application object lives: its end
// lets the last writes finish and joins the threads before the program's main returns.
quillby::lite::LiteBackground& Background()
{
    if (!background) {
        background = new quillby::lite::LiteBackground;
        qAddPostRoutine([] {
            delete background;
            background = nullptr;
        });
    }
    return *background;
}

std::string Text(const char* text)
{
    return text ? text : "";
}

void CloseOpenWindow()
{
    if (openWindow) {
        openWindow->close();
        delete openWindow.data();
    }
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) std::int32_t
start_read_book(const char* bookFolder, const char* userName, const char* windowTitle, const char* bookId,
                const char* /*bookIdOffset*/, const char* databasePath, std::int32_t pageCount, std::int32_t packSize,
                std::int32_t pageToOpenAt, std::int32_t rightToLeft, std::int32_t doublePageMode,
                std::int32_t colourMode, const char* token, std::int32_t sync, std::int32_t hasMultimedia,
                const char* /*mediaListUrl: the reader builds it again at the page it shows*/)
{
    try {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return kNoApplication;
        CloseOpenWindow();
        quillby::lite::LiteBook book;
        book.bookFolder = Text(bookFolder);
        book.userName = Text(userName);
        book.windowTitle = Text(windowTitle);
        book.bookId = Text(bookId);
        book.databasePath = Text(databasePath);
        book.pageCount = pageCount;
        book.packSize = packSize;
        book.startPage = pageToOpenAt;
        book.rightToLeft = rightToLeft == 1;
        book.twoPages = doublePageMode != 0;
        book.colourMode = colourMode;
        book.token = Text(token);
        book.sync = sync == 1;
        book.hasMultimedia = hasMultimedia == 1;
        openWindow = new quillby::lite::LiteReaderWindow(std::move(book), Background());
        openWindow->show();
        openWindow->raise();
        openWindow->activateWindow();
        return kOk;
    } catch (...) {
        return kFailed;
    }
}

__attribute__((visibility("default"))) std::int32_t close_pdf_reader()
{
    try {
        CloseOpenWindow();
        // The program reads the stored page and the hand-back right after this call.
        if (background)
            background->AwaitIdle(kCloseWait);
        return kOk;
    } catch (...) {
        return kFailed;
    }
}
}
