#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <functional>

#include "app/seams/MessageBoxes.h"

namespace quillby {
namespace {

// The title the window manager is given for a window (_NET_WM_NAME), as xprop reads it.
QString ShownTitle(QWidget* window)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"),
                {QStringLiteral("-id"), QString::number(window->winId()), QStringLiteral("_NET_WM_NAME")});
    if (!xprop.waitForFinished(10000))
        return QStringLiteral("<xprop failed>");
    const QString line = QString::fromUtf8(xprop.readAllStandardOutput());
    const QRegularExpressionMatch quoted = QRegularExpression(QStringLiteral("= \"(.*)\"")).match(line);
    return quoted.hasMatch() ? quoted.captured(1) : QStringLiteral("<no title: %1>").arg(line.trimmed());
}

// Runs `show` while the next message box is answered with `answer`; gives what the box showed.
struct Shown {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString label;  // what the box's text label holds, and how it reads it
    Qt::TextFormat format = Qt::AutoText;
};

Shown Answer(QMessageBox::StandardButton answer, const std::function<void()>& show)
{
    Shown shown;
    QTimer::singleShot(0, [&shown, answer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
        shown.title = ShownTitle(box);
        shown.text = box->property("quillbyText").toString();
        shown.icon = box->icon();
        if (const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            shown.label = label->text();
            shown.format = label->textFormat();
        }
        QAbstractButton* button = box->button(answer);
        ASSERT_NE(button, nullptr);
        button->click();
    });
    show();
    return shown;
}

// The program's message boxes carry an empty caption, as on the system the program comes from;
// X would otherwise show the program's name in its place.
TEST(MessageBoxes, CaptionIsEmptyUnlessOneIsGiven)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    QApplication::setApplicationName(QStringLiteral("Quillby E-Library"));
    QtMessageBoxes boxes;
    const Shown warning = Answer(QMessageBox::Ok, [&] { boxes.Warning(nullptr, QStringLiteral("A\rB")); });
    EXPECT_EQ(warning.title.trimmed(), "");
    EXPECT_EQ(warning.text, "A\rB");
    EXPECT_EQ(warning.icon, QMessageBox::Warning);

    const Shown message = Answer(QMessageBox::Ok, [&] {
        boxes.Message(nullptr, QStringLiteral("Update"), QStringLiteral("text"), MessageIcon::Information);
    });
    EXPECT_EQ(message.title, "Update");
    EXPECT_EQ(message.icon, QMessageBox::Information);
}

// A store's message is shown as the words it holds: markup is not followed (no picture read from
// a file, no bold), and a message of megabytes is cut to what a box can show.
TEST(MessageBoxes, StoreTextIsShownAsWrittenAndBounded)
{
    QtMessageBoxes boxes;
    const QString markup = QStringLiteral("Cannot start download book :<b>x</b><img src=\"file:///etc/hostname\">");
    const Shown html = Answer(QMessageBox::Ok, [&] { boxes.Warning(nullptr, markup); });
    EXPECT_EQ(html.format, Qt::PlainText);
    EXPECT_EQ(html.label, markup);

    const QString huge = QStringLiteral("Error type : ") + QString(1 << 20, QLatin1Char('x'));
    const Shown cut = Answer(QMessageBox::Ok, [&] { boxes.Information(nullptr, huge); });
    EXPECT_EQ(cut.format, Qt::PlainText);
    EXPECT_LE(cut.label.size(), 4000);
    EXPECT_TRUE(cut.label.startsWith(QStringLiteral("Error type : xxx")));
    EXPECT_TRUE(cut.label.endsWith(QChar(0x2026)));
}

// Each confirmation offers its two buttons and proceeds only on Yes or OK.
TEST(MessageBoxes, ConfirmationsReturnTheChoice)
{
    QtMessageBoxes boxes;
    const QString text = QStringLiteral("Sure?");
    struct Case {
        const char* name;
        std::function<bool()> ask;
        QMessageBox::StandardButton answer;
        bool proceeds;
    };
    const Case cases[] = {
        {"yes/no yes", [&] { return boxes.ConfirmYesNo(nullptr, text); }, QMessageBox::Yes, true},
        {"yes/no no", [&] { return boxes.ConfirmYesNo(nullptr, text); }, QMessageBox::No, false},
        {"ok/cancel ok", [&] { return boxes.ConfirmOkCancel(nullptr, text); }, QMessageBox::Ok, true},
        {"ok/cancel cancel", [&] { return boxes.ConfirmOkCancel(nullptr, text); }, QMessageBox::Cancel, false},
        {"yes/cancel yes", [&] { return boxes.ConfirmYesCancel(nullptr, text); }, QMessageBox::Yes, true},
        {"yes/cancel cancel", [&] { return boxes.ConfirmYesCancel(nullptr, text); }, QMessageBox::Cancel, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool proceeded = !c.proceeds;
        const Shown shown = Answer(c.answer, [&] { proceeded = c.ask(); });
        EXPECT_EQ(proceeded, c.proceeds);
        EXPECT_EQ(shown.text, text);
        EXPECT_EQ(shown.title.trimmed(), "");
    }
}

}  // namespace
}  // namespace quillby
