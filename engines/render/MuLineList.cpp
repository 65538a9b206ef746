#include "engines/render/MuLineList.h"

#include "engines/render/MuHandles.h"
#include "engines/render/MuTry.h"

namespace quillby {

namespace {

using FillText = decltype(fz_device::fill_text);
using BeginGroup = decltype(fz_device::begin_group);
using EndGroup = decltype(fz_device::end_group);

// The list device's own entries, which the splitting ones below hand on to. MuPDF calls the
// entries without a word of ours, so what they need is kept for the thread that builds a list.
struct Splitting {
    FillText fillText = nullptr;
    BeginGroup beginGroup = nullptr;
    EndGroup endGroup = nullptr;
    // Inside a group (a knockout group, for one) every fill is one object of the group: the text
    // is handed on whole there.
    int groups = 0;
};
thread_local Splitting* t_splitting = nullptr;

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
    if (splitting->groups > 0 || !HasSeveralLines(text)) {
        splitting->fillText(ctx, dev, text, ctm, colourspace, colour, alpha, params);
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
                    splitting->fillText(ctx, dev, line, ctm, colourspace, colour, alpha, params);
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
            splitting->fillText(ctx, dev, line, ctm, colourspace, colour, alpha, params);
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
    splitting->beginGroup(ctx, dev, area, colourspace, isolated, knockout, blendmode, alpha);
    ++splitting->groups;
}

void EndCountedGroup(fz_context* ctx, fz_device* dev)
{
    Splitting* splitting = t_splitting;
    --splitting->groups;
    splitting->endGroup(ctx, dev);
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
    const SplittingScope scope(splitting);
    fz_device* device = nullptr;
    auto build = [&] {
        list_ = fz_new_display_list(ctx_, fz_bound_page(ctx_, page));
        device = fz_new_list_device(ctx_, list_);
        splitting.fillText = device->fill_text;
        splitting.beginGroup = device->begin_group;
        splitting.endGroup = device->end_group;
        device->fill_text = FillLines;
        device->begin_group = BeginCountedGroup;
        device->end_group = EndCountedGroup;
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
