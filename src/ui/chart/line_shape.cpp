// Line shapes painted by their owner.
#include "ui/chart/line_shape.h"

namespace vorn {

LineShape::LineShape(const QString& name, QColor color, int widthPixels, QObject* parent)
    : QObject(parent), m_color(color), m_widthPixels(widthPixels)
{
    setObjectName(name);
}

void LineShape::setX1(float value)
{
    m_x1 = value;
    emit changed();
}
void LineShape::setY1(float value)
{
    m_y1 = value;
    emit changed();
}
void LineShape::setX2(float value)
{
    m_x2 = value;
    emit changed();
}
void LineShape::setY2(float value)
{
    m_y2 = value;
    emit changed();
}
void LineShape::setX(float value)
{
    m_x1 = value;
    m_x2 = value;
    emit changed();
}
void LineShape::setY(float value)
{
    m_y1 = value;
    m_y2 = value;
    emit changed();
}
void LineShape::setVisible(bool visible)
{
    m_visible = visible;
    emit changed();
}

}  // namespace vorn
