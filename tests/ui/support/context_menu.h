// Opening a widget's context menu in headless window tests and reading what it offers.
#pragma once

#include <QPoint>
#include <QStringList>

class QWidget;

namespace vorn::test {

// How the menu is asked for: a right click at a point, or the Menu key on the focused widget.
enum class MenuRequest { RightClick, MenuKey };

// The rows of a data function for a test run once with each request (column "request").
void addMenuRequestRows();

// Asks widget for its context menu, then closes the menu and returns the object names of its
// actions, top to bottom; empty when no menu popped up.
QStringList contextMenuActions(QWidget* widget, MenuRequest request, QPoint at = {5, 5});

}  // namespace vorn::test
