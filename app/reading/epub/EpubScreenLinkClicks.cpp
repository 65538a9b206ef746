#include "app/reading/epub/EpubScreen.h"

#include <QUrl>

#include "app/reading/epub/BookPaths.h"
#include "app/reading/epub/BookScheme.h"
#include "app/reading/epub/ChapterBrowser.h"
#include "app/reading/epub/ChapterPage.h"
#include "app/reading/epub/FootnoteDialog.h"
#include "app/reading/epub/ScriptString.h"
#include "app/seams/UrlOpener.h"

// Links clicked in a chapter: footnotes, other chapters and outside addresses.

namespace quillby {

namespace {

// Outside links open only this soon after the reader's own click or key.
constexpr int kUserInputWindowMs = 500;

}  // namespace

void EpubScreen::OnLink(const LinkReport& link)
{
    if (epubOpen_)
        FollowHref(link.href, link.trusted);
}

void EpubScreen::FollowHref(const std::string& href, bool trusted)
{
    if (!href.empty() && href.front() == '#') {
        ShowFootnoteOrJump(QUrl::fromPercentEncoding(QByteArray::fromStdString(href.substr(1))).toStdString());
        return;
    }
    const QUrl target(QString::fromStdString(href));
    const QString scheme = target.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto")) {
        if (trusted && browser_->RecentUserInput(kUserInputWindowMs))
            links_->urls.Open(target);
        return;
    }
    if (!scheme.isEmpty() || !target.isValid())
        return;  // file:, javascript: and the like lead nowhere
    OnLinkNavigation(BookUrl(currentChapterPath_).resolved(target), trusted);
}

void EpubScreen::OnLinkNavigation(const QUrl& url, bool userInitiated)
{
    if (!epubOpen_)
        return;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto")) {
        // A script's navigation looks like a click: only the reader's own recent input opens it.
        if (browser_->RecentUserInput(kUserInputWindowMs))
            links_->urls.Open(url);
        return;
    }
    const std::string path = PathInBook(url);
    const std::optional<std::string> inBook = path.empty() ? std::nullopt : ResolvePathInBook(tempFolder_, path);
    if (!inBook)
        return;
    const std::string& relative = *inBook;
    const std::string fragment = url.fragment(QUrl::FullyDecoded).toStdString();
    (void)userInitiated;
    if (relative == currentChapterPath_) {
        if (!fragment.empty())
            ShowFootnoteOrJump(fragment);
        return;
    }
    pendingAnchor_ = fragment;
    startOffsetPercent_ = 0;
    LoadChapterFile(relative);
}

void EpubScreen::ShowFootnoteOrJump(const std::string& id)
{
    const std::string note = FindFootnoteHtml(footnotes_, id);
    if (!note.empty() && links_->footnotes) {
        links_->footnotes->ShowFootnote(QByteArray::fromStdString(note), BookUrl(currentChapterPath_),
                                        browser_->Profile());
        return;
    }
    browser_->RunScript(QStringLiteral("GoToID(%1)").arg(ScriptString(id)));
}

}  // namespace quillby
