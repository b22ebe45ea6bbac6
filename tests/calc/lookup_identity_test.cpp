// The indexed lookups (stopping powers; path lengths: range, its inverse, the energy after a
// thickness) against the arithmetic they replaced, kept here as the reference: the same
// doubles, bit for bit.
#include "calc/bundled_tables.h"
#include "calc/interpolation.h"
#include "calc/path_length.h"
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

// The path lengths as they were: the intervals by std::lower_bound, the logarithms taken here,
// the closed forms of the integral of 1/S with jumps at the first row and at a flat power law.
class ReferencePaths {
public:
    explicit ReferencePaths(const MaterialTable& table)
    {
        for (std::size_t i = 0; i < kTableRows; ++i) {
            const int row = static_cast<int>(i) + 1;
            energy[i] = table.energy(row);
            logEnergy[i] = std::log(energy[i]);
            stopping[i] = table.stopping(StoppingKind::Total, row);
        }
        for (std::size_t j = 1; j < kTableRows; ++j) {
            exponent[j] =
                1 - std::log(stopping[j] / stopping[j - 1]) / (logEnergy[j] - logEnergy[j - 1]);
        }
        exponent[0] = exponent[1];
        for (const RangeKind kind : {RangeKind::Csda, RangeKind::Projected}) {
            Column& c = columns[kind == RangeKind::Csda ? 0 : 1];
            for (std::size_t i = 0; i < kTableRows; ++i) {
                c.range[i] = table.ranges(kind, static_cast<int>(i) + 1);
            }
            for (std::size_t j = 1; j < kTableRows; ++j) {
                const double pathOfInterval =
                    energy[j] / stopping[j] * fromTop(logEnergy[j - 1] - logEnergy[j], exponent[j]);
                c.factor[j] = (c.range[j] - c.range[j - 1]) / pathOfInterval;
                c.scale[j] = c.factor[j] * energy[j] / stopping[j];
                c.inverseScale[j] = 1 / c.scale[j];
            }
            c.factor[0] = c.factor[1];
            c.scale[0] = c.scale[1];
            c.inverseScale[0] = c.inverseScale[1];
        }
    }
    double rangeAt(RangeKind kind, double energyMeV) const
    {
        const Column& c = columns[kind == RangeKind::Csda ? 0 : 1];
        const std::size_t upper = firstNotBelow(energy, energyMeV);
        if (upper == 0) {
            return c.range[0];
        }
        const std::size_t j = std::min(upper, std::size_t{kTableRows} - 1);
        const double range =
            c.range[j] - c.scale[j] * fromTop(std::log(energyMeV) - logEnergy[j], exponent[j]);
        return upper < kTableRows ? std::clamp(range, c.range[j - 1], c.range[j]) : range;
    }
    double energyAt(RangeKind kind, double rangeGPerCm2) const
    {
        const Column& c = columns[kind == RangeKind::Csda ? 0 : 1];
        const std::size_t upper = firstNotBelow(c.range, rangeGPerCm2);
        if (upper == 0) {
            return energy[0];
        }
        const std::size_t j = std::min(upper, std::size_t{kTableRows} - 1);
        const double y =
            logOfFraction((c.range[j] - rangeGPerCm2) * c.inverseScale[j], exponent[j]);
        const double e = energy[j] * std::exp(y);
        return upper < kTableRows ? std::clamp(e, energy[j - 1], energy[j]) : e;
    }
    double energyAfter(double energyMeV, double thicknessGPerCm2) const
    {
        if (thicknessGPerCm2 == 0) {
            return energyMeV;
        }
        const double residual = rangeAt(RangeKind::Csda, energyMeV) - thicknessGPerCm2;
        return residual < columns[0].range[0] ? 0 : energyAt(RangeKind::Csda, residual);
    }
    double stoppingPower(double energyMeV) const
    {
        const std::size_t j = intervalOf(energyMeV);
        return stopping[j] * std::exp((1 - exponent[j]) * (std::log(energyMeV) - logEnergy[j]));
    }
    double rangeStoppingPower(RangeKind kind, double energyMeV) const
    {
        return stoppingPower(energyMeV) /
               columns[kind == RangeKind::Csda ? 0 : 1].factor[intervalOf(energyMeV)];
    }

private:
    using Values = std::array<double, kTableRows>;
    struct Column {
        Values range{}, scale{}, inverseScale{}, factor{};
    };
    static std::size_t firstNotBelow(const Values& values, double x)
    {
        return static_cast<std::size_t>(std::lower_bound(values.begin(), values.end(), x) -
                                        values.begin());
    }
    std::size_t intervalOf(double energyMeV) const
    {
        return std::clamp<std::size_t>(firstNotBelow(energy, energyMeV), 1, kTableRows - 1);
    }
    static double fromTop(double y, double m) { return m == 0 ? -y : -std::expm1(m * y) / m; }
    static double logOfFraction(double w, double m)
    {
        return m == 0 ? -w : std::log1p(std::max(-m * w, -1.0)) / m;
    }

    Values energy{}, logEnergy{}, stopping{}, exponent{};
    std::array<Column, 2> columns{};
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
    std::array<std::vector<double>, 3> arrays;
    for (std::size_t k = 0; k < 3; ++k) {
        arrays[k].resize(energies.size());
        interpolateStoppings(table, static_cast<StoppingKind>(k + 1), energies, arrays[k]);
    }
    for (std::size_t i = 0; i < energies.size(); ++i) {
        const double energy = energies[i];
        const auto actual = interpolateStopping(table, energy);
        const auto expected = referenceStopping(table, energy);
        for (std::size_t k = 0; k < 3; ++k) {
            bits.compare(actual[k], expected[k], energy);
            bits.compare(arrays[k][i], expected[k], energy);
        }
    }
    EXPECT_EQ(bits.differences(), 0);
}

// The lookups of arrays against one lookup each (itself against the reference), on values
// that fill blocks and leave a part of one.
void expectSameArrays(const PathLengthTable& paths, RangeKind kind, std::vector<double> energies,
                      std::vector<double> ranges, BitComparison& bits)
{
    std::vector<double> out(energies.size());
    paths.rangesInSpan(kind, energies, out);
    for (std::size_t i = 0; i < energies.size(); ++i) {
        bits.compare(out[i], paths.rangeInSpan(kind, energies[i]), energies[i]);
    }
    out.resize(ranges.size());
    paths.energiesInSpan(kind, ranges, out);
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        bits.compare(out[i], paths.energyInSpan(kind, ranges[i]), ranges[i]);
    }
}

// Values no caller passes, beyond every span: what the lookups without a span check give them
// stays as it was too.
constexpr std::array<double, 7> kStrayValues{0.0,
                                             -0.0,
                                             -1.0,
                                             5e-324,
                                             std::numeric_limits<double>::infinity(),
                                             -std::numeric_limits<double>::infinity(),
                                             std::numeric_limits<double>::quiet_NaN()};

void expectSamePaths(const MaterialTable& table)
{
    const PathLengthTable paths(table);
    const ReferencePaths reference(table);
    std::vector<double> energies =
        probes(table.energies(), table.energy(1), table.energy(kTableRows));
    for (const RangeKind kind : {RangeKind::Csda, RangeKind::Projected}) {
        SCOPED_TRACE(std::string(rangeKindText(kind)));
        BitComparison bits;
        for (const double energy : energies) {
            if (paths.spansEnergy(energy)) {
                bits.compare(paths.rangeGPerCm2(kind, energy), reference.rangeAt(kind, energy),
                             energy);
            }
        }
        const auto rows = column(table, kind);
        std::vector<double> ranges = probes(rows, rows.front(), rows.back());
        for (const double range : ranges) {
            if (paths.spansRange(kind, range)) {
                bits.compare(paths.energyMeV(kind, range), reference.energyAt(kind, range), range);
            }
        }
        // Beyond the ends, without the span check.
        std::vector<double> beyond =
            probes(table.energies(), 0.5 * table.energy(1), 2 * table.energy(kTableRows));
        beyond.insert(beyond.end(), kStrayValues.begin(), kStrayValues.end());
        for (const double energy : beyond) {
            bits.compare(paths.rangeInSpan(kind, energy), reference.rangeAt(kind, energy), energy);
            bits.compare(paths.rangeStoppingPower(kind, energy),
                         reference.rangeStoppingPower(kind, energy), energy);
        }
        beyond = probes(rows, 0.5 * rows.front(), 2 * rows.back());
        beyond.insert(beyond.end(), kStrayValues.begin(), kStrayValues.end());
        for (const double range : beyond) {
            bits.compare(paths.energyInSpan(kind, range), reference.energyAt(kind, range), range);
        }
        std::vector<double> beyondEnergies =
            probes(table.energies(), 0.5 * table.energy(1), 2 * table.energy(kTableRows));
        beyondEnergies.insert(beyondEnergies.end(), kStrayValues.begin(), kStrayValues.end());
        expectSameArrays(paths, kind, energies, ranges, bits);
        expectSameArrays(paths, kind, beyondEnergies, beyond, bits);
        EXPECT_EQ(bits.differences(), 0);
    }

    SCOPED_TRACE("stopping power, energy after a thickness");
    BitComparison bits;
    std::vector<double> beyond =
        probes(table.energies(), 0.5 * table.energy(1), 2 * table.energy(kTableRows));
    beyond.insert(beyond.end(), kStrayValues.begin(), kStrayValues.end());
    for (const double energy : beyond) {
        bits.compare(paths.stoppingPower(energy), reference.stoppingPower(energy), energy);
    }
    // Each energy with a thickness drawn between none and a little more than its CSDA range,
    // with none, with the thicknesses that leave exactly a row's range, the first row's and
    // the doubles beside it, and with thicknesses no caller passes.
    std::mt19937_64 random(21);
    std::uniform_real_distribution<double> fraction(0.0, 1.05);
    const auto rows = column(table, RangeKind::Csda);
    for (std::size_t i = 0; i < energies.size(); ++i) {
        const double energy = energies[i];
        const double range = reference.rangeAt(RangeKind::Csda, energy);
        std::vector<double> thicknesses{fraction(random) * range,
                                        0.0,
                                        -0.0,
                                        range,
                                        range - rows.front(),
                                        std::nextafter(range - rows.front(), 0.0)};
        if (i < 2000) {
            for (const double row : rows) {
                thicknesses.push_back(range - row);
            }
            thicknesses.insert(thicknesses.end(), kStrayValues.begin(), kStrayValues.end());
        }
        for (const double t : thicknesses) {
            bits.compare(paths.energyAfter(energy, t), reference.energyAfter(energy, t), t);
        }
    }
    EXPECT_EQ(bits.differences(), 0);
}

TEST(LookupIdentity, BundledTablesGiveTheRowByRowResultsBitForBit)
{
    if (!test::kHaveBundledTables) {
        GTEST_SKIP() << "the bundled tables are not built";
    }
    for (const char* file :
         {"Water, Liquid.kem", "Air, Dry (near sea level).kem", "Hydrogen.ke", "Lead.ke",
          "Uranium.ke", "Polymethyl Methacralate (Lucite, Perspex).kem", "Aluminum.ke",
          "Bone, Cortical (ICRP).kem", "Gold.ke"}) {
        SCOPED_TRACE(file);
        const MaterialTable table = test::bundledTable(file).table;
        // The direct index of the standard energies is what is under test here.
        ASSERT_TRUE(table.onStandardGrid());
        expectSameStopping(table);
        expectSamePaths(table);
    }
}

// A table off the standard energies (the fixture's even steps in ln E) is searched by halving
// (the stopping powers) or its own index (the path lengths), one whose energies do not rise
// row by row as std::lower_bound searches it; one that leaves and rejoins the grid changes its
// search with it.
TEST(LookupIdentity, TablesOffTheStandardEnergiesGiveTheRowByRowResultsBitForBit)
{
    MaterialTable table;
    loadTableValues(test::validText(), "t.ke", table);
    ASSERT_FALSE(table.onStandardGrid());
    ASSERT_TRUE(table.energiesRise());
    expectSameStopping(table);
    expectSamePaths(table);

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
    expectSamePaths(table);
    table.setEnergy(40, kStandardEnergiesMeV[39]);
    EXPECT_TRUE(table.onStandardGrid());
    EXPECT_TRUE(table.energiesRise());
    expectSameStopping(table);
}

// An interval where the stopping power is proportional to the energy (its exponent is zero:
// a row at 1 MeV, the next one's stopping power its energy times the first's) takes the limit
// of the closed form, in every lookup, one value or an array.
TEST(LookupIdentity, AnIntervalWhereTheStoppingPowerIsProportionalToTheEnergy)
{
    MaterialTable table;
    loadTableValues(test::validText(), "t.ke", table);
    int row = 2;
    while (table.energy(row + 1) < 1) {
        ++row;
    }
    ASSERT_LT(table.energy(row - 1), 1.0);
    table.setEnergy(row, 1.0);
    const double next = table.energy(row + 1);
    table.setStopping(StoppingKind::Total, row, 256.0);
    table.setStopping(StoppingKind::Total, row + 1, 256.0 * next);
    const double exponent = 1 - std::log(256.0 * next / 256.0) / (std::log(next) - std::log(1.0));
    ASSERT_EQ(exponent, 0.0);
    expectSamePaths(table);
}

}  // namespace
}  // namespace vorn
