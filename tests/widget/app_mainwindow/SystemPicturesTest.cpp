#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>

#include <filesystem>

#include "tests/support/TestEnvironment.h"

namespace quillby {
namespace {

// The book view's auto-scroll cursor: loaded from the program folder the way the view loads it
// (a picture read by its content), drawn where the view puts the cursor's hot spot (15, 15).
TEST(SystemPictures, AutoScrollCursorPictureHasItsHotSpotDrawn)
{
    const std::filesystem::path file = test::TestEnvironment::ProgramDir() / "system" / "ui-47.dat";
    ASSERT_TRUE(std::filesystem::is_regular_file(file)) << file;
    const QPixmap picture(QString::fromStdString(file.string()));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(32, 32));

    const QImage image = picture.toImage();
    EXPECT_EQ(qAlpha(image.pixel(15, 15)), 255);  // the hot spot is drawn
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);  // the corners show what is under the cursor
}

}  // namespace
}  // namespace quillby
