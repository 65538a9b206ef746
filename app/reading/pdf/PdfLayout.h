#pragma once

namespace quillby::layout {

// Zoom after one wheel turn with Ctrl held, kept within 50..250.
int ZoomAfterWheel(int position, int delta);

inline int LoadingPanelTop(int readerHeight, bool headVisible)
{
    return headVisible ? readerHeight - 65 : readerHeight - 25;
}

}  // namespace quillby::layout
