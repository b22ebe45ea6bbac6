// Micro benchmarks of the dose physics on the bundled tables: one depth-dose curve, its LET,
// one WET and one spread-out Bragg peak.
#include "calc/depth_dose.h"
#include "calc/path_length.h"
#include "calc/range_table.h"
#include "calc/sobp.h"
#include "calc/straggling.h"
#include "calc/water_equivalent.h"
#include "data/material_table.h"

#include <benchmark/benchmark.h>

#include <array>
#include <filesystem>
#include <optional>
#include <string>

namespace {

using namespace vorn;

struct Loaded {
    MaterialTable table;
    double density = 0;
    bool ok = false;
};

Loaded bundled(const std::string& file)
{
    Loaded loaded;
#ifdef VORN_BUNDLED_DATA_DIR
    const std::filesystem::path path = std::filesystem::path(VORN_BUNDLED_DATA_DIR) / file;
    if (std::filesystem::exists(path)) {
        loaded.density = loadTableValues(path, loaded.table);
        loaded.ok = true;
    }
#else
    (void)file;
#endif
    return loaded;
}

constexpr double kWaterZOverA = 10 / 18.01528;

// Marks the benchmark as not run where the build wrote no tables; whether they are there.
bool haveTables(benchmark::State& state, bool loaded)
{
    if (!loaded) {
        state.SkipWithError("the bundled tables are not built");
    }
    return loaded;
}

// Liquid water with the range and straggling tables the curves are computed from, made before
// the timed loop; no tables where the build wrote none. Not copied: the straggling table points
// at this water's table.
struct WaterTables {
    WaterTables()
    {
        if (water.ok) {
            ranges.emplace(water.table);
            straggling.emplace(water.table, kWaterZOverA);
        }
    }
    WaterTables(const WaterTables&) = delete;
    WaterTables& operator=(const WaterTables&) = delete;

    Loaded water = bundled("Water, Liquid.kem");
    std::optional<PathLengthTable> ranges;
    std::optional<StragglingTable> straggling;
};

// What vorn-calc bragg computes from a loaded table: its range and straggling tables, then
// the curve of 230 MeV protons in water on 0.1 mm steps (about 3,500 depths) with its figures.
void BM_BraggCurve(benchmark::State& state)
{
    const Loaded water = bundled("Water, Liquid.kem");
    if (!haveTables(state, water.ok)) {
        return;
    }
    for (auto _ : state) {
        const PathLengthTable ranges(water.table);
        const StragglingTable straggling(water.table, kWaterZOverA);
        const DepthDoseCurve curve =
            computeDepthDose(ranges, straggling, 230, 0.01 * water.density);
        benchmark::DoNotOptimize(curve.figures.r80);
    }
}
BENCHMARK(BM_BraggCurve)->Unit(benchmark::kMillisecond);

// LET_t and LET_d along the curve of 230 MeV protons in water on 0.1 mm steps (about 3,500
// depths), the curve and the tables made beforehand.
void BM_LetCurve(benchmark::State& state)
{
    const WaterTables w;
    if (!haveTables(state, w.water.ok)) {
        return;
    }
    const DepthDoseCurve curve =
        computeDepthDose(*w.ranges, *w.straggling, 230, 0.01 * w.water.density);
    for (auto _ : state) {
        const LetCurve let = computeLet(w.water.table, *w.ranges, curve, w.water.density);
        benchmark::DoNotOptimize(let.doseAveragedKeVPerUm.back());
    }
}
BENCHMARK(BM_LetCurve)->Unit(benchmark::kMillisecond);

// A spread-out peak of 30 pristine peaks: the plateau 10-15 cm in water at a spacing that
// takes 30, each curve on 0.1 mm steps, weighted and summed with the figures.
void BM_Sobp30Peaks(benchmark::State& state)
{
    const WaterTables w;
    if (!haveTables(state, w.water.ok)) {
        return;
    }
    const double density = w.water.density;
    SobpOptions options;
    options.stepGPerCm2 = 0.01 * density;
    options.spacingGPerCm2 = 5 * density / 28;
    std::size_t peaks = 0;
    for (auto _ : state) {
        const Sobp sobp =
            computeSobp(*w.ranges, *w.straggling, 10 * density, 15 * density, {}, {}, options);
        peaks = sobp.peaks.size();
        benchmark::DoNotOptimize(sobp.figures.flatness);
    }
    state.counters["peaks"] = static_cast<double>(peaks);
}
BENCHMARK(BM_Sobp30Peaks)->Unit(benchmark::kMillisecond);

// The WET of 1 cm of PMMA at energies from 10 to 250 MeV, the path tables made beforehand.
void BM_WetLookup(benchmark::State& state)
{
    const Loaded water = bundled("Water, Liquid.kem");
    const Loaded pmma = bundled("Polymethyl Methacralate (Lucite, Perspex).kem");
    if (!haveTables(state, water.ok && pmma.ok)) {
        return;
    }
    const PathLengthTable waterPaths(water.table);
    const PathLengthTable pmmaPaths(pmma.table);
    const WetMaterial w{&waterPaths, water.density};
    const WetMaterial p{&pmmaPaths, pmma.density};
    const std::vector<WetLayer> layer{{&p, 1.0 * pmma.density}};
    std::array<double, 64> energies{};
    for (std::size_t i = 0; i < energies.size(); ++i) {
        energies[i] = 10 + 240.0 * static_cast<double>((i * 37) % 64) / 63;
    }
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(waterEquivalent(energies[i++ & 63], layer, w).weplCm);
    }
}
BENCHMARK(BM_WetLookup);

}  // namespace
