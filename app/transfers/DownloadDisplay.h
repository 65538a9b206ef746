#pragma once

#include <string>

namespace quillby {

// How the shelf shows a book's download state; the shelf finds the book's cover or list row
// itself and shows nothing for a book it does not list. Called on the user-interface thread.
class IDownloadDisplay {
public:
    virtual ~IDownloadDisplay() = default;
    virtual void ShowQueued(const std::string& bookId) = 0;
    virtual void ShowTransferStarted(const std::string& bookId) = 0;
    virtual void ShowProgress(const std::string& bookId, int percent) = 0;
    virtual void ShowCompleted(const std::string& bookId, const std::string& downloadDate) = 0;
    virtual void ShowNotQueued(const std::string& bookId) = 0;
    virtual void ShowFailed(const std::string& bookId) = 0;
    virtual void ShowDropped(const std::string& bookId) = 0;
};

}  // namespace quillby
