#pragma once

#include "app/shelf/ShelfPorts.h"
#include "app/sync/SyncPorts.h"

namespace quillby {

class TFormMain;
class PdfScreen;
class EpubScreen;

// The reading screens as the synchronisation sees them, and as the shelf opens books on them.
class FrameReadingScreens final : public IReadingScreens, public IShelfReading {
public:
    FrameReadingScreens(TFormMain& main, PdfScreen& pdf, EpubScreen& epub) : main_(main), pdf_(pdf), epub_(epub) { }
    Shown ShownBook() override;
    void Back(Screen screen) override;
    void OpenPdfBook(const std::string& bookId) override;
    void OpenEpubBook(const std::string& bookId) override;

private:
    TFormMain& main_;
    PdfScreen& pdf_;
    EpubScreen& epub_;
};

}  // namespace quillby
