/*
 * Checks CoverCache, which maps a book id to the picture read from "<id>.jpg" in its folder and
 * returns the given default when that fails. The tests cover a byte budget that evicts the least
 * recently used cover, a second fetch that decodes the rewritten file again, and an undecodable
 * file that is deleted while the default is never stored. They also check that an id reaching
 * outside the folder gets only the default.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>

#include <filesystem>

#include "app/shelf/CoverCache.h"
#include "tests/support/TestEnvironment.h"

namespace quillby {
namespace {

// A cover of one colour, saved as PNG data under the folder's "<id>.jpg" name.
void WriteCover(const std::filesystem::path& folder, const std::string& id, QColor colour, int height = 100)
{
    QImage picture(100, height, QImage::Format_RGB32);
    picture.fill(colour);
    // PNG keeps the fill colour exact, so pixel checks can compare for equality.
    ASSERT_TRUE(picture.save(QString::fromStdString((folder / (id + ".jpg")).string()), "PNG"));
}

class CoverCacheTest : public testing::Test {
protected:
    CoverCacheTest() { defaultCover_.fill(Qt::white); }

    std::filesystem::path folder_ = test::MakeTempDir("covers");
    // Filled white in the constructor; tests compare the returned images with it to detect the
    // fallback.
    QImage defaultCover_ {120, 170, QImage::Format_ARGB32_Premultiplied};
};

TEST_F(CoverCacheTest, KeepsTheRecentlyUsedCoversWithinItsBudget)
{
    // A 100 by 100 cover at 4 bytes per pixel costs 40000 bytes, so the budget holds exactly two
    // covers and a third forces one out.
    const std::size_t oneCover = 100 * 100 * 4;
    CoverCache cache(QString::fromStdString(folder_.string()), defaultCover_, 2 * oneCover);
    WriteCover(folder_, "1", Qt::red);
    WriteCover(folder_, "2", Qt::green);
    WriteCover(folder_, "3", Qt::blue);
    EXPECT_EQ(cache.CoverFor("1").pixelColor(50, 50), QColor(Qt::red));
    EXPECT_EQ(cache.CoverFor("2").pixelColor(50, 50), QColor(Qt::green));
    cache.CoverFor("1");  // 2 is now the least recently used
    EXPECT_EQ(cache.CoverFor("3").pixelColor(50, 50), QColor(Qt::blue));
    EXPECT_EQ(cache.Entries(), 2u);
    // Within the budget of 80000 bytes after the eviction.
    EXPECT_LE(cache.Bytes(), 2 * oneCover);
    EXPECT_TRUE(cache.Holds("1"));
    EXPECT_FALSE(cache.Holds("2"));
    EXPECT_TRUE(cache.Holds("3"));
}

TEST_F(CoverCacheTest, ACoverFetchedAgainIsDecodedAgain)
{
    CoverCache cache(QString::fromStdString(folder_.string()), defaultCover_);
    WriteCover(folder_, "7", Qt::red, 100);
    EXPECT_EQ(cache.CoverFor("7").height(), 100);
    // The rewrite changes the height, so a height of 140 proves the file was decoded again, and
    // one entry shows the id kept its single slot.
    WriteCover(folder_, "7", Qt::blue, 140);
    const QImage again = cache.CoverFor("7");
    EXPECT_EQ(again.height(), 140);
    EXPECT_EQ(again.pixelColor(50, 50), QColor(Qt::blue));
    EXPECT_EQ(cache.Entries(), 1u);
}

TEST_F(CoverCacheTest, AnUnreadableCoverIsDeletedAndTheDefaultIsNotCached)
{
    CoverCache cache(QString::fromStdString(folder_.string()), defaultCover_);
    {
        QFile broken(QString::fromStdString((folder_ / "9.jpg").string()));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        // The content cannot decode as an image, which takes the fallback path.
        broken.write("<html>not a picture</html>");
    }
    EXPECT_EQ(cache.CoverFor("9"), defaultCover_);
    EXPECT_FALSE(std::filesystem::exists(folder_ / "9.jpg"));
    EXPECT_FALSE(cache.Holds("9"));

    // Fetched again later, the real cover shows.
    WriteCover(folder_, "9", Qt::red);
    EXPECT_EQ(cache.CoverFor("9").pixelColor(10, 10), QColor(Qt::red));

    // No file, or a name that is not a book id: the default, nothing read or kept.
    EXPECT_EQ(cache.CoverFor("10"), defaultCover_);
    WriteCover(folder_.parent_path(), "11", Qt::red);
    // The "../" id is refused even though the file exists one level up, and that file is left in
    // place.
    EXPECT_EQ(cache.CoverFor("../11"), defaultCover_);
    EXPECT_TRUE(std::filesystem::exists(folder_.parent_path() / "11.jpg"));
    // Only cover 9, fetched after the rewrite, is held in the cache.
    EXPECT_EQ(cache.Entries(), 1u);
}

}  // namespace
}  // namespace quillby
