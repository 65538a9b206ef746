#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engines/render/MuFileStream.h"
#include "engines/render/MuHandles.h"
#include "engines/render/MuTry.h"
#include "tests/support/TestEnvironment.h"

#include <mupdf/fitz.h>

using namespace quillby;

namespace {

// A file larger than any one read, of bytes that differ from place to place.
std::string WriteNoise(const std::string& path, std::size_t size)
{
    std::mt19937 random(7);
    std::string bytes(size, '\0');
    for (char& b : bytes)
        b = static_cast<char>(random());
    std::ofstream(path, std::ios::binary) << bytes;
    return bytes;
}

// What the stream hands out from where it stands, `count` bytes asked for in reads of `piece`.
std::string ReadPieces(fz_context* ctx, fz_stream* stream, std::size_t count, std::size_t piece)
{
    std::string out;
    std::vector<unsigned char> buffer(piece);
    while (out.size() < count) {
        std::size_t n = 0;
        auto read = [&] { n = fz_read(ctx, stream, buffer.data(), std::min(piece, count - out.size())); };
        EXPECT_TRUE(TryMu(ctx, read));
        if (n == 0)
            break;
        out.append(reinterpret_cast<const char*>(buffer.data()), n);
    }
    return out;
}

}  // namespace

TEST(MuFileStream, ReadsAndSeeksGiveTheFilesBytes)
{
    const std::string path = (test::MakeTempDir("stream") / "noise.bin").string();
    const std::size_t size = 1'000'003;
    const std::string file = WriteNoise(path, size);
    const MuContext context;
    fz_context* ctx = context.get();
    fz_stream* stream = nullptr;
    auto open = [&] { stream = OpenMuFileStream(ctx, path.c_str()); };
    ASSERT_TRUE(TryMu(ctx, open));

    // Byte by byte, in odd pieces and in pieces larger than the stream's buffer.
    for (const std::size_t piece : {std::size_t {1}, std::size_t {4093}, std::size_t {700'001}}) {
        SCOPED_TRACE(piece);
        auto rewind = [&] { fz_seek(ctx, stream, 0, SEEK_SET); };
        ASSERT_TRUE(TryMu(ctx, rewind));
        EXPECT_EQ(ReadPieces(ctx, stream, size + 10, piece), file);
    }

    struct Seek {
        std::int64_t offset;
        int whence;
        std::size_t expected;  // where the stream then stands
    };
    // Back into what was just read, forward past it, from the end and from where it stands (each
    // step leaves the stream 100 bytes past its place).
    const Seek seeks[] = {
        {500'000, SEEK_SET, 500'000}, {499'990, SEEK_SET, 499'990}, {-20, SEEK_CUR, 500'070},
        {300'000, SEEK_CUR, 800'170}, {-3, SEEK_END, size - 3},     {12, SEEK_SET, 12},
        {size, SEEK_SET, size},
    };
    for (const Seek& s : seeks) {
        SCOPED_TRACE(testing::Message() << s.offset << " whence " << s.whence);
        std::int64_t at = -1;
        auto seek = [&] {
            fz_seek(ctx, stream, s.offset, s.whence);
            at = fz_tell(ctx, stream);
        };
        ASSERT_TRUE(TryMu(ctx, seek));
        EXPECT_EQ(at, static_cast<std::int64_t>(s.expected));
        EXPECT_EQ(ReadPieces(ctx, stream, 100, 7), file.substr(s.expected, 100));
        // A second seek to the same place reads the same bytes again.
        auto again = [&] { fz_seek(ctx, stream, static_cast<std::int64_t>(s.expected), SEEK_SET); };
        ASSERT_TRUE(TryMu(ctx, again));
        EXPECT_EQ(ReadPieces(ctx, stream, 100, 100), file.substr(s.expected, 100));
    }
    fz_drop_stream(ctx, stream);
}

TEST(MuFileStream, AFileThatIsNotThereThrowsWithItsName)
{
    const MuContext context;
    fz_context* ctx = context.get();
    const std::string path = (test::MakeTempDir("stream") / "absent.nuv").string();
    fz_stream* stream = nullptr;
    auto open = [&] { stream = OpenMuFileStream(ctx, path.c_str()); };
    EXPECT_FALSE(TryMu(ctx, open));
    EXPECT_EQ(stream, nullptr);
    EXPECT_NE(std::string(fz_caught_message(ctx)).find(path), std::string::npos) << fz_caught_message(ctx);
    EXPECT_THROW(MuDocument(ctx, path), MuError);
}
