#pragma once

#include <memory>

#include "app/reading/ReadingPorts.h"
#include "app/reading/pdf/PageRendering.h"
#include "app/seams/Clock.h"
#include "app/transfers/BookDownloads.h"

namespace quillby {

// A damaged or unopenable book goes back on the download queue: its files are deleted and
// fetched again.
class DownloadRequeue final : public IBookRequeue {
public:
    explicit DownloadRequeue(BookDownloads* downloads) : downloads_(downloads) { }
    void QueueBookAgain(const std::string& bookId) override
    {
        if (downloads_)
            downloads_->Download1Click(bookId);
    }

private:
    BookDownloads* downloads_;
};

// What the main window keeps for the page-image screen's links.
struct PdfReadingLinks {
    explicit PdfReadingLinks(BookDownloads* downloads, TextureFactoryAdapter* adapter) : requeue(downloads)
    {
        if (adapter)
            rendering = std::make_unique<FactoryPageRendering>(*adapter);
    }
    DownloadRequeue requeue;
    ForwardingLiteReader lite;
    SystemClock clock;
    std::unique_ptr<FactoryPageRendering> rendering;
};

}  // namespace quillby
