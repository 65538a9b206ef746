#include "app/reading/epub/EpubScreen.h"

#include <QComboBox>
#include <QTreeWidget>

#include "app/reading/ReadingPorts.h"
#include "app/reading/epub/ChapterBrowser.h"
#include "app/reading/epub/EpubPorts.h"
#include "app/tasks/UiTasks.h"
#include "core/state/Global.h"
#include "engines/epub/EpubText.h"
#include "engines/epub/UnpackEpub.h"

// Opening a book: its metadata, its table of contents and the point to resume at.

namespace quillby {

namespace {

bool IsDecimalId(const std::string& id)
{
    return !id.empty() && id.find_first_not_of("0123456789") == std::string::npos;
}

bool IsOnePathComponent(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." &&
        name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

}  // namespace

void EpubScreen::OpenEpubBook(const std::string& bookId)
{
    if (!links_ || !IsDecimalId(bookId))
        return;
    const TUser* user = links_->global.CurrentUser.get();
    if (!user || !IsOnePathComponent(user->UserName))
        return;
    if (epubOpen_)
        Back();
    links_->liteReader.CloseLiteReader();
    links_->liteReader.CloseMediaViewer();

    ++openSerial_;
    epubOpen_ = true;
    firstShown_ = false;
    resumePending_ = false;
    bookId_ = bookId;
    bookName_ = links_->records.BookField("book_name", bookId);
    wheel_.Reset();
    readPercent_ = 0;
    chapterFits_ = false;
    links_->setCaption(BookCaption());
    if (links_->showScreen)
        links_->showScreen(true);

    const ReadingFont font = ReadingFontFor(links_->records.UserField("fontFamily"));
    fontBox_->setCurrentIndex(font.index);
    fontWord_ = font.word;

    const std::filesystem::path bookFolder = std::filesystem::path(links_->resourceFolder) / user->UserName / bookId;
    tempFolder_ = bookFolder / "temp";
    pendingAnchor_.clear();
    UnpackEpub(bookFolder.string() + "/");
    opfPath_ = ReadEpubRootFile(tempFolder_);
    std::optional<EpubSpine> spine = opfPath_.empty() ? std::nullopt : ReadEpubSpine(tempFolder_, opfPath_);
    if (!spine) {
        DamagedBook();
        return;
    }
    spine_ = std::move(*spine);
    FindSpineFiles();
    browser_->SetBookFolder(tempFolder_);
    toc_.clear();
    if (!spine_.ncxHref.empty())
        toc_ = ReadEpubToc(tempFolder_, ExtractFolderPart(opfPath_) + spine_.ncxHref);
    FillTree();

    // Colours, font and size are set before the first load, so the chapter loads once.
    colorMode_ = ColorModeFor(links_->records.UserField("colorMode"));
    ApplyTreeColours();
    browser_->SetZoomLevel(ZoomLevelFor(links_->records.UserField("fontSize")));

    // The shelf stamps last_open_date right after this returns: read it first.
    pendingLocal_ = LocalReadingState {links_->records.BookField("current_chapter", bookId),
                                       links_->records.BookField("current_page", bookId),
                                       links_->records.BookField("last_open_date", bookId)};
    const bool syncLastRead = links_->records.UserField("syncLastRead") == "1";
    if (!syncLastRead || user->Token.empty()) {
        ResumeAt(ChooseResumePoint(pendingLocal_, std::nullopt));
        return;
    }
    resumePending_ = true;
    storeFallback_.start();
    const int serial = openSerial_;
    IEpubStore& store = links_->store;
    tasks_->Run(
        this,
        [&store, token = user->Token, bookId](const CancelToken& cancel) {
            return store.UserOpenBook(token, bookId, cancel);
        },
        [this, serial](std::string reply) {
            // A reply for a book no longer open, or after the local values were taken, is dropped.
            if (serial != openSerial_ || !resumePending_)
                return;
            ResumeAt(ChooseResumePoint(pendingLocal_, reply));
        });
}

void EpubScreen::ResumeAt(const ResumePoint& resume)
{
    resumePending_ = false;
    storeFallback_.stop();
    const StartChapter start = ChooseStartChapter(resume, SpineSize());
    startOffsetPercent_ = start.position;
    readPercent_ = start.position;
    LoadChapter(start.index);
}

void EpubScreen::FillTree()
{
    treeEpub_->clear();
    tocItems_.clear();
    for (const TocEntry& entry : toc_) {
        QTreeWidgetItem* parent = entry.parent >= 0 && entry.parent < static_cast<int>(tocItems_.size())
            ? tocItems_[static_cast<std::size_t>(entry.parent)]
            : nullptr;
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(treeEpub_);
        item->setText(0, QString::fromStdString(entry.label));
        tocItems_.push_back(item);
    }
    treeEpub_->expandAll();
}

}  // namespace quillby
