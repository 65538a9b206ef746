#include "app/reading/epub/EpubScreen.h"

#include <QUrl>

#include "app/reading/epub/BookPaths.h"
#include "app/reading/epub/BookScheme.h"
#include "app/reading/epub/ChapterBrowser.h"
#include "app/reading/epub/ChapterPage.h"
#include "app/reading/epub/FootnoteDialog.h"
#include "app/reading/epub/ScriptString.h"
#include "app/seams/UrlOpener.h"
#include "app/widgets/Text.h"

// Links clicked in a chapter: footnotes, other chapters and outside addresses.

namespace quillby {

void EpubScreen::OnLink(const LinkReport& link)
{
    if (session_.IsOpen())
        FollowHref(link.href, link.trusted);
}

void EpubScreen::FollowHref(const std::string& href, bool trusted)
{
    // Each click of the reader's own answers one link, however late the page reports it on a busy
    // machine; a script's report, or one no click is left for, opens nothing outside the book.
    const bool readersClick = trusted && browser_->TakeUserClick();
    if (!href.empty() && href.front() == '#') {
        ShowFootnoteOrJump(QUrl::fromPercentEncoding(QByteArray::fromStdString(href.substr(1))).toStdString());
        return;
    }
    const QUrl target(Q(href));
    const QString scheme = target.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto")) {
        if (readersClick)
            links_->urls.Open(target);
        return;
    }
    if (!scheme.isEmpty() || !target.isValid())
        return;  // file:, javascript: and the like lead nowhere
    OnLinkNavigation(BookUrl(session_.ChapterPath()).resolved(target), trusted);
}

void EpubScreen::OnLinkNavigation(const QUrl& url, bool userInitiated)
{
    if (!session_.IsOpen())
        return;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto")) {
        // A script's navigation looks like a click: only the reader's own click or key opens it.
        if (browser_->TakeUserClick())
            links_->urls.Open(url);
        return;
    }
    const std::string path = PathInBook(url);
    const std::optional<std::string> inBook =
        path.empty() ? std::nullopt : ResolvePathInBook(session_.TempFolder(), path);
    if (!inBook)
        return;
    const std::string fragment = url.fragment(QUrl::FullyDecoded).toStdString();
    (void)userInitiated;
    if (const std::optional<ChapterLoad> load = session_.FollowToFile(*inBook, fragment))
        Show(*load);
    else if (!fragment.empty())
        ShowFootnoteOrJump(fragment);
}

void EpubScreen::ShowFootnoteOrJump(const std::string& id)
{
    const std::string note = session_.Footnote(id);
    if (!note.empty() && links_->footnotes) {
        links_->footnotes->ShowFootnote(QByteArray::fromStdString(note), BookUrl(session_.ChapterPath()),
                                        browser_->Book());
        return;
    }
    browser_->RunScript(QStringLiteral("GoToID(%1)").arg(ScriptString(id)));
}

}  // namespace quillby
