// The browser library: the one place that makes the browser engine's views. The program loads it
// at run time (see engines/browser/BrowserViews.h), so the engine's libraries load with it.
#include <QWebEngineView>

#include "engines/browser/BrowserPage.h"
#include "engines/browser/BrowserViews.h"

namespace quillby {
namespace {

class EngineView final : public BrowserView {
public:
    EngineView(QWidget* parent, Profile profile) : view_(new QWebEngineView(parent))
    {
        setParent(view_);
        auto* page = new BrowserPage(view_,
                                     profile == Profile::OffTheRecord ? BrowserPage::Profile::OffTheRecord
                                                                      : BrowserPage::Profile::Shared);
        connect(page, &QWebEnginePage::urlChanged, this, &BrowserView::urlChanged);
        connect(page, &QWebEnginePage::loadFinished, this, &BrowserView::loadFinished);
    }

    QWidget* Widget() const override { return view_; }
    QWebEngineView* View() const override { return view_; }
    QWebEnginePage* Page() const override { return view_->page(); }
    void Load(const QUrl& url) override { view_->load(url); }
    void Stop() override { view_->stop(); }
    QUrl Url() const override { return view_->url(); }

private:
    QWebEngineView* view_;
};

class EngineViews final : public BrowserViews {
public:
    BrowserView* NewView(QWidget* parent, BrowserView::Profile profile) override
    {
        return new EngineView(parent, profile);
    }
};

}  // namespace
}  // namespace quillby

extern "C" __attribute__((visibility("default"))) quillby::BrowserViews* quillby_browser_views()
{
    static quillby::EngineViews views;
    return &views;
}
