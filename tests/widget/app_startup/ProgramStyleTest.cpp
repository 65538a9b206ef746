#include "app/startup/ProgramStyle.h"

#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>
#include <memory>

namespace quillby {
namespace {

QImage Picture(const QIcon& icon, QSize size)
{
    return icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
}

// The menu bar's overflow arrow, and every other standard picture, look as the base style draws
// them, in both reading directions.
TEST(ProgramStyle, StandardPicturesAreTheBaseStyles)
{
    ProgramStyle style;
    const std::unique_ptr<QStyle> base(QStyleFactory::create(style.baseStyle()->name()));
    ASSERT_NE(base, nullptr);
    QWidget menuBar;
    QStyleOption rightToLeft;
    rightToLeft.direction = Qt::RightToLeft;
    const struct {
        QStyle::StandardPixmap picture;
        const QStyleOption* option;
    } cases[] = {
        {QStyle::SP_ToolBarHorizontalExtensionButton, nullptr},
        {QStyle::SP_ToolBarHorizontalExtensionButton, &rightToLeft},
        {QStyle::SP_ToolBarVerticalExtensionButton, nullptr},
        {QStyle::SP_ToolBarVerticalExtensionButton, &rightToLeft},
        {QStyle::SP_MessageBoxWarning, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "picture " << c.picture << ", right to left " << (c.option != nullptr));
        const QIcon ours = style.standardIcon(c.picture, c.option, &menuBar);
        const QIcon theirs = base->standardIcon(c.picture, c.option, &menuBar);
        ASSERT_FALSE(theirs.availableSizes().isEmpty());
        EXPECT_EQ(ours.availableSizes(), theirs.availableSizes());
        for (const QSize size : theirs.availableSizes())
            EXPECT_EQ(Picture(ours, size), Picture(theirs, size)) << size.width() << " px";
    }
}

}  // namespace
}  // namespace quillby
