// Micro benchmarks of the core: loading one table (both passes), the stopping powers, the
// range, its inverse and the energy after a thickness at random energies, parsing.
#include "calc/interpolation.h"
#include "calc/path_length.h"
#include "calc/units.h"
#include "data/material_fixture.h"
#include "data/material_table.h"
#include "data/material_writer.h"
#include "text/number_text.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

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

// 2^20 energies at random, evenly spread in ln E over the table's span: a stream far longer
// than a branch predictor or a cache of answers could learn, read in order so that fetching
// it costs next to nothing.
constexpr std::size_t kStreamLength = std::size_t{1} << 20;
constexpr const char* kStreamLabel = "2^20 random energies, log-uniform 0.001-10000 MeV";

const std::vector<double>& randomEnergies()
{
    static const std::vector<double> energies = [] {
        std::vector<double> values(kStreamLength);
        std::mt19937_64 random(42);
        std::uniform_real_distribution<double> logEnergy(std::log(0.001), std::log(10000.0));
        for (double& value : values) {
            value = std::clamp(std::exp(logEnergy(random)), 0.001, 10000.0);
        }
        return values;
    }();
    return energies;
}

// A bundled table (on the standard energies), or the made-up table of the tests (energies in
// even steps of ln E) when file is empty.
bool benchTable(benchmark::State& state, const std::string& file, MaterialTable& table)
{
    if (file.empty()) {
        loadTableValues(test::validText(), "bench.ke", table);
        return true;
    }
#ifdef VORN_BUNDLED_DATA_DIR
    const std::filesystem::path path = std::filesystem::path(VORN_BUNDLED_DATA_DIR) / file;
    if (std::filesystem::exists(path)) {
        loadTableValues(path, table);
        return true;
    }
#endif
    state.SkipWithError("the bundled tables are not built");
    return false;
}

// All three stopping powers at one energy.
void BM_StoppingRandom(benchmark::State& state, const std::string& file)
{
    MaterialTable table;
    if (!benchTable(state, file, table)) {
        return;
    }
    const std::vector<double>& energies = randomEnergies();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(interpolateStopping(table, energies[i++ & (kStreamLength - 1)]));
    }
    state.SetLabel(kStreamLabel);
}
BENCHMARK_CAPTURE(BM_StoppingRandom, water, std::string("Water, Liquid.kem"));
BENCHMARK_CAPTURE(BM_StoppingRandom, even_log_steps, std::string());

// The yardsticks of the two figures above and below: the logarithm of each energy and the
// exponentials of numbers made from it, three for the stopping powers and one for a range,
// which is what the standard library's functions alone cost; interpolations that give the
// same doubles as the formula take at least these calls.
void BM_LogAndExps(benchmark::State& state)
{
    const auto exponentials = static_cast<int>(state.range(0));
    const std::vector<double>& energies = randomEnergies();
    std::size_t i = 0;
    for (auto _ : state) {
        const double e = std::log(energies[i++ & (kStreamLength - 1)]);
        for (int k = 1; k <= exponentials; ++k) {
            benchmark::DoNotOptimize(std::exp(-0.1 * k * e));
        }
    }
    state.SetLabel(kStreamLabel);
}
BENCHMARK(BM_LogAndExps)->ArgName("exps")->Arg(3)->Arg(1);

// The yardsticks of the path lengths below, as above: the logarithm of each energy and the
// expm1 of a number made from it (a range), the log1p of a number made from the value and its
// exponential (an energy from a range), and all four in a chain (the energy after a
// thickness). Their arguments are as small as a lookup's, which works within one interval of
// 5 % in energy (glibc's expm1 takes longer for large ones).
void BM_LogExpm1(benchmark::State& state)
{
    const std::vector<double>& energies = randomEnergies();
    std::size_t i = 0;
    for (auto _ : state) {
        const double e = std::log(energies[i++ & (kStreamLength - 1)]);
        benchmark::DoNotOptimize(std::expm1(-0.005 * e));
    }
    state.SetLabel(kStreamLabel);
}
BENCHMARK(BM_LogExpm1);

void BM_Log1pExp(benchmark::State& state)
{
    const std::vector<double>& energies = randomEnergies();
    std::size_t i = 0;
    for (auto _ : state) {
        const double y = std::log1p(-5e-6 * energies[i++ & (kStreamLength - 1)]);
        benchmark::DoNotOptimize(std::exp(0.7 * y));
    }
    state.SetLabel(kStreamLabel);
}
BENCHMARK(BM_Log1pExp);

void BM_LogExpm1Log1pExp(benchmark::State& state)
{
    const std::vector<double>& energies = randomEnergies();
    std::size_t i = 0;
    for (auto _ : state) {
        const double e = std::log(energies[i++ & (kStreamLength - 1)]);
        const double w = std::expm1(-0.005 * e);
        const double y = std::log1p(-0.5 * w);
        benchmark::DoNotOptimize(std::exp(0.7 * y));
    }
    state.SetLabel(kStreamLabel);
}
BENCHMARK(BM_LogExpm1Log1pExp);

// The same two yardsticks with the division that follows expm1 and log1p in the path lengths'
// closed forms (by the interval's exponent, which no multiplication by its inverse replaces
// bit for bit): between two library calls, or after the last, it adds its latency. The
// divisor is a constant read from memory, as a lookup reads the interval's: one kept in a
// variable of the benchmark's stack frame (benchmark::DoNotOptimize) is read back after the
// library calls 20 ns slower on this processor, which no lookup pays.
constexpr double kExponent = 0.7;

void BM_LogExpm1Divide(benchmark::State& state)
{
    const std::vector<double>& energies = randomEnergies();
    std::size_t i = 0;
    for (auto _ : state) {
        const double e = std::log(energies[i++ & (kStreamLength - 1)]);
        benchmark::DoNotOptimize(std::expm1(-0.005 * e) / kExponent);
    }
    state.SetLabel(kStreamLabel);
}
BENCHMARK(BM_LogExpm1Divide);

void BM_Log1pDivideExp(benchmark::State& state)
{
    const std::vector<double>& energies = randomEnergies();
    std::size_t i = 0;
    for (auto _ : state) {
        const double y = std::log1p(-5e-6 * energies[i++ & (kStreamLength - 1)]);
        benchmark::DoNotOptimize(std::exp(y / kExponent));
    }
    state.SetLabel(kStreamLabel);
}
BENCHMARK(BM_Log1pDivideExp);

// The path lengths of water, the one range-energy relation every answer uses.
bool waterPaths(benchmark::State& state, std::optional<PathLengthTable>& paths)
{
    MaterialTable table;
    if (!benchTable(state, "Water, Liquid.kem", table)) {
        return false;
    }
    paths.emplace(table);
    return true;
}

// The CSDA range at one energy.
void BM_RangeRandom(benchmark::State& state)
{
    std::optional<PathLengthTable> paths;
    if (!waterPaths(state, paths)) {
        return;
    }
    const std::vector<double>& energies = randomEnergies();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            paths->rangeGPerCm2(RangeKind::Csda, energies[i++ & (kStreamLength - 1)]));
    }
    state.SetLabel(kStreamLabel);
}
BENCHMARK(BM_RangeRandom);

// The energy at one CSDA range: the ranges of the random energies.
void BM_EnergyFromRangeRandom(benchmark::State& state)
{
    std::optional<PathLengthTable> paths;
    if (!waterPaths(state, paths)) {
        return;
    }
    std::vector<double> values;
    values.reserve(kStreamLength);
    for (const double energy : randomEnergies()) {
        values.push_back(paths->rangeGPerCm2(RangeKind::Csda, energy));
    }
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            paths->energyMeV(RangeKind::Csda, values[i++ & (kStreamLength - 1)]));
    }
    state.SetLabel("the CSDA ranges of 2^20 random energies, log-uniform 0.001-10000 MeV");
}
BENCHMARK(BM_EnergyFromRangeRandom);

// The energy left after a thickness: each random energy with a thickness drawn evenly between
// none and its whole CSDA range, so that every call goes through the range and its inverse.
void BM_EnergyAfterRandom(benchmark::State& state)
{
    std::optional<PathLengthTable> paths;
    if (!waterPaths(state, paths)) {
        return;
    }
    std::vector<double> thicknesses;
    thicknesses.reserve(kStreamLength);
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> fraction(0.0, 1.0);
    for (const double energy : randomEnergies()) {
        thicknesses.push_back(fraction(random) * paths->rangeGPerCm2(RangeKind::Csda, energy));
    }
    const std::vector<double>& energies = randomEnergies();
    std::size_t i = 0;
    for (auto _ : state) {
        const std::size_t k = i++ & (kStreamLength - 1);
        benchmark::DoNotOptimize(paths->energyAfter(energies[k], thicknesses[k]));
    }
    state.SetLabel(
        "2^20 random energies, log-uniform 0.001-10000 MeV, each with a thickness "
        "of 0 to its CSDA range");
}
BENCHMARK(BM_EnergyAfterRandom);

// The lookups of arrays (what the array queries and the Python module run): 4096 values of
// the random stream an iteration, through the block lookups.
constexpr std::size_t kArrayValues = 4096;

void BM_StoppingsArrayRandom(benchmark::State& state)
{
    MaterialTable table;
    if (!benchTable(state, "Water, Liquid.kem", table)) {
        return;
    }
    const std::vector<double>& energies = randomEnergies();
    std::vector<double> out(kArrayValues);
    std::size_t first = 0;
    for (auto _ : state) {
        interpolateStoppings(table, StoppingKind::Total,
                             std::span(energies).subspan(first, kArrayValues), out);
        benchmark::DoNotOptimize(out.data());
        first = (first + kArrayValues) & (kStreamLength - 1);
    }
    state.SetLabel("the total stopping power of 4096 of 2^20 random energies");
}
BENCHMARK(BM_StoppingsArrayRandom);

void BM_RangesArrayRandom(benchmark::State& state)
{
    std::optional<PathLengthTable> paths;
    if (!waterPaths(state, paths)) {
        return;
    }
    const std::vector<double>& energies = randomEnergies();
    std::vector<double> out(kArrayValues);
    std::size_t first = 0;
    for (auto _ : state) {
        paths->rangesInSpan(RangeKind::Csda, std::span(energies).subspan(first, kArrayValues), out);
        benchmark::DoNotOptimize(out.data());
        first = (first + kArrayValues) & (kStreamLength - 1);
    }
    state.SetLabel("the CSDA ranges of 4096 of 2^20 random energies");
}
BENCHMARK(BM_RangesArrayRandom);

void BM_EnergiesFromRangesArrayRandom(benchmark::State& state)
{
    std::optional<PathLengthTable> paths;
    if (!waterPaths(state, paths)) {
        return;
    }
    std::vector<double> ranges(kStreamLength);
    paths->rangesInSpan(RangeKind::Csda, randomEnergies(), ranges);
    std::vector<double> out(kArrayValues);
    std::size_t first = 0;
    for (auto _ : state) {
        paths->energiesInSpan(RangeKind::Csda, std::span(ranges).subspan(first, kArrayValues), out);
        benchmark::DoNotOptimize(out.data());
        first = (first + kArrayValues) & (kStreamLength - 1);
    }
    state.SetLabel("the energies at 4096 of the CSDA ranges of 2^20 random energies");
}
BENCHMARK(BM_EnergiesFromRangesArrayRandom);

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
