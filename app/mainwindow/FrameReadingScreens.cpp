/*
 * Carries out the synchronisation's request to leave a reading screen: a PDF book closes first,
 * then the shelf shows.
 */
#include "app/mainwindow/FrameReadingScreens.h"

#include "app/mainwindow/FormMain.h"
#include "app/reading/pdf/PdfScreen.h"

namespace quillby {

void FrameReadingScreens::Back(Screen screen)
{
    if (screen == Screen::Pdf)
        pdf_.CloseBook();
    if (screen != Screen::None)
        main_.ShowScreen(TFormMain::Screen::Shelf);
}

}  // namespace quillby
