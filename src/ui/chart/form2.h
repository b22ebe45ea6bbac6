// The chart window: the log-log chart of the loaded material and its crosshair.
#pragma once

#include <QPointer>
#include <QWidget>

class QAbstractItemView;
class QLabel;

namespace vorn {

class ChartSurface;
class LineShape;
class MaterialTable;
struct Module1;

// A top-level window with no task bar entry; its close box destroys it (WA_DeleteOnClose).
// The mouse over its surface Picture1 selects the nearest row in the main window's list.
class Form2 : public QWidget {
    Q_OBJECT

public:
    // mainList: the main window's table list, one row per table row; the chart's cursor
    // tracking sets its current index, so whatever follows its selection model runs at once.
    Form2(const Module1& module, QAbstractItemView* mainList, QWidget* parent = nullptr);

    // Caption, labels, the whole drawing, crosshair hidden. density in g/cm3.
    void renderChart(const MaterialTable& table, double density);
    // Whether renderChart has drawn this window.
    bool isRendered() const { return m_rendered; }

    // The crosshair on Picture1: Line1 vertical, Line2 horizontal, in chart units.
    LineShape* line1() const { return m_line1; }
    LineShape* line2() const { return m_line2; }
    QWidget* picture1() const;
    ChartSurface* surface() const { return m_picture1; }

    // Cursor tracking: x, y in chart units. The buttons and modifiers are not used.
    void Picture1_MouseMove(Qt::MouseButtons button, Qt::KeyboardModifiers shift, float x, float y);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const Module1& m_module;
    QPointer<QAbstractItemView> m_mainList;
    QLabel* m_label1 = nullptr;
    QLabel* m_label2 = nullptr;
    ChartSurface* m_picture1 = nullptr;
    LineShape* m_line1 = nullptr;
    LineShape* m_line2 = nullptr;
    LineShape* m_legendLines[3] = {};  // Line3 to Line5, in twips
    bool m_rendered = false;
};

}  // namespace vorn
