/*
 * Tests DetectImageFormat and ImageFormatName on files whose names claim one format while their
 * bytes hold another. Real PNG and JPEG files come from libpng and libjpeg, and BMP and GIF files
 * from built byte strings. TIFF, text, truncated, empty and missing files must all give
 * ImageFormat::None with an empty name.
 */
#include <gtest/gtest.h>

#include "core/util/ImageFormat.h"
#include "tests/support/TestEnvironment.h"

#include <jpeglib.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace quillby {
namespace {

// Width and height in pixels of both generated images.
constexpr int kSide = 4;

void WritePng(const fs::path& path)
{
    // libpng's simplified API needs a zeroed png_image with version, size and format set; the zero
    // row stride below lets libpng derive it.
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    image.width = kSide;
    image.height = kSide;
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> pixels(kSide * kSide * 3, 0x80);
    // A zero return from png_image_write_to_file means the write failed.
    ASSERT_NE(png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr), 0);
}

void WriteJpeg(const fs::path& path)
{
    jpeg_compress_struct info {};
    jpeg_error_mgr errors {};
    // The error manager is attached before jpeg_create_compress. Colour space and component count
    // are set before jpeg_set_defaults, which reads them.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    jpeg_stdio_dest(&info, file);
    info.image_width = kSide;
    info.image_height = kSide;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(kSide * 3, 0x40);
    // The same row is written once per call until next_scanline reaches the image height.
    while (info.next_scanline < info.image_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    // Finishing writes the remaining data to the file before fclose; destroy then frees libjpeg's
    // state.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(file);
}

void WriteBytes(const fs::path& path, const std::string& bytes)
{
    // The temporary stream closes at the end of the statement, so the bytes are on disk before
    // detection reads them.
    std::ofstream(path, std::ios::binary) << bytes;
}

// A 1 x 1 24-bit BMP: file header, 40-byte info header, one padded row.
std::string BmpBytes()
{
    std::string b = "BM";
    // Appends v least significant byte first, in the byte order the BMP headers use.
    auto le32 = [&b](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto le16 = [&b](uint16_t v) {
        b.push_back(static_cast<char>(v & 0xFF));
        b.push_back(static_cast<char>(v >> 8));
    };
    le32(58);
    le32(0);
    le32(54);
    le32(40);
    le32(1);
    le32(1);
    le16(1);
    le16(24);
    le32(0);
    le32(4);
    le32(2835);
    le32(2835);
    le32(0);
    le32(0);
    b += std::string("\x00\x00\xFF\x00", 4);
    return b;
}

// A 1 x 1 GIF89a with a two-colour table.
const std::string kGif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xFF\xFF\xFF\x00\x00\x00"
                       "\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3B",
                       35);

TEST(ImageFormat, DetectedFromContentNotName)
{
    const fs::path dir = test::MakeTempDir("images");
    WritePng(dir / "cover.jpg");
    WriteJpeg(dir / "cover.png");
    WriteBytes(dir / "picture.dat", BmpBytes());
    WriteBytes(dir / "anim.bmp", kGif);
    WriteBytes(dir / "scan.jpg", std::string("II*\x00\x08\x00\x00\x00", 8));  // TIFF, little-endian
    WriteBytes(dir / "scan2.gif", std::string("MM\x00*\x00\x00\x00\x08", 8));  // TIFF, big-endian
    WriteBytes(dir / "notes.png", "just some text\n");
    // It starts with 'BM' yet must come out as None, so detection checks more than the first two
    // bytes.
    WriteBytes(dir / "BMish.bmp", "BM but not a bitmap at all");
    WriteBytes(dir / "empty.jpg", "");
    // Only the first bytes of the PNG signature; an incomplete signature must not match.
    WriteBytes(dir / "short.png", "\x89PN");

    const struct {
        const char* file;
        ImageFormat format;
        const char* name;
    } cases[] = {
        {"cover.jpg", ImageFormat::Png, "png"},   {"cover.png", ImageFormat::Jpeg, "jpeg"},
        {"picture.dat", ImageFormat::Bmp, "bmp"}, {"anim.bmp", ImageFormat::Gif, "gif"},
        {"scan.jpg", ImageFormat::None, ""},      {"scan2.gif", ImageFormat::None, ""},
        {"notes.png", ImageFormat::None, ""},     {"BMish.bmp", ImageFormat::None, ""},
        {"empty.jpg", ImageFormat::None, ""},     {"short.png", ImageFormat::None, ""},
        {"missing.jpg", ImageFormat::None, ""},
    };
    // missing.jpg is never written, so a file that cannot be opened must give None as well.
    for (const auto& c : cases) {
        const ImageFormat format = DetectImageFormat((dir / c.file).string());
        EXPECT_EQ(format, c.format) << c.file;
        EXPECT_STREQ(ImageFormatName(format), c.name) << c.file;
    }
}

}  // namespace
}  // namespace quillby
