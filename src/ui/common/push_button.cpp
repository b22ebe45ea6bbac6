// A push button with a flat face of its palette's button colour in every style.
#include "ui/common/push_button.h"

#include <QPainter>

namespace vorn {
namespace {

const QColor kBevelLight(255, 255, 255);
const QColor kBevelShadow(128, 128, 128);
const QColor kBevelDark(0, 0, 0);
const QColor kDisabledText(128, 128, 128);

// Draws the one-pixel frame of rect: top and left edges in topLeft, bottom and right in
// bottomRight.
void drawFrame(QPainter& painter, const QRect& rect, QColor topLeft, QColor bottomRight)
{
    painter.setPen(topLeft);
    painter.drawLine(rect.topLeft(), rect.topRight());
    painter.drawLine(rect.topLeft(), rect.bottomLeft());
    painter.setPen(bottomRight);
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    painter.drawLine(rect.topRight(), rect.bottomRight());
}

}  // namespace

PushButton::PushButton(QWidget* parent) : QPushButton(parent) {}

void PushButton::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    const QRect outer = rect();
    const QRect inner = outer.adjusted(1, 1, -1, -1);
    const bool pressed = isDown() || isChecked();
    painter.fillRect(outer, palette().color(QPalette::Button));
    if (pressed) {
        drawFrame(painter, outer, kBevelDark, kBevelDark);
        drawFrame(painter, inner, kBevelShadow, kBevelShadow);
    } else {
        drawFrame(painter, outer, kBevelLight, kBevelDark);
        drawFrame(painter, inner, palette().color(QPalette::Button), kBevelShadow);
    }

    // A pressed face's caption moves one pixel down and to the right, as if pushed in.
    const QRect textBox = pressed ? outer.translated(1, 1) : outer;
    painter.setFont(font());
    painter.setPen(isEnabled() ? palette().color(QPalette::Active, QPalette::ButtonText)
                               : kDisabledText);
    painter.drawText(textBox, Qt::AlignCenter | Qt::TextShowMnemonic, text());

    if (hasFocus()) {
        QPen dotted(palette().color(QPalette::Active, QPalette::ButtonText), 1, Qt::DotLine);
        painter.setPen(dotted);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(outer.adjusted(4, 4, -5, -5));
    }
}

}  // namespace vorn
