#include "app/reading/epub/EpubScreen.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "app/reading/ErrorReport.h"
#include "app/reading/epub/ChapterBrowser.h"
#include "app/reading/epub/ScriptString.h"
#include "app/widgets/Text.h"
#include "engines/epub/EpubText.h"

// Showing chapters and taking in what the page reports about them.

namespace quillby {

void EpubScreen::Show(const ChapterLoad& load)
{
    switch (load.kind) {
    case ChapterLoad::Kind::Refused:
        return;
    case ChapterLoad::Kind::Unreadable:
        // The contents tree marks the chapter still shown, not the entry that led nowhere.
        SelectTreeEntryFor(ExtractLastPathPart(session_.ChapterPath()));
        // Reported once the press or key that asked for the file is over: a modal box inside the
        // tree's press would leave the tree thinking the button is still down.
        if (links_->messages)
            QMetaObject::invokeMethod(
                this,
                [this, text = FileErrorText(load.path, load.error)] {
                    if (links_ && links_->messages)
                        ShowErrorReport(*links_->messages, this, text);
                },
                Qt::QueuedConnection);
        return;
    case ChapterLoad::Kind::Page:
        SelectTreeEntryFor(ExtractLastPathPart(load.path));
        browser_->LoadPage(load.path, QByteArray(load.html.data(), static_cast<qsizetype>(load.html.size())));
        return;
    }
}

void EpubScreen::Reload()
{
    if (const std::optional<ChapterLoad> load = session_.Reload()) {
        Show(*load);
        FocusBrowser();
    }
}

void EpubScreen::SelectTreeEntryFor(const std::string& name)
{
    const std::optional<std::size_t> entry = session_.ContentsEntryFor(name);
    if (!entry)
        return;
    for (QTreeWidgetItemIterator it(treeEpub_); *it; ++it) {
        if ((*it)->data(0, Qt::UserRole).toULongLong() == *entry) {
            treeEpub_->setCurrentItem(*it);
            links_->setCaption(BookCaption() + QStringLiteral("  Chapter : ") + (*it)->text(0));
            return;
        }
    }
}

void EpubScreen::OnLoadEnded(bool ok)
{
    if (!session_.IsOpen() || !ok)
        return;
    const std::string anchor = session_.TakePendingAnchor();
    if (!anchor.empty())
        browser_->RunScript(QStringLiteral("GoToID(%1)").arg(ScriptString(anchor)));
    if (session_.StartOffset() != 0)
        browser_->RunScript(QStringLiteral("changeYoffsetPercent(%1)").arg(Q(FormatNumber(session_.StartOffset()))));
    else
        browser_->RunScript(QStringLiteral("changeTitle()"));
    FocusBrowser();
}

void EpubScreen::OnPosition(const PagePosition& position)
{
    if (!session_.IsOpen())
        return;
    const bool first = session_.TakePosition(position);
    emit positionChanged(session_.ReadPercent());
    if (first)
        emit firstChapterShown();
}

}  // namespace quillby
