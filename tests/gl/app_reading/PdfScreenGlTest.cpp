#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include "app/reading/pdf/PdfScreen.h"
#include "engines/animation/TAnimateThread.h"
#include "engines/bookview/GLBookRenderer.h"
#include "tests/unit/bookview/FakeTextureSource.h"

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

// The screen with its book view painting: the panels shown over the view must lie above the
// view's own native window, or the X server hides them under it.
TEST(PdfScreenGl, PanelsShownOverTheBookViewLieAboveIt)
{
    FakeTextureSource textures;
    TAnimateThread animations;
    PdfScreen screen(&textures, &animations, nullptr);
    screen.resize(900, 700);
    screen.LayOut();
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    GLBookRenderer* view = FindBookView();
    ASSERT_NE(view, nullptr);
    view->InitGL();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->GlReady() && view->PaintCount() > 0; }, 20000));

    auto* bookPanel = screen.findChild<QWidget*>(QStringLiteral("PanelBookView"));
    ASSERT_NE(bookPanel, nullptr);
    const QPoint inView = bookPanel->geometry().center();
    const QColor viewColour = ShownColour(screen, inView);
    ASSERT_TRUE(viewColour.isValid());
    ASSERT_NE(viewColour, QColor(Qt::white));

    for (const char* name : {"PanelLoadingPDF", "PanelLiteModeHint"}) {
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

}  // namespace
}  // namespace quillby::test
