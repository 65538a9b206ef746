/*
 * Pins the numbers of the layout helpers for the collection list, shelf columns, Ctrl+wheel zoom
 * and the About version line.
 */
#include <gtest/gtest.h>

#include "app/collections/CollectionLayout.h"
#include "app/dialogs/FormAbout.h"
#include "app/reading/pdf/PdfLayout.h"
#include "app/shelf/ShelfLayout.h"

namespace quillby {
namespace {

TEST(MainLayout, CollectionListFollowsTheWindowHeight)
{
    // 117 is three rows of 39, the height seen with zero collections. 195 fits all five rows.
    EXPECT_EQ(layout::CollectionListHeight(768, 5), 117);  // three buttons
    // The group adds 55 to the list height.
    EXPECT_EQ(layout::CollectionGroupHeight(117), 172);
    EXPECT_EQ(layout::CollectionListHeight(1080, 5), 195);  // all five fit
    EXPECT_EQ(layout::CollectionListHeight(1080, 0), 39);
    // A window too short for any row yields 0 and never a negative height.
    EXPECT_EQ(layout::CollectionListHeight(600, 3), 0);  // never negative
}

TEST(MainLayout, ShelfColumns)
{
    EXPECT_EQ(layout::ShelfColumns(259), 1);
    EXPECT_EQ(layout::ShelfColumns(420), 2);
    EXPECT_EQ(layout::ShelfColumns(50), 1);
}

TEST(MainLayout, CtrlWheelZoomStepsAndLimits)
{
    // Each wheel notch of ±120 moves the zoom by 25, capped at 250 and floored at 50.
    EXPECT_EQ(layout::ZoomAfterWheel(200, 120), 225);
    EXPECT_EQ(layout::ZoomAfterWheel(200, -120), 175);
    EXPECT_EQ(layout::ZoomAfterWheel(250, 120), 250);
    EXPECT_EQ(layout::ZoomAfterWheel(50, -120), 50);
    EXPECT_EQ(layout::ZoomAfterWheel(100, 120), 118);
}

TEST(FormAbout, VersionLine)
{
    // Two spaces separate the word from the version, even when the version is empty.
    EXPECT_EQ(TFormAbout::VersionLine("1.0.0.1"), "Version  1.0.0.1");
    EXPECT_EQ(TFormAbout::VersionLine(""), "Version  ");
}

}  // namespace
}  // namespace quillby
