// A single-selection list that picks nothing on taking the focus.
#include "ui/main/list_box.h"

#include <QItemSelectionModel>

namespace vorn {

ListBox::ListBox(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A name wider than the list is cut at the edge, not rewritten with an ellipsis; the
    // horizontal scroll bar then lets the user read it whole.
    setTextElideMode(Qt::ElideNone);
    // The selection model lives as long as the view's model; QListWidget keeps both.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { emit picked(selectedPosition()); });
}

int ListBox::selectedPosition() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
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

}  // namespace vorn
