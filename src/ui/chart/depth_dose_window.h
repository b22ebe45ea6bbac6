// The depth-dose window: the Bragg curve of a beam in the loaded material, drawn with the
// chart's own surface and canvas on linear axes, with its figures and a crosshair read-out.
#pragma once

#include "calc/depth_dose.h"
#include "calc/depth_dose_chart.h"
#include "calc/range_table.h"
#include "calc/straggling.h"
#include "data/material_table.h"
#include "tables/material_nuclei.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vorn {

class ChartCanvas;
class ChartSurface;
class LineShape;

// A top-level window of its own, destroyed by its close box. It keeps a copy of the table it
// was opened for, so that loading another material in the main window changes nothing here.
class DepthDoseWindow : public QWidget {
    Q_OBJECT

public:
    // firstLine: line 1 of the table's file, where a table Vorn computed states its
    // composition (tables/material_nuclei.h).
    DepthDoseWindow(const MaterialTable& table, double densityGPerCm3, const std::string& firstLine,
                    QWidget* parent = nullptr);
    ~DepthDoseWindow() override;

    QLineEdit* energyField() const { return m_energy; }
    QLineEdit* spreadField() const { return m_spread; }
    QPushButton* drawButton() const { return m_draw; }
    QLabel* figuresLabel() const { return m_figures; }
    QLabel* readoutLabel() const { return m_readout; }
    ChartSurface* surface() const { return m_surface; }
    LineShape* line1() const { return m_line1; }
    LineShape* line2() const { return m_line2; }
    // The curve drawn last, if one is.
    const std::optional<DepthDoseCurve>& curve() const { return m_curve; }

    // Reads the two fields and draws the curve; a field that cannot be read leaves the curve
    // drawn before and says why in the read-out line.
    void drawButton_Click();
    // The crosshair at a position in chart units: the depth under the pointer and the
    // curve's dose there.
    void surface_MouseMove(ChartPoint position);

private:
    void drawCurve(const DepthDoseCurve& curve);
    // The drawing of the curve drawn last, on the surface or through another canvas.
    void paintCurve(ChartCanvas& canvas) const;
    void say(const QString& message);

    MaterialTable m_table;
    double m_density;
    std::optional<MaterialNuclei> m_nuclei;
    RangeTable m_ranges;
    std::unique_ptr<StragglingTable> m_straggling;  // none when Z/A is not known
    std::optional<DepthDoseCurve> m_curve;
    DepthDoseFrame m_frame;

    QLineEdit* m_energy = nullptr;
    QLineEdit* m_spread = nullptr;
    QPushButton* m_draw = nullptr;
    QLabel* m_figures = nullptr;
    QLabel* m_readout = nullptr;
    ChartSurface* m_surface = nullptr;
    LineShape* m_line1 = nullptr;
    LineShape* m_line2 = nullptr;
};

}  // namespace vorn
