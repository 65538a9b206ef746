#include "app/reading/epub/EpubScreen.h"

#include <QComboBox>
#include <QTreeWidget>
#include <system_error>
#include <utility>

#include "app/reading/ReadingPorts.h"
#include "app/reading/epub/ChapterBrowser.h"
#include "app/reading/epub/EpubPorts.h"
#include "app/seams/MessageBoxes.h"
#include "app/tasks/UiTasks.h"
#include "app/widgets/Text.h"
#include "core/paths/DataFolders.h"
#include "core/state/Global.h"
#include "engines/epub/UnpackEpub.h"

// Opening a book: unpacking it when it is still packed, its metadata, its table of contents and
// the point to resume at.

namespace quillby {

void EpubScreen::OpenEpubBook(const std::string& bookId)
{
    if (!links_ || !IsValidBookId(bookId))
        return;
    const TUser* user = links_->global.CurrentUser.get();
    if (!user || !IsValidUserName(user->UserName))
        return;
    if (session_.IsOpen())
        Back();
    links_->liteReader.CloseLiteReader();
    links_->liteReader.CloseMediaViewer();

    const std::string fontFamily = links_->records.UserField("fontFamily");
    const std::filesystem::path bookFolder = std::filesystem::path(links_->resourceFolder) / user->UserName / bookId;
    session_.Begin(EpubOpening {
        .bookId = bookId,
        .bookName = links_->records.BookField("book_name", bookId),
        .bookFolder = bookFolder,
        .fontFamily = fontFamily,
        .colorMode = links_->records.UserField("colorMode"),
    });
    links_->setCaption(BookCaption());
    if (links_->showScreen)
        links_->showScreen(true);
    fontBox_->setCurrentIndex(ReadingFontFor(fontFamily).index);
    // The shelf stamps last_open_date right after this returns: it is read first.
    LocalReadingState local {links_->records.BookField("current_chapter", bookId),
                             links_->records.BookField("current_page", bookId),
                             links_->records.BookField("last_open_date", bookId)};
    // A book downloaded before containers were unpacked at download still holds its container
    // packed; unpacking a big one takes seconds, which the window does not spend.
    std::error_code error;
    if (FindContainerXml(session_.TempFolder().string()).empty() &&
        std::filesystem::is_regular_file(bookFolder / "01.nvbk", error)) {
        UnpackThenShow(bookFolder, std::move(local));
        return;
    }
    ShowOpenedBook(std::move(local));
}

void EpubScreen::UnpackThenShow(const std::filesystem::path& bookFolder, LocalReadingState local)
{
    setCursor(Qt::BusyCursor);
    const int serial = session_.Serial();
    unpacking_ = tasks_->Run(
        this,
        [folder = bookFolder.string()](const CancelToken& cancel) {
            return UnpackBookContainer(folder, [&cancel] { return cancel.IsCancelled(); });
        },
        [this, serial, local = std::move(local)](UnpackResult result) {
            if (serial == session_.Serial())  // else the reader left this opening meanwhile
                Unpacked(result, local);
        });
}

void EpubScreen::StopUnpacking()
{
    if (!unpacking_)
        return;
    unpacking_->Cancel();
    unpacking_.reset();
    unsetCursor();
}

void EpubScreen::Unpacked(const UnpackResult& result, const LocalReadingState& local)
{
    using Step = UnpackedAtOpening::Step;
    unpacking_.reset();
    unsetCursor();
    const UnpackedAtOpening outcome = EpubSession::Unpacked(result);
    switch (outcome.step) {
    case Step::ShowBook:
        ShowOpenedBook(local);
        return;
    case Step::Nothing:
        return;
    case Step::Close:
        break;
    }
    if (outcome.notDownloaded)
        links_->records.SetBookField("download_date", session_.BookId(), "0");
    TakeDown(false);
    if (links_->messages)
        links_->messages->Information(window(), Q(UnpackedAtOpeningText(outcome)));
}

void EpubScreen::ShowOpenedBook(LocalReadingState local)
{
    if (!session_.ReadBook()) {
        DamagedBook();
        return;
    }
    browser_->SetBookFolder(session_.TempFolder());
    FillTree();

    // Colours, font and size are set before the first load, so the chapter loads once.
    ApplyPageColours();
    browser_->SetZoomLevel(ZoomLevelFor(links_->records.UserField("fontSize")));

    const TUser* user = links_->global.CurrentUser.get();
    const bool syncLastRead = links_->records.UserField("syncLastRead") == "1";
    if (!syncLastRead || !user || user->Token.empty()) {
        Show(session_.ResumeLocally(local));
        return;
    }
    session_.AwaitResume(local);
    storeFallback_.start();
    const int serial = session_.Serial();
    IEpubStore& store = links_->store;
    tasks_->Run(
        this,
        // The reply is read there too: the store may send megabytes, which the window must not wait on.
        [&store, token = user->Token, bookId = session_.BookId(), local = std::move(local)](const CancelToken& cancel) {
            return ChooseResumePoint(local, store.UserOpenBook(token, bookId, cancel));
        },
        [this, serial](ResumePoint chosen) {
            // A reply for a book no longer open, or after the local values were taken, is dropped.
            if (const std::optional<ChapterLoad> first = session_.Resume(serial, chosen))
                Show(*first);
        });
}

void EpubScreen::FillTree()
{
    treeEpub_->clear();
    std::vector<QTreeWidgetItem*> items;
    for (const TocEntry& entry : session_.Toc()) {
        QTreeWidgetItem* parent = entry.parent >= 0 && entry.parent < static_cast<int>(items.size())
            ? items[static_cast<std::size_t>(entry.parent)]
            : nullptr;
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(treeEpub_);
        item->setText(0, Shown(entry.label));
        item->setData(0, Qt::UserRole, static_cast<qulonglong>(items.size()));
        items.push_back(item);
    }
    treeEpub_->expandAll();
}

}  // namespace quillby
