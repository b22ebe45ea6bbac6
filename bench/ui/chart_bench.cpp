// The chart window's costs: a rendering, and one mouse move over the surface inside and
// outside the plot area, each with the repaint it causes.
#include "calc/chart_coordinates.h"
#include "data/material_table.h"
#include "ui/chart/form2.h"
#include "ui/chart/line_shape.h"
#include "ui/common/module1.h"

#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QtTest>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

using namespace vorn;

namespace {

// A smooth table shaped like a stopping-power table: 132 energies evenly spaced in log from
// 0.001 to 10000 MeV, an electronic curve with a maximum, a falling nuclear curve.
MaterialTable benchTable()
{
    MaterialTable table;
    table.setMaterialName("Water, Liquid");
    for (int row = 1; row <= kTableRows; ++row) {
        const double energy = 0.001 * std::pow(10.0, 7.0 * (row - 1) / (kTableRows - 1));
        const double electronic = 1.0 / (1.0 / (650 * std::pow(energy, 0.45)) +
                                         energy / (90 * std::log(1 + 50 * energy + energy)));
        const double nuclear = 3.0 / (1.0 + std::pow(energy / 0.005, 1.1));
        table.setEnergy(row, energy);
        table.setStopping(StoppingKind::Electronic, row, electronic);
        table.setStopping(StoppingKind::Nuclear, row, nuclear);
        table.setStopping(StoppingKind::Total, row, electronic + nuclear);
    }
    return table;
}

// The chart window shown over a stand-in for the main window's list, whose row display moves
// the vertical line onto rows of at most 100 MeV, as the main window's does.
struct ShownChart {
    Module1 module;
    QListWidget list;
    std::unique_ptr<Form2> form;

    ShownChart()
    {
        module.table = benchTable();
        for (int row = 1; row <= kTableRows; ++row) {
            list.addItem(QString::number(row));
        }
        form = std::make_unique<Form2>(module, &list);
        QObject::connect(&list, &QListWidget::currentRowChanged, form.get(), [this](int position) {
            const double energy = module.table.energy(position + 1);
            if (energy <= kRowMarkerMaxEnergy) {
                form->line1()->setX(static_cast<float>(markerX(energy)));
                form->line1()->setVisible(true);
            }
        });
        form->renderChart(module.table, 1.0);
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get())) {
            qFatal("the chart window was not exposed");
        }
        QCoreApplication::processEvents();
    }

    void move(QPointF position, bool repaint = true)
    {
        QMouseEvent event(QEvent::MouseMove, position, form->picture1()->mapToGlobal(position),
                          Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form->picture1(), &event);
        // The repaint of the strips the lines left and entered.
        if (repaint) {
            QCoreApplication::processEvents();
        }
    }
};

void renderChart(benchmark::State& state)
{
    ShownChart chart;
    for (auto _ : state) {
        chart.form->renderChart(chart.module.table, 1.0);
    }
}
BENCHMARK(renderChart)->Unit(benchmark::kMillisecond);

void renderChartAndRepaint(benchmark::State& state)
{
    ShownChart chart;
    for (auto _ : state) {
        chart.form->renderChart(chart.module.table, 1.0);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(renderChartAndRepaint)->Unit(benchmark::kMillisecond);

// Alternating between two pointer positions that are nearest to different rows, one up to
// 100 MeV and one above, so every move selects a new row and moves both lines.
void mouseMoveInside(benchmark::State& state)
{
    ShownChart chart;
    const PixelPoint low = toPixel({5.0f, 9.0f});
    const PixelPoint high = toPixel({14.0f, 12.0f});
    bool toggle = false;
    for (auto _ : state) {
        chart.move(toggle ? QPointF(low.x, low.y) : QPointF(high.x, high.y));
        toggle = !toggle;
    }
}
BENCHMARK(mouseMoveInside)->Unit(benchmark::kMicrosecond);

// The handler alone, without the repaint.
void mouseMoveInsideHandler(benchmark::State& state)
{
    ShownChart chart;
    const PixelPoint low = toPixel({5.0f, 9.0f});
    const PixelPoint high = toPixel({14.0f, 12.0f});
    bool toggle = false;
    for (auto _ : state) {
        chart.move(toggle ? QPointF(low.x, low.y) : QPointF(high.x, high.y), false);
        toggle = !toggle;
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(mouseMoveInsideHandler)->Unit(benchmark::kMicrosecond);

// Between two positions outside the plot area: the crosshair stays hidden.
void mouseMoveOutside(benchmark::State& state)
{
    ShownChart chart;
    chart.move(QPointF(300, 300));
    bool toggle = false;
    for (auto _ : state) {
        chart.move(toggle ? QPointF(20, 300) : QPointF(300, 590));
        toggle = !toggle;
    }
}
BENCHMARK(mouseMoveOutside)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
