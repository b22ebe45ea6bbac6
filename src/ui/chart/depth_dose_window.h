// The depth-dose window: the Bragg curve of a beam in the loaded material, drawn with the
// chart's own surface and canvas on linear axes, with its figures and a crosshair read-out.
#pragma once

#include "calc/depth_dose.h"
#include "calc/depth_dose_chart.h"
#include "calc/report.h"
#include "data/material_table.h"
#include "engine/material.h"
#include "engine/queries.h"

#include <QWidget>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QPainter;
class QLineEdit;
class QPushButton;

namespace vorn {

class ChartCanvas;
class ChartSurface;
class LineShape;

// Why the depth-dose curve of table is not drawn, or nothing: the curve follows a proton, and an
// ion's curve beyond its peak is shaped by the ion's nuclear fragments, which Vorn does not
// model.
std::optional<QString> depthDoseRefusal(const MaterialTable& table);

// A top-level window of its own, destroyed by its close box. It keeps a copy of the table it
// was opened for, so that loading another material in the main window changes nothing here.
// Its context menu copies and saves the chart (PNG, SVG) and saves the curve (CSV).
class DepthDoseWindow : public QWidget {
    Q_OBJECT

public:
    // file: the table's file, for the provenance of a saved curve and for line 1, where a
    // table Vorn computed states its composition (tables/material_nuclei.h). folder: the
    // folder of the lists it came from, named in the window where it is not the bundled one
    // (a user's "Water, Liquid" then reads differently) and in a saved curve's provenance.
    DepthDoseWindow(const MaterialTable& table, double densityGPerCm3,
                    const std::filesystem::path& file,
                    const std::optional<DataFolder>& folder = std::nullopt,
                    QWidget* parent = nullptr);
    // The same for a table whose provenance was taken when it was loaded: the file is not read
    // again, so a file changed since then does not lend the table its SHA-256 or line 1.
    DepthDoseWindow(const MaterialTable& table, const Provenance& provenance,
                    QWidget* parent = nullptr);
    ~DepthDoseWindow() override;

    QLineEdit* energyField() const { return m_energy; }
    QLineEdit* spreadField() const { return m_spread; }
    QPushButton* drawButton() const { return m_draw; }
    // "LET_d": the dose-averaged LET of the curve on a second axis (keV/µm, on the right).
    QCheckBox* letBox() const { return m_letBox; }
    // The layers the beam passes before the material, as bragg --through takes them
    // ("PMMA:4cm [--formula C2H4 --density 0.94]:1cm"), separated by spaces.
    QLineEdit* throughField() const { return m_through; }
    // Where the stack's materials are looked for (the main window's data folders).
    void setMaterialSearch(MaterialSearch search) { m_search = std::move(search); }
    // The LET_d drawn with the curve, one value a depth of it; empty when not asked for.
    const std::vector<double>& letDKeVPerUm() const { return m_letD; }
    // "SOBP": the spread-out Bragg peak flat from the depth of one field to the other's,
    // drawn as the engine's sobp query sums it, with its pristine peaks under it.
    QCheckBox* sobpBox() const { return m_sobpBox; }
    QLineEdit* sobpFromField() const { return m_sobpFrom; }
    QLineEdit* sobpToField() const { return m_sobpTo; }
    // A pristine peak of the spread-out peak drawn: its energy, its share of the protons and
    // its curve (the engine's bragg curve of that energy and energy spread).
    struct PristinePeak {
        double energyMeV = 0;
        double weight = 0;
        DepthDoseCurve curve;
    };
    // The pristine peaks drawn, deepest first; empty when no spread-out peak is.
    const std::vector<PristinePeak>& pristinePeaks() const { return m_pristine; }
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

    // The window's picture (material, figures and chart; no fields, no crosshair) at scale
    // times its size; PNG and SVG files of it and a CSV file of the curve under its
    // provenance, whole or not at all. The message for the user when writing fails.
    QImage chartImage(int scale = 1) const;
    std::optional<QString> saveChartImage(const QString& path, int scale = 1) const;
    std::optional<QString> saveChartSvg(const QString& path) const;
    std::optional<QString> saveCurveCsv(const QString& path) const;
    // The curve as vorn-calc bragg writes it as CSV (depths in cm).
    std::string curveCsv() const;
    // The context menu: "Copy Chart", "Save Chart As…", "Save Curve As…".
    void copyChart();
    void saveChartAs();
    void saveCurveAs();

    // Closes the window for good: frees it now, or, while one of its dialogs is open, hides it
    // and frees it once the dialog has returned.
    void discard();

private:
    void paintPicture(QPainter& painter) const;
    void warn(const QString& text);
    void drawCurve(const DepthDoseCurve& curve);
    // The drawing of the curve drawn last, on the surface or through another canvas.
    void paintCurve(ChartCanvas& canvas) const;
    void paintPeakMarks(ChartCanvas& canvas) const;
    void say(const QString& message);
    // The layers of the stack field, loaded; throws what the engine says of a layer.
    std::vector<QueryLayer> stackLayers(std::vector<std::string>& texts);
    void paintLet(ChartCanvas& canvas) const;
    // The spread-out peak of the SOBP fields: asks the engine, draws its answer.
    void drawSobp();
    void paintPristinePeaks(ChartCanvas& canvas) const;

    // The engine's bragg query draws the curve: the window shows and saves its answer.
    Material m_subject;
    double m_density;
    bool m_drawable = false;  // the range columns can be used and Z/A is known
    std::optional<DepthDoseCurve> m_curve;
    std::unique_ptr<Report> m_curveReport;  // the report of the curve drawn last
    double m_curveSpreadMeV = 0;            // the energy spread the curve was drawn with
    // Whether the curve drawn last has a Bragg peak (engine/queries.h), and the model's
    // warnings about it, shown in the read-out line while it reads nothing else.
    bool m_curveHasPeak = true;
    std::optional<double> m_lowerPeakCm;  // a Bragg peak below the entrance's dose
    double m_lowerPeakToEntrance = 0;
    QString m_modelWarning;
    DepthDoseFrame m_frame;
    std::vector<double> m_letD;             // the LET_d of the curve drawn last, if asked for
    double m_letStepKeVPerUm = 0;           // the LET axis' step, one a dose step
    std::vector<std::string> m_stackDrawn;  // the layers before the material of that curve
    MaterialSearch m_search;
    std::vector<PristinePeak> m_pristine;  // of the spread-out peak drawn last
    bool m_sobpDrawn = false;              // the curve drawn last is a spread-out peak's
    QString m_sobpFigures;                 // what the figures line says of it
    QString m_beamText;                    // the energy field as the curve was drawn
    QString m_sobpBeam;                    // what the picture says of its beams
    std::map<std::string, std::unique_ptr<Material>> m_layerMaterials;  // loaded once each

    QLineEdit* m_energy = nullptr;
    QLineEdit* m_spread = nullptr;
    QPushButton* m_draw = nullptr;
    QCheckBox* m_letBox = nullptr;
    QLineEdit* m_through = nullptr;
    QCheckBox* m_sobpBox = nullptr;
    QLineEdit* m_sobpFrom = nullptr;
    QLineEdit* m_sobpTo = nullptr;
    QLabel* m_figures = nullptr;
    QLabel* m_readout = nullptr;
    ChartSurface* m_surface = nullptr;
    LineShape* m_line1 = nullptr;
    LineShape* m_line2 = nullptr;
    QLabel* m_material = nullptr;
    int m_busy = 0;  // dialogs of this window open, their handlers waiting in them
    bool m_discarded = false;
};

}  // namespace vorn
