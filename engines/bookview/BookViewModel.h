#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engines/animation/TAnimateThread.h"
#include "engines/animation/TAnimationProperty.h"
#include "engines/bookview/BookTextureSource.h"
#include "engines/bookview/TGLPage.h"
#include "engines/bookview/TGlObject.h"

namespace quillby {

// Content x and y limits the view may scroll to.
struct ScrollPoint {
    double x = 0;
    double y = 0;
};

// The book view without OpenGL: four page rows around the current page, fifteen thumbnail
// rows that only request thumbnails, the scroll position and zoom, paging and the events to
// the owner. One content unit is one screen pixel at zoom 1; rows stack from content y 0
// downwards with a gap of 15 units.
class BookViewModel {
public:
    static constexpr int kPageRowCount = 4;
    static constexpr int kThumbnailRowCount = 15;
    static constexpr double kRowGap = 15.0;

    using ViewEvent = std::function<void(const std::string& name, double value)>;

    BookViewModel(IBookTextureSource& textures, ViewAnimation animation);
    ~BookViewModel();
    BookViewModel(const BookViewModel&) = delete;
    BookViewModel& operator=(const BookViewModel&) = delete;

    // Sizes in screen pixels: the view's own and its parent panel's.
    void SetViewSize(int width, int height);
    void SetParentSize(int width, int height);
    int ViewHeight() const { return viewHeight_; }
    int ParentWidth() const { return parentWidth_; }
    int ParentHeight() const { return parentHeight_; }

    // Creates the rows for a panel of the given size; done once.
    void Attach(int panelWidth, int panelHeight);
    bool Attached() const { return !pageRows_.empty(); }

    void SetCacheFolder(const std::string& folder) { textures_.SetCacheFolder(folder); }
    bool OpenBook(const std::string& bookId, int pageCount, int packSize, const std::string& bookFolder);
    void CloseBook();
    int PageCount() const { return pageCount_; }

    void SetOnViewEvent(ViewEvent callback) { onViewEvent_ = std::move(callback); }
    void SetOnRepaint(std::function<void()> callback) { onRepaint_ = std::move(callback); }
    // Asked to (re)start the 700 ms zoom-settle timer; its tick calls ZoomSettleTimer.
    void SetOnRestartZoomSettle(std::function<void()> callback) { onRestartZoomSettle_ = std::move(callback); }
    // Asked to settle the zoom now instead (the opening's fit): the owner stops its timer and
    // calls ZoomSettleTimer.
    void SetOnSettleZoomNow(std::function<void()> callback) { onSettleZoomNow_ = std::move(callback); }

    void SetFullScreen(bool fullScreen) { fullScreen_ = fullScreen; }
    // Right-to-left books show the higher page of a spread on the left.
    void SetInvertReadDirection(bool invert) { invertReadDirection_ = invert; }
    bool InvertReadDirection() const { return invertReadDirection_; }
    bool FullScreen() const { return fullScreen_; }
    void SetPagesPerRow(int n);
    int PagesPerRow() const { return pagesPerRow_; }

    int GetCurrentPage() const;
    void GoToPage(int page, bool scroll, bool force);
    void PreviousPage();
    void NextPage();
    void PreviousSection() { StepSection(false); }
    void NextSection() { StepSection(true); }
    void DetectCurrentPage(bool scroll);
    // Detects the current page now when a section step or the wheel has moved the content since
    // the last detection (it runs by itself once that scroll settles).
    void SettleCurrentPage();
    void ScrollToCurrentRow();
    // The view painted a frame of the open book.
    void FramePainted() { unpaintedOpening_ = false; }

    void SetZoom(double z);
    double Zoom() const { return zoom_; }
    double SpreadGap() const { return spreadGap_; }
    int FitWidth();
    int FitHeight();
    void ZoomSettleTimer();
    void ReloadTextures();

    ScrollPoint ClampScroll(double newX, double newY, double oldY, double oldX) const;
    // Returns the vertical scroll position (current value) from before the call.
    double ScrollByWheel(double delta);

    // The texture factory's render-size hook: gives a page texture the page's aspect ratio.
    void RenderSizeAdjust(int page, int& renderHeight, int& renderWidth, int pageHeight, int pageWidth) const;
    // Texture arrived: repaint, and fit the first page of a newly opened book once its size is known.
    void TextureReady();

    TAnimationProperty& ScrollPosition() { return scrollPosition_; }
    const TAnimationProperty& ScrollPosition() const { return scrollPosition_; }
    const std::vector<std::unique_ptr<TGLPage>>& PageRows() const { return pageRows_; }
    const std::vector<std::unique_ptr<TGLPage>>& ThumbnailRows() const { return thumbnailRows_; }
    double RowWidth() const { return rowWidth_; }
    double QuadHeight() const { return quadHeight_; }
    double RowHeight(int row) const;
    // Content y of a page row's top.
    double RowTop(int row) const;
    int FirstAllowedPage() const { return pagesPerRow_ == 2 ? 0 : 1; }
    bool FirstPageFitPending() const { return firstPageFitPending_; }
    // The current row is fitted and each of its pages shows its own image, not a thumbnail.
    bool CurrentRowSharp() const;
    const IBookTextureSource& Textures() const { return textures_; }

    // Moves the content vertically without animation, keeping a running scroll in motion.
    void ShiftScrollY(double delta);
    // Sets both scroll targets and jumps there.
    void JumpScrollTo(double x, double y);
    void Repaint() const;

private:
    void LayoutRows(int page, bool force);
    void LayoutThumbnails(int page);
    void StepSection(bool forward);
    void Fire(const char* name, double value) const;
    // The current row shows at least one page, and each of its pages' textures `holds`.
    bool EveryCurrentPageHas(const std::function<bool(const ViewTextureState&)>& holds) const;
    bool CurrentRowSizeKnown() const;
    // Width and height of a page of the book whose size is known now (0 x 0 when none is):
    // the current row's pages first, then any page or thumbnail the view holds.
    std::pair<int, int> AnyKnownPageSize() const;
    void TryFirstPageFit();
    int FitHeightTo(double rowHeight);

    IBookTextureSource& textures_;
    ViewAnimation animation_;
    std::vector<std::unique_ptr<TGLPage>> pageRows_;
    std::vector<std::unique_ptr<TGLPage>> thumbnailRows_;
    TAnimationProperty scrollPosition_;
    double zoom_ = 1.0;
    double spreadGap_ = -1.0;
    int pagesPerRow_ = 1;
    int pageCount_ = 0;
    bool fullScreen_ = false;
    bool invertReadDirection_ = false;
    bool firstPageFitPending_ = false;
    bool thumbnailsStale_ = false;
    bool unpaintedOpening_ = false;  // a book was opened and the view has painted no frame since
    bool detectWhenSettled_ = false;  // a section step or the wheel scrolled since the last detection
    double rowWidth_ = 0;
    double quadHeight_ = 0;
    int viewWidth_ = 0;
    int viewHeight_ = 0;
    int parentWidth_ = 0;
    int parentHeight_ = 0;
    ViewEvent onViewEvent_;
    std::function<void()> onRepaint_;
    std::function<void()> onRestartZoomSettle_;
    std::function<void()> onSettleZoomNow_;
};

}  // namespace quillby
