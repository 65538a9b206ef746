#pragma once

#include "app/sync/SyncSeams.h"

namespace quillby {

class TFormMain;
class PdfScreen;

// The reading screens as the synchronisation sees them; neither tells yet which book it shows.
class FrameReadingScreens final : public IReadingScreens {
public:
    FrameReadingScreens(TFormMain& main, PdfScreen& pdf) : main_(main), pdf_(pdf) { }
    Shown ShownBook() override { return {}; }
    void Back(Screen screen) override;

private:
    TFormMain& main_;
    PdfScreen& pdf_;
};

}  // namespace quillby
