#pragma once

namespace quillby {

// The captions the book view's context menu gives its full-screen item in and out of full screen.
inline constexpr const char* kFullScreenCaption = "Full screen (F11)";
inline constexpr const char* kExitFullScreenCaption = "Exit full screen (ESC, F11)";

}  // namespace quillby
