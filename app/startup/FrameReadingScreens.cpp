/*
 * Adapts the main frame and its two reading screens to the synchronisation and shelf interfaces:
 * it tells which book is shown, closes a reading screen to the shelf and forwards book opening.
 */
#include "app/startup/FrameReadingScreens.h"

#include "app/mainwindow/FormMain.h"
#include "app/reading/epub/EpubScreen.h"
#include "app/reading/pdf/PdfScreen.h"

namespace quillby {

IReadingScreens::Shown FrameReadingScreens::ShownBook()
{
    if (main_.Showing(TFormMain::Screen::Pdf))
        return {Screen::Pdf, pdf_.CurrentBookId()};
    if (main_.Showing(TFormMain::Screen::Epub))
        return {Screen::Epub, epub_.CurrentBookId()};
    // When neither reading screen is shown, a default Shown is returned.
    return {};
}

void FrameReadingScreens::Back(Screen screen)
{
    // Each screen's own Back stores the reading position and shows the shelf.
    if (screen == Screen::Pdf)
        pdf_.ButtonBackClick();
    else if (screen == Screen::Epub)
        epub_.Back();
    // Screen::None changes nothing, not even the shown screen.
    if (screen != Screen::None)
        main_.ShowScreen(TFormMain::Screen::Shelf);
}

void FrameReadingScreens::OpenPdfBook(const std::string& bookId)
{
    pdf_.OpenPdfBook(bookId);
}

void FrameReadingScreens::OpenEpubBook(const std::string& bookId)
{
    epub_.OpenEpubBook(bookId);
}

}  // namespace quillby
