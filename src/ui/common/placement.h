// Where the windows open: the scale at which the layout fits the screen, the chart window
// beside the main window, the depth-dose windows over the chart, a second instance offset.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace vorn {

// The client areas of the main and the chart window side by side, in pixels at 100 %: what
// must fit on the screen for neither to cover the other.
QSize sideBySideClientSize();
// Room left around the client areas for the window manager's frames (borders and title bars).
inline constexpr QSize kFrameAllowance{24, 48};

// The factor to multiply the screen's device pixel ratio by (QT_SCALE_FACTOR) so that the
// windows fit into available (logical pixels at the present ratio): 1 where they fit, less
// where a scale above 100 % makes them larger than the area, but never so little that the
// ratio falls below 1: at 100 % every window keeps its pixels, however small the screen.
double fittingScaleFactor(QSize available, double devicePixelRatio);

// Where a window's client area goes: at wanted (logical pixels) where the client area and
// frameExtra (what the frame adds to its width and height) lie inside available; else moved
// left or up just enough, but never past available's left or top edge.
QPoint placeInside(QRect wanted, QRect available, QSize frameExtra);

// Places chart's client area at its layout place beside main's (offset from main's client
// area as at 100 %), moved back into the screen's available area where it would leave it.
void placeBeside(QWidget& chart, const QWidget& main, QPoint layoutOffset);

// Places window over anchor, cascaded by cascade steps of a title bar's height.
void placeOver(QWidget& window, const QWidget& anchor, int cascade);

// The place in a row of running instances of the program: 0 for the first, 1 for the next
// one started while it runs, and so on (lock files in the user's runtime folder, freed when
// the process ends). Call once per process; the lock lives until it ends.
int claimInstanceSlot();
// How far instance slot moves the windows: a title bar's height down and right per slot.
QPoint instanceOffset(int slot);

}  // namespace vorn
