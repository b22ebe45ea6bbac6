// The colours of the chart windows: navy ground, grey grid, and the curves and crosshair.
#pragma once

#include <QColor>

namespace vorn {

inline const QColor kNavy(0, 0, 128);
inline const QColor kGrey(128, 128, 128);
inline const QColor kRed(255, 0, 0);
inline const QColor kYellow(255, 255, 0);
inline const QColor kWhite(255, 255, 255);

}  // namespace vorn
