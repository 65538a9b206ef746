/*
 * Draws a page into a grey pixmap only while every mark would give the same pixels in RGB. Each
 * fill or stroke is first checked: its colour is converted to RGB and to grey, and text is also
 * checked for Type 3 glyphs. A mark that passes goes on to the target draw device. The first mark
 * that fails, and every image, shading, mask, group or tile, sets the shared abort flag through
 * Stop. After that each callback returns without handing anything on. Clips, layers and flags
 * carry no colour and go on until the stop.
 */
#include "engines/render/MuGreyDevice.h"

#include <mupdf/fitz.h>

namespace quillby {

namespace {

// `base` comes first, so the fz_device* that MuPDF passes to each callback can be cast back to
// this struct.
struct GreyCheckDevice {
    fz_device base;
    fz_device* target;
    // Points at the run's cookie abort field. Setting it stops this device and the run that reads
    // the cookie.
    int* abort;
};

fz_device* Target(fz_device* dev)
{
    return reinterpret_cast<GreyCheckDevice*>(dev)->target;
}

bool Stopped(fz_device* dev)
{
    return *reinterpret_cast<GreyCheckDevice*>(dev)->abort != 0;
}

void Stop(fz_device* dev)
{
    *reinterpret_cast<GreyCheckDevice*>(dev)->abort = 1;
}

// The draw device paints a colour as its conversion to the pixmap's colour space: the same grey
// in a grey pixmap and in an RGB one when the conversions give one value, exactly, for all three.
bool PaintsOneGrey(fz_context* ctx, fz_colorspace* colourspace, const float* colour, fz_color_params params)
{
    // A mark with no colour or colour space cannot be checked, so it counts as not grey and stops
    // the run.
    if (colourspace == nullptr || colour == nullptr)
        return false;
    // Zeroed so unused channels never hold stale values.
    float rgb[FZ_MAX_COLORS] = {};
    float grey[FZ_MAX_COLORS] = {};
    fz_convert_color(ctx, colourspace, colour, fz_device_rgb(ctx), rgb, nullptr, params);
    fz_convert_color(ctx, colourspace, colour, fz_device_gray(ctx), grey, nullptr, params);
    // Exact float equality. DeviceGray 0.5 converts to RGB (0.5, 0.5, 0.5) and to grey 0.5, so it
    // passes. Pure red converts to RGB (1, 0, 0) and to a grey that differs from 1, so it fails.
    return rgb[0] == grey[0] && rgb[1] == grey[0] && rgb[2] == grey[0];
}

// Type 3 glyphs are drawn from content of their own, which may set colours.
bool GlyphsWithoutColours(fz_context* ctx, const fz_text* text)
{
    // A font with Type 3 procedures is a Type 3 font, and each glyph runs its own content.
    for (const fz_text_span* span = text->head; span != nullptr; span = span->next)
        if (fz_font_t3_procs(ctx, span->font) != nullptr)
            return false;
    return true;
}

// True when the mark may be handed on; stops the run otherwise.
bool Grey(fz_context* ctx, fz_device* dev, fz_colorspace* colourspace, const float* colour, fz_color_params params)
{
    // After a stop, later marks are dropped without converting their colours.
    if (Stopped(dev))
        return false;
    if (PaintsOneGrey(ctx, colourspace, colour, params))
        return true;
    Stop(dev);
    return false;
}

// The same for text, whose glyphs must have no colours of their own either.
bool GreyText(fz_context* ctx, fz_device* dev, const fz_text* text, fz_colorspace* colourspace, const float* colour,
              fz_color_params params)
{
    // A Type 3 font stops the run even when the text colour is grey; Grey then finds the device
    // stopped and returns false.
    if (!Stopped(dev) && !GlyphsWithoutColours(ctx, text))
        Stop(dev);
    return Grey(ctx, dev, colourspace, colour, params);
}

void FillPath(fz_context* ctx, fz_device* dev, const fz_path* path, int evenOdd, fz_matrix ctm,
              fz_colorspace* colourspace, const float* colour, float alpha, fz_color_params params)
{
    // Alpha and the colour params are handed on unchanged; only the colour decides.
    if (Grey(ctx, dev, colourspace, colour, params))
        fz_fill_path(ctx, Target(dev), path, evenOdd, ctm, colourspace, colour, alpha, params);
}

void StrokePath(fz_context* ctx, fz_device* dev, const fz_path* path, const fz_stroke_state* stroke, fz_matrix ctm,
                fz_colorspace* colourspace, const float* colour, float alpha, fz_color_params params)
{
    if (Grey(ctx, dev, colourspace, colour, params))
        fz_stroke_path(ctx, Target(dev), path, stroke, ctm, colourspace, colour, alpha, params);
}

void FillText(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm, fz_colorspace* colourspace,
              const float* colour, float alpha, fz_color_params params)
{
    if (GreyText(ctx, dev, text, colourspace, colour, params))
        fz_fill_text(ctx, Target(dev), text, ctm, colourspace, colour, alpha, params);
}

void StrokeText(fz_context* ctx, fz_device* dev, const fz_text* text, const fz_stroke_state* stroke, fz_matrix ctm,
                fz_colorspace* colourspace, const float* colour, float alpha, fz_color_params params)
{
    if (GreyText(ctx, dev, text, colourspace, colour, params))
        fz_stroke_text(ctx, Target(dev), text, stroke, ctm, colourspace, colour, alpha, params);
}

void FillImageMask(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm, fz_colorspace* colourspace,
                   const float* colour, float alpha, fz_color_params params)
{
    if (Grey(ctx, dev, colourspace, colour, params))
        fz_fill_image_mask(ctx, Target(dev), image, ctm, colourspace, colour, alpha, params);
}

// Clips take no colour: a clip by text uses only its glyphs' shapes, whatever their font.
void ClipPath(fz_context* ctx, fz_device* dev, const fz_path* path, int evenOdd, fz_matrix ctm, fz_rect scissor)
{
    // A clip changes no colour, so it goes on as long as the device has not stopped.
    if (!Stopped(dev))
        fz_clip_path(ctx, Target(dev), path, evenOdd, ctm, scissor);
}

void ClipStrokePath(fz_context* ctx, fz_device* dev, const fz_path* path, const fz_stroke_state* stroke, fz_matrix ctm,
                    fz_rect scissor)
{
    if (!Stopped(dev))
        fz_clip_stroke_path(ctx, Target(dev), path, stroke, ctm, scissor);
}

void ClipText(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm, fz_rect scissor)
{
    if (!Stopped(dev))
        fz_clip_text(ctx, Target(dev), text, ctm, scissor);
}

void ClipStrokeText(fz_context* ctx, fz_device* dev, const fz_text* text, const fz_stroke_state* stroke, fz_matrix ctm,
                    fz_rect scissor)
{
    if (!Stopped(dev))
        fz_clip_stroke_text(ctx, Target(dev), text, stroke, ctm, scissor);
}

void IgnoreText(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm)
{
    if (!Stopped(dev))
        fz_ignore_text(ctx, Target(dev), text, ctm);
}

void ClipImageMask(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm, fz_rect scissor)
{
    if (!Stopped(dev))
        fz_clip_image_mask(ctx, Target(dev), image, ctm, scissor);
}

void PopClip(fz_context* ctx, fz_device* dev)
{
    // Pops go on only before the stop, as the pushes after the stop were not handed on either.
    if (!Stopped(dev))
        fz_pop_clip(ctx, Target(dev));
}

// Images, shadings, soft masks, groups and tilings mix or convert colours of their own.
void FillShade(fz_context*, fz_device* dev, fz_shade*, fz_matrix, float, fz_color_params)
{
    // A shading mixes colours across its area, so no single grey can be checked.
    Stop(dev);
}

void FillImage(fz_context*, fz_device* dev, fz_image*, fz_matrix, float, fz_color_params)
{
    Stop(dev);
}

void BeginMask(fz_context*, fz_device* dev, fz_rect, int, fz_colorspace*, const float*, fz_color_params)
{
    Stop(dev);
}

void BeginGroup(fz_context*, fz_device* dev, fz_rect, fz_colorspace*, int, int, int, float)
{
    Stop(dev);
}

int BeginTile(fz_context*, fz_device* dev, fz_rect, fz_rect, float, float, fz_matrix, int)
{
    Stop(dev);
    // The device has already stopped, so the tile's content marks are all dropped.
    return 0;
}

void RenderFlags(fz_context* ctx, fz_device* dev, int set, int clear)
{
    // Flags go on so the target draws with the same settings it would get without this device.
    if (!Stopped(dev))
        fz_render_flags(ctx, Target(dev), set, clear);
}

// A page or file may put colour spaces of its own in place of the device ones, and colours are
// converted through those: only the device ones are known to keep a grey one grey.
void SetDefaultColourspaces(fz_context* ctx, fz_device* dev, fz_default_colorspaces* defaults)
{
    if (Stopped(dev))
        return;
    // Compared by pointer: any replacement space, or any output intent, may turn a grey into a
    // tinted colour.
    if (fz_default_gray(ctx, defaults) != fz_device_gray(ctx) || fz_default_rgb(ctx, defaults) != fz_device_rgb(ctx) ||
        fz_default_cmyk(ctx, defaults) != fz_device_cmyk(ctx) || fz_default_output_intent(ctx, defaults) != nullptr) {
        Stop(dev);
        return;
    }
    // Handed on so the target converts through these same defaults.
    fz_set_default_colorspaces(ctx, Target(dev), defaults);
}

void BeginLayer(fz_context* ctx, fz_device* dev, const char* name)
{
    if (!Stopped(dev))
        fz_begin_layer(ctx, Target(dev), name);
}

void EndLayer(fz_context* ctx, fz_device* dev)
{
    if (!Stopped(dev))
        fz_end_layer(ctx, Target(dev));
}

void CloseDevice(fz_context* ctx, fz_device* dev)
{
    // Once stopped, the target is not closed here.
    if (!Stopped(dev))
        fz_close_device(ctx, Target(dev));
}

}  // namespace

fz_device* NewGreyCheckDevice(fz_context* ctx, fz_device* target, int* abort)
{
    // Allocates the struct with `base` at its start, as the casts in the helpers need.
    GreyCheckDevice* device = fz_new_derived_device(ctx, GreyCheckDevice);
    device->target = target;
    device->abort = abort;
    // The interpreter sees the target's hints and flags, so the page runs as it would straight
    // into the target.
    device->base.hints = target->hints;
    device->base.flags = target->flags;
    // Each callback set here either checks the mark, forwards it or stops the run.
    device->base.close_device = CloseDevice;
    device->base.fill_path = FillPath;
    device->base.stroke_path = StrokePath;
    device->base.clip_path = ClipPath;
    device->base.clip_stroke_path = ClipStrokePath;
    device->base.fill_text = FillText;
    device->base.stroke_text = StrokeText;
    device->base.clip_text = ClipText;
    device->base.clip_stroke_text = ClipStrokeText;
    device->base.ignore_text = IgnoreText;
    device->base.fill_shade = FillShade;
    device->base.fill_image = FillImage;
    device->base.fill_image_mask = FillImageMask;
    device->base.clip_image_mask = ClipImageMask;
    device->base.pop_clip = PopClip;
    device->base.begin_mask = BeginMask;
    device->base.begin_group = BeginGroup;
    device->base.begin_tile = BeginTile;
    device->base.render_flags = RenderFlags;
    device->base.set_default_colorspaces = SetDefaultColourspaces;
    device->base.begin_layer = BeginLayer;
    device->base.end_layer = EndLayer;
    return &device->base;
}

}  // namespace quillby
