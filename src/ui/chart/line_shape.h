// A line shape: two end points and a visibility that its owner paints.
#pragma once

#include <QColor>
#include <QObject>

namespace vorn {

// End points are in the owner's units (chart units on the chart surface, twips on the
// window). Setting a property emits changed() so that the owner repaints what it covers.
class LineShape : public QObject {
    Q_OBJECT
    Q_PROPERTY(float x1 READ x1 WRITE setX1)
    Q_PROPERTY(float y1 READ y1 WRITE setY1)
    Q_PROPERTY(float x2 READ x2 WRITE setX2)
    Q_PROPERTY(float y2 READ y2 WRITE setY2)
    Q_PROPERTY(bool visible READ isVisible WRITE setVisible)

public:
    LineShape(const QString& name, QColor color, int widthPixels, QObject* parent);

    float x1() const { return m_x1; }
    float y1() const { return m_y1; }
    float x2() const { return m_x2; }
    float y2() const { return m_y2; }
    bool isVisible() const { return m_visible; }
    QColor color() const { return m_color; }
    int widthPixels() const { return m_widthPixels; }

    void setX1(float value);
    void setY1(float value);
    void setX2(float value);
    void setY2(float value);
    // Both ends' x (vertical line) or both ends' y (horizontal line) at once.
    void setX(float value);
    void setY(float value);
    void setVisible(bool visible);

signals:
    void changed();

private:
    float m_x1 = 0;
    float m_y1 = 0;
    float m_x2 = 0;
    float m_y2 = 0;
    bool m_visible = true;
    QColor m_color;
    int m_widthPixels;
};

}  // namespace vorn
