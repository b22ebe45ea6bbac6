// The frame the fixed-size windows share.
#include "ui/common/fixed_window.h"

#include <QPalette>
#include <QWidget>

namespace vorn {

void setUpFixedWindow(QWidget& window, QRect client, Qt::WindowFlags titleBarButtons)
{
    window.setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::MSWindowsFixedSizeDialogHint | titleBarButtons);
    window.setFixedSize(client.size());
    window.setGeometry(client);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    window.setPalette(palette);
}

}  // namespace vorn
