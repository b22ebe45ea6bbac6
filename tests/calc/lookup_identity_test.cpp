// The indexed lookups (stopping powers, range and its inverse) against the row-by-row
// arithmetic they replaced, kept here as the reference: the same doubles, bit for bit.
#include "calc/bundled_tables.h"
#include "calc/interpolation.h"
#include "calc/range_table.h"
#include "data/material_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace vorn {
namespace {

// The interpolation as it was: the interval by walking the rows, and nine logarithms.
std::array<double, 3> referenceStopping(const MaterialTable& table, double energyMeV)
{
    int upper = 1;
    while (upper < kTableRows && table.energy(upper) < energyMeV) {
        ++upper;
    }
    if (upper == 1) {
        upper = 2;
    }
    const int lower = upper - 1;
    const double u = std::log(table.energy(upper));
    const double l = std::log(table.energy(lower));
    const double e = std::log(energyMeV);
    std::array<double, 3> result{};
    for (int kind = 1; kind <= 3; ++kind) {
        const double a = std::log(table.stopping(static_cast<StoppingKind>(kind), upper));
        const double b = std::log(table.stopping(static_cast<StoppingKind>(kind), lower));
        const double product = (a - b) * (u - e);
        const double quotient = product / (u - l);
        result[static_cast<std::size_t>(kind - 1)] = std::exp(a - quotient);
    }
    return result;
}

// The range lookup as it was: the same per-row logarithms and slopes, the interval by a
// halving search, the line anchored at the upper row and held between the two rows.
class ReferenceRanges {
public:
    ReferenceRanges(const MaterialTable& table, RangeKind kind)
    {
        for (std::size_t i = 0; i < kTableRows; ++i) {
            const int row = static_cast<int>(i) + 1;
            energy[i] = table.energy(row);
            logEnergy[i] = std::log(energy[i]);
            range[i] = table.ranges(kind, row);
            logRange[i] = std::log(range[i]);
        }
        for (std::size_t i = 1; i < kTableRows; ++i) {
            const double logRangeStep = logRange[i] - logRange[i - 1];
            const double logEnergyStep = logEnergy[i] - logEnergy[i - 1];
            slope[i] = logRangeStep / logEnergyStep;
            inverseSlope[i] = logEnergyStep / logRangeStep;
        }
        slope[0] = slope[1];
        inverseSlope[0] = inverseSlope[1];
    }
    double rangeAt(double energyMeV) const
    {
        return alongLine(range, logEnergy, slope, firstNotBelow(energy, energyMeV),
                         std::log(energyMeV));
    }
    double energyAt(double rangeGPerCm2) const
    {
        return alongLine(energy, logRange, inverseSlope, firstNotBelow(range, rangeGPerCm2),
                         std::log(rangeGPerCm2));
    }

private:
    using Column = std::array<double, kTableRows>;
    static std::size_t firstNotBelow(const Column& values, double x)
    {
        const double* base = values.data();
        std::size_t count = values.size();
        while (count > 1) {
            const std::size_t half = count / 2;
            base = base[half - 1] < x ? base + half : base;
            count -= half;
        }
        const auto index = static_cast<std::size_t>(base - values.data());
        return index + (*base < x ? 1 : 0);
    }
    static double alongLine(const Column& y, const Column& logX, const Column& slopes,
                            std::size_t j, double t)
    {
        if (j == 0) {
            return y[0] * std::exp(slopes[0] * (t - logX[0]));
        }
        j = std::min(j, std::size_t{kTableRows} - 1);
        return std::clamp(y[j] * std::exp(slopes[j] * (t - logX[j])), y[j - 1], y[j]);
    }

    Column energy{}, logEnergy{}, range{}, logRange{}, slope{}, inverseSlope{};
};

// Random values spread evenly in ln over low to high, each row's own value and the doubles on
// either side of it, and the ends.
std::vector<double> probes(const std::array<double, kTableRows>& rows, double low, double high)
{
    std::vector<double> values;
    std::mt19937_64 random(20);
    std::uniform_real_distribution<double> logValue(std::log(low), std::log(high));
    for (int i = 0; i < 100000; ++i) {
        values.push_back(std::exp(logValue(random)));
    }
    const double inf = std::numeric_limits<double>::infinity();
    for (const double row : rows) {
        values.push_back(std::nextafter(row, 0.0));
        values.push_back(row);
        values.push_back(std::nextafter(row, inf));
    }
    values.push_back(low);
    values.push_back(high);
    return values;
}

std::array<double, kTableRows> column(const MaterialTable& table, RangeKind kind)
{
    std::array<double, kTableRows> values{};
    for (int row = 1; row <= kTableRows; ++row) {
        values[static_cast<std::size_t>(row - 1)] = table.ranges(kind, row);
    }
    return values;
}

// Counts the values whose bits differ and reports the first of them.
class BitComparison {
public:
    void compare(double actual, double expected, double at)
    {
        if (std::bit_cast<std::uint64_t>(actual) == std::bit_cast<std::uint64_t>(expected)) {
            return;
        }
        if (m_differences++ == 0) {
            EXPECT_EQ(actual, expected) << std::setprecision(17) << "first difference, at " << at
                                        << ": " << actual << " for " << expected;
        }
    }
    int differences() const { return m_differences; }

private:
    int m_differences = 0;
};

void expectSameStopping(const MaterialTable& table)
{
    // Beyond the ends too, where the end intervals continue, and energies no caller passes
    // (their results are infinite or NaN, with the same bits).
    BitComparison bits;
    std::vector<double> energies =
        probes(table.energies(), 0.5 * table.energy(1), 2 * table.energy(kTableRows));
    const double inf = std::numeric_limits<double>::infinity();
    energies.insert(energies.end(),
                    {0.0, -0.0, -1.0, 5e-324, inf, -inf, std::numeric_limits<double>::quiet_NaN()});
    for (const double energy : energies) {
        const auto actual = interpolateStopping(table, energy);
        const auto expected = referenceStopping(table, energy);
        for (std::size_t k = 0; k < 3; ++k) {
            bits.compare(actual[k], expected[k], energy);
        }
    }
    EXPECT_EQ(bits.differences(), 0);
}

void expectSameRanges(const MaterialTable& table)
{
    const RangeTable ranges(table);
    for (const RangeKind kind : {RangeKind::Csda, RangeKind::Projected}) {
        SCOPED_TRACE(std::string(rangeKindText(kind)));
        const ReferenceRanges reference(table, kind);
        BitComparison bits;
        for (const double energy :
             probes(table.energies(), table.energy(1), table.energy(kTableRows))) {
            if (ranges.spansEnergy(energy)) {
                bits.compare(ranges.rangeGPerCm2(kind, energy), reference.rangeAt(energy), energy);
            }
        }
        const auto rows = column(table, kind);
        for (const double range : probes(rows, rows.front(), rows.back())) {
            if (ranges.spansRange(kind, range)) {
                bits.compare(ranges.energyMeV(kind, range), reference.energyAt(range), range);
            }
        }
        EXPECT_EQ(bits.differences(), 0);
    }
}

TEST(LookupIdentity, BundledTablesGiveTheRowByRowResultsBitForBit)
{
    if (!test::kHaveBundledTables) {
        GTEST_SKIP() << "the bundled tables are not built";
    }
    for (const char* file :
         {"Water, Liquid.kem", "Air, Dry (near sea level).kem", "Hydrogen.ke", "Lead.ke",
          "Uranium.ke", "Polymethyl Methacralate (Lucite, Perspex).kem"}) {
        SCOPED_TRACE(file);
        const MaterialTable table = test::bundledTable(file).table;
        // The direct index of the standard energies is what is under test here.
        ASSERT_TRUE(table.onStandardGrid());
        expectSameStopping(table);
        expectSameRanges(table);
    }
}

// A table off the standard energies (the fixture's even steps in ln E) is searched by halving,
// one whose energies do not rise row by row; one that leaves and rejoins the grid changes its
// search with it.
TEST(LookupIdentity, TablesOffTheStandardEnergiesGiveTheRowByRowResultsBitForBit)
{
    MaterialTable table;
    loadTableValues(test::validText(), "t.ke", table);
    ASSERT_FALSE(table.onStandardGrid());
    ASSERT_TRUE(table.energiesRise());
    expectSameStopping(table);
    expectSameRanges(table);

    for (int row = 1; row <= kTableRows; ++row) {
        table.setEnergy(row, kStandardEnergiesMeV[static_cast<std::size_t>(row - 1)]);
    }
    EXPECT_TRUE(table.onStandardGrid());
    expectSameStopping(table);
    table.setEnergy(40, 0.2499);
    EXPECT_FALSE(table.onStandardGrid());
    EXPECT_TRUE(table.energiesRise());
    expectSameStopping(table);
    // Row 40 (0.15 MeV) below row 39 (0.225 MeV): a halving search could stop at another row
    // than the first not below the energy.
    table.setEnergy(40, 0.15);
    EXPECT_FALSE(table.energiesRise());
    expectSameStopping(table);
    table.setEnergy(40, kStandardEnergiesMeV[39]);
    EXPECT_TRUE(table.onStandardGrid());
    EXPECT_TRUE(table.energiesRise());
    expectSameStopping(table);
}

}  // namespace
}  // namespace vorn
