// The frame the fixed-size windows share: a single border around a client area of fixed size.
#pragma once

#include <QRect>
#include <Qt>

class QWidget;

namespace vorn {

// Gives window a fixed single border: a title bar with titleBarButtons beside the caption
// (none, or the window menu and close button), the client area at client (pixels) and not
// resizable, and the button face colour as background.
void setUpFixedWindow(QWidget& window, QRect client, Qt::WindowFlags titleBarButtons = {});

}  // namespace vorn
