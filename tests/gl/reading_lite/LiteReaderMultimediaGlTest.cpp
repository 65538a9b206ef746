#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/db/LocalDatabase.h"
#include "core/util/OutsideLibrary.h"
#include "readers/ReaderEntryPoints.h"
#include "tests/gl/reading_lite/LiteBook.h"

namespace fs = std::filesystem;

namespace quillby {
namespace {

// What the reader is told when the media viewer cannot be loaded or fails to start.
const QString kViewerFailedText =
    QString::fromUtf8("ฟังก์ชันการทำงานนี้ต้องการ .NET Framework 4.0 หรือใหม่กว่า กรุณาติดตั้งและลองใหม่ภายหลัง\r"
                      "คุณสามารถกลับไปใช้การอ่านในโหมดปกติได้โดยเลือกที่เมนู Settings");

// A copy of the real lite reader library in a folder of its own: "beside" also holds a recording
// media viewer, "alone" holds no media viewer at all.
fs::path LibraryFolder(const char* which)
{
    const char* root = std::getenv("LITE_MEDIA_DIR");
    return fs::path(root ? root : "") / which;
}

class LiteReaderMultimediaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const test::LiteBook book = test::MakeLiteBook("lite-media", "has_struct", "1");
        folder_ = book.folder;
        databasePath_ = book.databasePath;
        // The media list's host is the deployment's store web site, as for the program.
        const fs::path deployment = book.root / "deployment.conf";
        std::ofstream(deployment) << "store_web_host = store.example:8443\n";
        ::setenv("QUILLBY_DEPLOYMENT", deployment.c_str(), 1);
    }

    void TearDown() override
    {
        if (close_)
            close_();
    }

    // Starts the lite reader of the folder on page 3 and returns its window.
    QWidget* Open(const char* which, int hasMultimedia, const std::string& token)
    {
        library_ = std::make_unique<OutsideLibrary>(LibraryFolder(which).string(), readers::kLiteReaderLibrary);
        EXPECT_TRUE(library_->Load()) << library_->LoadError();
        const auto start = reinterpret_cast<StartReadBookFn>(library_->Find(readers::kStartReadBook));
        close_ = reinterpret_cast<ClosePdfReaderFn>(library_->Find(readers::kClosePdfReader));
        if (!start)
            return nullptr;
        // The address the program hands over names page 3; the reader's own button names its page.
        EXPECT_EQ(start(folder_.c_str(), test::kLiteUser, "Quillby E-Library - Ann's Tales", test::kLiteBook, "0",
                        databasePath_.c_str(), test::kLitePages, 3, 3, 0, 0, 0, token.c_str(), 0, hasMultimedia,
                        "https://store.example:8443/mediaplayer/listmedia_desktop.php?token=x&book_id=4711&page_no=3"),
                  0);
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == QLatin1String("LiteReaderWindow") && widget->isVisible())
                return widget;
        return nullptr;
    }

    static QPushButton* MultimediaButton(QWidget* window)
    {
        return window->findChild<QPushButton*>(QStringLiteral("openMultimedia"));
    }

    std::string folder_;
    std::string databasePath_;
    std::unique_ptr<OutsideLibrary> library_;
    ClosePdfReaderFn close_ = nullptr;
};

TEST_F(LiteReaderMultimediaTest, TheButtonOpensTheMediaListAtThePageOnScreen)
{
    QPointer<QWidget> window = Open("beside", 1, "a+b&c=d");
    ASSERT_NE(window, nullptr);
    QPushButton* button = MultimediaButton(window);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->text(), "Open mulimedia");

    // The recording viewer beside the reader (the same file, so the same loaded library).
    OutsideLibrary viewer(LibraryFolder("beside").string(), readers::kMediaViewerLibrary);
    ASSERT_TRUE(viewer.Load()) << viewer.LoadError();
    const auto calls = reinterpret_cast<const char* (*)()>(viewer.Find("recorded_calls"));
    const auto reset = reinterpret_cast<void (*)(std::int32_t)>(viewer.Find("reset_recording"));
    ASSERT_NE(calls, nullptr);
    ASSERT_NE(reset, nullptr);
    reset(0);

    QTest::keyClick(window, Qt::Key_Right);
    button->click();
    EXPECT_EQ(std::string(calls()),
              "start_media_viewer|https://store.example:8443/mediaplayer/listmedia_desktop.php"
              "?token=a%2Bb%26c%3Dd&book_id=4711&page_no=4\n");
    EXPECT_EQ(window->findChild<QMessageBox*>(QStringLiteral("mediaViewerFailed")), nullptr);

    // A viewer that fails tells the reader, and the reader keeps its page.
    reset(1);
    button->click();
    auto* message = window->findChild<QMessageBox*>(QStringLiteral("mediaViewerFailed"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), kViewerFailedText);
    EXPECT_EQ(window->findChild<QWidget*>(QStringLiteral("pageNumber"))->property("text").toString(), "4 / 7");
}

TEST_F(LiteReaderMultimediaTest, ABookWithoutStructureHasNoMultimediaButton)
{
    QPointer<QWidget> window = Open("beside", 0, "tok");
    ASSERT_NE(window, nullptr);
    ASSERT_NE(MultimediaButton(window), nullptr);
    EXPECT_FALSE(MultimediaButton(window)->isVisible());
}

TEST_F(LiteReaderMultimediaTest, AMissingMediaViewerShowsTheFixedMessage)
{
    QPointer<QWidget> window = Open("alone", 1, "tok");
    ASSERT_NE(window, nullptr);
    MultimediaButton(window)->click();
    auto* message = window->findChild<QMessageBox*>(QStringLiteral("mediaViewerFailed"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), kViewerFailedText);
    EXPECT_TRUE(message->isVisible());
}

}  // namespace
}  // namespace quillby
