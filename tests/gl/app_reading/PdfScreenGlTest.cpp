#include <gtest/gtest.h>

#include <cstdlib>

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QOpenGLWidget>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "app/reading/lite/LiteModeHintPanel.h"
#include "app/reading/lite/LiteReaderChannel.h"
#include "app/reading/lite/LiteReaderSeams.h"
#include "app/reading/pdf/PdfScreen.h"
#include "app/seams/ActiveWindowSeam.h"
#include "core/state/Global.h"
#include "engines/animation/TAnimateThread.h"
#include "engines/bookview/GLBookRenderer.h"
#include "tests/unit/bookview/FakeTextureSource.h"
#include "tests/widget/app_support/FakeServices.h"

namespace quillby::test {
namespace {

GLBookRenderer* FindBookView()
{
    for (QWindow* window : QGuiApplication::allWindows())
        if (auto* view = qobject_cast<GLBookRenderer*>(window))
            return view;
    return nullptr;
}

// The colour the X server shows at a point of the widget (the book view's window included).
QColor ShownColour(QWidget& widget, QPoint at)
{
    const QPoint global = widget.mapToGlobal(at);
    const QImage shot = widget.screen()->grabWindow(0, global.x(), global.y(), 1, 1).toImage();
    return shot.isNull() ? QColor() : shot.pixelColor(0, 0);
}

// The screen with its book view painting, in a window that composes through OpenGL as the main
// window does (its browser makes it).
class PdfScreenGl : public ::testing::Test {
protected:
    void ShowWithViewPainting()
    {
        (new QOpenGLWidget(&screen))->setGeometry(0, 0, 8, 8);
        screen.resize(900, 700);
        screen.LayOut();
        screen.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
        view = FindBookView();
        ASSERT_NE(view, nullptr);
        view->InitGL();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->GlReady() && view->PaintCount() > 0; }, 20000));
    }

    FakeTextureSource textures;
    TAnimateThread animations;
    PdfScreen screen {&textures, &animations, nullptr};
    GLBookRenderer* view = nullptr;
};

// The screen with its book view painting: the panels shown over the view must lie above the
// view's own native window, or the X server hides them under it.
TEST_F(PdfScreenGl, PanelsShownOverTheBookViewLieAboveIt)
{
    ASSERT_NO_FATAL_FAILURE(ShowWithViewPainting());

    auto* bookPanel = screen.findChild<QWidget*>(QStringLiteral("PanelBookView"));
    ASSERT_NE(bookPanel, nullptr);
    const QPoint inView = bookPanel->geometry().center();
    const QColor viewColour = ShownColour(screen, inView);
    ASSERT_TRUE(viewColour.isValid());
    ASSERT_NE(viewColour, QColor(Qt::white));

    for (const char* name : {"PanelLoadingPDF"}) {
        SCOPED_TRACE(name);
        auto* overlay = screen.findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(overlay, nullptr);
        overlay->move(inView - QPoint(5, 5));
        overlay->show();
        // A white panel over the view: its corner shows white once the X server has drawn it.
        const QPoint corner = overlay->geometry().topLeft() + QPoint(2, 2);
        ASSERT_TRUE(bookPanel->geometry().contains(corner));
        EXPECT_TRUE(QTest::qWaitFor([&] { return ShownColour(screen, corner) == QColor(Qt::white); }, 5000))
            << "shown: " << ShownColour(screen, corner).name().toStdString() << ", the view paints "
            << viewColour.name().toStdString();
        overlay->hide();
    }
}

// The lite-mode hint is made with the frame, before the book view joins the screen, and shows
// over the view's bottom-left corner: the X server shows it whole above the view, the view
// beside it and, once it hides, where it was.
TEST_F(PdfScreenGl, TheLiteModeHintShowsCleanlyOverTheBookView)
{
    auto* hint = new LiteModeHintPanel(&screen);
    ASSERT_NO_FATAL_FAILURE(ShowWithViewPainting());

    auto* bookPanel = screen.findChild<QWidget*>(QStringLiteral("PanelBookView"));
    ASSERT_NE(bookPanel, nullptr);
    const QPoint besideHint(LiteModeHintPanel::kWidth + 20, screen.height() - LiteModeHintPanel::kHeight / 2);
    ASSERT_TRUE(bookPanel->geometry().contains(besideHint));
    // The view's first frame reaches the screen some time after it was painted: until then the
    // panel's background or an empty window shows there.
    const QColor panelColour(0x50, 0x50, 0x50);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QColor shown = ShownColour(screen, besideHint);
            return shown.isValid() && shown != panelColour && shown != QColor(Qt::black);
        },
        10000));
    const QColor viewColour = ShownColour(screen, besideHint);

    // Every read waits for the X server: on a loaded machine the software-rendered view takes
    // seconds to repaint what the hint uncovers.
    for (int showing = 0; showing < 2; ++showing) {
        SCOPED_TRACE(showing);
        hint->ShowAtBottomLeft();
        EXPECT_EQ(hint->geometry(),
                  QRect(screen.mapToGlobal(QPoint(0, screen.height() - LiteModeHintPanel::kHeight - 1)),
                        QSize(LiteModeHintPanel::kWidth, LiteModeHintPanel::kHeight)));
        // A point of the hint's picture in a colour far from the view's.
        const QImage drawn = hint->grab().toImage();
        QPoint mark(-1, -1);
        for (int y = 0; y < drawn.height() && mark.x() < 0; y += 2)
            for (int x = 0; x < drawn.width() && mark.x() < 0; x += 2) {
                const QColor c = drawn.pixelColor(x, y);
                if (std::abs(c.red() - viewColour.red()) + std::abs(c.green() - viewColour.green()) +
                        std::abs(c.blue() - viewColour.blue()) >
                    240)
                    mark = QPoint(x, y);
            }
        ASSERT_GE(mark.x(), 0) << "the picture has a colour of its own";
        const QPoint markOnScreen = screen.mapFromGlobal(hint->mapToGlobal(mark));
        ASSERT_TRUE(bookPanel->geometry().contains(markOnScreen));
        const QColor markColour = drawn.pixelColor(mark);
        EXPECT_TRUE(QTest::qWaitFor([&] { return ShownColour(screen, markOnScreen) == markColour; }, 20000))
            << "shown: " << ShownColour(screen, markOnScreen).name().toStdString() << ", drawn "
            << markColour.name().toStdString();
        EXPECT_TRUE(QTest::qWaitFor([&] { return ShownColour(screen, besideHint) == viewColour; }, 20000));
        hint->hide();
        EXPECT_TRUE(QTest::qWaitFor([&] { return ShownColour(screen, markOnScreen) == viewColour; }, 20000))
            << "shown: " << ShownColour(screen, markOnScreen).name().toStdString() << ", drawn "
            << markColour.name().toStdString() << ", the view paints " << viewColour.name().toStdString() << ", mark "
            << markOnScreen.x() << "," << markOnScreen.y() << ", paints " << view->PaintCount();
    }
    // A window of its own: it leaves with its screen.
    hint->ShowAtBottomLeft();
    screen.hide();
    EXPECT_FALSE(hint->isVisible());
}

class NoBookRow : public ILiteBookRow {
public:
    std::string Get(const std::string&, const std::string&) override { return {}; }
    void Set(const std::string&, const std::string&, const std::string&) override { }
};

class MainWindowInFront : public IActiveWindow {
public:
    ForegroundWatch::Front Front() override { return ForegroundWatch::Front::MainWindow; }
};

// The hint the lite channel shows when a book opens goes away at a left click on the book itself:
// the click lands on the OpenGL view, a window of its own that takes the press for dragging.
TEST_F(PdfScreenGl, ALeftClickOnTheBookViewHidesTheLiteModeHint)
{
    TGlobal global;
    global.LiteModeHintEnabled = true;
    FakeUserRow users;
    users.columns = {{"lite_mode", "0"}, {"lite_mode_hint_count", "0"}};
    NoBookRow books;
    FakeMessages messages;
    MainWindowInFront front;
    QTimer switchTimer;
    QAction liteItem;
    LiteReaderChannel channel({users, books, global, messages, screen, front}, {"/nonexistent/lib/", "/res/", "", ""},
                              switchTimer, liteItem);
    channel.SetReaderPanel(screen.ReaderPanel());
    ASSERT_NO_FATAL_FAILURE(ShowWithViewPainting());

    // Twice: the press the view takes for dragging, and one after the view has been used.
    for (int showing = 0; showing < 2; ++showing) {
        SCOPED_TRACE(showing);
        users.columns["lite_mode_hint_count"] = "0";
        channel.OpenedInBookView();
        ASSERT_TRUE(channel.HintShowing());
        // Right of the hint, on the book.
        QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(LiteModeHintPanel::kWidth + 100, view->height() / 2));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !channel.HintShowing(); }, 5000));
    }
}

}  // namespace
}  // namespace quillby::test
