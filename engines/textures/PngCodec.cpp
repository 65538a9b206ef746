/*
 * Encodes 32-bit bitmaps into in-memory PNG bytes and decodes PNG bytes back into 32-bit bitmaps
 * with libpng. Custom callbacks point libpng at a byte vector for output and at a cursor over the
 * caller's buffer for input. Errors raised by libpng come back through setjmp, so every value that
 * must survive such a jump lives outside the jumping frame: the RGB rows in SaveBitmap32AsPng, and
 * a DecodeState in LoadPngIntoBitmap32. Decoding runs in two stages. DecodePng normalises every
 * colour type to 8-bit RGBA, then the caller applies a single transparent colour key afterwards.
 */
#include "engines/textures/PngCodec.h"

#include <csetjmp>
#include <cstring>

#include <png.h>

namespace quillby {

namespace {

// Holds the write structures so that png_destroy_write_struct runs on every return from
// SaveBitmap32AsPng, including the return after an error jump.
struct PngWriteState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngWriteState() { png_destroy_write_struct(&png, &info); }
};

struct PngReadState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngReadState() { png_destroy_read_struct(&png, &info, nullptr); }
};

// Input for ReadFromCursor: offset counts the bytes already handed to libpng and never passes
// size.
struct ReadCursor {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t offset;
};

// libpng write callback that appends each chunk to the vector registered as the io pointer, so the
// whole PNG builds up in memory.
void WriteToVector(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Output goes to memory, so flushing has nothing to do.
void FlushNothing(png_structp)
{ }

void ReadFromCursor(png_structp png, png_bytep data, png_size_t length)
{
    auto* cursor = static_cast<ReadCursor*>(png_get_io_ptr(png));
    // The check is written as a subtraction so that offset plus length cannot overflow. A read
    // past the end raises png_error, which jumps back to DecodePng's setjmp, so truncated data
    // fails instead of being read past the buffer.
    if (cursor->size - cursor->offset < length)
        png_error(png, "truncated PNG");
    std::memcpy(data, cursor->data + cursor->offset, length);
    cursor->offset += length;
}

// Warnings are dropped. Errors still jump.
void QuietWarning(png_structp, png_const_charp)
{ }

}  // namespace

std::vector<std::uint8_t> SaveBitmap32AsPng(const Bitmap32& bitmap)
{
    std::vector<std::uint8_t> out;
    // Rows converted to RGB before libpng's setjmp, so no C++ object lives across a longjmp.
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(bitmap.width) * static_cast<std::size_t>(bitmap.height) * 3);
    // Drops the alpha byte of each packed 4-byte pixel. For example, pixel 2 reads source bytes 8,
    // 9 and 10 and writes them to bytes 6, 7 and 8.
    for (std::size_t i = 0, n = rgb.size() / 3; i < n; ++i) {
        rgb[i * 3] = bitmap.pixels[i * 4];
        rgb[i * 3 + 1] = bitmap.pixels[i * 4 + 1];
        rgb[i * 3 + 2] = bitmap.pixels[i * 4 + 2];
    }
    // Row pointers into the packed RGB buffer, width times 3 bytes apart, as png_write_image takes
    // them.
    std::vector<png_bytep> rows(static_cast<std::size_t>(bitmap.height));
    for (std::size_t y = 0; y < rows.size(); ++y)
        rows[y] = rgb.data() + y * static_cast<std::size_t>(bitmap.width) * 3;

    PngWriteState state;
    state.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, QuietWarning);
    if (state.png == nullptr)
        return {};
    state.info = png_create_info_struct(state.png);
    if (state.info == nullptr)
        return {};
    // A libpng error returns here with a nonzero value, and the partial output is discarded. An
    // empty vector is the failure result.
    if (setjmp(png_jmpbuf(state.png)))
        return {};
    png_set_write_fn(state.png, &out, WriteToVector, FlushNothing);
    png_set_compression_level(state.png, 9);
    png_set_IHDR(state.png, state.info, static_cast<png_uint_32>(bitmap.width), static_cast<png_uint_32>(bitmap.height),
                 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Header, then pixels, then trailing chunks: the order libpng writes a file in.
    png_write_info(state.png, state.info);
    png_write_image(state.png, rows.data());
    png_write_end(state.png, nullptr);
    return out;
}

namespace {

// Everything libpng's longjmp could leave behind lives here, outside the jumping frame.
struct DecodeState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ReadCursor cursor {};
    Bitmap32 bitmap;
    std::vector<png_bytep> rows;
    bool hasTransparentColour = false;
    png_color_16 transparent {};
    int colourType = 0;
    int bitDepth = 0;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
};

// Any png_error during reading (truncated data, a bad chunk) comes back to this setjmp and makes
// the result false. Only *s is written, so nothing is lost in the jump.
bool DecodePng(DecodeState* s)
{
    if (setjmp(png_jmpbuf(s->png)))
        return false;
    png_set_read_fn(s->png, &s->cursor, ReadFromCursor);
    png_read_info(s->png, s->info);
    s->width = png_get_image_width(s->png, s->info);
    s->height = png_get_image_height(s->png, s->info);
    s->colourType = png_get_color_type(s->png, s->info);
    s->bitDepth = png_get_bit_depth(s->png, s->info);
    // Rejects empty images and sides over 32768 before anything is allocated.
    if (s->width == 0 || s->height == 0 || s->width > 32768 || s->height > 32768)
        return false;
    // Palette transparency becomes alpha through libpng further down. For RGB and grey, tRNS is a
    // single key colour, which is saved here and applied by LoadPngIntoBitmap32 after decoding.
    png_color_16p trans = nullptr;
    if (png_get_valid(s->png, s->info, PNG_INFO_tRNS) &&
        (s->colourType == PNG_COLOR_TYPE_RGB || s->colourType == PNG_COLOR_TYPE_GRAY)) {
        png_get_tRNS(s->png, s->info, nullptr, nullptr, &trans);
        if (trans != nullptr) {
            s->hasTransparentColour = true;
            s->transparent = *trans;
        }
    }
    // These transforms bring every colour type to 8-bit RGB: 16-bit samples stripped to 8 bits,
    // palettes expanded, low grey depths widened, grey copied into the three channels.
    if (s->bitDepth == 16)
        png_set_strip_16(s->png);
    if (s->colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(s->png);
    if (s->colourType == PNG_COLOR_TYPE_GRAY && s->bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(s->png);
    if (s->colourType == PNG_COLOR_TYPE_GRAY || s->colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(s->png);
    const bool paletteAlpha = s->colourType == PNG_COLOR_TYPE_PALETTE && png_get_valid(s->png, s->info, PNG_INFO_tRNS);
    if (paletteAlpha)
        png_set_tRNS_to_alpha(s->png);
    // Types without alpha, including palettes without tRNS, get a filler byte of 255 after each
    // pixel, making 4 bytes per pixel.
    if ((s->colourType & PNG_COLOR_MASK_ALPHA) == 0 && !paletteAlpha)
        png_set_filler(s->png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(s->png, s->info);
    // Confirms that the transforms yield exactly 4 bytes per pixel (width 100 must give 400)
    // before rows are read into a bitmap laid out that way.
    if (png_get_rowbytes(s->png, s->info) != static_cast<png_size_t>(s->width) * 4)
        return false;
    s->bitmap = Bitmap32(static_cast<int>(s->width), static_cast<int>(s->height));
    s->rows.resize(s->height);
    // libpng writes each row straight into the bitmap's own row storage.
    for (png_uint_32 y = 0; y < s->height; ++y)
        s->rows[y] = s->bitmap.Row(static_cast<int>(y));
    png_read_image(s->png, s->rows.data());
    // Reading the trailing chunks makes a file cut off after its image data fail too.
    png_read_end(s->png, nullptr);
    return true;
}

}  // namespace

std::optional<Bitmap32> LoadPngIntoBitmap32(const std::uint8_t* data, std::size_t size)
{
    // Signature check before any libpng structure is created.
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0)
        return std::nullopt;
    PngReadState state;
    state.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, QuietWarning);
    if (state.png == nullptr)
        return std::nullopt;
    state.info = png_create_info_struct(state.png);
    if (state.info == nullptr)
        return std::nullopt;
    DecodeState decode;
    decode.png = state.png;
    decode.info = state.info;
    decode.cursor = ReadCursor {data, size, 0};
    if (!DecodePng(&decode))
        return std::nullopt;
    Bitmap32& bitmap = decode.bitmap;
    if (decode.hasTransparentColour) {
        // For 16-bit files the samples were stripped to their high byte, so the key is shifted to
        // match. For example, key 0x12FF compares as 0x12.
        const int shift = decode.bitDepth == 16 ? 8 : 0;
        const bool grey = decode.colourType == PNG_COLOR_TYPE_GRAY;
        const auto r = static_cast<std::uint8_t>((grey ? decode.transparent.gray : decode.transparent.red) >> shift);
        const auto g = static_cast<std::uint8_t>((grey ? decode.transparent.gray : decode.transparent.green) >> shift);
        const auto b = static_cast<std::uint8_t>((grey ? decode.transparent.gray : decode.transparent.blue) >> shift);
        // Every pixel whose RGB equals the key gets alpha 0. All others keep the 255 filler.
        for (std::size_t i = 0; i < bitmap.pixels.size(); i += 4)
            if (bitmap.pixels[i] == r && bitmap.pixels[i + 1] == g && bitmap.pixels[i + 2] == b)
                bitmap.pixels[i + 3] = 0;
    }
    return std::move(decode.bitmap);
}

}  // namespace quillby
