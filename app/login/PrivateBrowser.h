#pragma once

#include <QPointer>

#include "engines/browser/BrowserViews.h"

class QObject;
class QWidget;

namespace quillby {

// The provider's windows (sign-in and share) browse on a private page of their own: a fresh
// off-the-record profile per use, so no cookie, history or cache outlives the window.

// Makes `window` a white host for such a view: the view fills it, with no margin.
void MakeBrowserHost(QWidget& window);

// A hidden view named "webview" on such a page, added to `host`'s layout. The caller connects to
// it, loads the address and shows it once a page has loaded.
BrowserView* OpenPrivateBrowser(QWidget* host);

// Stops and deletes `view` (its page goes before the page's private profile) after cutting its
// connections to `listener`, and forgets it. Nothing happens when there is no view.
void DropPrivateBrowser(QPointer<BrowserView>& view, QObject* listener);

}  // namespace quillby
