#pragma once

namespace quillby {

// Where a mouse button acts on the chapter page, apart from the widgets so the bands are tested
// without a display. Every value is in screen pixels.
struct PageMouseGeometry {
    int formLeft = 0;  // the screen's left edge
    int bodyTop = 0;  // B: the top of the body under the toolbar (the screen's top in full screen)
    int splitter = 0;  // S: where the reading pane starts right of the tree (0 with the tree hidden)
    int browserLeft = 0;  // the browser's left within the reading pane
    int browserTop = 0;  // the browser's top within the body
    int browserWidth = 0;  // W
    int browserHeight = 0;
    bool fullScreen = false;
};

// A drag of the page with the left button held: the page scrolls by the pointer's travel since
// `lastY` (screen pixels).
struct PageDrag {
    bool active = false;
    int lastY = 0;
};

// A left press: an action only within B + 70 < y < B + browser top + browser height + 20 and
// L < x < the right limit (L + W - 10 with the toolbar, L + W - 15 in full screen), where
// L = form left + S. There the text area L + 80 < x < L + W - 90 starts a drag; the left margin
// x <= L + 80 steps one section back and the right margin x >= L + W - 90 one forward, unless a
// drag is already running. Anywhere else the press is the page's own.
enum class PagePress { Page, Drag, PreviousSection, NextSection };
PagePress LeftPressAt(const PageMouseGeometry& geometry, int x, int y, bool dragging);

// A right release pops up the screen's menu only within B < y < B + browser top + browser height + 20
// and L < x < form left + browser left + S + W - 22.
bool PopupMenuAt(const PageMouseGeometry& geometry, int x, int y);

}  // namespace quillby
