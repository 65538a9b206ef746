#pragma once

#include <string>
#include <vector>

namespace quillby {

// The EPUB screen's rules for colours, keys, chapter steps and the wheel at a chapter's edges,
// apart from the widgets so they are tested without a display.

struct ColorScheme {
    const char* bodyCss;  // the chapter style block's body rule
    const char* textColor;  // changeColor's argument
    const char* background;  // changeBackground's argument
    const char* treeBackground;  // the table of contents
    const char* treeText;
};
// 0 day, 1 night, 2 sepia; any other value gives day.
const ColorScheme& ColorSchemeFor(int mode);
// The table of contents' selected node.
inline constexpr const char* kTreeSelectionColor = "#899EC7";

enum class EpubKey {
    None,
    UpAtTop,  // Up: the previous chapter when the page is at its top
    DownAtBottom,  // Down: the next chapter when the page is at its end
    PreviousChapter,
    NextChapter,
    FullScreen,
    ZoomIn,
    ZoomOut,
    Day,
    Night,
    Sepia,
    Contents,
    Escape,  // leaves full screen when the toolbar is hidden
};
// The action of a key press, by Qt key code; plus and minus act only from the keypad.
EpubKey EpubKeyFor(int qtKey, bool keypad);

// The spine index a chapter step leads to, or -1 when it stays: next from -1 gives the first entry.
int NextChapterIndex(int current, int spineSize);
int PreviousChapterIndex(int current);
// The spine index of a chapter file reached by a link or the table of contents. `spineFiles` holds
// each spine entry's path in the book (empty where the entry was refused) and `file` the loaded
// file's, both as ResolvePathInBook gives them. A file may stand in the spine more than once, so the
// current index stays when it shows the file already; otherwise the file's first entry counts, and
// a file outside the spine keeps the current index.
int SpineIndexOfFile(const std::vector<std::string>& spineFiles, const std::string& file, int current);

// Next section at the end of a chapter: the percent is at least 99, below 0, or the chapter fits.
bool AtChapterEnd(double readPercent, bool fits);

// The wheel at the top or end of a chapter: notches that leave the position where it was are
// counted, and the chapter changes after 12 notches down at the end or 13 up at the top. Wheels
// report angle in eighths of a degree, 120 to a notch; a touchpad's small steps add up to notches
// instead of counting one each.
class WheelEdgeCounter {
public:
    enum class Step { None, NextChapter, PreviousChapter };
    static constexpr int kNotchesDown = 12;
    static constexpr int kNotchesUp = 13;

    // angleDelta: positive up. Only wheels that reach the screen at a chapter edge are given here.
    // Returns the chapter step to take now.
    Step Wheel(int angleDelta, double readPercent, bool fits);
    void Reset();
    int Count() const { return count_; }

private:
    Step Notch(bool down, double readPercent, bool fits);

    int pending_ = 0;  // eighths of a degree not yet making a notch
    int count_ = 0;
    bool hasLast_ = false;
    double lastPercent_ = 0;
};

}  // namespace quillby
