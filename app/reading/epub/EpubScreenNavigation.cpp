#include "app/reading/epub/EpubScreen.h"

#include <QTreeWidget>

#include "app/reading/epub/BookPaths.h"
#include "app/reading/epub/ChapterBrowser.h"
#include "app/reading/epub/ScriptString.h"
#include "engines/epub/EpubText.h"

// Moving through the book: chapters, sections, the table of contents and the keys.

namespace quillby {

void EpubScreen::TreePressed(QTreeWidgetItem* item)
{
    if (!epubOpen_)
        return;
    for (std::size_t k = 0; k < tocItems_.size(); ++k) {
        if (tocItems_[k] != item)
            continue;
        const std::string& source = toc_[k].source;
        const auto hash = source.find('#');
        const std::string anchor = hash == std::string::npos ? std::string() : source.substr(hash + 1);
        const std::string pathInBook = ExtractFolderPart(opfPath_) + DecodeHref(source);
        // Files of one name may lie in several folders: only the chapter shown is not loaded again.
        if (ResolvePathInBook(tempFolder_, pathInBook) != currentChapterPath_) {
            startOffsetPercent_ = 0;
            pendingAnchor_ = anchor;
            LoadChapterFile(pathInBook);
        } else if (!anchor.empty()) {
            browser_->RunScript(QStringLiteral("GoToID(%1)").arg(ScriptString(anchor)));
        }
        return;
    }
}

void EpubScreen::NextChapter()
{
    const int next = NextChapterIndex(spineIndex_, SpineSize());
    if (!epubOpen_ || next < 0)
        return;
    startOffsetPercent_ = 0;
    LoadChapter(next);
    FocusBrowser();
}

void EpubScreen::PreviousChapter()
{
    const int previous = PreviousChapterIndex(spineIndex_);
    if (!epubOpen_ || previous < 0)
        return;
    startOffsetPercent_ = 100;
    LoadChapter(previous);
    FocusBrowser();
}

void EpubScreen::NextSection()
{
    if (!epubOpen_)
        return;
    if (AtChapterEnd(readPercent_, chapterFits_) && NextChapterIndex(spineIndex_, SpineSize()) >= 0) {
        NextChapter();
        readPercent_ = 0;
    } else {
        browser_->RunScript(QStringLiteral("ScrollDown(500)"));
    }
    FocusBrowser();
}

void EpubScreen::PreviousSection()
{
    if (!epubOpen_)
        return;
    if (readPercent_ != 0) {
        browser_->RunScript(QStringLiteral("ScrollUp(500)"));
    } else if (PreviousChapterIndex(spineIndex_) >= 0) {
        PreviousChapter();
        readPercent_ = 100;
    }
    FocusBrowser();
}

void EpubScreen::UpAtTop()
{
    if (epubOpen_ && readPercent_ <= 0 && PreviousChapterIndex(spineIndex_) >= 0) {
        PreviousChapter();
        readPercent_ = 100;
    }
}

void EpubScreen::DownAtBottom()
{
    if (epubOpen_ && AtChapterEnd(readPercent_, chapterFits_) && NextChapterIndex(spineIndex_, SpineSize()) >= 0) {
        NextChapter();
        readPercent_ = 0;
    }
}

bool EpubScreen::KeyPressed(int qtKey, bool keypad)
{
    if (!epubOpen_)
        return false;
    switch (EpubKeyFor(qtKey, keypad)) {
    case EpubKey::None:
        return false;
    case EpubKey::UpAtTop:
        UpAtTop();
        return false;  // the browser scrolls as usual
    case EpubKey::DownAtBottom:
        DownAtBottom();
        return false;
    case EpubKey::PreviousChapter:
        PreviousChapter();
        break;
    case EpubKey::NextChapter:
        NextChapter();
        break;
    case EpubKey::FullScreen:
        ToggleFullScreen();
        break;
    case EpubKey::ZoomIn:
        ZoomIn();
        break;
    case EpubKey::ZoomOut:
        ZoomOut();
        break;
    case EpubKey::Day:
        SetColorMode(0);
        break;
    case EpubKey::Night:
        SetColorMode(1);
        break;
    case EpubKey::Sepia:
        SetColorMode(2);
        break;
    case EpubKey::Contents:
        ToggleContents();
        break;
    case EpubKey::Escape:
        EscapePressed();
        break;
    }
    return true;
}

}  // namespace quillby
