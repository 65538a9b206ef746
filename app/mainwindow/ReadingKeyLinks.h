/*
 * Adapts the two reading screens to the key-routing interfaces: each override passes one key press
 * or View menu command straight to the matching handler of the screen. Each adapter holds its
 * screen by reference, so the screen must outlive it. ReadingKeyLinks builds both from the two
 * screens at once. No state of their own is kept; every answer, such as whether the toolbar shows,
 * is read from the screen at the moment of the call.
 */
#pragma once

#include "app/mainwindow/KeyRouting.h"
#include "app/reading/epub/EpubScreen.h"
#include "app/reading/pdf/PdfScreen.h"

namespace quillby {

// The window's keys and View menus joined to the page-image screen's handlers.
class PdfScreenKeys final : public IPdfReadingKeys {
public:
    explicit PdfScreenKeys(PdfScreen& screen) : screen_(screen) { }
    bool FullScreen() const override { return screen_.FullScreen(); }
    // The toolbar counts as shown exactly when the screen is not in full screen, so FullScreen and
    // ToolbarShown always give opposite answers.
    bool ToolbarShown() const override { return !screen_.FullScreen(); }
    void Fullscreen1Click() override { screen_.Fullscreen1Click(); }
    void ScrollByWheel(int delta) override { screen_.WheelTurned(delta, false); }
    void ButtonBackClick() override { screen_.ButtonBackClick(); }
    void ButtonZoomInClick() override { screen_.ButtonZoomInClick(); }
    void ButtonZoomOutClick() override { screen_.ButtonZoomOutClick(); }
    void ButtonViewWidthClick() override { screen_.ButtonViewWidthClick(); }
    void ButtonViewHeightClick() override { screen_.ButtonViewHeightClick(); }
    void Singlepage1Click() override { screen_.Singlepage1Click(); }
    void Twopage1Click() override { screen_.Twopage1Click(); }
    void ButtonBackwardClick() override { screen_.ButtonBackwardClick(); }
    void ButtonForwardClick() override { screen_.ButtonForwardClick(); }
    void Previoussectionup1Click() override { screen_.Previoussectionup1Click(); }
    void Nextsectiondown1Click() override { screen_.Nextsectiondown1Click(); }
    // The three colour modes pass 0 for day, 1 for night and 2 for sepia; the EPUB adapter below
    // uses the same numbering with SetColorMode.
    void DayModeClick() override { screen_.ColourModeClick(0); }
    void NightModeClick() override { screen_.ColourModeClick(1); }
    void SepiaModeClick() override { screen_.ColourModeClick(2); }
    // A typed digit goes into the page box.
    void TypePageDigit(QChar digit) override { screen_.TypeIntoPageBox(digit); }

private:
    PdfScreen& screen_;
};

// The window's keys and View menus joined to the EPUB screen's handlers.
class EpubScreenKeys final : public IEpubReadingKeys {
public:
    explicit EpubScreenKeys(EpubScreen& screen) : screen_(screen) { }
    // As on the page-image side, the toolbar counts as shown exactly when the EPUB screen is not
    // in full screen.
    bool ToolbarShown() const override { return !screen_.FullScreen(); }
    void FullScreenEpubClick() override { screen_.ToggleFullScreen(); }
    void ZoomInClick() override { screen_.ZoomIn(); }
    void ZoomOutClick() override { screen_.ZoomOut(); }
    void PreviousChapterClick() override { screen_.PreviousChapter(); }
    void NextChapterClick() override { screen_.NextChapter(); }
    void DayModeClick() override { screen_.SetColorMode(0); }
    void NightModeClick() override { screen_.SetColorMode(1); }
    void SepiaModeClick() override { screen_.SetColorMode(2); }
    void ContentsClick() override { screen_.ToggleContents(); }

private:
    EpubScreen& screen_;
};

// Both, kept by the window for as long as the key routing uses them.
struct ReadingKeyLinks {
    // Both screens must already exist when this is built; each adapter binds to its screen here
    // and never changes it.
    ReadingKeyLinks(PdfScreen& pdf, EpubScreen& epub) : pdfKeys(pdf), epubKeys(epub) { }
    PdfScreenKeys pdfKeys;
    EpubScreenKeys epubKeys;
};

}  // namespace quillby
