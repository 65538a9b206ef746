#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLFunctions_1_1>
#include <QOpenGLVersionFunctionsFactory>
#include <QPointer>
#include <QTest>
#include <QWheelEvent>
#include <map>

#include "engines/animation/TAnimateThread.h"
#include "engines/bookview/GLBookRenderer.h"
#include "engines/bookview/TextureFactoryAdapter.h"
#include "engines/textures/GlTextureStore.h"
#include "tests/gl/bookview/GeneratedBook.h"
#include "tests/support/TestEnvironment.h"
#include "tests/unit/bookview/FakeTextureSource.h"

namespace quillby::test {
namespace {

::testing::AssertionResult ColourNear(const QImage& image, int x, int y, QColor expected, int tolerance = 3)
{
    const QColor c = image.pixelColor(x, y);
    if (std::abs(c.red() - expected.red()) <= tolerance && std::abs(c.green() - expected.green()) <= tolerance &&
        std::abs(c.blue() - expected.blue()) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << c.red() << "," << c.green() << ","
                                         << c.blue() << ", expected " << expected.red() << "," << expected.green()
                                         << "," << expected.blue();
}

const QColor kBackground(51, 51, 51);
const QColor kWhite(255, 255, 255);

QColor Marker(int page)
{
    const GeneratedPage p = MarkerPage(page);
    return QColor(p.r, p.g, p.b);
}

// An 800 x 600 panel holding the view, shown on the X display.
class GlViewBase : public ::testing::Test {
protected:
    void Show(GLBookRenderer& view)
    {
        panel.resize(800, 600);
        view.AttachToPanel(&panel);
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
        view.InitGL();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view.GlReady(); }, 20000));
    }

    // The picture as painted now, with the scroll at its target.
    static QImage Grab(GLBookRenderer& view)
    {
        view.Model().ScrollPosition().JumpToTargets();
        view.PaintNow();
        return view.grabFramebuffer();
    }

    // Screen rectangle of a page row's whole width (one page, or both pages of a spread).
    static QRectF RowRect(GLBookRenderer& view, int row)
    {
        BookViewModel& m = view.Model();
        const double z = m.Zoom();
        const auto& r = *m.PageRows()[row];
        const double x = view.width() / 2.0 + z * (r.geometry.X() + m.ScrollPosition().X());
        const double y = z * (m.RowTop(row) + m.ScrollPosition().Y());
        return QRectF(x, y, z * m.RowWidth(), z * m.RowHeight(row));
    }

    TAnimateThread animations;
    QWidget panel;
};

// The view over the fake factory; a delivered page becomes a solid texture of its marker colour.
class GlViewFake : public GlViewBase {
protected:
    void SetUp() override
    {
        Show(view);
        textures.makeTextureName = [this](ViewTexture& t) { return SolidTexture(Marker(t.page)); };
    }

    unsigned SolidTexture(QColor colour)
    {
        EXPECT_TRUE(view.MakeContextCurrent());
        auto* gl = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_1_1>(view.context());
        gl->initializeOpenGLFunctions();
        std::vector<unsigned char> pixels(64 * 64 * 3);
        for (size_t i = 0; i < pixels.size(); i += 3) {
            pixels[i] = static_cast<unsigned char>(colour.red());
            pixels[i + 1] = static_cast<unsigned char>(colour.green());
            pixels[i + 2] = static_cast<unsigned char>(colour.blue());
        }
        GLuint name = 0;
        gl->glGenTextures(1, &name);
        gl->glBindTexture(GL_TEXTURE_2D, name);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 64, 64, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        return name;
    }

    void DeliverPage(int page)
    {
        for (const auto& t : textures.Textures())
            if (t->page == page && !t->state.thumbnail && t->queued)
                textures.Deliver(*t);
    }

    FakeTextureSource textures;
    GLBookRenderer view {textures, animations};
};

TEST_F(GlViewFake, WhitePlaceholderOnDarkGreyThenThePage)
{
    view.OpenBook("4711", 10, 10, "/nowhere/");
    view.GoToPage(1, true, false);
    view.SetZoom(0.5);
    QImage image = Grab(view);
    QRectF page = RowRect(view, 1);
    ASSERT_GT(page.left(), 60);
    EXPECT_TRUE(ColourNear(image, 30, 300, kBackground));
    EXPECT_TRUE(ColourNear(image, int(page.center().x()), int(page.top() + 100), kWhite));

    DeliverPage(1);  // also fits the first page's height
    image = Grab(view);
    page = RowRect(view, 1);
    EXPECT_NEAR(page.height(), 595, 1);
    EXPECT_TRUE(ColourNear(image, int(page.center().x()), int(page.center().y()), Marker(1)));
    EXPECT_TRUE(ColourNear(image, int(page.left()) - 20, int(page.center().y()), kBackground));
    // The gap between rows shows the background.
    EXPECT_TRUE(ColourNear(image, int(page.center().x()), int(page.bottom() + 4), kBackground));
}

TEST_F(GlViewFake, SpreadOrderFollowsTheReadingDirection)
{
    view.SetPagesPerRow(2);
    view.OpenBook("4711", 10, 10, "/nowhere/");
    view.GoToPage(2, true, false);
    DeliverPage(2);
    DeliverPage(3);
    view.SetZoom(0.8);
    QImage image = Grab(view);
    QRectF row = RowRect(view, 1);
    const int y = int(row.center().y());
    const int leftX = int(row.left() + row.width() / 4);
    const int rightX = int(row.left() + row.width() * 3 / 4);
    EXPECT_TRUE(ColourNear(image, leftX, y, Marker(2)));
    EXPECT_TRUE(ColourNear(image, rightX, y, Marker(3)));
    // No seam between the two pages.
    for (int x = int(row.center().x()) - 2; x <= int(row.center().x()) + 2; ++x)
        EXPECT_FALSE(ColourNear(image, x, y, kBackground, 10)) << x;

    view.SetInvertReadDirection(true);
    image = Grab(view);
    EXPECT_TRUE(ColourNear(image, leftX, y, Marker(3)));
    EXPECT_TRUE(ColourNear(image, rightX, y, Marker(2)));
    for (int x = int(row.center().x()) - 2; x <= int(row.center().x()) + 2; ++x)
        EXPECT_FALSE(ColourNear(image, x, y, kBackground, 10)) << x;
    EXPECT_TRUE(ColourNear(image, int(row.left()) - 10, y, kBackground));
    EXPECT_TRUE(ColourNear(image, int(row.right()) + 10, y, kBackground));
}

TEST_F(GlViewFake, MouseAndWheelReachTheModel)
{
    view.OpenBook("4711", 10, 10, "/nowhere/");
    view.GoToPage(1, true, false);
    view.SetZoom(0.5);
    view.Model().ScrollPosition().JumpToTargets();
    // A click in the bottom band: the row is shorter than a section, so the view pages.
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(400, 590));
    EXPECT_EQ(view.GetCurrentPage(), 2);
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(400, 10));
    EXPECT_EQ(view.GetCurrentPage(), 1);

    view.Model().ScrollPosition().JumpToTargets();
    const double y = view.Model().ScrollPosition().TargetY();
    QWheelEvent wheel(QPointF(400, 300), view.mapToGlobal(QPointF(400, 300)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&view, &wheel);
    EXPECT_DOUBLE_EQ(view.Model().ScrollPosition().TargetY(), y - 600 / 10.0 / view.Zoom());

    QTest::mouseClick(&view, Qt::MiddleButton, {}, QPoint(400, 300));
    EXPECT_TRUE(view.Input().AutoScrolling());
    EXPECT_EQ(view.cursor().shape(), Qt::BlankCursor);  // no picture file next to the test
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(400, 300));
    EXPECT_FALSE(view.Input().AutoScrolling());
    EXPECT_EQ(view.cursor().shape(), Qt::ArrowCursor);
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(400, 300));
    EXPECT_EQ(view.cursor().shape(), Qt::OpenHandCursor);
}

TEST_F(GlViewFake, TheWindowAroundTheViewIsNeverComposited)
{
    // An OpenGL surface in the panel's window would mean every repaint of its widgets goes
    // through OpenGL composition; the view paints in a window of its own.
    ASSERT_NE(panel.windowHandle(), nullptr);
    EXPECT_EQ(panel.windowHandle()->surfaceType(), QSurface::RasterSurface);
    EXPECT_EQ(view.surfaceType(), QSurface::OpenGLSurface);
    view.OpenBook("4711", 10, 10, "/nowhere/");
    DeliverPage(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.PaintCount() > 0; }, 5000));
    EXPECT_EQ(panel.windowHandle()->surfaceType(), QSurface::RasterSurface);
    EXPECT_EQ(view.Container()->parentWidget(), &panel);
    EXPECT_EQ(view.Container()->geometry(), panel.rect());
    panel.resize(640, 480);
    EXPECT_EQ(view.Container()->geometry(), panel.rect());
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.width() == 640 && view.height() == 480; }, 5000));
}

// Records the events the view passes on to the widgets; with `takeWheel` it takes the wheel, as
// the main window's filter does on the reading screen.
class PanelEvents : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!watched->isWidgetType())
            return false;
        switch (event->type()) {
        case QEvent::Wheel:
            ++wheels;
            return takeWheel;
        case QEvent::ContextMenu:
            menuAt = static_cast<QContextMenuEvent*>(event)->pos();
            return true;
        case QEvent::MouseButtonPress:
            ++presses;
            return false;
        default:
            return false;
        }
    }
    bool takeWheel = false;
    int wheels = 0;
    int presses = 0;
    QPoint menuAt {-1, -1};
};

TEST_F(GlViewFake, WheelAndContextMenuStillReachTheWidgets)
{
    view.OpenBook("4711", 10, 10, "/nowhere/");
    view.GoToPage(1, true, false);
    view.SetZoom(0.5);
    view.Model().ScrollPosition().JumpToTargets();
    PanelEvents events;
    qApp->installEventFilter(&events);
    const double y = view.Model().ScrollPosition().TargetY();
    auto turn = [&] {
        QWheelEvent wheel(QPointF(400, 300), view.mapToGlobal(QPointF(400, 300)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&view, &wheel);
    };
    // Taken by the window's widgets: the view leaves it to them.
    events.takeWheel = true;
    turn();
    EXPECT_EQ(events.wheels, 1);
    EXPECT_DOUBLE_EQ(view.Model().ScrollPosition().TargetY(), y);
    // Left alone: the view scrolls.
    events.takeWheel = false;
    turn();
    EXPECT_EQ(events.wheels, 2);
    EXPECT_LT(view.Model().ScrollPosition().TargetY(), y);

    // The right button is no view gesture: the press and the menu request go to the panel.
    QTest::mouseClick(&view, Qt::RightButton, {}, QPoint(120, 80));
    EXPECT_EQ(events.presses, 1);
    EXPECT_EQ(events.menuAt, QPoint(120, 80));
    // A left press drags the view, and the panel learns of it too: a click on the book closes what
    // the screen shows over it.
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(400, 300));
    EXPECT_EQ(events.presses, 2);
    EXPECT_EQ(events.menuAt, QPoint(120, 80)) << "no menu for the left button";
    qApp->removeEventFilter(&events);
}

TEST_F(GlViewFake, NothingPaintsWhileNothingMoves)
{
    view.OpenBook("4711", 10, 10, "/nowhere/");
    view.GoToPage(1, true, false);
    DeliverPage(1);
    // The first-page fit scrolls and then reloads after the zoom settles; wait for both to end.
    // The reload after the zoom settled asks for one last repaint: let it happen too.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !animations.TimerActive() && !view.ZoomSettlePending() && !view.RepaintPending(); }, 20000));
    // Other windows on the same display may expose this one and paint it: count the paints the
    // view asks for itself.
    const int requests = view.RepaintRequests();
    QTest::qWait(300);
    EXPECT_EQ(view.RepaintRequests(), requests);
    EXPECT_FALSE(animations.TimerActive());
}

TEST_F(GlViewFake, TheContextKeepsTheWindowWhileTheViewIsHidden)
{
    // The GL library drops the buffers of a window no context has current: a hidden view keeps
    // its window current for its uploads, and a page uploaded meanwhile shows once it is back.
    view.OpenBook("4711", 10, 10, "/nowhere/");
    view.GoToPage(1, true, false);
    panel.hide();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.isExposed(); }, 20000));
    DeliverPage(1);
    ASSERT_TRUE(view.MakeContextCurrent());
    EXPECT_EQ(QOpenGLContext::currentContext()->surface(), &view);
    panel.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.isExposed(); }, 20000));
    const QImage image = Grab(view);
    const QRectF page = RowRect(view, 1);
    EXPECT_TRUE(ColourNear(image, static_cast<int>(page.center().x()), static_cast<int>(page.center().y()), Marker(1)));

    // Once Qt destroys the window, the context works on a surface of its own.
    view.destroy();
    ASSERT_TRUE(view.MakeContextCurrent());
    EXPECT_NE(QOpenGLContext::currentContext()->surface(), &view);
}

// The view over the program's texture factory rendering a generated book with MuPDF.
class GlViewRendered : public GlViewBase {
protected:
    void SetUp() override
    {
        Show(view);
        folder = MakeTempDir("book") / "4711/";
        // The pages paint no paper of their own: the white margin is the renderer's.
        WriteGeneratedBook(folder, "4711", 6, 4, [](int page) {
            GeneratedPage p = MarkerPage(page);
            p.paper = false;
            return p;
        });
    }

    // Opens the book in a colour mode and waits for page 1.
    void OpenAt(int colourMode)
    {
        factory.SetColorMode(colourMode);
        view.CloseBook();
        view.SetCacheFolder((folder / "temp/").string());
        view.OpenBook("4711", 6, 4, folder.string());
        view.GoToPage(1, true, false);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const ViewTexture* t = view.Model().PageRows()[1]->left.texture;
                return t && adapter.State(t).textureName != 0;
            },
            10000));
    }

    std::filesystem::path folder;
    QPointer<GLBookRenderer> viewPointer;
    TTextureFactory factory {std::make_unique<GlTextureStore>([this] {
        if (viewPointer)
            viewPointer->MakeContextCurrent();
    })};
    TextureFactoryAdapter adapter {factory};
    GLBookRenderer view {adapter, animations};
    int bind = (viewPointer = &view, 0);
};

TEST_F(GlViewRendered, DayNightAndSepiaPages)
{
    struct ModeCase {
        int mode;
        QColor paper;
        std::function<QColor(QColor)> marker;
    };
    const ModeCase cases[] = {
        {0, kWhite, [](QColor c) { return c; }},
        {1, QColor(0, 0, 0), [](QColor c) { return QColor(255 - c.red(), 255 - c.green(), 255 - c.blue()); }},
        {2, QColor(245, 239, 220),
         [](QColor c) {
             const double l = 0.2126 * c.blue() + 0.7152 * c.green() + 0.0722 * c.red();
             return QColor(int(std::lround(l * 245 / 255)), int(std::lround(l * 239 / 255)),
                           int(std::lround(l * 220 / 255)));
         }},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.mode);
        OpenAt(c.mode);
        const QImage image = Grab(view);
        const QRectF page = RowRect(view, 1);
        // The page keeps its aspect ratio: the texture's own size set the row height.
        EXPECT_NEAR(page.height() / page.width(), 800.0 / 600.0, 0.01);
        EXPECT_TRUE(ColourNear(image, int(page.left() + page.width() * 0.08), int(page.top() + page.height() * 0.5),
                               c.paper, 4));
        EXPECT_TRUE(ColourNear(image, int(page.center().x()), int(page.center().y()), c.marker(Marker(1)), 4));
        EXPECT_TRUE(ColourNear(image, int(page.left()) - 20, int(page.center().y()), kBackground));
    }
}

}  // namespace
}  // namespace quillby::test
