#include "app/reading/epub/EpubScreen.h"

#include <QTreeWidget>

#include "app/reading/epub/ChapterBrowser.h"
#include "app/reading/epub/EpubPorts.h"
#include "app/tasks/UiTasks.h"
#include "core/state/Global.h"

// Leaving a book: the reading state stored and reported, the screen taken down.

namespace quillby {

void EpubScreen::Back()
{
    if (!links_)
        return;
    TakeDown(epubOpen_);
}

void EpubScreen::TakeDown(bool saveState)
{
    if (saveState)
        SaveEpubReadingState();
    epubOpen_ = false;
    resumePending_ = false;
    storeFallback_.stop();
    ++openSerial_;
    dragging_ = false;
    treeEpub_->clear();
    tocItems_.clear();
    toc_.clear();
    spine_ = {};
    spineFiles_.clear();
    bookId_.clear();
    pendingAnchor_.clear();
    currentChapterPath_.clear();
    footnotes_.clear();
    startOffsetPercent_ = 0;
    browser_->Clear();
    browser_->SetBookFolder({});
    if (fullScreen_)
        ToggleFullScreen();
    const TUser* user = links_->global.CurrentUser.get();
    links_->setCaption(QStringLiteral("Quillby E-Library - ") +
                       QString::fromStdString(user ? user->DisplayName : std::string()) + QStringLiteral("'s shelf"));
    if (links_->showScreen)
        links_->showScreen(false);
    emit bookClosed();
}

void EpubScreen::SaveEpubReadingState()
{
    epubOpen_ = false;
    // Until the first chapter showed, nothing was read: nothing is stored or sent.
    if (!firstShown_ || !links_)
        return;
    const SavedReadingState saved = ReadingStateToSave(spineIndex_, readPercent_);
    IEpubRecords& records = links_->records;
    records.SetBookField("current_chapter", bookId_, saved.currentChapter);
    records.SetBookField("current_page", bookId_, saved.currentPage);
    records.SetUserField("fontFamily", fontWord_);
    const TUser* user = links_->global.CurrentUser.get();
    IEpubStore& store = links_->store;
    // The report is sent every time a book is left, whatever the sync setting. The close waits
    // for it; it is not broken off, since the close is exactly when it must arrive.
    tasks_->Run(
        this,
        [&store, token = user ? user->Token : std::string(), saved, bookId = bookId_](const CancelToken&) {
            CancelToken own;
            store.SetReadingPageEpub(token, saved.reportPosition, saved.currentChapter, bookId, own);
            return true;
        },
        [](bool) {});
    records.SetUserField("colorMode", std::to_string(colorMode_));
    records.SetUserField("fontSize", FormatNumber(browser_->ZoomLevel()));
}

}  // namespace quillby
