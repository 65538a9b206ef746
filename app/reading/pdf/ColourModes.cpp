/*
 * Converts stored users.colorMode text to a ColourMode and back; the digits "0", "1" and "2"
 * survive a round trip, while words come back as digits.
 */
#include "app/reading/pdf/ColourModes.h"

namespace quillby::pdfreading {

int ColourModeFromSetting(const std::string& stored)
{
    if (stored == "1" || stored == "sepia")
        return kNight;
    if (stored == "2" || stored == "night")
        return kSepia;
    return kDay;
}

std::string ColourModeSetting(int mode)
{
    switch (mode) {
    case kNight:
        return "1";
    case kSepia:
        return "2";
    default:
        return "0";
    }
}

}  // namespace quillby::pdfreading
