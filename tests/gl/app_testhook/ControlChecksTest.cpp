#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>
#include <functional>
#include <memory>

#include "app/testhook/ControlChecks.h"

namespace quillby {
namespace {

// A window with one button, and whatever a case puts in its way.
// Its parts are public: each case below arranges them through the fixture it is given.
class ControlChecksTest : public ::testing::Test {
public:
    void SetUp() override
    {
        window_ = std::make_unique<QWidget>();
        window_->setGeometry(100, 100, 400, 300);
        button_ = new QPushButton(QStringLiteral("Go"), window_.get());
        button_->setGeometry(50, 50, 120, 40);
    }

    void Show(QWidget& window)
    {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    std::unique_ptr<QWidget> window_;
    QPushButton* button_ = nullptr;
};

// Each way a user could not click the button, with the answer the socket gives; and two where
// they could. A check that always said "reachable" fails every refusal here.
TEST_F(ControlChecksTest, RefusesWhatAUserCouldNotClick)
{
    // Each case sets the scene up, and gives back what to undo after it.
    struct Case {
        const char* name;
        std::function<std::function<void()>(ControlChecksTest&)> arrange;
        QString answer;
    };
    const Case cases[] = {
        {"free", [](ControlChecksTest&) { return std::function<void()>([] {}); }, QString()},
        {"hidden",
         [](ControlChecksTest& t) {
             t.button_->hide();
             return std::function<void()>([&t] { t.button_->show(); });
         },
         QStringLiteral("ERR not shown")},
        {"disabled",
         [](ControlChecksTest& t) {
             t.button_->setEnabled(false);
             return std::function<void()>([&t] { t.button_->setEnabled(true); });
         },
         QStringLiteral("ERR not enabled")},
        {"under a child widget",
         [](ControlChecksTest& t) {
             // A tip lying over the button's middle, as the first-run tip lies over the shelf.
             auto* tip = new QLabel(QStringLiteral("tip"), t.window_.get());
             tip->setGeometry(90, 60, 200, 20);
             tip->show();
             return std::function<void()>([tip] { delete tip; });
         },
         QStringLiteral("ERR covered by another control")},
        {"under a widget the mouse passes through",
         [](ControlChecksTest& t) {
             auto* glass = new QLabel(QStringLiteral("glass"), t.window_.get());
             glass->setAttribute(Qt::WA_TransparentForMouseEvents);
             glass->setGeometry(90, 60, 200, 20);
             glass->show();
             return std::function<void()>([glass] { delete glass; });
         },
         QString()},
        {"under another window",
         [](ControlChecksTest& t) {
             auto* cover = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint);
             cover->setGeometry(QRect(t.button_->mapToGlobal(QPoint(0, 0)), QSize(200, 100)));
             t.Show(*cover);
             return std::function<void()>([cover] { delete cover; });
         },
         QStringLiteral("ERR covered by another window")},
        {"behind a modal dialog",
         [](ControlChecksTest& t) {
             // Away from the button: the dialog holds the program without lying over it.
             auto* dialog = new QDialog(t.window_.get());
             dialog->setModal(true);
             dialog->setGeometry(600, 600, 200, 100);
             t.Show(*dialog);
             return std::function<void()>([dialog] { delete dialog; });
         },
         QStringLiteral("ERR a dialog holds the program")},
    };
    Show(*window_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::function<void()> undo = c.arrange(*this);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(UnreachableBecause(*button_), c.answer);
        undo();
        EXPECT_EQ(UnreachableBecause(*button_), QString()) << "after the case";
    }
}

// `where` on a list: the place of an entry in sight, refusals for the rest, and the list never
// scrolls for a question.
TEST_F(ControlChecksTest, WherePlacesEntriesInSightAndScrollsNothing)
{
    auto* tree = new QTreeWidget(window_.get());
    tree->setObjectName(QStringLiteral("tree"));
    tree->setGeometry(200, 20, 180, 200);
    for (int i = 0; i < 60; ++i)
        tree->addTopLevelItem(new QTreeWidgetItem({QStringLiteral("entry %1").arg(i)}));
    Show(*window_);
    const int scroll = tree->verticalScrollBar()->value();
    const QRect first = tree->visualItemRect(tree->topLevelItem(0));
    const QPoint at = tree->viewport()->mapToGlobal(first.topLeft());

    const struct {
        const char* part;
        QString answer;
    } cases[] = {
        {"0", QStringLiteral("%1 %2 %3 %4").arg(at.x()).arg(at.y()).arg(first.width()).arg(first.height())},
        {"55", QStringLiteral("ERR entry not in sight")},
        {"60", QStringLiteral("ERR no such entry")},
        {"x", QStringLiteral("ERR part is not a number")},
        {"-1", QStringLiteral("ERR part is not a number")},
        {"2x", QStringLiteral("ERR part is not a number")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.part);
        EXPECT_EQ(PlaceOnScreen(*tree, QString::fromLatin1(c.part)), c.answer);
    }
    EXPECT_EQ(tree->verticalScrollBar()->value(), scroll);
    tree->hide();
    EXPECT_EQ(PlaceOnScreen(*tree, QStringLiteral("0")), QStringLiteral("ERR not shown"));
}

}  // namespace
}  // namespace quillby
