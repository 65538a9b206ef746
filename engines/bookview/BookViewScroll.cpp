// Zoom, fitting, scroll limits, the wheel and section steps of the book view model.
#include <cmath>

#include "core/util/DebugLog.h"
#include "engines/bookview/BookViewModel.h"
#include "engines/textures/TextureSize.h"

namespace quillby {

// Stores a zoom at which the row width is a whole number of pixels. For example, with a row width
// of 630 and a requested zoom of 1.234, round(777.42) gives 777, so the zoom becomes 777/630 ≈
// 1.2333. The "zoom" event reports the requested value, and the settle timer restarts on every
// call.
void BookViewModel::SetZoom(double z)
{
    if (!std::isfinite(z) || z <= 0)
        return;
    // Before Attach the row width is 0; 1 stands in so the division below stays defined.
    const double rw = rowWidth_ > 0 ? rowWidth_ : 1.0;
    // The zoomed row is a whole number of pixels wide, and at least one.
    zoom_ = std::max(std::round(rw * z), 1.0) / rw;
    Fire("zoom", z);
    Repaint();
    if (onRestartZoomSettle_)
        onRestartZoomSettle_();
    spreadGap_ = zoom_ >= 2.0 ? -1.5 : -1.0;
}

// Returns the zoom in percent. For example, a view 640 wide with a row 630 wide gives (640 - 10) /
// 630 = 1.0, which returns 100.
int BookViewModel::FitWidth()
{
    const double z = rowWidth_ > 0 ? (viewWidth_ - 10.0) / rowWidth_ : 0.0;
    // A view not laid out yet (no width) keeps the present zoom.
    if (!(z > 0) || !std::isfinite(z))
        return static_cast<int>(std::lround(zoom_ * 100));
    SetZoom(z);
    return static_cast<int>(std::lround(z * 100));
}

int BookViewModel::FitHeight()
{
    return FitHeightTo(Attached() ? RowHeight(1) : 0.0);
}

// For example, a view 800 high with a row 882 high gives 795 / 882 ≈ 0.90, which returns 90. A row
// with no height keeps the present zoom.
int BookViewModel::FitHeightTo(double rowHeight)
{
    const double z = rowHeight > 0 ? (viewHeight_ - 5.0) / rowHeight : 0.0;
    if (!(z > 0) || !std::isfinite(z))
        return static_cast<int>(std::lround(zoom_ * 100));
    SetZoom(z);
    return static_cast<int>(std::lround(z * 100));
}

// Runs when the zoom has stopped changing: the rows ask for textures at the final zoom, then
// unused ones are purged.
void BookViewModel::ZoomSettleTimer()
{
    ReloadTextures();
    textures_.Purge();
}

void BookViewModel::ReloadTextures()
{
    // The "load" events bracket the requests, with 1 before and 0 after.
    Fire("load", 1);
    if (Attached())
        for (int k : {0, 3, 2, 1})
            pageRows_[k]->RequestTextures(textures_, pageRows_[k]->page, false, zoom_);
    Repaint();
    Fire("load", 0);
}

ScrollPoint BookViewModel::ClampScroll(double newX, double newY, double oldY, double oldX) const
{
    ScrollPoint r {newX, newY};
    if (!Attached())
        return r;

    double lowX = 0;
    double highX = 0;
    // When the zoomed row fits the view, both limits stay 0 and x is pinned there. For example,
    // with a row width of 630, a view 640 wide and zoom 2, e = (630 - 320) / 2 + 5 = 160.
    if (!(viewWidth_ > rowWidth_ * zoom_)) {
        const double e = (rowWidth_ - viewWidth_ / zoom_) / 2.0 + 10.0 / zoom_;
        lowX = -e;
        highX = e;
    }
    if (newX < lowX || newX > highX)
        r.x = (oldX >= lowX && oldX <= highX) ? oldX : lowX;

    // Moving up, the limit is 7.5 below the top of the first row whose page is allowed; rows
    // before it are skipped.
    if (newY > oldY) {
        double g = 0;
        for (int k = 0; k < kPageRowCount && pageRows_[k]->page < FirstAllowedPage(); ++k)
            g -= RowHeight(k) + kRowGap;
        r.y = std::min(newY, g + 7.5);
    } else if (newY < oldY) {
        double s = 0;
        // Moving down, only rows inside the book count, so the end of the last one plus 7.5 meets
        // the view's bottom edge.
        for (int k = 0; k < kPageRowCount && pageRows_[k]->page <= pageCount_; ++k)
            s += RowHeight(k) + kRowGap;
        r.y = std::max(newY, -(s + 7.5 - viewHeight_ / zoom_));
    }
    return r;
}

double BookViewModel::ScrollByWheel(double delta)
{
    const double before = scrollPosition_.Y();
    if (!Attached())
        return before;
    DetectCurrentPage(false);
    DebugLogFmt("delta %.2f", delta);
    const double oldY = scrollPosition_.TargetY();
    const double oldX = scrollPosition_.TargetX();
    // For example, one notch (120) with a parent 900 high at zoom 1 moves 90 units.
    const double newY = oldY + delta * (parentHeight_ / 12.0 / zoom_) / 100.0;
    scrollPosition_.SetDuration(50);
    scrollPosition_.SetEasing(2);
    const ScrollPoint p = ClampScroll(oldX, newY, oldY, oldX);
    scrollPosition_.SetTargetY(p.y);
    detectWhenSettled_ = true;
    Repaint();
    return before;
}

void BookViewModel::StepSection(bool forward)
{
    if (!Attached())
        return;
    DetectCurrentPage(false);
    const double step = parentHeight_ * (fullScreen_ ? 1.0 : 0.98) / zoom_;
    // Only a single page taller than a screen is scrolled through; otherwise the step turns the
    // page.
    if (pagesPerRow_ == 1 && RowHeight(1) > step) {
        const double oldY = scrollPosition_.TargetY();
        const double oldX = scrollPosition_.TargetX();
        scrollPosition_.SetDuration(150);
        const ScrollPoint p = ClampScroll(oldX, forward ? oldY - step : oldY + step, oldY, oldX);
        scrollPosition_.SetTargetY(p.y);
        detectWhenSettled_ = true;
        Repaint();
    } else if (forward) {
        NextPage();
    } else {
        PreviousPage();
    }
}

// Adjusts only a non-thumbnail texture of a shown page that was requested at exactly this size.
// For example, 600 wide for a 1000 × 1400 page gives a height of 840 before the clamp. A page
// width of 0 yields a height of 0.
void BookViewModel::RenderSizeAdjust(int page, int& renderHeight, int& renderWidth, int pageHeight, int pageWidth) const
{
    for (const auto& row : pageRows_) {
        const ViewTexture* t = nullptr;
        if (row->page == page)
            t = row->left.texture;
        else if (row->right.visible && row->page == page - 1)
            t = row->right.texture;
        if (!t)
            continue;
        const ViewTextureState s = textures_.State(t);
        if (s.thumbnail || s.requestedWidth != renderWidth || s.requestedHeight != renderHeight)
            continue;
        if (pageWidth == 0) {
            renderHeight = 0;
            return;
        }
        // The page's aspect can make the texture taller than the request was: clamp after it.
        const TextureSize size = ClampTextureSize(
            {renderWidth, static_cast<int>(std::lround(static_cast<double>(pageHeight) / pageWidth * renderWidth))});
        renderWidth = size.width;
        renderHeight = size.height;
        return;
    }
}

}  // namespace quillby
