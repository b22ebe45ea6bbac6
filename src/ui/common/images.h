// The program's two pictures: the window icon and the small dog of the main window.
#pragma once

#include <QPixmap>

namespace vorn {

// 32 x 32 pixels, 16 colours, transparent background: a pennant on a pole.
QPixmap vornIcon();
// 32 x 32 pixels, up to 256 colours: a small dog.
QPixmap dogPicture();

}  // namespace vorn
