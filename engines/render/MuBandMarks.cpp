#include "engines/render/MuBandMarks.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

namespace quillby {

namespace {

// Glyphs up to this size in pixels are drawn from MuPDF's glyph cache (it caches up to 256),
// larger ones as paths.
constexpr float kLargestCachedGlyph = 200;

// Pixels around a mark's bounds that its drawing may still touch: anti-aliasing and grid fitting
// reach a pixel beyond the bounds' rounding.
constexpr float kSpill = 2;

// A span of rows [top, bottom) that no band edge may cut.
using Span = std::pair<double, double>;

Span Rows(fz_rect deviceBounds, float margin)
{
    return {std::floor(deviceBounds.y0 - margin), std::ceil(deviceBounds.y1 + margin)};
}

// The rows an image drawn by `device` (the unit square to the page's pixels) reaches. MuPDF
// decodes the part of an image under what it draws, grown by 4 image pixels (or as many as one
// device pixel spans, when fewer fit in one) for its scaler, then scales and grid-fits that part:
// the part is the whole image's, and the pixels the same as in one pass, when the band holds the
// image and those image pixels around it.
Span ImageRows(fz_matrix device, int width, int height)
{
    const fz_matrix toDevice =
        fz_concat(fz_scale(1.0f / static_cast<float>(width), 1.0f / static_cast<float>(height)), device);
    fz_matrix toImage {};
    if (fz_try_invert_matrix(&toImage, toDevice) != 0)
        return {-INFINITY, INFINITY};
    const float imagePixels = 4 * std::max(fz_matrix_max_expansion(toImage), 1.0f);
    return Rows(fz_transform_rect(fz_unit_rect, device), imagePixels * fz_matrix_max_expansion(toDevice) + kSpill);
}

}  // namespace

void BandMarks::AddShape(fz_rect bounds)
{
    shapes_.push_back(bounds);
}

void BandMarks::AddText(fz_rect bounds, float size)
{
    texts_.push_back({bounds, size});
}

void BandMarks::AddImage(const void* image, int width, int height, fz_matrix matrix)
{
    if (width <= 0 || height <= 0)
        return;
    images_.push_back({image, width, height, matrix});
}

std::vector<int> BandMarks::BandTops(fz_matrix ctm, int height, int bandRows) const
{
    std::vector<int> tops {0};
    if (whole_ || bandRows >= height)
        return tops;
    std::vector<Span> spans;
    for (const fz_rect& shape : shapes_)
        spans.push_back(Rows(fz_transform_rect(shape, ctm), kSpill));
    const float scale = fz_matrix_expansion(ctm);
    for (const Text& text : texts_)
        if (text.size * scale > kLargestCachedGlyph)
            spans.push_back(Rows(fz_transform_rect(text.bounds, ctm), kSpill));
    std::unordered_map<const void*, Span> images;
    for (const Image& image : images_) {
        const Span rows = ImageRows(fz_concat(image.matrix, ctm), image.width, image.height);
        const auto [at, added] = images.try_emplace(image.image, rows);
        if (!added)
            at->second = {std::min(at->second.first, rows.first), std::max(at->second.second, rows.second)};
    }
    for (const auto& [image, rows] : images)
        spans.push_back(rows);

    // No cut inside a span: merged, they leave the rows where bands may end.
    std::sort(spans.begin(), spans.end());
    std::vector<Span> merged;
    for (const Span& span : spans) {
        if (!(span.first < span.second) || span.second <= 0 || span.first >= height)
            continue;
        if (!merged.empty() && span.first < merged.back().second)
            merged.back().second = std::max(merged.back().second, span.second);
        else
            merged.push_back(span);
    }
    int top = 0;
    auto next = merged.begin();
    while (top + bandRows < height) {
        int cut = top + bandRows;
        while (next != merged.end() && next->second <= cut)
            ++next;
        if (next != merged.end() && next->first < cut) {
            // A span lies across the cut: end the band before it when that leaves it half its
            // rows at least, else after it.
            if (next->first - top >= bandRows / 2)
                cut = static_cast<int>(next->first);
            else if (next->second >= height)
                break;
            else
                cut = static_cast<int>(next->second);
        }
        tops.push_back(cut);
        top = cut;
    }
    return tops;
}

}  // namespace quillby
