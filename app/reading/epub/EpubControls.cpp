/*
 * Turns the EPUB screen's inputs into plain decisions: a colour mode into its scheme, a Qt key
 * into an action, a chapter step into a spine index, a loaded file into its spine entry, and wheel
 * turns at a chapter edge into a chapter change. Only WheelEdgeCounter keeps state. Wheel gathers
 * angle into notches and hands each one to Notch, which counts the notches that leave the position
 * unchanged and, at the threshold, calls Reset.
 */
#include "app/reading/epub/EpubControls.h"

#include <Qt>
#include <cmath>

namespace quillby {

namespace {

// Each scheme lists, in order: the body rule, the text colour, the background, and the contents
// tree's background and text colours.
constexpr ColorScheme kDay {" body {color: Black  ; background: White ;}", "Black", "White", "#FFFFFF", "#000000"};
constexpr ColorScheme kNight {" body {color: White; background: Black;}", "White", "Black", "#000000", "#FFFFFF"};
constexpr ColorScheme kSepia {" body {color: Black  ; background: #F5EFDC ;}", "Black", "#F5EFDC", "#F5EFDC",
                              "#000000"};

constexpr int kNotch = 120;

}  // namespace

const ColorScheme& ColorSchemeFor(int mode)
{
    switch (mode) {
    case 1:
        return kNight;
    case 2:
        return kSepia;
    default:
        return kDay;
    }
}

EpubKey EpubKeyFor(int qtKey, bool keypad)
{
    switch (qtKey) {
    case Qt::Key_Up:
        return EpubKey::UpAtTop;
    case Qt::Key_Down:
        return EpubKey::DownAtBottom;
    case Qt::Key_Left:
        return EpubKey::PreviousChapter;
    case Qt::Key_Right:
        return EpubKey::NextChapter;
    case Qt::Key_F11:
        return EpubKey::FullScreen;
    case Qt::Key_Plus:
        return keypad ? EpubKey::ZoomIn : EpubKey::None;
    case Qt::Key_Minus:
        return keypad ? EpubKey::ZoomOut : EpubKey::None;
    case Qt::Key_D:
        return EpubKey::Day;
    case Qt::Key_N:
        return EpubKey::Night;
    case Qt::Key_S:
        return EpubKey::Sepia;
    case Qt::Key_T:
        return EpubKey::Contents;
    case Qt::Key_Escape:
        return EpubKey::Escape;
    default:
        return EpubKey::None;
    }
}

int NextChapterIndex(int current, int spineSize)
{
    // For spineSize 3, current 1 gives 2 and current 2 gives -1; an empty spine gives -1 even from
    // -1.
    return current < spineSize - 1 ? current + 1 : -1;
}

int PreviousChapterIndex(int current)
{
    return current > 0 ? current - 1 : -1;
}

int SpineIndexOfFile(const std::vector<std::string>& spineFiles, const std::string& file, int current)
{
    // An empty file name leaves the chapter where it is.
    if (file.empty())
        return current;
    // The current entry is checked first, so a file that appears twice in the spine keeps the
    // entry already shown.
    if (current >= 0 && current < static_cast<int>(spineFiles.size()) &&
        spineFiles[static_cast<std::size_t>(current)] == file)
        return current;
    for (std::size_t i = 0; i < spineFiles.size(); ++i) {
        if (spineFiles[i] == file)
            return static_cast<int>(i);
    }
    return current;
}

bool AtChapterEnd(double readPercent, bool fits)
{
    // The wheel's own end test in Notch asks for 99.5; this step asks only for 99.
    return readPercent >= 99 || readPercent < 0 || fits;
}

WheelEdgeCounter::Step WheelEdgeCounter::Wheel(int angleDelta, double readPercent, bool fits)
{
    // A turn the other way drops what was gathered in this one.
    if ((pending_ > 0 && angleDelta < 0) || (pending_ < 0 && angleDelta > 0))
        pending_ = 0;
    // For example, with nothing pending a delta of -250 leaves -130 after one notch down and -10
    // after a second; the -10 waits for the next turn.
    pending_ += angleDelta;
    Step step = Step::None;
    while (std::abs(pending_) >= kNotch && step == Step::None) {
        const bool down = pending_ < 0;
        pending_ += down ? kNotch : -kNotch;
        step = Notch(down, readPercent, fits);
    }
    // After a step nothing carries over into the new chapter.
    if (step != Step::None)
        pending_ = 0;
    return step;
}

WheelEdgeCounter::Step WheelEdgeCounter::Notch(bool down, double readPercent, bool fits)
{
    // The run grows only while the percent stays exactly equal; any move of the page starts it
    // again at 1.
    count_ = hasLast_ && readPercent == lastPercent_ ? count_ + 1 : 1;
    hasLast_ = true;
    lastPercent_ = readPercent;
    if (down && count_ >= kNotchesDown && (readPercent >= 99.5 || readPercent < 0 || fits)) {
        Reset();
        return Step::NextChapter;
    }
    if (!down && count_ >= kNotchesUp && readPercent <= 0) {
        Reset();
        return Step::PreviousChapter;
    }
    return Step::None;
}

void WheelEdgeCounter::Reset()
{
    pending_ = 0;
    count_ = 0;
    hasLast_ = false;
}

}  // namespace quillby
