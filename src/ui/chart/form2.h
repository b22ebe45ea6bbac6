// The chart window: the log-log chart of the loaded material and its crosshair.
#pragma once

#include "calc/report.h"
#include "data/material_table.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <filesystem>
#include <optional>
#include <vector>

class QAbstractItemView;
class QLabel;
class QPainter;

namespace vorn {

class ChartSurface;
class DepthDoseWindow;
class LineShape;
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
    // Whether renderChart has drawn this window.
    bool isRendered() const { return m_rendered; }

    // The whole decades the stopping-power axis of the drawn table stands moved up by
    // (stoppingDecadeShift of the table): what markerY of a stopping power on this chart takes.
    int stoppingDecadeShift() const;

    // The crosshair on Picture1: Line1 vertical, Line2 horizontal, in chart units.
    LineShape* line1() const { return m_line1; }
    LineShape* line2() const { return m_line2; }
    QWidget* picture1() const;
    ChartSurface* surface() const { return m_picture1; }

    // "Depth-Dose Curve…": the depth-dose window of the material drawn last (the table as it
    // was then), opened or brought to the front; nothing before the first drawing. The chart
    // window's end closes the depth-dose windows it opened.
    void openDepthDoseCurve();
    DepthDoseWindow* depthDoseWindow() const;
    ~Form2() override;

    // The window's picture as drawn (name, density, legend and the surface's drawing, the
    // crosshair left out) at scale times its size: at scale 1 the pixels of the window.
    QImage chartImage(int scale = 1) const;
    // Saves chartImage(scale) as a PNG file, or the same picture as an SVG drawing whose
    // curves, grid, texts and legend are vectors; whole or not at all. The message for the
    // user when it fails.
    std::optional<QString> saveChartImage(const QString& path, int scale = 1) const;
    std::optional<QString> saveChartSvg(const QString& path) const;
    // "Copy Chart": chartImage() on the clipboard. "Save Chart As…": asks where, then saves.
    void copyChart();
    void saveChartAs();

    // Closes the window for good: frees it now, or, while one of its dialogs is open (its
    // handler waits in it), hides it and frees it once the dialog has returned.
    void discard();

    // Cursor tracking: x, y in chart units. The buttons and modifiers are not used.
    void Picture1_MouseMove(Qt::MouseButtons button, Qt::KeyboardModifiers shift, float x, float y);

signals:
    // "Save Table As…" in the chart's menu: the main window saves the loaded table.
    void saveTableRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Paints the picture of chartImage through painter, in the window's pixels.
    void paintPicture(QPainter& painter) const;
    void paintLegend(QPainter& painter) const;
    void setUpActions();
    void warn(const QString& text);

    const Module1& m_module;
    QPointer<QAbstractItemView> m_mainList;
    QLabel* m_label1 = nullptr;
    QLabel* m_label2 = nullptr;
    ChartSurface* m_picture1 = nullptr;
    LineShape* m_line1 = nullptr;
    LineShape* m_line2 = nullptr;
    LineShape* m_legendLines[3] = {};  // Line3 to Line5, in twips
    bool m_rendered = false;
    bool m_tracking = false;  // the crosshair follows the pointer over the plot area
    int m_busy = 0;           // dialogs of this window open, their handlers waiting in them
    bool m_discarded = false;
    MaterialTable m_table;          // the table drawn, for drawing it again elsewhere
    int m_stoppingDecadeShift = 0;  // of m_table
    // What the depth-dose window needs of the material drawn last.
    double m_density = 0;
    std::filesystem::path m_drawnFile;
    std::optional<Provenance> m_drawnProvenance;  // the drawn table's, as read at its load
    QPointer<DepthDoseWindow> m_depthDose;        // the one opened last
    bool m_depthDoseCurrent = false;              // it shows the material drawn last
    std::vector<QPointer<DepthDoseWindow>> m_depthDoseWindows;  // all it opened
};

}  // namespace vorn
