#include "app/reading/epub/EpubScreen.h"

#include <QTreeWidget>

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

int EpubScreen::IndexOfName(const std::string& name) const
{
    for (std::size_t i = 0; i < spine_.names.size(); ++i) {
        if (EqualIgnoringCase(spine_.names[i], name))
            return static_cast<int>(i);
    }
    return -1;
}

void EpubScreen::LoadChapter(int spineIndex)
{
    if (spineIndex < 0 || spineIndex >= SpineSize())
        return;
    spineIndex_ = spineIndex;
    LoadChapterFile(ChapterPath(spineIndex));
}

void EpubScreen::LoadChapterFile(const std::string& pathInBook)
{
    const std::optional<std::filesystem::path> file = ResolveInsideBook(tempFolder_, pathInBook);
    if (!file)
        return;
    // Read straight into the string the page is cut from: a long chapter is not copied on the way.
    std::optional<std::string> bytes = ReadWholeFile(file->string());
    if (!bytes)
        return;
    const std::string relative =
        file->lexically_relative(std::filesystem::absolute(tempFolder_).lexically_normal()).generic_string();
    ChapterText text = ExtractFootnotes(std::move(*bytes));
    footnotes_ = std::move(text.footnotes);
    const ChapterStyle style {colorMode_, fontWord_, ReadingFontFor(fontWord_).family};
    const std::string page = BuildChapterPage(text.html, style, headFragment_);
    currentChapterPath_ = relative;
    const std::string name = ExtractLastPathPart(relative);
    // A chapter reached by a link or the tree may be in the spine: the index follows it. A file
    // outside the spine keeps the last valid index.
    if (const int index = IndexOfName(name); index >= 0)
        spineIndex_ = index;
    SelectTreeEntryFor(name);
    browser_->LoadPage(relative, QByteArray(page.data(), static_cast<qsizetype>(page.size())));
}

void EpubScreen::ReloadAtCurrentPosition()
{
    if (currentChapterPath_.empty())
        return;
    startOffsetPercent_ = readPercent_;
    LoadChapterFile(currentChapterPath_);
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
