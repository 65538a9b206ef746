/*
 * Loads the media viewer shared library, calls its exported start and close functions by address,
 * and checks the top-level window they manage. start shows an HTTPS address in an off-the-record
 * page. A second start reuses the same window, and refused addresses leave the shown one alone.
 * close destroys the window and may be called again.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include "core/util/OutsideLibrary.h"
#include "readers/ReaderEntryPoints.h"
#include "tests/support/TestEnvironment.h"

namespace quillby {
namespace {

// Returns the one visible top-level widget named MediaViewerWindow, or null; a second match fails
// the test.
QWidget* ViewerWindow()
{
    QWidget* found = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String("MediaViewerWindow") && widget->isVisible()) {
            EXPECT_EQ(found, nullptr) << "one viewer window at a time";
            found = widget;
        }
    return found;
}

TEST(MediaViewerLibraryTest, ShowsTheAddressInAPrivatePageAndCloses)
{
    OutsideLibrary library(test::TestEnvironment::ProgramDir().string() + "/lib", readers::kMediaViewerLibrary);
    ASSERT_TRUE(library.Load()) << library.LoadError();
    // Cast to the function types from the reader entry points; a null result means the symbol is
    // missing, which is checked next.
    auto start = reinterpret_cast<StartMediaViewerFn>(library.Find(readers::kStartMediaViewer));
    auto close = reinterpret_cast<CloseMediaViewerFn>(library.Find(readers::kCloseMediaViewer));
    ASSERT_NE(start, nullptr);
    ASSERT_NE(close, nullptr);

    // Nothing listens there: the address is what counts, not what loads.
    const char* first = "https://127.0.0.1:9/mediaplayer/listmedia_desktop.php?token=a%2Bb%26c&book_id=1&page_no=3";
    const char* second = "https://127.0.0.1:9/mediaplayer/listmedia_desktop.php?token=t&book_id=2&page_no=1";
    ASSERT_EQ(start(first), 0);
    // QPointer turns null when the window is deleted, which the check after close relies on.
    QPointer<QWidget> window = ViewerWindow();
    ASSERT_NE(window, nullptr);
    auto* view = window->findChild<QWebEngineView*>();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->page()->profile()->isOffTheRecord());
    EXPECT_EQ(view->url().toString(QUrl::FullyEncoded).toStdString(), first);

    ASSERT_EQ(start(second), 0);
    EXPECT_EQ(ViewerWindow(), window.data());
    EXPECT_EQ(view->url().toString(QUrl::FullyEncoded).toStdString(), second);

    // Only store pages over HTTPS are shown.
    for (const char* refused : {"http://127.0.0.1:9/list", "file:///etc/passwd", "", "not an address"})
        EXPECT_NE(start(refused), 0) << refused;
    // Refused calls return nonzero and leave the shown address as it was.
    EXPECT_EQ(view->url().toString(QUrl::FullyEncoded).toStdString(), second);

    EXPECT_EQ(close(), 0);
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(close(), 0) << "closing again is harmless";
}

}  // namespace
}  // namespace quillby
