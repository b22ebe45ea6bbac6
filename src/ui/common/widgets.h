// The controls every window makes the same way: named, in the layout's font, at its place.
#pragma once

#include <QAction>
#include <QColor>
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

#include <initializer_list>

class QFontMetrics;
class QLabel;
class QMenu;
class QPushButton;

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

// Pops menu up where a context menu request for widget at pos (widget coordinates; a scroll
// area's in its viewport) asks, without blocking, and deletes it when it closes: no menu loop
// runs inside the window's handlers, so the window may close while the menu is open.
void popUpMenu(QWidget* widget, QMenu* menu, QPoint pos);
// From now on widget's context menu (right click and the Menu key) shows its actions, popped
// up with popUpMenu. Once per widget; later calls change nothing.
void showActionsAsContextMenu(QWidget* widget);

// A context menu entry: an action of window (its parent) under the object name name that runs
// handler, in the menus (right click and the Menu key) of every widget of shownOn.
template <class Window, class Handler>
QAction* addMenuAction(Window* window, std::initializer_list<QWidget*> shownOn, const char* name,
                       const QString& text, Handler handler)
{
    auto* action = new QAction(text, window);
    action->setObjectName(QString::fromLatin1(name));
    QObject::connect(action, &QAction::triggered, window, handler);
    for (QWidget* widget : shownOn) {
        widget->addAction(action);
        showActionsAsContextMenu(widget);
    }
    return action;
}

// A push button with a light yellow face in every style (PushButton) that answers no
// window-wide Enter or Escape.
QPushButton* addButton(QWidget* parent, const char* name, const char* caption, QRect box,
                       const QFont& font, const char* toolTip = nullptr);

// A label of plain text (never read as markup) with its top-left corner at topLeft, sized to
// its text.
QLabel* addTextLabel(QWidget* parent, const char* name, const QString& text, const QFont& font,
                     QPoint topLeft);

// Shows text followed by suffix on label's one line, ending at rightEdge (pixels from the
// parent's left): a longer text is cut there with "…", the suffix staying whole after it.
void setOneLineText(QLabel& label, const QString& text, int rightEdge,
                    const QString& suffix = QString());

// text for a word-wrapped label of width pixels: a word is never broken by the wrapping, so
// each one wider than a line (a long input quoted in a message) is cut in its middle with "…"
// instead, and its end and what follows it stay in sight.
QString wordsFittedToWidth(const QString& text, const QFontMetrics& metrics, int width);

// text for a message box, whose width the box chooses and whose wrapping breaks lines only
// between words: a word too wide for the widest box on this screen (a long file name without
// spaces) gets a zero-width space after each piece of it that fits a line, so that the box
// wraps it instead of cutting it at its right edge. Every other word is left as it is, to be
// copied as shown.
QString wrappableText(const QString& text);

}  // namespace vorn
