// Path lengths as the exact integral of 1/S over a table's log-log interpolated stopping power.
#pragma once

#include "data/material_table.h"

#include <array>
#include <string>

namespace vorn {

// The integral P(E) of dE'/S(E') from the table's first energy up to E (g/cm2), S being the
// total stopping power exactly as interpolateStopping gives it: a power law of the energy
// between two rows, so that each interval's integral has a closed form and so has its inverse.
//
// The path between two energies is P(E_in) - P(E_out), and the difference of the CSDA ranges
// means the same. Taken from the range column, though, that difference carries the column's
// errors: its values have four significant digits, and between rows it is a power law, which
// the range is not. For 1 cm of aluminium at 150 MeV the path comes out 0.15 % off that way.
// The integral of the stopping power has no such error for short paths, so thicknesses
// compared with each other (water-equivalent thicknesses) use it.
class PathLengthTable {
public:
    explicit PathLengthTable(const MaterialTable& table);

    const std::string& materialName() const { return m_materialName; }
    double firstEnergyMeV() const { return m_energy.front(); }
    double lastEnergyMeV() const { return m_energy.back(); }
    // The CSDA range at the first energy (row 1's range column): the path below P's start.
    double firstRangeGPerCm2() const { return m_firstRange; }

    // P(E) in g/cm2 for energyMeV within the table's energies (clamped to them).
    double pathGPerCm2(double energyMeV) const;
    // The energy whose P is pathGPerCm2 (clamped to 0 ... P of the last energy): the inverse.
    double energyMeV(double pathGPerCm2) const;
    // The total stopping power in MeV cm2/g, as interpolateStopping gives it.
    double stoppingPower(double energyMeV) const;

private:
    // Interval i runs from row i to row i + 1 (0-based); S = s[i+1] (E / E[i+1])^slope[i].
    double intervalPath(std::size_t i, double lowMeV, double highMeV) const;
    std::size_t intervalOf(double energyMeV) const;

    std::string m_materialName;
    double m_firstRange = 0;
    std::array<double, kTableRows> m_energy{};
    std::array<double, kTableRows> m_stopping{};
    std::array<double, kTableRows - 1> m_slope{};  // d ln S / d ln E
    std::array<double, kTableRows> m_path{};       // P at each row
};

}  // namespace vorn
