// Layout positions given in twips, turned into pixels at 15 twips per pixel (96 dpi).
#pragma once

#include "calc/chart_coordinates.h"

#include <QRect>

namespace vorn {

// The nearest whole pixel (15 twips per pixel, kTwipsPerPixel); layouts are mostly on whole
// pixels, and the few positions between two go to the nearer one.
constexpr int twipsToPixels(int twips)
{
    return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel;
}

// A control's rectangle from its left, top, width and height in twips.
constexpr QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width),
                 twipsToPixels(height));
}

}  // namespace vorn
