// The one range-energy relation of a table: range at an energy, energy at a range, and the
// energy left after a thickness, for every answer that follows a proton through matter.
#pragma once

#include "calc/range_table.h"
#include "calc/row_index.h"
#include "data/material_table.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace vorn {

// The ranges of one table between its rows, anchored to the range columns at every row and
// shaped between rows by the table's stopping power.
//
// Over the interval from row j-1 to row j (the first row whose energy is not below the
// energy, as the stopping powers are interpolated) the total stopping power S is the power law
// through the two rows, and
//   R(E) = R_j - c_j W_j(E),  W_j(E) = integral of dE'/S(E') from E to E_j (closed form),
// with c_j = (R_j - R_{j-1}) / W_j(E_{j-1}) so that the line meets both rows' ranges. At a
// row's energy (range) the row's range (energy) comes back exactly, and the inverse is the
// closed form of the same W. The projected ranges take the same shape with their own c_j.
//
// The range column alone, a power law between rows, misses how 1/S bends within an interval:
// thin layers lose 0.3 % (median) too little or too much energy that way. The integral of 1/S
// alone follows S but not the column: its ranges leave the rows' by up to 0.2 %. Here only
// the rounding of the column's four digits remains, as the factor c_j: within 7.5e-4 of 1 for
// half the intervals, 2.5 % at worst (the closest rows at 0.1 MeV), 0.23 % in water from 10
// to 300 MeV. docs/physics-notes.md has the figures.
//
// Every answer uses this one relation: range, energy, the energy after layers (passLayers),
// water-equivalent thicknesses, the CSDA range beside the straggling and the depths of the
// Bragg curve, so that they give the same energy for the same thickness.
//
// A lookup finds its row by a direct index on the value's top bits (row_index.h), for the
// energies and for each range column, and then takes one logarithm and one exponential
// (expm1 or log1p with exp): the results are those of std::lower_bound and the formulas
// above, bit for bit, but the search makes no jump, and the cases (at the first row, beyond
// the last, the proton stopped) are told apart after the arithmetic by selections, so that
// random values cost no mispredicted branch. An interval where S is proportional to E (its
// exponent m is zero, which no real table has) takes the limit of the closed form, -y; a
// table with one takes a lookup of its own, so that the common one holds no such case.
//
// The lookups of arrays give the same doubles as one lookup each, computed in passes over
// blocks of values (the rows and the arguments, then the library's function of each, then
// the rest): there the processor overlaps the library calls of many values instead of waiting
// on each call's result.
class PathLengthTable {
public:
    // The table's ranges should have passed checkRangeColumn for the kinds that are looked up.
    explicit PathLengthTable(const MaterialTable& table);

    const std::string& materialName() const { return m_materialName; }
    double firstEnergyMeV() const { return m_energy.front(); }
    double lastEnergyMeV() const { return m_energy.back(); }
    double firstRange(RangeKind kind) const { return column(kind).range.front(); }
    double lastRange(RangeKind kind) const { return column(kind).range.back(); }

    bool spansEnergy(double energyMeV) const
    {
        return energyMeV >= firstEnergyMeV() && energyMeV <= lastEnergyMeV();
    }
    bool spansRange(RangeKind kind, double rangeGPerCm2) const
    {
        return rangeGPerCm2 >= firstRange(kind) && rangeGPerCm2 <= lastRange(kind);
    }

    // Range in g/cm2 at energyMeV; throws OutOfSpanError beyond the table's energies.
    double rangeGPerCm2(RangeKind kind, double energyMeV) const;
    // Energy in MeV with this range in g/cm2; throws OutOfSpanError beyond the table's ranges.
    double energyMeV(RangeKind kind, double rangeGPerCm2) const;

    // The same without the span check, for callers that checked it (spansEnergy, spansRange).
    // At or below the first row they give the first row's range (energy); above the last row
    // the result is meaningless.
    double rangeInSpan(RangeKind kind, double energyMeV) const;
    double energyInSpan(RangeKind kind, double rangeGPerCm2) const;
    // rangeInSpan and energyInSpan of each value into out, which must be as long.
    void rangesInSpan(RangeKind kind, std::span<const double> energiesMeV,
                      std::span<double> out) const;
    void energiesInSpan(RangeKind kind, std::span<const double> rangesGPerCm2,
                        std::span<double> out) const;

    // The energy after thicknessGPerCm2 (not below zero) of this material for a proton
    // entering at energyMeV (within the table): E(R(E) - t) on the CSDA ranges, energyMeV
    // itself for no thickness, and 0 when the CSDA range left is below the first row's (the
    // proton stops, or needs an energy below the table).
    double energyAfter(double energyMeV, double thicknessGPerCm2) const;

    // The total stopping power in MeV cm2/g, as interpolateStopping gives it.
    double stoppingPower(double energyMeV) const;
    // -dE/dR of this relation (MeV cm2/g): the stopping power divided by the interval's c_j,
    // what the ranges say the proton loses per g/cm2 (for the CSDA ranges within the
    // column's rounding of the table's stopping power).
    double rangeStoppingPower(RangeKind kind, double energyMeV) const;

private:
    struct Column {
        TableColumn range{};
        // c_j E_j / S_j, and its inverse, for the interval that ends at row j (row 1: unused).
        TableColumn scale{};
        TableColumn inverseScale{};
        TableColumn factor{};  // c_j
        RowIndex rangeIndex;
    };
    const Column& column(RangeKind kind) const
    {
        return m_columns[kind == RangeKind::Csda ? 0 : 1];
    }
    // The interval (its upper row, 1 ... kTableRows - 1) where energyMeV lies.
    std::size_t intervalOf(double energyMeV) const;
    // The steps of a lookup, apart so that the arrays run each over a block of values:
    // from the first row not below the value (upper) the argument of the library's function,
    // and from its result the answer (pathlength::curvedFromTop and curvedLogOfFraction, cut
    // at their library calls). An interval's exponent is not zero here.
    double rangeArgument(std::size_t upper, double logEnergy) const;
    double rangeOfExpm1(const Column& c, std::size_t upper, double energyMeV,
                        double expm1OfArgument) const;
    double energyArgument(const Column& c, std::size_t upper, double rangeGPerCm2) const;
    double logOfLog1p(std::size_t upper, double log1pOfArgument) const;
    double energyOfExp(const Column& c, std::size_t upper, double rangeGPerCm2,
                       double expOfY) const;
    // The lookups of a table with an interval whose exponent is zero.
    [[gnu::cold, gnu::noinline]] double rangeWithFlatInterval(RangeKind kind,
                                                              double energyMeV) const;
    [[gnu::cold, gnu::noinline]] double energyWithFlatInterval(RangeKind kind,
                                                               double rangeGPerCm2) const;
    [[noreturn, gnu::cold, gnu::noinline]] void throwEnergyOutOfSpan(double energyMeV) const;
    [[noreturn, gnu::cold, gnu::noinline]] void throwRangeOutOfSpan(RangeKind kind,
                                                                    double rangeGPerCm2) const;

    std::string m_materialName;
    TableColumn m_energy{};
    TableColumn m_logEnergy{};
    TableColumn m_stopping{};
    // 1 - d ln S / d ln E over the interval that ends at the row (row 1: that of row 2).
    TableColumn m_exponent{};
    // Some interval's exponent is zero.
    bool m_flatInterval = false;
    RowIndex m_energyIndex;
    std::array<Column, 2> m_columns{};
};

// The lookups are inline, so that a loop of them keeps its values in registers across calls.
namespace pathlength {

// Index (0-based) of the first value not below x, or kTableRows when x is above them all:
// std::lower_bound's answer, by the direct index where the values have one; values that do
// not rise (energies no file holds) take std::lower_bound itself, whose halving a search of
// our own could not match on them.
[[gnu::always_inline]] inline std::size_t firstNotBelow(const RowIndex& index,
                                                        const TableColumn& values, double x)
{
    if (index.direct()) [[likely]] {
        return index.firstNotBelow(values, x);
    }
    return static_cast<std::size_t>(std::lower_bound(values.begin(), values.end(), x) -
                                    values.begin());
}

// The interval's upper row (1 ... kTableRows - 1) of the first row not below a value.
inline std::size_t upperRowOf(std::size_t firstNotBelow)
{
    return std::clamp<std::size_t>(firstNotBelow, 1, kTableRows - 1);
}

// x held between low and high, as std::clamp(x, low, high) gives it (NaN stays NaN), by two
// selections that compile to min and max rather than jumps.
inline double heldBetween(double x, double low, double high)
{
    return std::min(std::max(x, low), high);
}

// The integral of (E / E_j)^(-k) d(E / E_j) from E / E_j = exp(y) up to 1, m = 1 - k:
// (1 - exp(m y)) / m, with expm1 so that it holds its digits as E nears E_j; m not zero.
inline double curvedFromTop(double y, double m)
{
    return -std::expm1(m * y) / m;
}

// The same for any m: at m = 0 the limit, -y.
inline double fromTop(double y, double m)
{
    return m == 0 ? -y : curvedFromTop(y, m);
}

// The inverse of curvedFromTop: the y at which it is w (m not zero). A w beyond the
// interval's end (the argument of log1p below -1) is held at the end.
inline double curvedLogOfFraction(double w, double m)
{
    return std::log1p(std::max(-m * w, -1.0)) / m;
}

// The inverse of fromTop.
inline double logOfFraction(double w, double m)
{
    return m == 0 ? -w : curvedLogOfFraction(w, m);
}

}  // namespace pathlength

// The row first, then the logarithm: so ordered, the search runs while the logarithm is
// computed instead of after it. The arithmetic runs for every value and the answer is then
// selected: at or below the first row (where std::lower_bound gives row 0, NaN included) the
// first row's range, within the table the value held between its interval's rows (only
// rounding could leave them), above the last row the last interval's curve. Within the table
// the selections always go the same way.
inline double PathLengthTable::rangeInSpan(RangeKind kind, double energyMeV) const
{
    if (m_flatInterval) [[unlikely]] {
        return rangeWithFlatInterval(kind, energyMeV);
    }
    const std::size_t upper = pathlength::firstNotBelow(m_energyIndex, m_energy, energyMeV);
    const double argument = rangeArgument(upper, std::log(energyMeV));
    return rangeOfExpm1(column(kind), upper, energyMeV, std::expm1(argument));
}

inline double PathLengthTable::rangeArgument(std::size_t upper, double logEnergy) const
{
    const std::size_t j = pathlength::upperRowOf(upper);
    return m_exponent[j] * (logEnergy - m_logEnergy[j]);
}

inline double PathLengthTable::rangeOfExpm1(const Column& c, std::size_t upper, double energyMeV,
                                            double expm1OfArgument) const
{
    const std::size_t j = pathlength::upperRowOf(upper);
    const double range = c.range[j] - c.scale[j] * (-expm1OfArgument / m_exponent[j]);
    const double inside =
        upper < kTableRows ? pathlength::heldBetween(range, c.range[j - 1], c.range[j]) : range;
    return energyMeV > m_energy[0] ? inside : c.range[0];
}

inline double PathLengthTable::energyInSpan(RangeKind kind, double rangeGPerCm2) const
{
    if (m_flatInterval) [[unlikely]] {
        return energyWithFlatInterval(kind, rangeGPerCm2);
    }
    const Column& c = column(kind);
    const std::size_t upper = pathlength::firstNotBelow(c.rangeIndex, c.range, rangeGPerCm2);
    const double y = logOfLog1p(upper, std::log1p(energyArgument(c, upper, rangeGPerCm2)));
    return energyOfExp(c, upper, rangeGPerCm2, std::exp(y));
}

inline double PathLengthTable::energyArgument(const Column& c, std::size_t upper,
                                              double rangeGPerCm2) const
{
    const std::size_t j = pathlength::upperRowOf(upper);
    const double w = (c.range[j] - rangeGPerCm2) * c.inverseScale[j];
    return std::max(-m_exponent[j] * w, -1.0);
}

inline double PathLengthTable::logOfLog1p(std::size_t upper, double log1pOfArgument) const
{
    return log1pOfArgument / m_exponent[pathlength::upperRowOf(upper)];
}

inline double PathLengthTable::energyOfExp(const Column& c, std::size_t upper, double rangeGPerCm2,
                                           double expOfY) const
{
    const std::size_t j = pathlength::upperRowOf(upper);
    const double energy = m_energy[j] * expOfY;
    const double inside =
        upper < kTableRows ? pathlength::heldBetween(energy, m_energy[j - 1], m_energy[j]) : energy;
    return rangeGPerCm2 > c.range[0] ? inside : m_energy[0];
}

inline double PathLengthTable::rangeGPerCm2(RangeKind kind, double energyMeV) const
{
    if (!spansEnergy(energyMeV)) [[unlikely]] {
        throwEnergyOutOfSpan(energyMeV);
    }
    return rangeInSpan(kind, energyMeV);
}

inline double PathLengthTable::energyMeV(RangeKind kind, double rangeGPerCm2) const
{
    if (!spansRange(kind, rangeGPerCm2)) [[unlikely]] {
        throwRangeOutOfSpan(kind, rangeGPerCm2);
    }
    return energyInSpan(kind, rangeGPerCm2);
}

// Both lookups always run and the answer is selected, so that whether the proton stops costs
// no mispredicted branch. A proton that stops is looked up at the first row's range, whose
// answer is then dropped: the range it has not got would take the logarithm and exponential
// to their slow paths (log1p(-1), exp(-inf)).
inline double PathLengthTable::energyAfter(double energyMeV, double thicknessGPerCm2) const
{
    const double residual = rangeInSpan(RangeKind::Csda, energyMeV) - thicknessGPerCm2;
    const double energy =
        energyInSpan(RangeKind::Csda, std::max(residual, firstRange(RangeKind::Csda)));
    // Below the first row's range the proton stops, or needs an energy below the table.
    const double left = residual < firstRange(RangeKind::Csda) ? 0 : energy;
    // No layer, no loss: not even the rounding of a lookup and its inverse.
    return thicknessGPerCm2 == 0 ? energyMeV : left;
}

}  // namespace vorn
