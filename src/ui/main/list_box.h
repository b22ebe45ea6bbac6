// A list whose entries are plain texts and which, like a list box, has no current entry until
// one is picked.
#pragma once

#include <QListWidget>

#include <vector>

namespace vorn {

// Qt's item views make the first entry current when they take the focus with none current;
// this list leaves it unpicked, so that tabbing into it picks nothing and the arrow keys start
// from the top. A pick is a change of the selected entry (mouse, keys or program alike), and a
// click on the entry that is already the only one selected: the user asked to see it again.
// Single selection unless extended selection is switched on, where Shift and Ctrl clicks add
// rows and a plain click still selects the one row it lands on.
class ListBox : public QListWidget {
    Q_OBJECT

public:
    explicit ListBox(QWidget* parent = nullptr);

    // The picked entry's position counted from 0, or -1 when none is selected: with several
    // selected, the current one where it is selected, else the topmost selected.
    int selectedPosition() const;
    // The positions of every selected entry, top to bottom.
    std::vector<int> selectedPositions() const;
    // All entries' texts, in order.
    QStringList texts() const;

signals:
    // The selected entry changed to position (counted from 0), or to none (-1).
    void picked(int position);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Whether the selection changed since the last mouse press.
    bool m_selectionChangedSincePress = false;
    // The entry under the last press, -1 when none or after its release.
    int m_pressedPosition = -1;
};

}  // namespace vorn
