#pragma once

#include <string>

namespace quillby::pdfreading {

// The page colour modes of the page-image screen: 0 day, 1 night, 2 sepia.
enum ColourMode : int { kDay = 0, kNight = 1, kSepia = 2 };

// users.colorMode as the screen reads it. The program writes only "0", "1" and "2"; the words
// select crosswise ("sepia" the night rendering, "night" the sepia one), as rows written by
// older versions expect. Anything else is day.
int ColourModeFromSetting(const std::string& stored);

// users.colorMode as the screen writes it.
std::string ColourModeSetting(int mode);

}  // namespace quillby::pdfreading
