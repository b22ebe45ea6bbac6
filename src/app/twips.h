// Layout positions given in twips, turned into pixels at 15 twips per pixel (96 dpi).
#pragma once

#include <QRect>

namespace vorn {

inline constexpr int kTwipsPerPixelAt96Dpi = 15;

constexpr int twipsToPixels(int twips)
{
    return twips / kTwipsPerPixelAt96Dpi;
}

// A control's rectangle from its left, top, width and height in twips.
constexpr QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width),
                 twipsToPixels(height));
}

}  // namespace vorn
