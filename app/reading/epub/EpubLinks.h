#pragma once

#include <memory>
#include <string>

#include "app/reading/ReadingPorts.h"
#include "app/reading/epub/EpubPorts.h"
#include "app/seams/UrlOpener.h"
#include "core/db/LocalDatabase.h"

namespace quillby {

class StoreClient;
class TGlobal;

// The EPUB screen's neighbours in the running program: the local database for the signed-in
// user, the program's one store client, and the download queue (as `downloads` takes a book back).
class EpubLinks final : public IEpubRecords, public IEpubStore, public IBookRequeue {
public:
    EpubLinks(const std::string& databasePath, TGlobal& global, StoreClient& store, IBookRequeue& downloads);

    std::string BookField(const std::string& column, const std::string& bookId) override;
    void SetBookField(const std::string& column, const std::string& bookId, const std::string& value) override;
    std::string UserField(const std::string& column) override;
    void SetUserField(const std::string& column, const std::string& value) override;

    std::string UserOpenBook(const std::string& token, const std::string& bookId, const CancelToken& cancel) override;
    void SetReadingPageEpub(const std::string& token, const std::string& position, const std::string& chapter,
                            const std::string& bookId, const CancelToken& cancel) override;

    void QueueBookAgain(const std::string& bookId) override;

    // Until the lite reader joins, nothing to close.
    ForwardingLiteReader& LiteReader() { return liteReader_; }
    IUrlOpener& Urls() { return urls_; }

private:
    std::string UserName() const;

    LocalDatabase database_;
    TGlobal& global_;
    StoreClient& store_;
    IBookRequeue& downloads_;
    ForwardingLiteReader liteReader_;
    DesktopUrlOpener urls_;
};

}  // namespace quillby
