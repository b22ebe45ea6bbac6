// Micro benchmarks of the core: loading one table (both passes), one interpolation, range
// lookups and their inverse, parsing.
#include "calc/interpolation.h"
#include "calc/range_table.h"
#include "calc/units.h"
#include "data/material_fixture.h"
#include "data/material_table.h"
#include "data/material_writer.h"
#include "text/number_text.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <random>
#include <string>

namespace {

using namespace vorn;

const std::filesystem::path& benchFile()
{
    static const std::filesystem::path path = [] {
        const auto file = std::filesystem::temp_directory_path() / "vorn-core-bench.ke";
        writeMaterialFile(file, test::validContent());
        return file;
    }();
    return path;
}

// What the table command does: both passes from the file into a scratch table.
void BM_FullLoadFromFile(benchmark::State& state)
{
    const std::filesystem::path& path = benchFile();
    for (auto _ : state) {
        MaterialTable table;
        const double density = loadTableValues(path, table);
        loadCheckedRowTexts(path, table);
        benchmark::DoNotOptimize(density);
        benchmark::DoNotOptimize(table);
    }
}
BENCHMARK(BM_FullLoadFromFile);

void BM_FullLoadFromBuffer(benchmark::State& state)
{
    const std::string text = test::validText();
    for (auto _ : state) {
        MaterialTable table;
        const double density = loadTableValues(text, "bench.ke", table);
        loadCheckedRowTexts(text, "bench.ke", table);
        benchmark::DoNotOptimize(density);
        benchmark::DoNotOptimize(table);
    }
}
BENCHMARK(BM_FullLoadFromBuffer);

void BM_ValuesPassFromBuffer(benchmark::State& state)
{
    const std::string text = test::validText();
    MaterialTable table;
    for (auto _ : state) {
        benchmark::DoNotOptimize(loadTableValues(text, "bench.ke", table));
    }
}
BENCHMARK(BM_ValuesPassFromBuffer);

void BM_HeaderRead(benchmark::State& state)
{
    const std::filesystem::path& path = benchFile();
    for (auto _ : state) {
        benchmark::DoNotOptimize(readMaterialHeader(path));
    }
}
BENCHMARK(BM_HeaderRead);

void BM_InterpolateStopping(benchmark::State& state)
{
    const std::string text = test::validText();
    MaterialTable table;
    loadTableValues(text, "bench.ke", table);
    // Energies spread over the whole table, so the row search runs its typical length.
    double energy = 0.001;
    for (auto _ : state) {
        benchmark::DoNotOptimize(interpolateStopping(table, energy));
        energy *= 1.37;
        if (energy > 10000) {
            energy = 0.001;
        }
    }
}
BENCHMARK(BM_InterpolateStopping);

// 1024 energies spread at random over the table in log energy: the row search takes its
// typical length and its branches cannot be learnt from a pattern.
const std::array<double, 1024>& spreadEnergies()
{
    static const std::array<double, 1024> energies = [] {
        std::array<double, 1024> values{};
        std::mt19937_64 random(42);
        std::uniform_real_distribution<double> exponent(-3.0, 4.0);
        for (double& value : values) {
            value = std::pow(10.0, exponent(random));
        }
        return values;
    }();
    return energies;
}

void BM_RangeLookup(benchmark::State& state)
{
    MaterialTable table;
    loadTableValues(test::validText(), "bench.ke", table);
    const RangeTable ranges(table);
    const auto& energies = spreadEnergies();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ranges.rangeGPerCm2(RangeKind::Csda, energies[i++ & 1023]));
    }
}
BENCHMARK(BM_RangeLookup);

void BM_EnergyFromRange(benchmark::State& state)
{
    MaterialTable table;
    loadTableValues(test::validText(), "bench.ke", table);
    const RangeTable ranges(table);
    std::array<double, 1024> values{};
    for (std::size_t k = 0; k < values.size(); ++k) {
        values[k] = ranges.rangeGPerCm2(RangeKind::Csda, spreadEnergies()[k]);
    }
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ranges.energyMeV(RangeKind::Csda, values[i++ & 1023]));
    }
}
BENCHMARK(BM_EnergyFromRange);

void BM_ParseQuantity(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(parseQuantity("2.5 mm", Quantity::Range));
    }
}
BENCHMARK(BM_ParseQuantity);

void BM_ParseLeadingNumber(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(parseLeadingNumber("1.234E+02 MeV"));
    }
}
BENCHMARK(BM_ParseLeadingNumber);

void BM_FormatScientific(benchmark::State& state)
{
    double value = 1.2345;
    for (auto _ : state) {
        benchmark::DoNotOptimize(formatScientific(value));
        value *= 1.001;
    }
}
BENCHMARK(BM_FormatScientific);

}  // namespace
