// The main window's two timed paths: "OK" from the click to the chart drawn, and the energy
// query from Enter to the value fields written. Runs headless (offscreen) unless told otherwise.
#include "app/application.h"
#include "data/material_writer.h"
#include "ui/main/form1.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>

namespace {

vorn::Form1* g_form = nullptr;

// A made-up smooth table of 132 log-spaced rows from 0.001 to 10000 MeV.
vorn::MaterialFileContent benchMaterial(const std::string& name)
{
    vorn::MaterialFileContent content;
    content.description = "Made-up table for benchmarks";
    content.name = name;
    content.densityGPerCm3 = 2.0;
    for (int row = 0; row < 132; ++row) {
        const double energy = 0.001 * std::pow(10.0, 7.0 * row / 131);
        const double x = energy / 0.08;
        const double electronic = 800 * std::sqrt(x) / (1 + std::pow(x, 1.3)) + 1.5;
        const double nuclear = 6 / (1 + energy * 300);
        const double range = 0.003 * std::pow(energy, 1.75);
        content.rows.push_back(
            {energy, electronic, nuclear, electronic + nuclear, range, range, 0.99});
    }
    return content;
}

template <class T>
T* control(const char* name)
{
    return g_form->findChild<T*>(QString::fromLatin1(name));
}

void tableCommand(benchmark::State& state)
{
    control<QListWidget>("File1")->setCurrentRow(0);
    auto* ok = control<QPushButton>("Command2");
    for (auto _ : state) {
        ok->click();  // both passes, the list, both pauses, renderChart and the chart shown
    }
    if (control<QListWidget>("List1")->count() != 132) {
        state.SkipWithError("the table did not load");
    }
}
BENCHMARK(tableCommand)->Unit(benchmark::kMillisecond);

void energyQuery(benchmark::State& state)
{
    control<QListWidget>("File1")->setCurrentRow(0);
    control<QPushButton>("Command2")->click();
    auto* text3 = control<QLineEdit>("Text3");
    text3->setText(QStringLiteral("12.5"));
    for (auto _ : state) {
        QTest::keyClick(text3, Qt::Key_Return);  // parse, interpolate, three fields, markers
    }
    if (control<QLineEdit>("Text4")->text().isEmpty()) {
        state.SkipWithError("the query wrote nothing");
    }
}
BENCHMARK(energyQuery)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const std::filesystem::path data =
        std::filesystem::path(dir.path().toStdString()) / "vorn-data";
    std::filesystem::create_directories(data);
    vorn::writeMaterialFile(data / "Bench.ke", benchMaterial("Bench Material"));
    g_form = static_cast<vorn::Form1*>(vorn::startApplication({data}));

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_form->close();
    return 0;
}
