#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <filesystem>

#include "app/shelf/ThumbnailShelf.h"
#include "tests/support/TestEnvironment.h"

namespace quillby {
namespace {

const QColor kBackground(0xF0, 0xF0, 0xF0);
const QColor kTrack(0xE6, 0xE6, 0xE6);
const QColor kChunk(0x06, 0xB0, 0x25);

// The shelf in a 1400-pixel scroll box of a 1700-pixel window: 8 columns, margin −20.
class ThumbnailShelfTest : public testing::Test {
protected:
    void SetUp() override
    {
        pictures_ =
            ShelfPictures::Load(QString::fromStdString((test::TestEnvironment::ProgramDir() / "system").string()));
        ASSERT_FALSE(pictures_.plank.isNull());
        ASSERT_FALSE(pictures_.plankLeft.isNull());
        ASSERT_FALSE(pictures_.plankRight.isNull());
        window_.resize(1700, 900);
        scrollBox_ = new QScrollArea(&window_);
        scrollBox_->setGeometry(0, 0, 1400, 900);
        scrollBox_->setWidgetResizable(true);
        scrollBox_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        shelf_ = new ThumbnailShelf(pictures_, QString::fromStdString(folder_.string()));
        scrollBox_->setWidget(shelf_);
        window_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    }

    void WriteCover(const std::string& id, QColor colour, int width, int height)
    {
        QImage picture(width, height, QImage::Format_RGB32);
        picture.fill(colour);
        // PNG data under the .jpg name: the shelf reads covers by their content, and PNG keeps colours exact.
        ASSERT_TRUE(picture.save(QString::fromStdString((folder_ / (id + ".jpg")).string()), "PNG"));
    }

    static std::vector<ShelfRow> Plain(int count)
    {
        std::vector<ShelfRow> rows;
        for (int i = 1; i <= count; ++i)
            rows.push_back({std::to_string(i), "0", "20240101000000", "0", "0"});
        return rows;
    }

    QImage Shot() const { return shelf_->grab(QRect(0, 0, shelf_->width(), 950)).toImage(); }

    ShelfRect CoverOf(int position, ShelfSize size) const
    {
        const int columns = shelf_->Geometry().columns;
        return shelf_->Geometry().Cover(position / columns, position % columns, size);
    }

    // Every fully opaque pixel of the picture shows at `at` in the shot.
    static int Mismatches(const QImage& shot, QPoint at, const QImage& picture)
    {
        int wrong = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const QColor want = picture.pixelColor(x, y);
                if (want.alpha() == 255 && shot.pixelColor(at + QPoint(x, y)).rgb() != want.rgb())
                    ++wrong;
            }
        }
        return wrong;
    }

    // Pointer events at a point of the scroll box's viewport, so a drag that moves the content
    // keeps the pointer where the user's hand is.
    void Mouse(QEvent::Type type, Qt::MouseButton button, QPoint inViewport, quint64 time,
               Qt::MouseButtons held = Qt::NoButton)
    {
        const QPointF global = scrollBox_->viewport()->mapToGlobal(QPointF(inViewport));
        QMouseEvent event(type, shelf_->mapFromGlobal(global), global, button, held, Qt::NoModifier);
        event.setTimestamp(time);
        QApplication::sendEvent(shelf_, &event);
    }

    void Wheel(int angle)
    {
        const QPointF at(300, 300);
        QWheelEvent event(at, shelf_->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(shelf_, &event);
    }

    int ScrollPosition() const { return scrollBox_->verticalScrollBar()->value(); }

    std::filesystem::path folder_ = test::MakeTempDir("small");
    ShelfPictures pictures_;
    QWidget window_;
    QScrollArea* scrollBox_ = nullptr;
    ThumbnailShelf* shelf_ = nullptr;
};

TEST_F(ThumbnailShelfTest, PaintsPlanksCoversBadgesAndProgress)
{
    WriteCover("1", QColor(200, 30, 30), 120, 170);
    WriteCover("2", QColor(30, 30, 200), 121, 170);
    WriteCover("4", QColor(30, 160, 30), 120, 170);
    WriteCover("5", QColor(220, 200, 40), 120, 150);
    WriteCover("6", QColor(90, 90, 90), 120, 170);
    WriteCover("7", QColor(90, 90, 90), 120, 170);
    WriteCover("8", QColor(20, 20, 20), 120, 170);
    WriteCover("9", QColor(20, 20, 20), 120, 170);
    std::vector<ShelfRow> rows = {
        {"1", "1", "20240101000000", "0", "1"},  // new and updated: the new badge
        {"2", "0", "0", "0", "0"},  // not downloaded: faded, download picture
        {"3", "0", "0", "0", "0"},  // no cover yet
        {"4", "0", "20240101000000", "0", "1"},  // updated
        {"5", "0", "20240101000000", "1", "0"},  // a sample
        {"6", "0", "0", "0", "0"},  // head of the queue
        {"7", "0", "0", "0", "0"},  // waiting in the queue
        {"8", "0", "20240101000000", "0", "0"},  // selected
        {"9", "0", "20240101000000", "0", "0"},  // alone in row 1
    };
    shelf_->BuildShelfPages(rows);
    ASSERT_EQ(shelf_->Geometry().columns, 8);
    ASSERT_EQ(shelf_->Geometry().margin, -20);
    EXPECT_EQ(shelf_->height(), 4 * 230 + 30);
    shelf_->SetOnline(true);
    shelf_->SetDownloadQueue({"6", "7"});
    shelf_->SetDownloadProgress("6", 50);
    shelf_->SetSelected(7, true);
    QImage shot = Shot();

    EXPECT_EQ(shot.pixelColor(5, 5), kBackground);
    // Four rows of planks for two rows of books; the ends meet the plank at margin + 74.
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        const ShelfGeometry& g = shelf_->Geometry();
        EXPECT_EQ(g.LeftEnd(row).x, 10);
        EXPECT_EQ(Mismatches(shot, QPoint(10, row * 230 + 137), pictures_.plankLeft), 0);
        EXPECT_EQ(Mismatches(shot, QPoint(54 + 8 * 160, row * 230 + 137), pictures_.plankRight), 0);
        for (int x : {54 + 5, 54 + 4 * 160 + 5, 54 + 1279}) {  // in the gaps between covers
            for (int y = 0; y < 31; ++y)
                ASSERT_EQ(shot.pixelColor(x, row * 230 + 190 + y).rgb(), pictures_.plank.pixelColor(80, y).rgb())
                    << x << "," << y;
        }
    }

    // An opaque cover, and a faded one at alpha 80 over grey 808080, 121 wide: 20 pixels into its cell.
    const ShelfRect red = CoverOf(0, {120, 170});
    EXPECT_EQ(QPoint(red.x, red.y), QPoint(-20 + 74 + 20, 30));
    EXPECT_EQ(shot.pixelColor(red.x + 10, red.y + 60), QColor(200, 30, 30));
    const ShelfRect blue = CoverOf(1, {121, 170});
    EXPECT_EQ(blue.x, -20 + 74 + 160 + 20);
    const QColor faded = shot.pixelColor(blue.x + 60, blue.y + 60);
    EXPECT_NEAR(faded.red(), 30 * 80 / 255.0 + 128 * 175 / 255.0, 2);
    EXPECT_NEAR(faded.blue(), 200 * 80 / 255.0 + 128 * 175 / 255.0, 2);
    EXPECT_EQ(shot.pixelColor(blue.x - 1, blue.y + 60), kBackground);

    // Badges and state pictures at their corners.
    EXPECT_EQ(Mismatches(shot, QPoint(red.x + 120 - 38, red.y), pictures_.newBadge), 0);
    EXPECT_GT(Mismatches(shot, QPoint(red.x + 120 - 38, red.y), pictures_.update), 0);
    const ShelfRect updated = CoverOf(3, {120, 170});
    EXPECT_EQ(Mismatches(shot, QPoint(updated.x + 120 - 38, updated.y), pictures_.update), 0);
    const ShelfRect sample = CoverOf(4, {120, 150});
    EXPECT_EQ(Mismatches(shot,
                         QPoint(sample.x + 120 - pictures_.sample.width(), sample.y + 150 - pictures_.sample.height()),
                         pictures_.sample),
              0);
    EXPECT_EQ(Mismatches(shot, QPoint(blue.x, blue.y + 170 - 36), pictures_.download), 0);
    const ShelfRect head = CoverOf(5, {120, 170});
    const ShelfRect waiting = CoverOf(6, {120, 170});
    EXPECT_EQ(Mismatches(shot, QPoint(head.x, head.y + 170 - 36), pictures_.cancelLoad), 0);
    EXPECT_EQ(Mismatches(shot, QPoint(waiting.x, waiting.y + 170 - 36), pictures_.cancel), 0);
    EXPECT_EQ(shelf_->DownloadingBookId(), "6");
    // The selection shows only in edit mode.
    const ShelfRect selected = CoverOf(7, {120, 170});
    EXPECT_GT(Mismatches(shot, QPoint(selected.x + 120 - 36, selected.y + 170 - 36), pictures_.select), 0);

    // Progress bars under the queued covers: half for the head, 0 for the one waiting, none else.
    EXPECT_EQ(shot.pixelColor(head.x + 10, 212), kChunk);
    EXPECT_EQ(shot.pixelColor(head.x + 100, 212), kTrack);
    EXPECT_EQ(shot.pixelColor(waiting.x + 10, 212), kTrack);
    EXPECT_EQ(shot.pixelColor(blue.x + 10, 212).rgb(), pictures_.plank.pixelColor(0, 212 - 190).rgb());

    // Offline every queued book shows the offline picture and no progress.
    shelf_->SetOnline(false);
    shelf_->SetEditMode(true);
    shot = Shot();
    EXPECT_EQ(Mismatches(shot, QPoint(head.x, head.y + 170 - 36), pictures_.cancelNoInternet), 0);
    EXPECT_EQ(Mismatches(shot, QPoint(waiting.x, waiting.y + 170 - 36), pictures_.cancelNoInternet), 0);
    EXPECT_EQ(shot.pixelColor(head.x + 10, 212), kTrack);
    EXPECT_EQ(shelf_->DownloadingBookId(), "");
    EXPECT_EQ(Mismatches(shot, QPoint(selected.x + 120 - 36, selected.y + 170 - 36), pictures_.select), 0);

    // A finished download: opaque, no state picture; a build leaves edit mode.
    shelf_->SetDownloadQueue({"7"});
    shelf_->SetBookDownloaded("6", "20250101000000");
    shot = Shot();
    EXPECT_EQ(shot.pixelColor(head.x + 10, head.y + 150), QColor(90, 90, 90));
    QSignalSpy left(shelf_, &ThumbnailShelf::editModeLeft);
    shelf_->BuildShelfPages(rows);
    EXPECT_EQ(left.count(), 1);
    EXPECT_FALSE(shelf_->EditMode());
}

TEST_F(ThumbnailShelfTest, EveryFifthWheelNotchMoves115Pixels)
{
    shelf_->BuildShelfPages(Plain(200));
    ASSERT_EQ(ScrollPosition(), 0);
    for (int notch = 1; notch <= 4; ++notch) {
        Wheel(-120);
        EXPECT_EQ(ScrollPosition(), 0) << notch;
    }
    Wheel(-120);
    EXPECT_EQ(ScrollPosition(), 115);
    for (int notch = 0; notch < 5; ++notch)
        Wheel(120);
    EXPECT_EQ(ScrollPosition(), 0);
}

TEST_F(ThumbnailShelfTest, AFlickScrollsOnOnlyWhenItStartedOnTheBackground)
{
    shelf_->BuildShelfPages(Plain(200));
    const ShelfRect cover = CoverOf(0, {120, 170});
    ASSERT_GT(cover.x, 5);

    // On a cover: 100 pixels up in 50 ms, and the shelf stays where the release left it.
    const QPoint onCover(cover.x + 60, cover.y + 120);
    Mouse(QEvent::MouseButtonPress, Qt::LeftButton, onCover, 1000, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, onCover - QPoint(0, 100), 1050);
    EXPECT_FALSE(shelf_->KineticRunning());
    QTest::qWait(100);
    EXPECT_EQ(ScrollPosition(), 0);

    // The same flick on the background goes on: 2000, 500, 222 ... pixels.
    Mouse(QEvent::MouseButtonPress, Qt::LeftButton, QPoint(5, 400), 2000, Qt::LeftButton);
    EXPECT_EQ(shelf_->cursor().shape(), Qt::BitmapCursor);  // the closed hand
    Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(5, 300), 2050);
    EXPECT_TRUE(shelf_->KineticRunning());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shelf_->KineticRunning(); }, 5000));
    EXPECT_GT(ScrollPosition(), 3000);
    EXPECT_LT(ScrollPosition(), 3300);
}

TEST_F(ThumbnailShelfTest, DragMovesThreeTimesTheMouseAndSuppressesTheClick)
{
    shelf_->BuildShelfPages(Plain(200));
    QSignalSpy clicked(shelf_, &ThumbnailShelf::coverClicked);
    QSignalSpy context(shelf_, &ThumbnailShelf::contextRequested);
    const ShelfRect cover = CoverOf(3, {120, 170});
    const QPoint onCover(cover.x + 60, cover.y + 100);

    Mouse(QEvent::MouseButtonPress, Qt::LeftButton, onCover, 10, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, onCover, 20);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toInt(), 3);

    Mouse(QEvent::MouseButtonPress, Qt::RightButton, onCover, 30, Qt::RightButton);
    EXPECT_EQ(shelf_->ShelfCurrentBookId(), "4");
    Mouse(QEvent::MouseButtonRelease, Qt::RightButton, onCover, 40);
    ASSERT_EQ(context.count(), 1);
    EXPECT_EQ(context.at(0).at(0).toInt(), 3);

    // A press on the cover that drags: 10 pixels up move the content 30, and the cover leaves the
    // pointer; coming back onto it does not make the release a click.
    Mouse(QEvent::MouseButtonPress, Qt::LeftButton, onCover, 50, Qt::LeftButton);
    Mouse(QEvent::MouseMove, Qt::NoButton, onCover - QPoint(0, 10), 60, Qt::LeftButton);
    EXPECT_EQ(ScrollPosition(), 30);
    Mouse(QEvent::MouseMove, Qt::NoButton, onCover - QPoint(0, 40), 70, Qt::LeftButton);
    EXPECT_EQ(ScrollPosition(), 120);
    EXPECT_TRUE(shelf_->CoverClickSuppressed());
    Mouse(QEvent::MouseMove, Qt::NoButton, onCover + QPoint(0, 15), 80, Qt::LeftButton);
    EXPECT_EQ(ScrollPosition(), 0);
    Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, onCover + QPoint(0, 15), 90);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_FALSE(shelf_->KineticRunning());
}

TEST_F(ThumbnailShelfTest, MiddleButtonAutoScrollsOnEveryMoveUntilTheNextPress)
{
    shelf_->BuildShelfPages(Plain(200));
    Mouse(QEvent::MouseButtonPress, Qt::MiddleButton, QPoint(5, 400), 10, Qt::MiddleButton);
    Mouse(QEvent::MouseButtonRelease, Qt::MiddleButton, QPoint(5, 400), 20);
    ASSERT_TRUE(shelf_->AutoScrolling());
    EXPECT_EQ(shelf_->cursor().hotSpot(), QPoint(15, 15));
    Mouse(QEvent::MouseMove, Qt::NoButton, QPoint(5, 420), 30);
    EXPECT_EQ(ScrollPosition(), 20);
    Mouse(QEvent::MouseMove, Qt::NoButton, QPoint(5, 420), 40);
    EXPECT_EQ(ScrollPosition(), 40);  // no timer: the scroll follows the moves
    Mouse(QEvent::MouseButtonPress, Qt::LeftButton, QPoint(5, 420), 50, Qt::LeftButton);
    EXPECT_FALSE(shelf_->AutoScrolling());
    Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(5, 420), 60);
    EXPECT_NE(shelf_->cursor().hotSpot(), QPoint(15, 15));
}

TEST_F(ThumbnailShelfTest, PagesOf139Rows)
{
    shelf_->BuildShelfPages(Plain(8 * 139 + 3));
    QSignalSpy paging(shelf_, &ThumbnailShelf::pagingChanged);
    EXPECT_TRUE(shelf_->Paging().panelsShown);
    EXPECT_EQ(shelf_->height(), 32000);
    Wheel(-600);
    ASSERT_EQ(ScrollPosition(), 115);
    shelf_->ShowNextPage();
    EXPECT_EQ(paging.count(), 1);
    EXPECT_EQ(ScrollPosition(), 0);
    EXPECT_EQ(shelf_->height(), 230 + 30);
    const ShelfRect first = CoverOf(0, {120, 170});
    EXPECT_EQ(shelf_->PositionAt(QPoint(first.x + 5, first.y + 5)), 8 * 139);
}

}  // namespace
}  // namespace quillby
