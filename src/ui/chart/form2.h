// The chart window: the log-log chart of the loaded material and its crosshair.
#pragma once

#include <QPointer>
#include <QWidget>

class QAbstractItemView;

namespace vorn {

class LineShape;
class MaterialTable;
struct Module1;

// A top-level window with no task bar entry; its close box destroys it (WA_DeleteOnClose).
// The mouse over its surface Picture1 selects the nearest row in the main window's list.
class Form2 : public QWidget {
    Q_OBJECT

public:
    Form2(const Module1& module, QAbstractItemView* mainList, QWidget* parent = nullptr);

    // Caption, labels, the whole drawing, crosshair hidden. density in g/cm3.
    void renderChart(const MaterialTable& table, double density);

    // The crosshair on Picture1: Line1 vertical, Line2 horizontal, in chart units.
    LineShape* line1() const { return m_line1; }
    LineShape* line2() const { return m_line2; }
    QWidget* picture1() const { return m_picture1; }

private:
    const Module1& m_module;
    QPointer<QAbstractItemView> m_mainList;
    QWidget* m_picture1 = nullptr;
    LineShape* m_line1 = nullptr;
    LineShape* m_line2 = nullptr;
};

}  // namespace vorn
