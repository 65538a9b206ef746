/*
 * Checks that LoadImageByFormat decodes a file by its content rather than its extension, and that
 * on any failure it returns false and leaves the caller's QImage as it was. The fixture starts one
 * QCoreApplication for the suite, writes an 8×6 red picture with QImageWriter in a chosen format
 * under a misleading name in a temporary folder, and each test loads it back.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QImageWriter>

#include <filesystem>
#include <fstream>

#include "engines/images/LoadImageByFormat.h"
#include "tests/support/TestEnvironment.h"

namespace quillby {
namespace {

namespace fs = std::filesystem;

// The picture plugins (JPEG, GIF) are found through the application's library paths.
class LoadImageByFormatTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The arguments are static because QCoreApplication keeps references to argc and argv for
        // its whole life, and the application is static so it outlives this call and serves every
        // test.
        static int argc = 1;
        static char name[] = "test";
        static char* argv[] = {name, nullptr};
        static QCoreApplication app(argc, argv);
    }

    QImage Picture() const
    {
        QImage picture(8, 6, QImage::Format_RGB32);
        picture.fill(QColor(200, 40, 10));
        return picture;
    }

    // Writes `picture` in `format` under a name whose extension says something else.
    QString Write(const QString& name, const char* format) const
    {
        const QString path = QString::fromStdString((dir_ / name.toStdString()).string());
        QImageWriter writer(path, format);
        // A failed write is reported but the path is still returned, so the loader is then tried
        // on whatever exists there.
        EXPECT_TRUE(writer.write(Picture())) << format << ": " << writer.errorString().toStdString();
        return path;
    }

    fs::path dir_ = test::MakeTempDir("images");
};

TEST_F(LoadImageByFormatTest, LoadsTheFourFormatsWhateverTheFileIsCalled)
{
    struct Case {
        const char* name;
        const char* format;
    };
    for (const Case& c :
         {Case {"cover.jpg", "png"}, Case {"cover.png", "jpeg"}, Case {"cover.gif", "bmp"}, Case {"cover", "png"}}) {
        QImage image;
        EXPECT_TRUE(LoadImageByFormat(image, Write(c.name, c.format))) << c.name << " as " << c.format;
        EXPECT_EQ(image.size(), QSize(8, 6)) << c.name;
    }
}

TEST_F(LoadImageByFormatTest, OtherContentLeavesThePictureAsItWas)
{
    // The TIFF must be refused even where Qt could write it.
    const QString tiff = Write("cover.tif", "tiff");  // Qt writes TIFF only where its plugin exists
    const QString text = QString::fromStdString((dir_ / "cover.jpg.txt").string());
    std::ofstream(text.toStdString()) << "not a picture";
    const QString cut = QString::fromStdString((dir_ / "cut.png").string());
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        Picture().save(&buffer, "PNG");
        QFile file(cut);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Only the first half of the PNG bytes is written, giving a file that starts like a PNG
        // but is cut short.
        file.write(bytes.left(bytes.size() / 2));
    }

    for (const QString& path : {tiff, text, cut, QString::fromStdString((dir_ / "missing.png").string())}) {
        // A 2×2 blue picture stands in for earlier content; its size must survive each failed
        // load.
        QImage image(2, 2, QImage::Format_RGB32);
        image.fill(Qt::blue);
        EXPECT_FALSE(LoadImageByFormat(image, path)) << path.toStdString();
        EXPECT_EQ(image.size(), QSize(2, 2)) << path.toStdString();
    }
}

}  // namespace
}  // namespace quillby
