/*
 * Checks the reader's pure control helpers: the colour scheme for each mode, the mapping from key
 * to action, stepping chapter indexes across the spine, and finding a file's spine position. It
 * also checks WheelEdgeCounter, which turns wheel deltas at a chapter edge into chapter changes.
 * Only the counter carries state between calls: it gathers partial notches and a notch count, and
 * it drops them when the direction turns, when the position moves, or once it reports a change.
 * That is why each scenario starts from a fresh counter.
 */
#include <Qt>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "app/reading/epub/EpubControls.h"

namespace quillby {
namespace {

TEST(EpubControls, ColourModes)
{
    struct Case {
        int mode;
        const char* body;
        const char* text;
        const char* background;
        const char* treeBackground;
        const char* treeText;
    };
    const Case cases[] = {
        {0, " body {color: Black  ; background: White ;}", "Black", "White", "#FFFFFF", "#000000"},
        {1, " body {color: White; background: Black;}", "White", "Black", "#000000", "#FFFFFF"},
        {2, " body {color: Black  ; background: #F5EFDC ;}", "Black", "#F5EFDC", "#F5EFDC", "#000000"},
        {7, " body {color: Black  ; background: White ;}", "Black", "White", "#FFFFFF", "#000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const ColorScheme& scheme = ColorSchemeFor(c.mode);
        EXPECT_STREQ(scheme.bodyCss, c.body);
        EXPECT_STREQ(scheme.textColor, c.text);
        EXPECT_STREQ(scheme.background, c.background);
        EXPECT_STREQ(scheme.treeBackground, c.treeBackground);
        EXPECT_STREQ(scheme.treeText, c.treeText);
    }
    EXPECT_STREQ(kTreeSelectionColor, "#899EC7");
}

TEST(EpubControls, Keys)
{
    struct Case {
        int key;
        bool keypad;
        EpubKey action;
    };
    const Case cases[] = {
        {Qt::Key_Up, false, EpubKey::UpAtTop},
        {Qt::Key_Down, false, EpubKey::DownAtBottom},
        {Qt::Key_Left, false, EpubKey::PreviousChapter},
        {Qt::Key_Right, false, EpubKey::NextChapter},
        {Qt::Key_F11, false, EpubKey::FullScreen},
        {Qt::Key_Plus, true, EpubKey::ZoomIn},
        {Qt::Key_Plus, false, EpubKey::None},
        {Qt::Key_Minus, true, EpubKey::ZoomOut},
        {Qt::Key_Minus, false, EpubKey::None},
        {Qt::Key_D, false, EpubKey::Day},
        {Qt::Key_N, false, EpubKey::Night},
        {Qt::Key_S, false, EpubKey::Sepia},
        {Qt::Key_T, false, EpubKey::Contents},
        {Qt::Key_Escape, false, EpubKey::Escape},
        {Qt::Key_Space, false, EpubKey::None},
        {Qt::Key_F, false, EpubKey::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EpubKeyFor(c.key, c.keypad), c.action) << c.key;
}

TEST(EpubControls, ChapterStepsStayInTheSpine)
{
    // -1 means no chapter yet, so the next one is index 0. Stepping past the last index, or back
    // from the first, gives -1 rather than wrapping.
    EXPECT_EQ(NextChapterIndex(-1, 3), 0);
    EXPECT_EQ(NextChapterIndex(0, 3), 1);
    EXPECT_EQ(NextChapterIndex(2, 3), -1);
    EXPECT_EQ(NextChapterIndex(0, 1), -1);
    EXPECT_EQ(PreviousChapterIndex(2), 1);
    EXPECT_EQ(PreviousChapterIndex(0), -1);
    EXPECT_EQ(PreviousChapterIndex(-1), -1);
    // AtChapterEnd takes a scroll percent and whether the chapter fits on screen. 99 and -1 count
    // as the end and 98.9 does not, while a chapter that fits is at its end at any percent.
    EXPECT_TRUE(AtChapterEnd(99, false));
    EXPECT_TRUE(AtChapterEnd(-1, false));
    EXPECT_TRUE(AtChapterEnd(10, true));
    EXPECT_FALSE(AtChapterEnd(98.9, false));
}

TEST(EpubControls, AFileReachedByPathTakesTheSpinePositionOfThatVeryFile)
{
    // One file twice in the spine, two files of one name in different folders, and an entry the
    // book's folder refused (empty).
    const std::vector<std::string> spine = {"OEBPS/Text/one.xhtml", "OEBPS/Text/ch.xhtml", "OEBPS/Book2/ch.xhtml",
                                            "OEBPS/Text/ch.xhtml", ""};
    struct Case {
        const char* what;
        const char* file;
        int current;
        int expected;
    };
    const Case cases[] = {
        {"the first listing of a file", "OEBPS/Text/ch.xhtml", 0, 1},
        {"the listing shown stays", "OEBPS/Text/ch.xhtml", 3, 3},
        {"another listing than the one shown", "OEBPS/Text/ch.xhtml", 2, 1},
        {"a file of the same name in another folder", "OEBPS/Book2/ch.xhtml", 1, 2},
        {"a name alone matches nothing", "ch.xhtml", 3, 3},
        {"a file outside the spine keeps the position", "OEBPS/Text/notes.xhtml", 2, 2},
        {"a refused entry matches nothing", "", 1, 1},
        {"no position yet", "OEBPS/Text/one.xhtml", -1, 0},
        {"a position past the spine", "OEBPS/Book2/ch.xhtml", 9, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SpineIndexOfFile(spine, c.file, c.current), c.expected) << c.what;
}

TEST(EpubControls, TheWheelAtAnEdgeChangesChapterAfterItsNotches)
{
    using Step = WheelEdgeCounter::Step;
    // Eleven notches down at the end stay; the twelfth changes chapter.
    WheelEdgeCounter down;
    for (int i = 1; i <= 11; ++i)
        EXPECT_EQ(down.Wheel(-120, 100, false), Step::None) << i;
    // Once it reports a chapter change the counter is back at zero, so another change needs the
    // full count again.
    EXPECT_EQ(down.Wheel(-120, 100, false), Step::NextChapter);
    EXPECT_EQ(down.Count(), 0);

    // Up at the top needs thirteen.
    WheelEdgeCounter up;
    for (int i = 1; i <= 12; ++i)
        EXPECT_EQ(up.Wheel(120, 0, false), Step::None) << i;
    EXPECT_EQ(up.Wheel(120, 0, false), Step::PreviousChapter);

    // A position that moved starts the count again.
    WheelEdgeCounter moved;
    for (int i = 1; i <= 11; ++i)
        moved.Wheel(-120, 100, false);
    // 99.7 differs from the remembered 100, so this notch starts a new count of one.
    EXPECT_EQ(moved.Wheel(-120, 99.7, false), Step::None);
    EXPECT_EQ(moved.Count(), 1);

    // Not at the end (and not fitting), notches never change chapter.
    WheelEdgeCounter middle;
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(middle.Wheel(-120, 50, false), Step::None);
    // A chapter that fits on the screen ends at any percent.
    WheelEdgeCounter fits;
    Step last = Step::None;
    for (int i = 0; i < 12; ++i)
        last = fits.Wheel(-120, 0, true);
    EXPECT_EQ(last, Step::NextChapter);
}

TEST(EpubControls, TouchpadStepsAddUpToNotches)
{
    using Step = WheelEdgeCounter::Step;
    WheelEdgeCounter pad;
    // Thirty steps of 2 add up to 60, half a notch, so the count stays at zero.
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(pad.Wheel(-2, 100, false), Step::None);
    EXPECT_EQ(pad.Count(), 0);
    // 60 eighths of a degree per event: two events make one notch.
    WheelEdgeCounter fast;
    Step last = Step::None;
    // At 60 per event, 24 events make the twelve notches needed at the bottom.
    for (int i = 0; i < 24; ++i)
        last = fast.Wheel(-60, 100, false);
    EXPECT_EQ(last, Step::NextChapter);
    // A turn the other way drops the part gathered so far.
    WheelEdgeCounter back;
    // -100 is short of a notch. The turn up drops it, and the next -100 drops the upward part in
    // turn, so the count is still zero.
    back.Wheel(-100, 100, false);
    back.Wheel(100, 100, false);
    EXPECT_EQ(back.Wheel(-100, 100, false), Step::None);
    EXPECT_EQ(back.Count(), 0);
}

}  // namespace
}  // namespace quillby
