#include "engines/render/MuLineList.h"

#include "engines/render/MuHandles.h"
#include "engines/render/MuTry.h"

#include <algorithm>

namespace quillby {

namespace {

// The list device's own entries, which the ones below hand on to. MuPDF calls the entries without
// a word of ours, so what they need is kept for the thread that builds a list.
struct Splitting {
    fz_device list {};  // the list device's entries as it made them
    BandMarks* marks = nullptr;
    // Inside a group (a knockout group, for one) every fill is one object of the group: the text
    // is handed on whole there.
    int groups = 0;
    // Inside a tiling the marks are the tile's, in the tile's space: the tiled area counts.
    int tiles = 0;
};
thread_local Splitting* t_splitting = nullptr;

// Runs `add` on the page's marks outside a tiling; a mark that cannot be kept (memory) leaves the
// page uncut. Called from MuPDF's C code: nothing is thrown through it.
template <class Add>
void Mark(Add&& add)
{
    Splitting* splitting = t_splitting;
    if (splitting->tiles > 0)
        return;
    try {
        add(*splitting->marks);
    } catch (...) {
        splitting->marks->AddUnknown();
    }
}

// The text's glyph origins in page space, grown by two of its largest ems, and that em.
void MarkText(const fz_text* text, fz_matrix ctm)
{
    fz_rect bounds = fz_empty_rect;
    float size = 0;
    for (const fz_text_span* span = text->head; span != nullptr; span = span->next) {
        fz_matrix trm = span->trm;
        trm.e = trm.f = 0;
        size = std::max(size, fz_matrix_expansion(fz_concat(trm, ctm)));
        for (int i = 0; i < span->len; ++i)
            bounds = fz_include_point_in_rect(bounds, fz_transform_point_xy(span->items[i].x, span->items[i].y, ctm));
    }
    Mark([&](BandMarks& marks) { marks.AddText(fz_expand_rect(bounds, 2 * size), size); });
}

// Whether a path is made of horizontal and vertical lines only, as rectangles are. A band's edge
// cuts such a path's edges where they are vertical, at the same place in every band: page
// backgrounds, rules, table lines, frames and rectangular clips need no band of their own.
struct Straightness {
    float x = 0, y = 0;  // the current point
    float startX = 0, startY = 0;  // where the current subpath began
    bool straight = true;
};

void MoveTo(fz_context*, void* arg, float x, float y)
{
    auto* s = static_cast<Straightness*>(arg);
    s->x = s->startX = x;
    s->y = s->startY = y;
}

void LineTo(fz_context*, void* arg, float x, float y)
{
    auto* s = static_cast<Straightness*>(arg);
    s->straight = s->straight && (x == s->x || y == s->y);
    s->x = x;
    s->y = y;
}

void CurveTo(fz_context*, void* arg, float, float, float, float, float, float)
{
    static_cast<Straightness*>(arg)->straight = false;
}

void ClosePath(fz_context* ctx, void* arg)
{
    auto* s = static_cast<Straightness*>(arg);
    LineTo(ctx, arg, s->startX, s->startY);
}

void RectTo(fz_context* ctx, void* arg, float x0, float y0, float x1, float y1)
{
    MoveTo(ctx, arg, x0, y0);
    LineTo(ctx, arg, x1, y0);
    LineTo(ctx, arg, x1, y1);
    LineTo(ctx, arg, x0, y1);
    ClosePath(ctx, arg);
}

bool Straight(fz_context* ctx, const fz_path* path, fz_matrix ctm)
{
    // Turned a quarter at most, the page's lines stay horizontal and vertical.
    if (!((ctm.b == 0 && ctm.c == 0) || (ctm.a == 0 && ctm.d == 0)))
        return false;
    fz_path_walker walker {};
    walker.moveto = MoveTo;
    walker.lineto = LineTo;
    walker.curveto = CurveTo;
    walker.closepath = ClosePath;
    walker.rectto = RectTo;
    Straightness straightness;
    fz_walk_path(ctx, path, &walker, &straightness);
    return straightness.straight;
}

// A stroke of a straight path keeps its outline straight with square ends and mitred corners (a
// right angle's mitre is 1.41 widths long); rounded or bevelled ones add curves and slants.
bool StraightOutline(const fz_stroke_state* stroke)
{
    const auto square = [](fz_linecap cap) { return cap == FZ_LINECAP_BUTT || cap == FZ_LINECAP_SQUARE; };
    return stroke == nullptr ||
        (square(stroke->start_cap) && square(stroke->end_cap) && square(stroke->dash_cap) &&
         stroke->linejoin == FZ_LINEJOIN_MITER && stroke->miterlimit >= 1.5f);
}

// Fills, clips and strokes of straight paths are cut alike in every band.
void MarkPath(fz_context* ctx, const fz_path* path, const fz_stroke_state* stroke, fz_matrix ctm)
{
    if (StraightOutline(stroke) && Straight(ctx, path, ctm))
        return;
    const fz_rect bounds = fz_bound_path(ctx, path, stroke, ctm);
    Mark([&](BandMarks& marks) { marks.AddShape(bounds); });
}

void MarkImage(const fz_image* image, fz_matrix ctm)
{
    Mark([&](BandMarks& marks) { marks.AddImage(image, image->w, image->h, ctm); });
}

// More than one horizontal line: a glyph of a horizontal span on another baseline than the
// first glyph.
bool HasSeveralLines(const fz_text* text)
{
    if (text->head == nullptr)
        return false;
    const float first = text->head->items != nullptr && text->head->len > 0 ? text->head->items[0].y : 0;
    for (const fz_text_span* span = text->head; span != nullptr; span = span->next) {
        if (span->wmode != 0)
            return false;
        for (int i = 0; i < span->len; ++i)
            if (span->items[i].y != first)
                return true;
    }
    return false;
}

// Plain C calls only between the fz_try and its end: MuPDF's errors leave by longjmp.
void FillLines(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm, fz_colorspace* colourspace,
               const float* colour, float alpha, fz_color_params params)
{
    Splitting* splitting = t_splitting;
    MarkText(text, ctm);
    if (splitting->groups > 0 || !HasSeveralLines(text)) {
        splitting->list.fill_text(ctx, dev, text, ctm, colourspace, colour, alpha, params);
        return;
    }
    fz_text* line = nullptr;
    fz_var(line);
    fz_try(ctx)
    {
        float baseline = 0;
        for (const fz_text_span* span = text->head; span != nullptr; span = span->next) {
            for (int i = 0; i < span->len; ++i) {
                const fz_text_item& item = span->items[i];
                if (line != nullptr && item.y != baseline) {
                    splitting->list.fill_text(ctx, dev, line, ctm, colourspace, colour, alpha, params);
                    fz_drop_text(ctx, line);
                    line = nullptr;
                }
                if (line == nullptr) {
                    line = fz_new_text(ctx);
                    baseline = item.y;
                }
                fz_matrix trm = span->trm;
                trm.e = item.x;
                trm.f = item.y;
                fz_show_glyph(ctx, line, span->font, trm, item.gid, item.ucs, span->wmode, span->bidi_level,
                              static_cast<fz_bidi_direction>(span->markup_dir),
                              static_cast<fz_text_language>(span->language));
            }
        }
        if (line != nullptr)
            splitting->list.fill_text(ctx, dev, line, ctm, colourspace, colour, alpha, params);
    }
    fz_always(ctx)
    {
        fz_drop_text(ctx, line);
    }
    fz_catch(ctx)
    {
        fz_rethrow(ctx);
    }
}

void BeginCountedGroup(fz_context* ctx, fz_device* dev, fz_rect area, fz_colorspace* colourspace, int isolated,
                       int knockout, int blendmode, float alpha)
{
    Splitting* splitting = t_splitting;
    splitting->list.begin_group(ctx, dev, area, colourspace, isolated, knockout, blendmode, alpha);
    ++splitting->groups;
}

void EndCountedGroup(fz_context* ctx, fz_device* dev)
{
    Splitting* splitting = t_splitting;
    --splitting->groups;
    splitting->list.end_group(ctx, dev);
}

// The entries below keep the marks a band must not cut and hand on to the list device's own.

void FillPath(fz_context* ctx, fz_device* dev, const fz_path* path, int evenOdd, fz_matrix ctm,
              fz_colorspace* colourspace, const float* colour, float alpha, fz_color_params params)
{
    MarkPath(ctx, path, nullptr, ctm);
    t_splitting->list.fill_path(ctx, dev, path, evenOdd, ctm, colourspace, colour, alpha, params);
}

void StrokePath(fz_context* ctx, fz_device* dev, const fz_path* path, const fz_stroke_state* stroke, fz_matrix ctm,
                fz_colorspace* colourspace, const float* colour, float alpha, fz_color_params params)
{
    MarkPath(ctx, path, stroke, ctm);
    t_splitting->list.stroke_path(ctx, dev, path, stroke, ctm, colourspace, colour, alpha, params);
}

void ClipPath(fz_context* ctx, fz_device* dev, const fz_path* path, int evenOdd, fz_matrix ctm, fz_rect scissor)
{
    MarkPath(ctx, path, nullptr, ctm);
    t_splitting->list.clip_path(ctx, dev, path, evenOdd, ctm, scissor);
}

void ClipStrokePath(fz_context* ctx, fz_device* dev, const fz_path* path, const fz_stroke_state* stroke, fz_matrix ctm,
                    fz_rect scissor)
{
    MarkPath(ctx, path, stroke, ctm);
    t_splitting->list.clip_stroke_path(ctx, dev, path, stroke, ctm, scissor);
}

void StrokeText(fz_context* ctx, fz_device* dev, const fz_text* text, const fz_stroke_state* stroke, fz_matrix ctm,
                fz_colorspace* colourspace, const float* colour, float alpha, fz_color_params params)
{
    MarkText(text, ctm);
    t_splitting->list.stroke_text(ctx, dev, text, stroke, ctm, colourspace, colour, alpha, params);
}

void ClipText(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm, fz_rect scissor)
{
    MarkText(text, ctm);
    t_splitting->list.clip_text(ctx, dev, text, ctm, scissor);
}

void ClipStrokeText(fz_context* ctx, fz_device* dev, const fz_text* text, const fz_stroke_state* stroke, fz_matrix ctm,
                    fz_rect scissor)
{
    MarkText(text, ctm);
    t_splitting->list.clip_stroke_text(ctx, dev, text, stroke, ctm, scissor);
}

void FillShade(fz_context* ctx, fz_device* dev, fz_shade* shade, fz_matrix ctm, float alpha, fz_color_params params)
{
    const fz_rect bounds = fz_bound_shade(ctx, shade, ctm);
    Mark([&](BandMarks& marks) { marks.AddShape(bounds); });
    t_splitting->list.fill_shade(ctx, dev, shade, ctm, alpha, params);
}

void FillImage(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm, float alpha, fz_color_params params)
{
    MarkImage(image, ctm);
    t_splitting->list.fill_image(ctx, dev, image, ctm, alpha, params);
}

void FillImageMask(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm, fz_colorspace* colourspace,
                   const float* colour, float alpha, fz_color_params params)
{
    MarkImage(image, ctm);
    t_splitting->list.fill_image_mask(ctx, dev, image, ctm, colourspace, colour, alpha, params);
}

void ClipImageMask(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm, fz_rect scissor)
{
    MarkImage(image, ctm);
    t_splitting->list.clip_image_mask(ctx, dev, image, ctm, scissor);
}

int BeginTile(fz_context* ctx, fz_device* dev, fz_rect area, fz_rect view, float xstep, float ystep, fz_matrix ctm,
              int id)
{
    Mark([&](BandMarks& marks) { marks.AddShape(area); });
    ++t_splitting->tiles;
    return t_splitting->list.begin_tile(ctx, dev, area, view, xstep, ystep, ctm, id);
}

void EndTile(fz_context* ctx, fz_device* dev)
{
    --t_splitting->tiles;
    t_splitting->list.end_tile(ctx, dev);
}

// Sets the thread's splitting state for the time the page is run into the list.
class SplittingScope {
public:
    explicit SplittingScope(Splitting& splitting) : previous_(t_splitting) { t_splitting = &splitting; }
    ~SplittingScope() { t_splitting = previous_; }
    SplittingScope(const SplittingScope&) = delete;
    SplittingScope& operator=(const SplittingScope&) = delete;

private:
    Splitting* previous_;
};

}  // namespace

MuLineList::MuLineList(fz_context* ctx, fz_page* page) : ctx_(ctx)
{
    Splitting splitting;
    splitting.marks = &marks_;
    const SplittingScope scope(splitting);
    fz_device* device = nullptr;
    auto build = [&] {
        list_ = fz_new_display_list(ctx_, fz_bound_page(ctx_, page));
        device = fz_new_list_device(ctx_, list_);
        splitting.list = *device;
        device->fill_path = FillPath;
        device->stroke_path = StrokePath;
        device->clip_path = ClipPath;
        device->clip_stroke_path = ClipStrokePath;
        device->fill_text = FillLines;
        device->stroke_text = StrokeText;
        device->clip_text = ClipText;
        device->clip_stroke_text = ClipStrokeText;
        device->fill_shade = FillShade;
        device->fill_image = FillImage;
        device->fill_image_mask = FillImageMask;
        device->clip_image_mask = ClipImageMask;
        device->begin_group = BeginCountedGroup;
        device->end_group = EndCountedGroup;
        device->begin_tile = BeginTile;
        device->end_tile = EndTile;
        fz_run_page(ctx_, page, device, fz_identity, nullptr);
        fz_close_device(ctx_, device);
    };
    const bool built = TryMu(ctx_, build);
    fz_drop_device(ctx_, device);
    if (!built) {
        const MuError error(fz_caught_message(ctx_));
        fz_drop_display_list(ctx_, list_);
        throw error;
    }
}

MuLineList::~MuLineList()
{
    fz_drop_display_list(ctx_, list_);
}

}  // namespace quillby
