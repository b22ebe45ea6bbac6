// The controls every window makes the same way: named, in the layout's font, at its place.
#pragma once

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace vorn {

// The face of the push buttons and of the main window's value captions.
inline const QColor kLightYellow(255, 255, 192);

// A control of type Widget under the layout's name, with its font and place.
template <class Widget>
Widget* addControl(QWidget* parent, const char* name, QRect box, const QFont& font)
{
    auto* widget = new Widget(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setFont(font);
    widget->setGeometry(box);
    return widget;
}

// A push button with a light yellow face in every style (PushButton) that answers no
// window-wide Enter or Escape.
QPushButton* addButton(QWidget* parent, const char* name, const char* caption, QRect box,
                       const QFont& font, const char* toolTip = nullptr);

// A label of plain text (never read as markup) with its top-left corner at topLeft, sized to
// its text.
QLabel* addTextLabel(QWidget* parent, const char* name, const QString& text, const QFont& font,
                     QPoint topLeft);

}  // namespace vorn
