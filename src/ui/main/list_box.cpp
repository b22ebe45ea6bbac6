// A list that picks nothing on taking the focus, and picks again on a click on its pick.
#include "ui/main/list_box.h"

#include <QItemSelectionModel>
#include <QMouseEvent>

#include <algorithm>
#include <utility>

namespace vorn {

ListBox::ListBox(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A name wider than the list is cut at the edge, not rewritten with an ellipsis; the
    // horizontal scroll bar then lets the user read it whole.
    setTextElideMode(Qt::ElideNone);
    // The selection model lives as long as the view's model; QListWidget keeps both.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        m_selectionChangedSincePress = true;
        emit picked(selectedPosition());
    });
}

int ListBox::selectedPosition() const
{
    const QModelIndex current = currentIndex();
    if (current.isValid() && selectionModel()->isSelected(current)) {
        return current.row();
    }
    const std::vector<int> positions = selectedPositions();
    return positions.empty() ? -1 : positions.front();
}

std::vector<int> ListBox::selectedPositions() const
{
    std::vector<int> positions;
    for (const QModelIndex& index : selectionModel()->selectedRows()) {
        positions.push_back(index.row());
    }
    std::sort(positions.begin(), positions.end());
    return positions;
}

QStringList ListBox::texts() const
{
    QStringList result;
    result.reserve(count());
    for (int row = 0; row < count(); ++row) {
        result.append(item(row)->text());
    }
    return result;
}

void ListBox::focusInEvent(QFocusEvent* event)
{
    QListWidget::focusInEvent(event);
    if (selectionModel()->selectedRows().isEmpty() && currentIndex().isValid()) {
        selectionModel()->clearCurrentIndex();
    }
}

void ListBox::mousePressEvent(QMouseEvent* event)
{
    m_selectionChangedSincePress = false;
    m_pressedPosition = indexAt(event->position().toPoint()).row();
    QListWidget::mousePressEvent(event);
}

void ListBox::mouseReleaseEvent(QMouseEvent* event)
{
    QListWidget::mouseReleaseEvent(event);
    // A plain click that changed nothing landed on the entry already picked alone.
    const int clicked = indexAt(event->position().toPoint()).row();
    const int pressed = std::exchange(m_pressedPosition, -1);
    if (event->button() == Qt::LeftButton && event->modifiers() == Qt::NoModifier &&
        !m_selectionChangedSincePress && clicked >= 0 && clicked == pressed &&
        selectedPositions() == std::vector<int>{clicked}) {
        emit picked(clicked);
    }
}

}  // namespace vorn
