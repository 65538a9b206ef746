/*
 * Checks through a real OpenGL context what GlTextureStore and TextureFromBmpStream upload. SetUp
 * makes a context current, and each test builds a Bitmap32, uploads it, reads the texture back
 * with glGetTexImage and compares that with the bitmap's red, green and blue bytes. The store
 * tests also query texture parameters and watch which names come back after DeleteTexture. The BMP
 * test patches a 32-bit stream into a 24-bit one.
 */
#include <memory>
#include <vector>

#include <QApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_1_1>
#include <QOpenGLVersionFunctionsFactory>
#include <QSurfaceFormat>
#include <gtest/gtest.h>

#include "engines/textures/BmpStream.h"
#include "engines/textures/GlTextureStore.h"

using namespace quillby;

namespace {

// A compatibility-profile context made current on an offscreen surface.
class GlTextureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QSurfaceFormat format;
        // The compatibility profile keeps fixed-function state such as GL_TEXTURE_ENV, which the
        // first test queries; a core profile has no such state.
        format.setProfile(QSurfaceFormat::CompatibilityProfile);
        format.setVersion(2, 1);
        surface.setFormat(format);
        surface.create();
        context.setFormat(format);
        ASSERT_TRUE(context.create());
        ASSERT_TRUE(context.makeCurrent(&surface));
        gl = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_1_1>(&context);
        ASSERT_NE(gl, nullptr);
        gl->initializeOpenGLFunctions();
    }
    void TearDown() override { context.doneCurrent(); }

    std::vector<std::uint8_t> ReadBackRgb(unsigned name, int width, int height)
    {
        std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width * height * 3));
        // The texture stays bound afterwards, so the glGetTex* queries that follow a readback in
        // the tests refer to this texture.
        gl->glBindTexture(GL_TEXTURE_2D, name);
        // Rows come back packed at width * 3 bytes to match RgbOf; the default alignment of 4
        // would pad rows whose width * 3 is not a multiple of 4.
        gl->glPixelStorei(GL_PACK_ALIGNMENT, 1);
        gl->glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        return rgb;
    }

    QOffscreenSurface surface;
    QOpenGLContext context;
    QOpenGLFunctions_1_1* gl = nullptr;
};

Bitmap32 Pattern(int width, int height)
{
    Bitmap32 b(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = b.Pixel(x, y);
            // Values wrap modulo 256, so y * 5 passes 255 from y = 52, yet all 128 rows still get
            // distinct green values.
            p[0] = static_cast<std::uint8_t>(x * 3);
            p[1] = static_cast<std::uint8_t>(y * 5);
            p[2] = static_cast<std::uint8_t>(x ^ y);
            p[3] = 17;
        }
    return b;
}

std::vector<std::uint8_t> RgbOf(const Bitmap32& b)
{
    std::vector<std::uint8_t> rgb;
    // The alpha byte of each 4-byte pixel is dropped, keeping the pixels in their stored order.
    for (std::size_t i = 0; i < b.pixels.size(); i += 4)
        rgb.insert(rgb.end(), {b.pixels[i], b.pixels[i + 1], b.pixels[i + 2]});
    return rgb;
}

}  // namespace

TEST_F(GlTextureTest, UploadTakesTheFirstByteAsRedWithTheFixedParameters)
{
    auto store = std::make_unique<GlTextureStore>();
    const Bitmap32 image = Pattern(64, 128);
    const unsigned name = store->CreateTexture(image);
    ASSERT_NE(name, 0u);
    EXPECT_EQ(ReadBackRgb(name, 64, 128), RgbOf(image));  // rows top-down, no alpha kept
    GLint value = 0;
    gl->glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &value);
    EXPECT_EQ(value, GL_LINEAR);
    gl->glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
    EXPECT_EQ(value, GL_NEAREST);
    gl->glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &value);
    EXPECT_EQ(value, GL_MODULATE);
    gl->glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_ALPHA_SIZE, &value);
    EXPECT_EQ(value, 0);
    // A deleted texture is kept for the next of its size until the store goes.
    store->DeleteTexture(name);
    store.reset();
    EXPECT_FALSE(gl->glIsTexture(name));
}

TEST_F(GlTextureTest, ADeletedTextureIsFilledAgainByTheNextOfItsSizeOnly)
{
    GlTextureStore store;
    const unsigned first = store.CreateTexture(Pattern(64, 128));
    store.DeleteTexture(first);
    Bitmap32 other(64, 64, 90);
    const unsigned otherSize = store.CreateTexture(other);
    // A 64 x 64 image does not take the spare 64 x 128 texture, so a new name comes back.
    EXPECT_NE(otherSize, first);
    EXPECT_EQ(ReadBackRgb(otherSize, 64, 64), RgbOf(other));

    Bitmap32 again(64, 128, 200);
    again.Pixel(3, 5)[0] = 7;
    // Same size as the deleted first texture, so its name is handed out again and filled with the
    // new bytes.
    EXPECT_EQ(store.CreateTexture(again), first);
    EXPECT_EQ(ReadBackRgb(first, 64, 128), RgbOf(again));

    // What is kept is bounded: past kSpareBytes a deleted texture is gone at once.
    const Bitmap32 large(2048, 2048, 1);
    // With four bytes per pixel, as RgbOf reads them, one large image is 2048 * 2048 * 4 =
    // 16777216 bytes; kept is how many such deleted textures fit in kSpareBytes.
    const std::size_t kept = GlTextureStore::kSpareBytes / large.pixels.size();
    std::vector<unsigned> names;
    for (std::size_t i = 0; i < kept + 1; ++i)
        names.push_back(store.CreateTexture(large));
    for (unsigned name : names)
        store.DeleteTexture(name);
    // Deleting all kept + 1 textures overruns the spare budget, so the last one deleted is
    // destroyed outright.
    EXPECT_FALSE(gl->glIsTexture(names.back()));
}

TEST_F(GlTextureTest, TextureFromBmpStreamBy32And24BitRows)
{
    const Bitmap32 image = Pattern(64, 64);
    unsigned name = 0;
    ASSERT_TRUE(TextureFromBmpStream(EncodeBmp32TopDown(image), name));
    ASSERT_NE(name, 0u);
    EXPECT_EQ(ReadBackRgb(name, 64, 64), RgbOf(image));
    DeleteTexture(name);

    // 24-bit rows are blue, green, red.
    std::vector<std::uint8_t> bmp24 = EncodeBmp32TopDown(Bitmap32(64, 64));
    // A 54-byte header followed by 64 rows of 64 * 3 = 192 bytes; 192 is a multiple of 4, so the
    // rows need no padding.
    bmp24.resize(54 + 64 * 64 * 3);
    // Offset 28 of the standard BMP info header is the bits-per-pixel field; bytes 34 to 37 are
    // its image size field, zeroed here.
    bmp24[28] = 24;
    bmp24[34] = bmp24[35] = bmp24[36] = bmp24[37] = 0;
    for (std::size_t i = 54; i < bmp24.size(); i += 3) {
        bmp24[i] = 30;  // blue
        bmp24[i + 1] = 20;  // green
        bmp24[i + 2] = 10;  // red
    }
    ASSERT_TRUE(TextureFromBmpStream(bmp24, name));
    const auto rgb = ReadBackRgb(name, 64, 64);
    // Only the first pixel is checked: it must read red 10, green 20, blue 30, the reverse of the
    // stored order.
    EXPECT_EQ((std::vector<std::uint8_t>(rgb.begin(), rgb.begin() + 3)), (std::vector<std::uint8_t> {10, 20, 30}));
    DeleteTexture(name);

    int errors = 0;
    // Four bytes with the BM signature and no header must fail, reset name to 0 and call the error
    // callback once.
    EXPECT_FALSE(TextureFromBmpStream({'B', 'M', 1, 2}, name, [&] { ++errors; }));
    EXPECT_EQ(name, 0u);
    EXPECT_EQ(errors, 1);
    // The engines leave telling the user to their caller: no dialog of their own.
    EXPECT_FALSE(TextureFromBmpStream({'B', 'M', 1, 2}, name));
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
}
