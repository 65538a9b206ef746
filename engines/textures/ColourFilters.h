#pragma once

#include "engines/textures/Bitmap32.h"

namespace quillby {

// Page colour modes: 0 day (as rendered), 1 night, anything else sepia.
enum ColourMode : int { kDayColours = 0, kNightColours = 1, kSepiaColours = 2 };

// Night: the first three bytes of every pixel become 255 - value; alpha stays.
void ApplyNightColours(Bitmap32& bitmap);
// Sepia: L = 0.2126 b2 + 0.7152 b1 + 0.0722 b0; b0, b1, b2 = round(L * 245 / 255),
// round(L * 239 / 255), round(L * 220 / 255), halves to even; alpha stays.
void ApplySepia(Bitmap32& bitmap);
// The filter of a colour mode: none for 0, night for 1, sepia otherwise.
void ApplyColourMode(Bitmap32& bitmap, int colourMode);

}  // namespace quillby
