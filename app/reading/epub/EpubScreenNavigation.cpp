/*
 * Moves through the book on tree clicks, chapter and section commands and keys. Each move asks
 * EpubSession for a ChapterLoad, shows the load when one comes back and returns focus to the
 * browser. A move inside the shown chapter runs a page script instead.
 */
#include "app/reading/epub/EpubScreen.h"

#include <QTreeWidget>

#include "app/reading/epub/ChapterBrowser.h"
#include "app/reading/epub/ScriptString.h"

// Moving through the book: chapters, sections, the table of contents and the keys.

namespace quillby {

void EpubScreen::TreePressed(QTreeWidgetItem* item)
{
    if (!session_.IsOpen() || !item)
        return;
    std::string anchor;
    // The item's data is its index in the session's table of contents; when that entry lies in the
    // chapter already shown, no load comes back and only its anchor is scrolled to.
    if (const std::optional<ChapterLoad> load =
            session_.ContentsEntry(item->data(0, Qt::UserRole).toULongLong(), anchor))
        Show(*load);
    else if (!anchor.empty())
        browser_->RunScript(QStringLiteral("GoToID(%1)").arg(ScriptString(anchor)));
}

void EpubScreen::NextChapter()
{
    if (const std::optional<ChapterLoad> load = session_.NextChapter()) {
        Show(*load);
        FocusBrowser();
    }
}

void EpubScreen::PreviousChapter()
{
    if (const std::optional<ChapterLoad> load = session_.PreviousChapter()) {
        Show(*load);
        FocusBrowser();
    }
}

void EpubScreen::NextSection()
{
    if (!session_.IsOpen())
        return;
    // AtEnd is true only when a next chapter exists, so that load is dereferenced directly;
    // elsewhere the page scrolls by 500.
    if (session_.AtEnd())
        Show(*session_.NextChapter(true));
    else
        browser_->RunScript(QStringLiteral("ScrollDown(500)"));
    FocusBrowser();
}

void EpubScreen::PreviousSection()
{
    if (!session_.IsOpen())
        return;
    // Any read percent other than 0 scrolls up; only at 0 with a previous chapter does the step go
    // back a chapter.
    if (session_.ReadPercent() != 0)
        browser_->RunScript(QStringLiteral("ScrollUp(500)"));
    else if (session_.AtTop())
        Show(*session_.PreviousChapter(true));
    FocusBrowser();
}

void EpubScreen::UpAtTop()
{
    if (session_.IsOpen() && session_.AtTopForKeys()) {
        Show(*session_.PreviousChapter(true));
        FocusBrowser();
    }
}

void EpubScreen::DownAtBottom()
{
    if (session_.IsOpen() && session_.AtEnd()) {
        Show(*session_.NextChapter(true));
        FocusBrowser();
    }
}

bool EpubScreen::KeyPressed(int qtKey, bool keypad)
{
    if (!session_.IsOpen())
        return false;
    // UpAtTop and DownAtBottom return false, so the browser still receives the arrow key; every
    // other recognised key is consumed.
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
