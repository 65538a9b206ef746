#include "app/reading/epub/EpubScreen.h"

#include <QComboBox>
#include <QTreeWidget>

#include "app/reading/ReadingPorts.h"
#include "app/reading/epub/ChapterBrowser.h"
#include "app/reading/epub/EpubPorts.h"
#include "app/tasks/UiTasks.h"
#include "app/widgets/Text.h"
#include "core/paths/DataFolders.h"
#include "core/state/Global.h"

// Opening a book: its metadata, its table of contents and the point to resume at.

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
    const bool opened = session_.Open(EpubOpening {
        .bookId = bookId,
        .bookName = links_->records.BookField("book_name", bookId),
        .bookFolder = std::filesystem::path(links_->resourceFolder) / user->UserName / bookId,
        .fontFamily = fontFamily,
        .colorMode = links_->records.UserField("colorMode"),
    });
    links_->setCaption(BookCaption());
    if (links_->showScreen)
        links_->showScreen(true);
    fontBox_->setCurrentIndex(ReadingFontFor(fontFamily).index);
    if (!opened) {
        DamagedBook();
        return;
    }
    browser_->SetBookFolder(session_.TempFolder());
    FillTree();

    // Colours, font and size are set before the first load, so the chapter loads once.
    ApplyTreeColours();
    browser_->SetZoomLevel(ZoomLevelFor(links_->records.UserField("fontSize")));

    // The shelf stamps last_open_date right after this returns: read it first.
    LocalReadingState local {links_->records.BookField("current_chapter", bookId),
                             links_->records.BookField("current_page", bookId),
                             links_->records.BookField("last_open_date", bookId)};
    const bool syncLastRead = links_->records.UserField("syncLastRead") == "1";
    if (!syncLastRead || user->Token.empty()) {
        Show(session_.ResumeLocally(local));
        return;
    }
    session_.AwaitResume(std::move(local));
    storeFallback_.start();
    const int serial = session_.Serial();
    IEpubStore& store = links_->store;
    tasks_->Run(
        this,
        [&store, token = user->Token, bookId](const CancelToken& cancel) {
            return store.UserOpenBook(token, bookId, cancel);
        },
        [this, serial](std::string reply) {
            // A reply for a book no longer open, or after the local values were taken, is dropped.
            if (const std::optional<ChapterLoad> first = session_.Resume(serial, reply))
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
        item->setText(0, Q(entry.label));
        item->setData(0, Qt::UserRole, static_cast<qulonglong>(items.size()));
        items.push_back(item);
    }
    treeEpub_->expandAll();
}

}  // namespace quillby
