// What the fixed-size windows share: their frame and client area, and their buttons.
#include "ui/common/fixed_window.h"

#include <QPalette>
#include <QPushButton>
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

QPushButton* addButton(QWidget* parent, const char* name, const char* caption, QRect box,
                       const QFont& font, const char* toolTip)
{
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFont(font);
    button->setAutoDefault(false);
    button->setDefault(false);
    QPalette palette = button->palette();
    palette.setColor(QPalette::Button, kLightYellow);
    button->setPalette(palette);
    if (toolTip != nullptr) {
        button->setToolTip(QString::fromUtf8(toolTip));
    }
    button->setGeometry(box);
    return button;
}

}  // namespace vorn
