#include "app/reading/epub/EpubScreen.h"

#include <QTreeWidget>
#include <cerrno>

#include "app/reading/ErrorReport.h"
#include "app/reading/epub/BookPaths.h"
#include "app/reading/epub/ChapterBrowser.h"
#include "app/reading/epub/ChapterPage.h"
#include "app/reading/epub/ScriptString.h"
#include "core/util/Files.h"
#include "engines/epub/EpubText.h"

// Loading chapters and taking in what the page reports about them.

namespace quillby {

namespace {

bool EqualIgnoringCase(const std::string& a, const std::string& b)
{
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

}  // namespace

std::string EpubScreen::ChapterPath(int spineIndex) const
{
    if (spineIndex < 0 || spineIndex >= SpineSize())
        return {};
    return ExtractFolderPart(opfPath_) + spine_.hrefs[static_cast<std::size_t>(spineIndex)];
}

void EpubScreen::FindSpineFiles()
{
    spineFiles_.clear();
    spineFiles_.reserve(spine_.hrefs.size());
    for (int i = 0; i < SpineSize(); ++i)
        spineFiles_.push_back(ResolvePathInBook(tempFolder_, ChapterPath(i)).value_or(std::string()));
}

void EpubScreen::LoadChapter(int spineIndex)
{
    if (spineIndex < 0 || spineIndex >= SpineSize())
        return;
    // Set before the file is read, so the chapter keys step past a chapter that cannot be read.
    spineIndex_ = spineIndex;
    ShowChapterFile(ChapterPath(spineIndex), spineIndex);
}

void EpubScreen::LoadChapterFile(const std::string& pathInBook)
{
    ShowChapterFile(pathInBook, std::nullopt);
}

void EpubScreen::ShowChapterFile(const std::string& pathInBook, std::optional<int> spineIndex)
{
    // A path out of the book is refused without a word: the book's maker wrote it.
    const std::optional<std::filesystem::path> file = ResolveInsideBook(tempFolder_, pathInBook);
    if (!file)
        return;
    const std::string relative =
        file->lexically_relative(std::filesystem::absolute(tempFolder_).lexically_normal()).generic_string();
    // Read straight into the string the page is cut from: a long chapter is not copied on the way.
    errno = 0;
    std::optional<std::string> bytes = ReadWholeFile(file->string());
    if (!bytes) {
        const int error = errno != 0 ? errno : ENOENT;
        pendingAnchor_.clear();
        // The contents tree marks the chapter still shown, not the entry that led nowhere.
        SelectTreeEntryFor(ExtractLastPathPart(currentChapterPath_));
        // Reported once the press or key that asked for the file is over: a modal box inside the
        // tree's press would leave the tree thinking the button is still down.
        if (links_->messages)
            QMetaObject::invokeMethod(
                this,
                [this, text = FileErrorText(relative, error)] {
                    if (links_ && links_->messages)
                        ShowErrorReport(*links_->messages, this, text);
                },
                Qt::QueuedConnection);
        return;
    }
    ChapterText text = ExtractFootnotes(std::move(*bytes));
    footnotes_ = std::move(text.footnotes);
    const ChapterStyle style {colorMode_, fontWord_, ReadingFontFor(fontWord_).family};
    const std::string page = BuildChapterPage(text.html, style, headFragment_);
    currentChapterPath_ = relative;
    // The spine index is the position: a file may stand in the spine twice, and files of one name
    // may lie in several folders. A chapter reached by a link or the tree takes the index of its own
    // spine entry; a file outside the spine keeps the last valid index.
    spineIndex_ = spineIndex ? *spineIndex : SpineIndexOfFile(spineFiles_, relative, spineIndex_);
    SelectTreeEntryFor(ExtractLastPathPart(relative));
    browser_->LoadPage(relative, QByteArray(page.data(), static_cast<qsizetype>(page.size())));
}

void EpubScreen::ReloadAtCurrentPosition()
{
    if (currentChapterPath_.empty())
        return;
    startOffsetPercent_ = readPercent_;
    ShowChapterFile(currentChapterPath_, spineIndex_);
    FocusBrowser();
}

void EpubScreen::SelectTreeEntryFor(const std::string& name)
{
    for (std::size_t k = 0; k < toc_.size(); ++k) {
        if (EqualIgnoringCase(toc_[k].name, name)) {
            treeEpub_->setCurrentItem(tocItems_[k]);
            links_->setCaption(BookCaption() + QStringLiteral("  Chapter : ") + tocItems_[k]->text(0));
            return;
        }
    }
}

void EpubScreen::OnLoadEnded(bool ok)
{
    if (!epubOpen_ || !ok)
        return;
    if (!pendingAnchor_.empty()) {
        browser_->RunScript(QStringLiteral("GoToID(%1)").arg(ScriptString(pendingAnchor_)));
        pendingAnchor_.clear();
    }
    if (startOffsetPercent_ != 0)
        browser_->RunScript(
            QStringLiteral("changeYoffsetPercent(%1)").arg(QString::fromStdString(FormatNumber(startOffsetPercent_))));
    else
        browser_->RunScript(QStringLiteral("changeTitle()"));
    FocusBrowser();
}

void EpubScreen::OnPosition(const PagePosition& position)
{
    if (!epubOpen_)
        return;
    readPercent_ = position.percent;
    chapterFits_ = position.fits;
    emit positionChanged(readPercent_);
    if (!firstShown_) {
        firstShown_ = true;
        emit firstChapterShown();
    }
}

}  // namespace quillby
