// The one range-energy relation of a table: range at an energy, energy at a range, and the
// energy left after a thickness, for every answer that follows a proton through matter.
#pragma once

#include "calc/range_table.h"
#include "data/material_table.h"

#include <array>
#include <string>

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
        std::array<double, kTableRows> range{};
        // c_j E_j / S_j, and its inverse, for the interval that ends at row j (row 1: unused).
        std::array<double, kTableRows> scale{};
        std::array<double, kTableRows> inverseScale{};
        std::array<double, kTableRows> factor{};  // c_j
    };
    const Column& column(RangeKind kind) const
    {
        return m_columns[kind == RangeKind::Csda ? 0 : 1];
    }
    // The interval (its upper row, 1 ... kTableRows - 1) where energyMeV lies.
    std::size_t intervalOf(double energyMeV) const;

    std::string m_materialName;
    std::array<double, kTableRows> m_energy{};
    std::array<double, kTableRows> m_logEnergy{};
    std::array<double, kTableRows> m_stopping{};
    // 1 - d ln S / d ln E over the interval that ends at the row (row 1: that of row 2).
    std::array<double, kTableRows> m_exponent{};
    std::array<Column, 2> m_columns{};
};

}  // namespace vorn
