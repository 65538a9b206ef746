/*
 * Computes the Ctrl-wheel zoom step, whose factor moves toward 1 as the position rises.
 */
#include "app/reading/pdf/PdfLayout.h"

#include <algorithm>
#include <cmath>

namespace quillby::layout {

int ZoomAfterWheel(int position, int delta)
{
    const double p = position;
    // A delta of zero takes the zoom-out branch. From 100 upward: 100 × (1.2 − 0.025) = 117.5,
    // rounded to 118; downward: 82.5, rounded to 83.
    const double next = delta > 0 ? p * (1.2 - (p - 50) / 2000.0) : p * (0.8 + (p - 50) / 2000.0);
    const int rounded = static_cast<int>(std::lround(next));
    return std::clamp(rounded, 50, 250);
}

}  // namespace quillby::layout
