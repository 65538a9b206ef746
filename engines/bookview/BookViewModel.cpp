#include "engines/bookview/BookViewModel.h"

#include <cmath>

#include "core/util/DebugLog.h"

namespace quillby {

BookViewModel::BookViewModel(IBookTextureSource& textures, ViewAnimation animation)
    : textures_(textures), animation_(animation), scrollPosition_(animation.clock)
{
    animation_.thread.Register(&scrollPosition_);
    // The page a section step or the wheel brought into view becomes the current page once the
    // scroll has settled: the page box, the position kept on leaving and the next page turn
    // start from the page shown, not from the one shown before the scroll.
    scrollPosition_.SetOnSettled([this] { SettleCurrentPage(); });
    textures_.SetOnTextureReady([this] { TextureReady(); });
    textures_.SetOnRenderSizeAdjust(
        [this](int page, int& h, int& w, int pageH, int pageW) { RenderSizeAdjust(page, h, w, pageH, pageW); });
}

BookViewModel::~BookViewModel()
{
    textures_.SetOnTextureReady(nullptr);
    textures_.SetOnRenderSizeAdjust(nullptr);
    for (auto* rows : {&pageRows_, &thumbnailRows_})
        for (auto& row : *rows)
            row->ReleaseTextures(textures_);
}

void BookViewModel::SetViewSize(int width, int height)
{
    if (width == viewWidth_ && height == viewHeight_)
        return;
    viewWidth_ = width;
    viewHeight_ = height;
    // A view shown for the first time learns its size only after the reading screen has opened
    // the book, and the first page may have been fitted to no size at all: until the reader has
    // seen a frame of the book, the opening's fit follows the view's size.
    if (unpaintedOpening_ && !firstPageFitPending_) {
        firstPageFitPending_ = true;
        TryFirstPageFit();
    }
}

void BookViewModel::SetParentSize(int width, int height)
{
    parentWidth_ = width;
    parentHeight_ = height;
}

void BookViewModel::Attach(int panelWidth, int panelHeight)
{
    if (Attached())
        return;
    SetViewSize(panelWidth, panelHeight);
    SetParentSize(panelWidth, panelHeight);
    // A panel not laid out yet must not give an empty or negative row (the zoom divides by it).
    rowWidth_ = std::max(panelWidth - 10, 1);
    quadHeight_ = std::max(std::lround(1.4 * panelWidth), 1L);
    for (int i = 0; i < kPageRowCount; ++i) {
        auto row = std::make_unique<TGLPage>(animation_, false);
        row->geometry.SetPaused(true);
        row->geometry.SetTargetWidth(rowWidth_);
        row->geometry.SetTargetHeight(quadHeight_);
        row->geometry.SetTargetX(-panelWidth / 2.0 + 5.0);
        row->geometry.SetTargetY(0);
        row->geometry.JumpToTargets();
        row->geometry.SetPaused(false);
        row->SyncQuadSizes();
        pageRows_.push_back(std::move(row));
    }
    for (int i = 0; i < kThumbnailRowCount; ++i)
        thumbnailRows_.push_back(std::make_unique<TGLPage>(animation_, true));
}

bool BookViewModel::OpenBook(const std::string& bookId, int pageCount, int packSize, const std::string& bookFolder)
{
    CloseBook();
    pageCount_ = std::max(pageCount, 0);
    const bool opened = textures_.OpenBook(bookId, pageCount_, packSize, bookFolder);
    SetZoom(1.0);
    // The thumbnails laid out by CloseBook belong to no book: the first layout must request them.
    thumbnailsStale_ = true;
    // Fit the first page's height as soon as its size is known (see TextureReady).
    firstPageFitPending_ = true;
    unpaintedOpening_ = true;
    return opened;
}

void BookViewModel::CloseBook()
{
    for (auto* rows : {&pageRows_, &thumbnailRows_})
        for (auto& row : *rows) {
            row->ReleaseTextures(textures_);
            row->page = row->left.page = row->right.page = 0;
        }
    textures_.CloseBook();
    pageCount_ = 0;
    firstPageFitPending_ = false;
    unpaintedOpening_ = false;
    detectWhenSettled_ = false;
    LayoutThumbnails(1);
    Repaint();
}

void BookViewModel::SetPagesPerRow(int n)
{
    if ((n != 1 && n != 2) || n == pagesPerRow_)
        return;
    pagesPerRow_ = n;
    if (!Attached())
        return;
    LayoutRows(GetCurrentPage(), false);
    ScrollToCurrentRow();
}

int BookViewModel::GetCurrentPage() const
{
    return Attached() ? pageRows_[1]->page : 0;
}

double BookViewModel::RowHeight(int row) const
{
    return pageRows_[row]->RowHeight(textures_, pageCount_);
}

double BookViewModel::RowTop(int row) const
{
    double top = 0;
    for (int k = 0; k < row; ++k)
        top += RowHeight(k) + kRowGap;
    return top;
}

void BookViewModel::LayoutRows(int p, bool force)
{
    const int n = pagesPerRow_;
    int d = p;
    if (n == 2 && d % 2 != 0)
        d -= 1;
    d = std::max(d, FirstAllowedPage());
    const int firstPages[kPageRowCount] = {d - n, d, d + n, d + 2 * n};
    for (auto& row : pageRows_)
        row->right.visible = (n == 2);
    for (int k : {0, 3, 2, 1})
        pageRows_[k]->RequestTextures(textures_, firstPages[k], force, zoom_);
    LayoutThumbnails(p);
    textures_.Purge();
}

void BookViewModel::LayoutThumbnails(int p)
{
    if (!Attached() || (!thumbnailsStale_ && thumbnailRows_[7]->page == p))
        return;
    thumbnailsStale_ = false;
    for (int k = 0; k < kThumbnailRowCount; ++k) {
        TGLPage& row = *thumbnailRows_[k];
        const int page = p - 7 + k;
        row.RequestTextures(textures_, page, false, 1.0);
        row.visible = page >= 1 && page <= pageCount_;
    }
    Fire("thumbs", p);
}

void BookViewModel::GoToPage(int p, bool scroll, bool force)
{
    if (!Attached())
        return;
    if (DebugEnabled()) {
        std::string list;
        for (auto& row : pageRows_)
            list += std::to_string(row->page) + ", ";
        DebugLogFmt("pages list: %s", list.c_str());
    }
    // Pending events are not processed here: a texture delivery or tick that runs inside a
    // layout would see rows half re-assigned.
    // The page asked for is the current one now, whatever an earlier scroll brought into view.
    detectWhenSettled_ = false;
    const int cur = GetCurrentPage();
    if (!force && (p == cur || p < FirstAllowedPage() || p > pageCount_))
        return;

    const double before = (RowHeight(0) + kRowGap) + (RowHeight(1) + kRowGap);
    LayoutRows(p, force);
    scrollPosition_.SetDuration(150);
    scrollPosition_.SetEasing(0);

    bool found = false;
    double acc = 0;
    for (int k = 0; k < kPageRowCount; ++k) {
        acc += RowHeight(k) + kRowGap;
        if (pageRows_[k]->page == cur) {
            // The row that showed the old current page stays where it was on screen.
            ShiftScrollY(-(acc - before));
            found = true;
            break;
        }
    }
    Fire("page", p);
    if (scroll) {
        if (!found) {
            double all = 0;
            for (int k = 0; k < kPageRowCount; ++k)
                all += RowHeight(k) + kRowGap;
            JumpScrollTo(scrollPosition_.TargetX(), p > cur ? 0.0 : -all);
        }
        ScrollToCurrentRow();
    }
    TryFirstPageFit();
}

void BookViewModel::ScrollToCurrentRow()
{
    if (!Attached())
        return;
    scrollPosition_.SetTargetY(-(RowHeight(0) + kRowGap));
    scrollPosition_.SetTargetX(0);
    // The opening's slide starts its clock with the opening: the window's thread lays out and
    // paints the reading screen before its first tick, and a slide timed from that tick would
    // still move the page after the page shows sharp.
    if (unpaintedOpening_)
        scrollPosition_.StartClockNow();
    Repaint();
}

void BookViewModel::DetectCurrentPage(bool scroll)
{
    if (!Attached())
        return;
    detectWhenSettled_ = false;
    const double y = scrollPosition_.TargetY();
    int a = -1;
    double visibleA = 0;
    double top = 0;
    for (int k = 0; k < kPageRowCount; ++k) {
        const double h = RowHeight(k);
        if (a < 0) {
            if (top + h + y - 10 > 0) {
                a = k;
                visibleA = top + h + y - 10;
            }
        } else if (top + y - 10 > 0) {
            const double visibleB = viewHeight_ / zoom_ - (top + y - 10);
            const int winner = visibleB > visibleA ? pageRows_[k]->page : pageRows_[a]->page;
            DebugLogFmt("go (det) %d", winner);
            GoToPage(winner, scroll, false);
            return;
        }
        top += h + kRowGap;
    }
}

void BookViewModel::SettleCurrentPage()
{
    if (detectWhenSettled_)
        DetectCurrentPage(false);
}

void BookViewModel::NextPage()
{
    if (!Attached())
        return;
    SettleCurrentPage();
    const int cur = GetCurrentPage();
    if (cur < pageCount_)
        GoToPage(cur + pagesPerRow_, true, false);
}

void BookViewModel::PreviousPage()
{
    if (!Attached())
        return;
    SettleCurrentPage();
    const int cur = GetCurrentPage();
    if (cur > FirstAllowedPage())
        GoToPage(cur - pagesPerRow_, true, false);
}

void BookViewModel::ShiftScrollY(double delta)
{
    if (delta == 0)
        return;
    const double target = scrollPosition_.TargetY();
    const double current = scrollPosition_.Y();
    scrollPosition_.SetPaused(true);
    if (current == target) {
        scrollPosition_.SetTargetY(target + delta);
        scrollPosition_.JumpToTargets();
    } else {
        // A scroll on its way keeps moving, shifted as a whole.
        // (Current first: setting the target restarts the motion from the current value.)
        scrollPosition_.SetCurrentY(current + delta);
        scrollPosition_.SetTargetY(target + delta);
    }
    scrollPosition_.SetPaused(false);
}

void BookViewModel::JumpScrollTo(double x, double y)
{
    scrollPosition_.SetPaused(true);
    scrollPosition_.SetTargetX(x);
    scrollPosition_.SetTargetY(y);
    scrollPosition_.JumpToTargets();
    scrollPosition_.SetPaused(false);
}

void BookViewModel::Repaint() const
{
    if (onRepaint_)
        onRepaint_();
}

void BookViewModel::Fire(const char* name, double value) const
{
    if (onViewEvent_)
        onViewEvent_(name, value);
}

bool BookViewModel::EveryCurrentPageHas(const std::function<bool(const ViewTextureState&)>& holds) const
{
    if (!Attached())
        return false;
    const TGLPage& row = *pageRows_[1];
    bool any = false;
    for (const TGlObject* q : {&row.left, &row.right}) {
        if (!q->visible || q->page < 1 || q->page > pageCount_)
            continue;
        if (!q->texture || !holds(textures_.State(q->texture)))
            return false;
        any = true;
    }
    return any;
}

bool BookViewModel::CurrentRowSizeKnown() const
{
    return EveryCurrentPageHas([](const ViewTextureState& state) { return state.pageWidth > 0; });
}

bool BookViewModel::CurrentRowSharp() const
{
    return !firstPageFitPending_ &&
        EveryCurrentPageHas([](const ViewTextureState& state) { return state.textureName != 0; });
}

std::pair<int, int> BookViewModel::AnyKnownPageSize() const
{
    if (!Attached())
        return {0, 0};
    std::vector<const TGLPage*> rows {pageRows_[1].get()};
    for (const auto* list : {&pageRows_, &thumbnailRows_})
        for (const auto& row : *list)
            rows.push_back(row.get());
    for (const TGLPage* row : rows)
        for (const TGlObject* q : {&row->left, &row->right}) {
            if (!q->texture || q->page < 1 || q->page > pageCount_)
                continue;
            const ViewTextureState s = textures_.State(q->texture);
            if (s.pageWidth > 0 && s.pageHeight > 0)
                return {s.pageWidth, s.pageHeight};
        }
    return {0, 0};
}

void BookViewModel::TryFirstPageFit()
{
    if (!firstPageFitPending_)
        return;
    if (CurrentRowSizeKnown()) {
        firstPageFitPending_ = false;
        FitHeight();
    } else {
        // The opening row's own pack may be missing for a long while: fit as soon as any page's
        // size is known (a cached thumbnail's header, the first page rendered), taking the
        // opening row's pages to have that size.
        const auto [width, height] = AnyKnownPageSize();
        if (width <= 0)
            return;
        firstPageFitPending_ = false;
        const double share = pagesPerRow_ == 2 ? 0.5 : 1.0;
        FitHeightTo(share * rowWidth_ * height / width);
    }
    // The opening's fit is one step, not a zoom gesture still under way: the rows ask for their
    // fitted textures at once rather than after the settle time, before the render thread picks
    // the unfitted ones. (This is the last step of a layout or of a texture delivery.)
    if (onSettleZoomNow_)
        onSettleZoomNow_();
}

void BookViewModel::TextureReady()
{
    TryFirstPageFit();
    Repaint();
}

}  // namespace quillby
