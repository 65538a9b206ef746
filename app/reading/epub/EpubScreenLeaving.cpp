#include "app/reading/epub/EpubScreen.h"

#include <QTreeWidget>

#include "app/reading/epub/ChapterBrowser.h"
#include "app/reading/epub/EpubPorts.h"
#include "app/tasks/UiTasks.h"
#include "app/widgets/Text.h"
#include "core/state/Global.h"

// Leaving a book: the reading state stored and reported, the screen taken down.

namespace quillby {

void EpubScreen::Back()
{
    if (!links_)
        return;
    TakeDown(session_.IsOpen());
}

void EpubScreen::TakeDown(bool saveState)
{
    const std::string bookId = session_.BookId();
    // Until the first chapter showed, nothing was read: nothing is stored or sent.
    if (const std::optional<SavedReadingState> saved = session_.Close(saveState))
        Report(bookId, *saved);
    storeFallback_.stop();
    drag_.active = false;
    treeEpub_->clear();
    browser_->Clear();
    browser_->SetBookFolder({});
    if (fullScreen_)
        ToggleFullScreen();
    const TUser* user = links_->global.CurrentUser.get();
    links_->setCaption(QStringLiteral("Quillby E-Library - ") + Q(user ? user->DisplayName : std::string()) +
                       QStringLiteral("'s shelf"));
    if (links_->showScreen)
        links_->showScreen(false);
    emit bookClosed();
}

void EpubScreen::Report(const std::string& bookId, const SavedReadingState& saved)
{
    IEpubRecords& records = links_->records;
    records.SetBookField("current_chapter", bookId, saved.currentChapter);
    records.SetBookField("current_page", bookId, saved.currentPage);
    records.SetUserField("fontFamily", session_.FontWord());
    const TUser* user = links_->global.CurrentUser.get();
    IEpubStore& store = links_->store;
    // The report is sent every time a book is left, whatever the sync setting. The close waits
    // for it; it is not broken off, since the close is exactly when it must arrive.
    tasks_->Run(
        this,
        [&store, token = user ? user->Token : std::string(), saved, bookId](const CancelToken&) {
            CancelToken own;
            store.SetReadingPageEpub(token, saved.reportPosition, saved.currentChapter, bookId, own);
            return true;
        },
        [](bool) {});
    records.SetUserField("colorMode", std::to_string(session_.ColorMode()));
    records.SetUserField("fontSize", FormatNumber(browser_->ZoomLevel()));
}

}  // namespace quillby
