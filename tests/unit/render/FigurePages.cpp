/*
 * Writes test PDF books whose pages carry a column of text and, where asked, figures meant to give
 * rendering code edges, gradients and image kinds to scale. The figures are JPEG photographs, raw
 * grey samples, RGB with a soft mask, a 1-bit stencil, 4-bit indexed samples, a shading, a tiling
 * pattern and half-transparent fills. FigureImages makes the samples once, and AddTo places them
 * in a resource dictionary shared by every page of a pack. FigureContent gives the drawing
 * operators for one of three figure layouts, which refer to those resource names. WriteFigureBook
 * splits the book into packs and has WritePack save each as its own PDF through one MuPDF context,
 * throwing only after everything is released.
 */
#include "tests/unit/render/FigurePages.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <vector>

#include <jpeglib.h>

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

namespace quillby::test {

namespace {

// A baseline JPEG of 8-bit samples, 1 (grey) or 3 (RGB) a pixel.
std::string EncodeJpeg(int width, int height, int components, const std::vector<std::uint8_t>& samples)
{
    // The product is taken in size_t so large sizes cannot overflow int before the comparison.
    if (samples.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * components)
        throw std::invalid_argument("sample count");
    jpeg_compress_struct cinfo {};
    jpeg_error_mgr jerr {};
    // With libjpeg's standard error manager a fatal error ends the process rather than throwing.
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the output itself and sets buffer and size once compression finishes.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // jpeg_set_defaults reads in_color_space, so the colour space must be set before it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 80, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * components;
    while (cinfo.next_scanline < cinfo.image_height) {
        // libjpeg's row type is non-const though it only reads the row. Each row starts at
        // next_scanline times the row's byte count.
        JSAMPROW row = const_cast<std::uint8_t*>(&samples[cinfo.next_scanline * rowBytes]);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // Frees libjpeg's buffer with free when the function returns, after the string has copied it.
    const std::unique_ptr<unsigned char, decltype(&std::free)> owned(buffer, &std::free);
    return std::string(reinterpret_cast<const char*>(buffer), size);
}

std::uint8_t Clamp(double v)
{
    // Clamps to 0 to 255 and rounds to nearest, halves away from zero. So 300 gives 255, -3 gives
    // 0 and 12.5 gives 13.
    return static_cast<std::uint8_t>(std::lround(std::fmin(255.0, std::fmax(0.0, v))));
}

// A photograph-like scene: soft light, a horizon, a round object with a sharp rim and grain, so
// scaling has edges and gradients to work on. `channel` tints the three channels apart.
double Scene(int x, int y, int width, int height, int channel, std::uint32_t& grain)
{
    // u and v run from 0 to 1 across the image, so the scene keeps its layout at any size.
    const double u = static_cast<double>(x) / width;
    const double v = static_cast<double>(y) / height;
    // Brightness rises left to right and a ripple is laid over it. The channel shifts the ripple's
    // phase, so RGB channels differ.
    double value = 60 + 150 * u * (1 - 0.4 * v) + 30 * std::sin(u * 23 + channel) * std::cos(v * 17);
    // Below 62% of the height the ground is darker and offset by channel.
    if (v > 0.62)
        value = 0.55 * value + 40 * channel;
    const double dx = u - 0.35;
    const double dy = v - 0.4;
    const double r = std::sqrt(dx * dx + dy * dy);
    // A disc of radius 0.18 in normalised units centred at (0.35, 0.4), bright at its centre and
    // dimming outward. Units are not corrected for aspect, so the disc is stretched on non-square
    // images. Between 0.18 and 0.19 lies a dark rim at 15.
    if (r < 0.18)
        value = 230 - 300 * r + 25 * channel;
    else if (r < 0.19)
        value = 15;
    // A linear congruential step that wraps modulo 2^32 in unsigned arithmetic. Its top four bits,
    // 0 to 15, minus 8 give grain from -8 to 7.
    grain = grain * 1664525u + 1013904223u;
    return value + static_cast<double>(grain >> 28) - 8;
}

// Samples are interleaved row by row. The channel value c * 2 - 2 gives -2, 0 and 2 for RGB and 0
// for grey.
std::vector<std::uint8_t> Photo(int width, int height, int components)
{
    std::vector<std::uint8_t> samples;
    samples.reserve(static_cast<std::size_t>(width) * height * components);
    // A fixed seed gives the same bytes on every run and for every call.
    std::uint32_t grain = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < components; ++c)
                samples.push_back(Clamp(Scene(x, y, width, height, components == 1 ? 0 : c * 2 - 2, grain)));
    return samples;
}

std::string Bytes(const std::vector<std::uint8_t>& v)
{
    return std::string(v.begin(), v.end());
}

// Only C calls from here: MuPDF's errors leave by longjmp.

fz_buffer* Buffer(fz_context* ctx, const std::string& bytes)
{
    // Copies the bytes into a new MuPDF buffer that the caller must drop.
    return fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

// An image XObject of the samples, stored as they are (`filter` names their encoding) or, without
// a filter, as the document is compressed.
pdf_obj* AddImage(fz_context* ctx, pdf_document* doc, int width, int height, int bitsPerComponent, pdf_obj* colourspace,
                  const char* filter, const std::string& samples)
{
    pdf_obj* dict = pdf_new_dict(ctx, doc, 8);
    pdf_dict_put(ctx, dict, PDF_NAME(Type), PDF_NAME(XObject));
    pdf_dict_put(ctx, dict, PDF_NAME(Subtype), PDF_NAME(Image));
    pdf_dict_put_int(ctx, dict, PDF_NAME(Width), width);
    pdf_dict_put_int(ctx, dict, PDF_NAME(Height), height);
    pdf_dict_put_int(ctx, dict, PDF_NAME(BitsPerComponent), bitsPerComponent);
    // pdf_dict_put_drop takes over the colourspace reference passed in. Without a colourspace the
    // image becomes a stencil mask, painted in the current fill colour.
    if (colourspace != nullptr)
        pdf_dict_put_drop(ctx, dict, PDF_NAME(ColorSpace), colourspace);
    else
        pdf_dict_put_bool(ctx, dict, PDF_NAME(ImageMask), 1);
    if (filter != nullptr)
        pdf_dict_put_name(ctx, dict, PDF_NAME(Filter), filter);
    fz_buffer* buffer = Buffer(ctx, samples);
    // The last argument says the bytes are already encoded, so a filtered image is stored as is.
    // Raw samples are compressed when the document is saved with compression on.
    pdf_obj* image = pdf_add_stream(ctx, doc, buffer, dict, filter != nullptr);
    fz_drop_buffer(ctx, buffer);
    pdf_drop_obj(ctx, dict);
    return image;
}

pdf_obj* FloatArray(fz_context* ctx, pdf_document* doc, std::initializer_list<float> values)
{
    // Returns a new array owned by the caller, which here always hands it to a put_drop call.
    pdf_obj* array = pdf_new_array(ctx, doc, static_cast<int>(values.size()));
    for (const float v : values)
        pdf_array_push_real(ctx, array, v);
    return array;
}

// A gradient from red through the width of the figure to blue.
pdf_obj* AddGradient(fz_context* ctx, pdf_document* doc)
{
    pdf_obj* function = pdf_new_dict(ctx, doc, 5);
    // A type 2 function with N 1 runs linearly from C0, red, at 0 to C1, blue, at 1.
    pdf_dict_put_int(ctx, function, PDF_NAME(FunctionType), 2);
    pdf_dict_put_drop(ctx, function, PDF_NAME(Domain), FloatArray(ctx, doc, {0, 1}));
    pdf_dict_put_drop(ctx, function, PDF_NAME(C0), FloatArray(ctx, doc, {0.85f, 0.1f, 0.1f}));
    pdf_dict_put_drop(ctx, function, PDF_NAME(C1), FloatArray(ctx, doc, {0.1f, 0.2f, 0.8f}));
    pdf_dict_put_int(ctx, function, PDF_NAME(N), 1);
    pdf_obj* shading = pdf_new_dict(ctx, doc, 5);
    // An axial shading from (320, 750) to (540, 550) in PDF units. Extend on both ends carries the
    // end colours past the axis, so the whole clip is filled.
    pdf_dict_put_int(ctx, shading, PDF_NAME(ShadingType), 2);
    pdf_dict_put(ctx, shading, PDF_NAME(ColorSpace), PDF_NAME(DeviceRGB));
    pdf_dict_put_drop(ctx, shading, PDF_NAME(Coords), FloatArray(ctx, doc, {320, 750, 540, 550}));
    pdf_dict_put_drop(ctx, shading, PDF_NAME(Function), function);
    pdf_obj* extend = pdf_new_array(ctx, doc, 2);
    pdf_array_push_bool(ctx, extend, 1);
    pdf_array_push_bool(ctx, extend, 1);
    pdf_dict_put_drop(ctx, shading, PDF_NAME(Extend), extend);
    // The document gets an indirect copy, so the local dictionary is dropped.
    pdf_obj* added = pdf_add_object(ctx, doc, shading);
    pdf_drop_obj(ctx, shading);
    return added;
}

// Orange and blue checks, 12 points a tile.
pdf_obj* AddPattern(fz_context* ctx, pdf_document* doc)
{
    pdf_obj* dict = pdf_new_dict(ctx, doc, 8);
    pdf_dict_put(ctx, dict, PDF_NAME(Type), PDF_NAME(Pattern));
    // A coloured tiling pattern with a 12 x 12 cell: orange bottom-left, blue top-right, grey
    // top-left. The fourth quarter is left unpainted, so whatever lies under it shows.
    pdf_dict_put_int(ctx, dict, PDF_NAME(PatternType), 1);
    pdf_dict_put_int(ctx, dict, PDF_NAME(PaintType), 1);
    pdf_dict_put_int(ctx, dict, PDF_NAME(TilingType), 1);
    pdf_dict_put_drop(ctx, dict, PDF_NAME(BBox), FloatArray(ctx, doc, {0, 0, 12, 12}));
    pdf_dict_put_real(ctx, dict, PDF_NAME(XStep), 12);
    pdf_dict_put_real(ctx, dict, PDF_NAME(YStep), 12);
    // The cell uses only colour and rectangle operators, so its resource dictionary stays empty.
    pdf_dict_put_dict(ctx, dict, PDF_NAME(Resources), 0);
    fz_buffer* content = Buffer(ctx, "0.9 0.6 0.1 rg 0 0 6 6 re f 0.1 0.4 0.8 rg 6 6 6 6 re f 0.5 g 0 6 6 6 re f");
    pdf_obj* pattern = pdf_add_stream(ctx, doc, content, dict, 0);
    fz_drop_buffer(ctx, content);
    pdf_drop_obj(ctx, dict);
    return pattern;
}

// Its parameters are doubles, so int literals such as the 0s in Picture are converted before they
// reach the %f conversions in snprintf.
char* Format(char* out, std::size_t size, const char* format, double a, double b, double c, double d, double e,
             double f)
{
    std::snprintf(out, size, format, a, b, c, d, e, f);
    return out;
}

}  // namespace

FigureImages::FigureImages()
{
    // Three JPEGs: two grey photographs at 800 x 600 and 240 x 180, and one RGB photograph at 600
    // x 400.
    greyPhoto_ = EncodeJpeg(800, 600, 1, Photo(800, 600, 1));
    smallGreyPhoto_ = EncodeJpeg(240, 180, 1, Photo(240, 180, 1));
    colourPhoto_ = EncodeJpeg(600, 400, 3, Photo(600, 400, 3));

    // Bars of a chart on white, a pixel a bar's step.
    std::vector<std::uint8_t> chart(32 * 24, 255);
    // Six bars, 3 pixels wide and 5 apart. Bar b stands 3(b + 1) rows tall on row 22, in grey 40 +
    // 35b, from 40 up to 215.
    for (int bar = 0; bar < 6; ++bar)
        for (int y = 22 - 3 * (bar + 1); y < 22; ++y)
            for (int x = 3 + bar * 5; x < 6 + bar * 5; ++x)
                chart[static_cast<std::size_t>(y * 32 + x)] = static_cast<std::uint8_t>(40 + bar * 35);
    // A black baseline across x 1 to 30 of row 22.
    for (int x = 1; x < 31; ++x)
        chart[static_cast<std::size_t>(22 * 32 + x)] = 0;
    chart_ = Bytes(chart);

    // A red ring with a bar through it, its edges soft in the alpha.
    std::vector<std::uint8_t> logo;
    std::vector<std::uint8_t> alpha;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 240; ++x) {
            // Distance from (80, 60) with x squeezed by 1.2, so the ring is an ellipse wider than
            // tall.
            const double r = std::hypot((x - 80) / 1.2, y - 60.0);
            const double ring = 12 - std::fabs(r - 38);
            const double bar = std::fmin(8 - std::fabs(y - 60.0), (236 - x) / 2.0);
            // Cover is full within 10 pixels of radius 38 and falls to 0 at 12, a 2-pixel soft
            // edge. The bar counts only right of x 100 and fades out toward x 236.
            const double cover = std::fmax(0.0, std::fmin(1.0, std::fmax(ring, x > 100 ? bar : -1) / 2));
            // Colour is red throughout, with green rising from 10 to 29 across the width. The
            // shape lives only in the alpha.
            logo.insert(logo.end(), {200, static_cast<std::uint8_t>(10 + x / 12), 30});
            alpha.push_back(Clamp(cover * 255));
        }
    logo_ = Bytes(logo);
    logoAlpha_ = Bytes(alpha);

    // Letter-like strokes and dots, one bit a pixel, 0 where the stamp paints.
    std::vector<std::uint8_t> stamp(50 * 100, 0xFF);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 400; ++x) {
            // The strokes are bars 8 wide every 50 pixels, a band on rows 46 to 52 for the first
            // 70 of each 100 pixels, and dots of radius 9 centred at x 30 of each 50 and row 30.
            const bool stroke = (x % 50 < 8 && y > 10 && y < 90) || (y > 45 && y < 53 && x % 100 < 70) ||
                std::hypot(x % 50 - 30.0, y - 30.0) < 9;
            if (stroke)
                stamp[static_cast<std::size_t>(y * 50 + x / 8)] &= static_cast<std::uint8_t>(~(0x80 >> (x % 8)));
        }
    stamp_ = Bytes(stamp);

    // Blocks of sixteen colours, two pixels a byte.
    std::vector<std::uint8_t> palette;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; x += 2) {
            // Blocks are 8 wide and 6 tall, and each row of blocks shifts the index by 3. The left
            // pixel goes in the high nibble.
            const auto index = [&](int px) { return static_cast<std::uint8_t>(((px / 8) + (y / 6) * 3) % 16); };
            palette.push_back(static_cast<std::uint8_t>(index(x) << 4 | index(x + 1)));
        }
    palette_ = Bytes(palette);
    // Sixteen RGB entries, 48 bytes, form the lookup string of the indexed colourspace.
    for (int i = 0; i < 16; ++i)
        paletteColours_ += {static_cast<char>(i % 3 == 0 ? 220 : 255 - i * 12), static_cast<char>(i * 15),
                            static_cast<char>(i % 2 == 0 ? 40 : 200)};
}

// The resource names used here (ImG, ImS, ImC, ImF, ImL, ImM, ImI, Sh, Pa, Half) are the ones
// FigureContent draws, so both must change together.
void FigureImages::AddTo(fz_context* ctx, pdf_document* doc, pdf_obj* resources) const
{
    pdf_obj* gray = PDF_NAME(DeviceGray);
    pdf_obj* rgb = PDF_NAME(DeviceRGB);
    pdf_obj* xobjects = pdf_dict_put_dict(ctx, resources, PDF_NAME(XObject), 8);
    pdf_dict_puts_drop(ctx, xobjects, "ImG", AddImage(ctx, doc, 800, 600, 8, gray, "DCTDecode", greyPhoto_));
    pdf_dict_puts_drop(ctx, xobjects, "ImS", AddImage(ctx, doc, 240, 180, 8, gray, "DCTDecode", smallGreyPhoto_));
    pdf_dict_puts_drop(ctx, xobjects, "ImC", AddImage(ctx, doc, 600, 400, 8, rgb, "DCTDecode", colourPhoto_));
    pdf_dict_puts_drop(ctx, xobjects, "ImF", AddImage(ctx, doc, 32, 24, 8, gray, nullptr, chart_));
    pdf_obj* logo = AddImage(ctx, doc, 240, 120, 8, rgb, nullptr, logo_);
    // The alpha image becomes the logo's soft mask. put_drop takes the reference AddImage
    // returned.
    pdf_dict_put_drop(ctx, logo, PDF_NAME(SMask), AddImage(ctx, doc, 240, 120, 8, gray, nullptr, logoAlpha_));
    pdf_dict_puts_drop(ctx, xobjects, "ImL", logo);
    pdf_dict_puts_drop(ctx, xobjects, "ImM", AddImage(ctx, doc, 400, 100, 1, nullptr, nullptr, stamp_));
    // [/Indexed /DeviceRGB 15 palette], where 15 is the highest index of the 16 entries.
    // AddImage's put_drop takes over the array.
    pdf_obj* indexed = pdf_new_array(ctx, doc, 4);
    pdf_array_push(ctx, indexed, PDF_NAME(Indexed));
    pdf_array_push(ctx, indexed, rgb);
    pdf_array_push_int(ctx, indexed, 15);
    pdf_array_push_drop(ctx, indexed, pdf_new_string(ctx, paletteColours_.data(), paletteColours_.size()));
    pdf_dict_puts_drop(ctx, xobjects, "ImI", AddImage(ctx, doc, 64, 48, 4, indexed, nullptr, palette_));

    pdf_dict_puts_drop(ctx, pdf_dict_put_dict(ctx, resources, PDF_NAME(Shading), 1), "Sh", AddGradient(ctx, doc));
    pdf_dict_puts_drop(ctx, pdf_dict_put_dict(ctx, resources, PDF_NAME(Pattern), 1), "Pa", AddPattern(ctx, doc));
    // Half sets both the fill (ca) and stroke (CA) alpha to 0.5.
    pdf_obj* half = pdf_dict_puts_dict(ctx, pdf_dict_put_dict(ctx, resources, PDF_NAME(ExtGState), 1), "Half", 2);
    pdf_dict_put_real(ctx, half, PDF_NAME(ca), 0.5);
    pdf_dict_put_real(ctx, half, PDF_NAME(CA), 0.5);
}

namespace {

// A picture drawn into the box `width` x `height` points whose top left corner is `left` and
// `top` points from the page's top left corner.
std::string Picture(const char* name, double left, double top, double width, double height)
{
    char ops[160];
    // cm maps the image's unit square onto the box. PDF's origin is bottom-left, so the box's
    // bottom is the page height minus top minus height: top 100 and height 150 put it at the page
    // height minus 250.
    Format(ops, sizeof ops, "q %.2f %.2f %.2f %.2f %.2f %.2f cm ", width, 0, 0, height, left,
           kFigurePageHeight - top - height);
    // q and Q keep the matrix from leaking into later operators.
    return ops + std::string("/") + name + " Do Q\n";
}

std::string Box(double left, double top, double width, double height)
{
    char ops[96];
    // The same top-down to bottom-up conversion as Picture, for an re path that the caller fills,
    // strokes or clips.
    std::snprintf(ops, sizeof ops, "%.2f %.2f %.2f %.2f re ", left, kFigurePageHeight - top - height, width, height);
    return ops;
}

}  // namespace

std::string FigureContent(FigurePage page)
{
    // Coordinates are points from the page's top-left, converted by Picture and Box.
    switch (page) {
    case FigurePage::ColourTitle:
        // The logo, then the stencil painted in the red set just before it, then the indexed
        // image. A disc is drawn from four Bézier curves, with a red rule below it.
        return Picture("ImL", 150, 100, 300, 150) + "q 0.8 0.05 0.1 rg " + Picture("ImM", 100, 300, 400, 100) + "Q\n" +
            Picture("ImI", 200, 470, 200, 150) +
            // A red disc and a rule, drawn as paths.
            "q 0.85 0.1 0.1 rg 345 220 m 345 245 325 265 300 265 c 275 265 255 245 255 220 c 255 195 275 175 300 175 "
            "c 325 175 345 195 345 220 c f 1.5 w 0.85 0.1 0.1 RG 60 396 m 540 396 l S Q\n";
    case FigurePage::GreyFigures: {
        char turned[160];
        // The matrix scales the unit square to 150 x 112 and turns it by 0.26 radians about (400,
        // 160), given directly in PDF's bottom-up units.
        const double a = 0.26;  // radians
        Format(turned, sizeof turned, "q %.4f %.4f %.4f %.4f %.2f %.2f cm /ImS Do Q\n", 150 * std::cos(a),
               150 * std::sin(a), -112 * std::sin(a), 112 * std::cos(a), 400, 160);
        // Box followed by "W n" sets a clip without painting, so the 260 x 195 photograph shows
        // only through the 200 x 100 frame. Left -40 puts part of a photograph off the page.
        // Fractional coordinates keep the rules and table lines off whole pixels.
        return Picture("ImG", 60, 140, 200, 150) + Picture("ImG", 330, 120, 120, 90) +
            Picture("ImS", 330, 300, 110, 82) + Picture("ImF", 330, 480, 150, 112) +
            // A photograph cropped by its frame, and one cut off by the page's left edge.
            "q " + Box(60, 470, 200, 100) + "W n " + Picture("ImG", 30, 440, 260, 195) + "Q\n" +
            Picture("ImG", -40, 600, 220, 165) + turned +
            // A line drawing: axes, a curve and bars in greys.
            "q 0.8 w 0.2 g 0.2 G 60 40 m 60 140 l 300 40 m 60 40 l S 0.6 g " + Box(80, 790, 30, 70) + "f 0.4 g " +
            Box(130, 760, 30, 100) + "f 0.75 g " + Box(180, 820, 30, 40) +
            "f 1.2 w 60 60 m 140 160 220 20 300 130 c S Q\n" +
            // Rules down the page, a tinted column in a frame and a table's lines, off the pixel grid.
            "q 0.3 g 52.35 60.2 0.6 780.3 re f 547.65 60.2 0.6 780.3 re f 455.3 199.7 60.45 500.2 re W n 0.85 g 440.1 "
            "100.3 100.2 700.1 re f Q\n"
            "q 0.45 w 0.25 G 280.2 120.3 m 280.2 820.7 l S 0.7 w 300.3 140.1 140.4 620.6 re S 300.3 450.45 m 440.7 "
            "450.45 l 370.5 140.1 m 370.5 760.7 l S Q\n";
    }
    case FigurePage::ColourFigures:
        // "sh" fills the current clip, so the gradient shows only in its box. The pattern fill is
        // chosen with "/Pattern cs /Pa scn". The half-transparent blue box overlaps the pattern's
        // right part, from 200 to 260 across and 450 to 550 down, so alpha blends over it.
        return Picture("ImC", 60, 150, 240, 160) + "q " + Box(320, 150, 220, 200) + "W n /Sh sh Q\n" +
            "q /Pattern cs /Pa scn " + Box(60, 400, 200, 150) + "f Q\n" + "q /Half gs 0.1 0.2 0.9 rg " +
            Box(200, 450, 200, 100) + "f Q\n" + Picture("ImC", 330, 640, 100, 66) + Picture("ImG", 60, 700, 180, 135);
    }
    return {};
}

namespace {

// A fixed system font path. If the file is missing, WriteFigureBook writes nothing and throws.
constexpr const char* kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Lines of running text in black, as two-byte glyph ids of `font`: a full column on a page of
// text, a heading and a caption on a page of figures.
std::string TextContent(fz_context* ctx, fz_font* font, int bookPage, bool figures)
{
    std::string text = "BT 0 g /F1 10 Tf\n";
    const double first = 60;
    // Lines every 13.5 points. A text page runs from 60 to 856.5, 60 lines. A figure page stops at
    // 80 after 2 lines, at 60 and 73.5, leaving room for figures.
    const double last = figures ? 80 : 860;
    for (double top = first; top <= last; top += 13.5) {
        const std::string line = "Page " + std::to_string(bookPage) + ", line " +
            std::to_string(static_cast<int>(top)) +
            ": the quick brown fox jumps over the lazy dog; figures, plates and their captions.";
        char head[64];
        // Tm sets each line's position outright, with y flipped to bottom-up.
        std::snprintf(head, sizeof head, "1 0 0 1 60 %.2f Tm <", kFigurePageHeight - top);
        text += head;
        for (const char c : line) {
            char code[8];
            // Each character becomes its glyph id in four hex digits, the two-byte code the CID
            // font added in WritePack reads.
            std::snprintf(code, sizeof code, "%04X", fz_encode_character(ctx, font, static_cast<unsigned char>(c)));
            text += code;
        }
        text += "> Tj\n";
    }
    return text + "ET\n";
}

// Writes one pack; only C calls between MuPDF's try and catch.
bool WritePack(fz_context* ctx, fz_font* font, const FigureImages& images, const std::vector<std::string>& contents,
               const char* path)
{
    pdf_document* doc = nullptr;
    bool written = true;
    // Values changed inside fz_try and read after a longjmp must be marked with fz_var, or they
    // may not hold their latest value.
    fz_var(doc);
    fz_var(written);
    fz_try(ctx)
    {
        doc = pdf_create_document(ctx);
        // One resource dictionary serves every page of the pack, so each image is stored once a
        // pack.
        pdf_obj* resources = pdf_add_new_dict(ctx, doc, 6);
        pdf_dict_puts_drop(ctx, pdf_dict_put_dict(ctx, resources, PDF_NAME(Font), 1), "F1",
                           pdf_add_cid_font(ctx, doc, font));
        images.AddTo(ctx, doc, resources);
        for (const std::string& content : contents) {
            fz_buffer* buffer = Buffer(ctx, content);
            pdf_obj* page =
                pdf_add_page(ctx, doc, fz_make_rect(0, 0, kFigurePageWidth, kFigurePageHeight), 0, resources, buffer);
            // Inserting at -1 appends, so pages keep the order of contents.
            pdf_insert_page(ctx, doc, -1, page);
            pdf_drop_obj(ctx, page);
            fz_drop_buffer(ctx, buffer);
        }
        pdf_drop_obj(ctx, resources);
        pdf_write_options options = pdf_default_write_options;
        options.do_compress = 1;
        options.do_compress_images = 1;
        options.do_compress_fonts = 1;
        // Garbage collection level 1 leaves out objects nothing refers to.
        options.do_garbage = 1;
        pdf_save_document(ctx, doc, path, &options);
    }
    // fz_always runs on success and on error, so the document is released either way before the
    // result is returned.
    fz_always(ctx) pdf_drop_document(ctx, doc);
    fz_catch(ctx) written = false;
    return written;
}

}  // namespace

void WriteFigureBook(const BookGeometry& book, const std::vector<std::optional<FigurePage>>& pages)
{
    // One entry per book page; an empty entry makes a text-only page.
    if (pages.size() != static_cast<std::size_t>(book.pageCount))
        throw std::invalid_argument("one entry a page");
    std::filesystem::create_directories(book.bookFolder);
    // Built once and reused by every pack.
    const FigureImages images;
    fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    if (ctx == nullptr)
        throw std::runtime_error("no MuPDF context");
    fz_font* font = nullptr;
    fz_var(font);
    // A font that fails to load leaves font null, which stops the loop before any pack is written.
    fz_try(ctx) font = fz_new_font_from_file(ctx, nullptr, kSans, 0, 0);
    fz_catch(ctx) font = nullptr;
    bool written = font != nullptr;
    // The loop ends at the first pack that fails to write.
    for (int pack = 0; written && pack < PackCount(book.pageCount, book.packSize); ++pack) {
        std::vector<std::string> contents;
        for (int i = 1; i <= PagesInPack(book.pageCount, book.packSize, pack); ++i) {
            // Book pages count from 1. Pack 1 of packs of 3, entry 2, is page 5.
            const int bookPage = pack * book.packSize + i;
            const std::optional<FigurePage>& figures = pages[static_cast<std::size_t>(bookPage - 1)];
            contents.push_back(TextContent(ctx, font, bookPage, figures.has_value()) +
                               (figures ? FigureContent(*figures) : std::string()));
        }
        written = WritePack(ctx, font, images, contents, PackFilePath(book.bookFolder, book.bookId, pack).c_str());
    }
    // The font and context are released before any throw, so a failure leaks neither.
    fz_drop_font(ctx, font);
    fz_drop_context(ctx);
    if (!written)
        throw std::runtime_error("cannot write the figure book (package fonts-dejavu-core)");
}

}  // namespace quillby::test
