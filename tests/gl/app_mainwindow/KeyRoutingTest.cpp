#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <string>
#include <vector>

#include "app/mainwindow/KeyRouting.h"

namespace quillby {
namespace {

// Records every action in the order it ran; the page digit goes into a real page box when one is
// given, as the page-image screen does.
class RecordingPdfKeys : public IPdfReadingKeys {
public:
    std::vector<std::string> calls;
    bool fullScreen = false;
    bool toolbar = true;
    QLineEdit* pageBox = nullptr;

    bool FullScreen() const override { return fullScreen; }
    bool ToolbarShown() const override { return toolbar; }
    void Fullscreen1Click() override { calls.push_back("Fullscreen1"); }
    void ScrollByWheel(int delta) override { calls.push_back("ScrollByWheel " + std::to_string(delta)); }
    void ButtonBackClick() override { calls.push_back("Back"); }
    void ButtonZoomInClick() override { calls.push_back("ZoomIn"); }
    void ButtonZoomOutClick() override { calls.push_back("ZoomOut"); }
    void ButtonViewWidthClick() override { calls.push_back("FitWidth"); }
    void ButtonViewHeightClick() override { calls.push_back("FitHeight"); }
    void Singlepage1Click() override { calls.push_back("SinglePage"); }
    void Twopage1Click() override { calls.push_back("TwoPages"); }
    void ButtonBackwardClick() override { calls.push_back("PreviousPage"); }
    void ButtonForwardClick() override { calls.push_back("NextPage"); }
    void Previoussectionup1Click() override { calls.push_back("SectionUp"); }
    void Nextsectiondown1Click() override { calls.push_back("SectionDown"); }
    void DayModeClick() override { calls.push_back("Day"); }
    void NightModeClick() override { calls.push_back("Night"); }
    void SepiaModeClick() override { calls.push_back("Sepia"); }
    void TypePageDigit(QChar digit) override
    {
        calls.push_back("Digit " + QString(digit).toStdString());
        if (pageBox)
            TypeDigitIntoPageBox(*pageBox, digit);
    }
};

class RecordingEpubKeys : public IEpubReadingKeys {
public:
    std::vector<std::string> calls;
    bool toolbar = true;

    bool ToolbarShown() const override { return toolbar; }
    void FullScreenEpubClick() override { calls.push_back("FullScreen"); }
    void ZoomInClick() override { calls.push_back("ZoomIn"); }
    void ZoomOutClick() override { calls.push_back("ZoomOut"); }
    void PreviousChapterClick() override { calls.push_back("PreviousChapter"); }
    void NextChapterClick() override { calls.push_back("NextChapter"); }
    void DayModeClick() override { calls.push_back("Day"); }
    void NightModeClick() override { calls.push_back("Night"); }
    void SepiaModeClick() override { calls.push_back("Sepia"); }
    void ContentsClick() override { calls.push_back("Contents"); }
};

using Calls = std::vector<std::string>;
constexpr bool kPad = true;

struct KeyCase {
    const char* name;
    KeyPress key;
    Calls pdf;  // on the page-image screen
    Calls epub;  // on the EPUB screen
};

// Both screens' tables side by side: the same key often does different things, or nothing.
const KeyCase kKeyCases[] = {
    {"F11", {Qt::Key_F11}, {"Fullscreen1", "ScrollByWheel 0"}, {"FullScreen"}},
    {"pad plus", {Qt::Key_Plus, kPad}, {"ZoomIn"}, {"ZoomIn"}},
    {"main plus (shifted =)", {Qt::Key_Plus}, {"ZoomIn"}, {}},
    {"main =", {Qt::Key_Equal}, {"ZoomIn"}, {}},
    {"pad minus", {Qt::Key_Minus, kPad}, {"ZoomOut"}, {"ZoomOut"}},
    {"main minus", {Qt::Key_Minus}, {"ZoomOut"}, {}},
    {"main minus shifted", {Qt::Key_Underscore}, {"ZoomOut"}, {}},
    {"W", {Qt::Key_W}, {"FitWidth"}, {}},
    {"H", {Qt::Key_H}, {"FitHeight"}, {}},
    {"S", {Qt::Key_S}, {"SinglePage"}, {"Sepia"}},
    {"T", {Qt::Key_T}, {"TwoPages"}, {"Contents"}},
    {"P", {Qt::Key_P}, {"Sepia"}, {}},
    {"D", {Qt::Key_D}, {"Day"}, {"Day"}},
    {"N", {Qt::Key_N}, {"Night"}, {"Night"}},
    {"Left", {Qt::Key_Left}, {"PreviousPage"}, {"PreviousChapter"}},
    {"Right", {Qt::Key_Right}, {"NextPage"}, {"NextChapter"}},
    {"Page Up", {Qt::Key_PageUp}, {"SectionUp"}, {}},
    {"Up", {Qt::Key_Up}, {"SectionUp"}, {}},
    {"Page Down", {Qt::Key_PageDown}, {"SectionDown"}, {}},
    {"Down", {Qt::Key_Down}, {"SectionDown"}, {}},
    {"Space", {Qt::Key_Space}, {"SectionDown"}, {}},
    {"7", {Qt::Key_7}, {"Digit 7"}, {}},
    {"pad 0", {Qt::Key_0, kPad}, {"Digit 0"}, {}},
    {"Esc, not in full screen", {Qt::Key_Escape}, {"Back"}, {}},
    {"X", {Qt::Key_X}, {}, {}},
    {"Enter", {Qt::Key_Return}, {}, {}},
};

class KeyRoutingTest : public ::testing::Test {
protected:
    RecordingPdfKeys pdf;
    RecordingEpubKeys epub;
    KeyRouting routing {pdf, epub};
};

TEST_F(KeyRoutingTest, EachScreenHasItsOwnTableAndTheShelfNone)
{
    for (const KeyCase& c : kKeyCases) {
        SCOPED_TRACE(c.name);
        pdf.calls.clear();
        epub.calls.clear();
        EXPECT_EQ(routing.FormKeyDown(c.key, true, false), !c.pdf.empty());
        EXPECT_EQ(pdf.calls, c.pdf);
        EXPECT_TRUE(epub.calls.empty());

        pdf.calls.clear();
        EXPECT_EQ(routing.FormKeyDown(c.key, false, true), !c.epub.empty());
        EXPECT_EQ(epub.calls, c.epub);
        EXPECT_TRUE(pdf.calls.empty());

        epub.calls.clear();
        EXPECT_FALSE(routing.FormKeyDown(c.key, false, false));
        EXPECT_TRUE(pdf.calls.empty() && epub.calls.empty());
    }
}

// Esc leaves full screen on both screens; on the page-image screen it otherwise goes back to
// the shelf, on the EPUB screen it does nothing while the toolbar shows.
TEST_F(KeyRoutingTest, EscLeavesFullScreenAndOnlyThePageImageScreenGoesBack)
{
    pdf.fullScreen = true;
    routing.FormKeyDown({Qt::Key_Escape}, true, false);
    EXPECT_EQ(pdf.calls, (Calls {"Fullscreen1", "ScrollByWheel 0"}));
    pdf.fullScreen = false;
    pdf.calls.clear();
    routing.FormKeyDown({Qt::Key_Escape}, true, false);
    EXPECT_EQ(pdf.calls, (Calls {"Back"}));

    epub.toolbar = false;
    routing.FormKeyDown({Qt::Key_Escape}, false, true);
    EXPECT_EQ(epub.calls, (Calls {"FullScreen"}));
    epub.toolbar = true;
    EXPECT_FALSE(routing.FormKeyDown({Qt::Key_Escape}, false, true));
    EXPECT_EQ(epub.calls, (Calls {"FullScreen"}));
}

TEST_F(KeyRoutingTest, DigitsGoToThePageBoxOnlyWhileTheToolbarShows)
{
    pdf.toolbar = false;
    EXPECT_FALSE(routing.FormKeyDown({Qt::Key_4}, true, false));
    EXPECT_TRUE(pdf.calls.empty());
}

TEST_F(KeyRoutingTest, CtrlIsHeldOnThePageImageScreenUntilAnyKeyIsReleased)
{
    routing.FormKeyDown({Qt::Key_Control}, false, true);
    EXPECT_FALSE(routing.CtrlHeld());
    routing.FormKeyDown({Qt::Key_Control}, true, false);
    EXPECT_TRUE(routing.CtrlHeld());
    routing.FormKeyUp();
    EXPECT_FALSE(routing.CtrlHeld());
}

// The keys as the window receives them: a window with a page box and a button, a second window
// embedded in it (as the chapter's browser and the book view are), and the routing as the
// application-wide filter. Keys are typed into the native window that has the keyboard, as the
// keyboard delivers them.
class KeyRoutingWindowTest : public KeyRoutingTest {
protected:
    class Filter : public QObject {
    public:
        Filter(KeyRouting& routing, QWidget& window) : routing_(routing), window_(window) { }
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            return routing_.HandleKeyEvent(window_, watched, event, true, false);
        }

    private:
        KeyRouting& routing_;
        QWidget& window_;
    };

    QWidget window;
    QLineEdit* pageBox = new QLineEdit(&window);
    QPushButton* button = new QPushButton(QStringLiteral("Back"), &window);
    Filter filter {routing, window};

    void SetUp() override
    {
        auto* column = new QVBoxLayout(&window);
        column->addWidget(pageBox);
        column->addWidget(button);
        pdf.pageBox = pageBox;
        qApp->installEventFilter(&filter);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        button->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), button);
    }
    void TearDown() override { qApp->removeEventFilter(&filter); }
    // A key typed into the window that has the keyboard.
    void Type(Qt::Key key, QWidget* into = nullptr)
    {
        QTest::keyClick((into ? into : QApplication::focusWidget()->window())->windowHandle(), key);
    }
};

TEST_F(KeyRoutingWindowTest, SecondDigitIsTypedAfterTheFirstInThePageBox)
{
    Type(Qt::Key_7);
    EXPECT_EQ(QApplication::focusWidget(), pageBox);
    Type(Qt::Key_3);
    EXPECT_EQ(pageBox->text(), "73");
    EXPECT_EQ(pdf.calls, (Calls {"Digit 7"})) << "the second digit belongs to the box";
}

TEST_F(KeyRoutingWindowTest, FocusedEditBoxKeepsDigitsF11AndEsc)
{
    pageBox->setFocus();
    pageBox->setText(QStringLiteral("12"));
    for (Qt::Key key : {Qt::Key_5, Qt::Key_F11, Qt::Key_Escape, Qt::Key_S})
        Type(key);
    EXPECT_TRUE(pdf.calls.empty());
    EXPECT_EQ(pageBox->text(), "125s");

    button->setFocus();
    Type(Qt::Key_F11);
    EXPECT_EQ(pdf.calls, (Calls {"Fullscreen1", "ScrollByWheel 0"}));
}

TEST_F(KeyRoutingWindowTest, ReleasingAKeyInAnEditBoxStillClearsCtrl)
{
    QTest::keyPress(window.windowHandle(), Qt::Key_Control);
    EXPECT_TRUE(routing.CtrlHeld());
    pageBox->setFocus();
    QTest::keyRelease(window.windowHandle(), Qt::Key_Control);
    EXPECT_FALSE(routing.CtrlHeld());
}

TEST_F(KeyRoutingWindowTest, KeysReachingAWindowEmbeddedInTheWindowActButThoseOfADialogDoNot)
{
    // The embedded window's own focus is on a widget that is no edit box (as the page in the
    // chapter's browser); the main window's focus stays in the page box meanwhile.
    auto* embedded = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint);
    auto* page = new QPushButton(QStringLiteral("page"), embedded);
    embedded->winId();
    QWidget* container = QWidget::createWindowContainer(embedded->windowHandle(), &window);
    window.layout()->addWidget(container);
    container->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(embedded));
    page->setFocus();
    pageBox->setFocus();
    QWidget dialog;
    dialog.show();

    Type(Qt::Key_Right, embedded);
    Type(Qt::Key_Right, &dialog);
    EXPECT_EQ(pdf.calls, (Calls {"NextPage"}));

    // A digit typed there goes to the page box, and the box's window takes the keyboard back.
    Type(Qt::Key_4, embedded);
    EXPECT_EQ(pageBox->text(), "4");
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == pageBox; }));
    delete embedded;
}

}  // namespace
}  // namespace quillby
