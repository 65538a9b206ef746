#pragma once

namespace quillby::layout {

// The smallest main window, frame and title included.
inline constexpr int kMinimumWidth = 1024;
inline constexpr int kMinimumHeight = 768;

}  // namespace quillby::layout
