// Range at an energy and energy at a range, the exact inverse of each other, from one table.
#pragma once

#include "calc/row_index.h"
#include "data/material_table.h"

#include <array>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vorn {

// A value beyond the first or last row of a table: tables are never extrapolated.
// what() reads, for example, "20000 MeV is outside the table of Water, Liquid: 0.001 to
// 10000 MeV".
class OutOfSpanError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The message of an OutOfSpanError: valueText (as the user wrote it) is outside what
// ("the table", "the CSDA ranges") of materialName, which spans low to high unit.
std::string outOfSpanMessage(std::string_view valueText, std::string_view what,
                             std::string_view materialName, double low, double high,
                             std::string_view unit);

// "the CSDA ranges" or "the projected ranges", for messages.
std::string_view rangeKindText(RangeKind kind);

// Refuses a range column that a lookup cannot use: every range must be above zero and above
// the one of the row before, or the inverse would not be one. Throws InputError naming
// fileLabel and the row's line.
void checkRangeColumn(const MaterialTable& table, RangeKind kind, std::string_view fileLabel);

// The CSDA and projected ranges of one table between its rows: over each row interval the range
// is a straight line in (ln energy, ln range), the interval chosen as for the stopping powers
// (the first row whose energy is not below the energy, and the row before it). The logarithms
// are taken once here, so that a lookup costs one logarithm and one exponential.
//
// The energy from a range inverts the same line on the interval of the first row whose range is
// not below the range, so energy -> range -> energy comes back to within a few units of the
// last digit. At a row's own energy (range) the row's range (energy) comes back exactly.
class RangeTable {
public:
    // The table's ranges should have passed checkRangeColumn for the kinds that are looked up.
    explicit RangeTable(const MaterialTable& table);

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

    // The same without the span check, for callers that checked it (spansEnergy, spansRange);
    // beyond the span the result is meaningless.
    double rangeInSpan(RangeKind kind, double energyMeV) const;
    double energyInSpan(RangeKind kind, double rangeGPerCm2) const;

private:
    struct Column {
        std::array<double, kTableRows> range{};
        std::array<double, kTableRows> logRange{};
        // d ln range / d ln energy over the interval that ends at the row (row 1: unused).
        std::array<double, kTableRows> slope{};
        std::array<double, kTableRows> inverseSlope{};  // d ln energy / d ln range
        RowIndex rangeIndex;
    };
    const Column& column(RangeKind kind) const
    {
        return m_columns[kind == RangeKind::Csda ? 0 : 1];
    }

    std::string m_materialName;
    std::array<double, kTableRows> m_energy{};
    std::array<double, kTableRows> m_logEnergy{};
    RowIndex m_energyIndex;
    std::array<Column, 2> m_columns{};
};

}  // namespace vorn
