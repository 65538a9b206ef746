#pragma once

#include <memory>

#include "app/reading/ReadingPorts.h"
#include "app/reading/pdf/PageRendering.h"
#include "app/seams/Clock.h"
#include "app/transfers/BookDownloads.h"

namespace quillby {

// A damaged or unopenable book goes back on the download queue: its files are deleted and
// fetched again. Both reading screens hold it from their start; the queue joins it later.
class DownloadRequeue final : public IBookRequeue {
public:
    void JoinDownloads(BookDownloads* downloads) { downloads_ = downloads; }
    void QueueBookAgain(const std::string& bookId) override
    {
        if (downloads_)
            downloads_->Download1Click(bookId);
    }

private:
    BookDownloads* downloads_ = nullptr;
};

// What the page-image screen is given besides the program's services.
struct PdfReadingLinks {
    explicit PdfReadingLinks(TextureFactoryAdapter* adapter)
    {
        if (adapter)
            rendering = std::make_unique<FactoryPageRendering>(*adapter);
    }
    ForwardingLiteReader lite;
    SystemClock clock;
    std::unique_ptr<FactoryPageRendering> rendering;
};

}  // namespace quillby
