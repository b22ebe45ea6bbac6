// What the fixed-size windows share: their frame and client area, and their buttons.
#pragma once

#include <QColor>
#include <QRect>
#include <Qt>

class QFont;
class QPushButton;
class QWidget;

namespace vorn {

// The face of the push buttons and of the main window's value captions.
inline const QColor kLightYellow(255, 255, 192);

// Gives window a fixed single border: a title bar with titleBarButtons beside the caption
// (none, or the window menu and close button), the client area at client (pixels) and not
// resizable, and the button face colour as background.
void setUpFixedWindow(QWidget& window, QRect client, Qt::WindowFlags titleBarButtons = {});

// A push button with a light yellow face that answers no window-wide Enter or Escape.
QPushButton* addButton(QWidget* parent, const char* name, const char* caption, QRect box,
                       const QFont& font, const char* toolTip = nullptr);

}  // namespace vorn
