// A single-selection list whose entries are plain texts and which, like a list box, has no
// current entry until one is picked.
#pragma once

#include <QListWidget>

namespace vorn {

// Qt's item views make the first entry current when they take the focus with none current;
// this list leaves it unpicked, so that tabbing into it picks nothing and the arrow keys start
// from the top. A pick is a change of the selected entry (mouse, keys or program alike).
class ListBox : public QListWidget {
    Q_OBJECT

public:
    explicit ListBox(QWidget* parent = nullptr);

    // The selected entry's position counted from 0, or -1 when none is selected.
    int selectedPosition() const;
    // All entries' texts, in order.
    QStringList texts() const;

signals:
    // The selected entry changed to position (counted from 0), or to none (-1).
    void picked(int position);

protected:
    void focusInEvent(QFocusEvent* event) override;
};

}  // namespace vorn
