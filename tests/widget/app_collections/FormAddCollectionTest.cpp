/*
 * Tests for the dialog that names a new or renamed collection. Prepare sets its caption, the
 * proposed text and a predicate that tells whether a name is taken. OK with a taken name shows a
 * message and keeps the dialog open; any other name closes it, and ResultName returns that name.
 * Empty input, Cancel and Escape close the dialog with an empty ResultName and no message.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/collections/FormAddCollection.h"
#include "tests/widget/app_support/FakeServices.h"

namespace quillby {
namespace {

// The dialog is opened without its own event loop so the test can press its buttons.
class FormAddCollectionTest : public ::testing::Test {
protected:
    // Records every message text the dialog shows.
    test::FakeMessages messages;
    TFormAddCollection dialog {messages};

    void Open(const QString& caption, const QString& text)
    {
        // The predicate treats exactly "Novels" and "R&D" as taken.
        dialog.Prepare(caption, text, [](const std::string& name) { return name == "Novels" || name == "R&D"; });
        dialog.open();
    }
    void Type(const QString& text) { dialog.findChild<QLineEdit*>(QStringLiteral("EditCollection"))->setText(text); }
    // Finds a button by object name and clicks it with the left mouse button.
    void Press(const char* button) { QTest::mouseClick(dialog.findChild<QPushButton*>(button), Qt::LeftButton); }
};

TEST_F(FormAddCollectionTest, ATakenNameIsRefusedAndTheDialogStaysOpen)
{
    for (const char* taken : {"Novels", "R&D"}) {
        messages.shown.clear();
        Open(QStringLiteral("Rename collection"), QString::fromUtf8(taken));
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Rename collection"));
        // The unchanged old name is taken too.
        Press("ButtonOK");
        EXPECT_EQ(messages.shown, (std::vector<std::string> {"This collection name has already been use."}));
        EXPECT_TRUE(dialog.isVisible());
        Type(QStringLiteral("Poems"));
        Press("ButtonOK");
        EXPECT_FALSE(dialog.isVisible());
        // A free name closes the dialog and is returned as typed.
        EXPECT_EQ(dialog.ResultName(), QStringLiteral("Poems"));
    }
}

TEST_F(FormAddCollectionTest, EmptyCancelAndEscapeGiveNoName)
{
    const struct {
        QString typed;
        const char* close;  // a button, or null for Escape
    } kCases[] = {
        {QString(), "ButtonOK"}, {QStringLiteral("Poems"), "ButtonCancel"}, {QStringLiteral("Poems"), nullptr}};
    for (const auto& c : kCases) {
        Open(QStringLiteral("Add new collection"), QStringLiteral("Collection 1"));
        Type(c.typed);
        if (c.close)
            Press(c.close);
        else
            QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible());
        // Empty input confirmed with OK yields no name rather than a taken-name message.
        EXPECT_TRUE(dialog.ResultName().isEmpty());
    }
    // None of the three ways of closing shows a message.
    EXPECT_TRUE(messages.shown.empty());
}

}  // namespace
}  // namespace quillby
