// Opening a widget's context menu in headless window tests.
#include "ui/support/context_menu.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>

namespace vorn::test {

void addMenuRequestRows()
{
    QTest::addColumn<MenuRequest>("request");
    QTest::newRow("right click") << MenuRequest::RightClick;
    QTest::newRow("Menu key") << MenuRequest::MenuKey;
}

QStringList contextMenuActions(QWidget* widget, MenuRequest request, QPoint at)
{
    if (request == MenuRequest::RightClick) {
        // A scroll area's mouse events, this one included, arrive at its viewport.
        auto* area = qobject_cast<QAbstractScrollArea*>(widget);
        QWidget* target = area != nullptr ? area->viewport() : widget;
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
        QApplication::sendEvent(target, &event);
    } else {
        // The desktop's platform plugin turns the Menu key into a keyboard request to the
        // focused widget (the offscreen one has no keyboard of its own to do so).
        widget->setFocus(Qt::OtherFocusReason);
        QContextMenuEvent event(QContextMenuEvent::Keyboard, at, widget->mapToGlobal(at));
        QApplication::sendEvent(widget, &event);
    }
    QStringList names;
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu != nullptr) {
        for (const QAction* action : menu->actions()) {
            names << action->objectName();
        }
        menu->close();
    }
    return names;
}

}  // namespace vorn::test
