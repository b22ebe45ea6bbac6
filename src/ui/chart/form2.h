// The chart window: the log-log chart of the loaded material and its crosshair.
#pragma once

#include <QPointer>
#include <QWidget>

#include <filesystem>

class QAbstractItemView;
class QLabel;

namespace vorn {

class ChartSurface;
class DepthDoseWindow;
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

    // Caption, labels, the whole drawing, crosshair hidden.
    void renderChart(const MaterialTable& table, double densityGPerCm3);

    // The crosshair on Picture1: Line1 vertical, Line2 horizontal, in chart units.
    LineShape* line1() const { return m_line1; }
    LineShape* line2() const { return m_line2; }
    QWidget* picture1() const;
    ChartSurface* surface() const { return m_picture1; }

    // The depth-dose window of the material drawn last (the table as it was then), opened or
    // brought to the front; nothing before the first drawing.
    void openDepthDoseCurve();
    DepthDoseWindow* depthDoseWindow() const;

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
    // What the depth-dose window needs of the material drawn last.
    bool m_drawn = false;
    double m_density = 0;
    std::filesystem::path m_drawnFile;
    QPointer<DepthDoseWindow> m_depthDose;
};

}  // namespace vorn
