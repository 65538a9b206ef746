#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engines/textures/Bitmap32.h"

namespace quillby {

// Page colour modes: 0 day (as rendered), 1 night, anything else sepia.
enum ColourMode : int { kDayColours = 0, kNightColours = 1, kSepiaColours = 2 };

// Night: the first three bytes of every pixel become 255 - value; alpha stays.
void ApplyNightColours(Bitmap32& bitmap);
// Sepia: L = 0.2126 b2 + 0.7152 b1 + 0.0722 b0; b0, b1, b2 = round(L * 245 / 255),
// round(L * 239 / 255), round(L * 220 / 255), halves to even; alpha stays.
void ApplySepia(Bitmap32& bitmap);
// The filter of a colour mode: none for 0, night for 1, sepia otherwise.
void ApplyColourMode(Bitmap32& bitmap, int colourMode);
// The same for a texture bitmap holding a page in its top-left pageWidth x pageHeight: the page
// is filtered and everything outside it becomes white in the mode's colours (white for day),
// whatever it held. For a texture that was white outside the page this gives exactly the pixels
// of ApplyColourMode, without filtering the padding pixel by pixel. The texture's `padding`
// remembers the result: the next page of the same or a larger size in the same mode leaves the
// padding as it stands.
void ApplyColourModeToTexture(Bitmap32& texture, int pageWidth, int pageHeight, int colourMode);

// Writes `count` pixels of 3 bytes (R G B) as 4 (R G B A) with alpha 255.
void ExpandRgb(const std::uint8_t* rgb, std::uint8_t* rgba, std::size_t count);

// ApplyColourModeToTexture a band of the page's rows at a time, top to bottom, as the renderer
// finishes them: each band is filtered while its rows are still in the cache, which saves a
// second trip through memory for the whole page. The same pixels and the same `padding` result
// once every row of the page has been given and Finish called. Until then the texture's padding
// counts as unknown, so a page abandoned half way leaves nothing believed that is not so.
class TextureColourPass {
public:
    TextureColourPass(Bitmap32& texture, int pageWidth, int pageHeight, int colourMode);
    ~TextureColourPass();
    TextureColourPass(const TextureColourPass&) = delete;
    TextureColourPass& operator=(const TextureColourPass&) = delete;

    // Filters the page's rows [top, top + rows) and sets what lies right of the page in them.
    void Rows(int top, int rows);
    // The same for rows drawn elsewhere, 3 bytes a pixel (R G B), `stride` bytes apart: they are
    // written into the texture's rows [top, top + rows) opaque and filtered. The texture's rows
    // are written once and not read.
    void RgbRows(int top, int rows, const std::uint8_t* rgb, std::size_t stride);
    // The same for rows drawn in grey, 1 byte a pixel: each grey g gives the pixel that R G B
    // (g, g, g) gives.
    void GreyRows(int top, int rows, const std::uint8_t* grey, std::size_t stride);
    // Sets the rows below the page and records what the padding holds.
    void Finish();

private:
    class Filter;
    // Calls `write(y - top, row)` for each of the page's rows [top, top + rows) in the texture,
    // then sets what lies right of the page in it.
    template <class Write>
    void EachRow(int top, int rows, Write&& write);
    static void StreamedRowsDone();

    Bitmap32& texture_;
    int pageWidth_;
    int pageHeight_;
    std::unique_ptr<Filter> filter_;
    std::uint32_t white_ = 0;  // white in the mode's colours
    bool paddingHolds_ = false;
    std::vector<std::uint8_t> fill_;  // one row of that white when the padding must be written
};

}  // namespace quillby
