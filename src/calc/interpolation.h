// Stopping powers between table rows, linear in log energy and log stopping power.
#pragma once

#include "data/material_table.h"

#include <array>
#include <span>

namespace vorn {

inline constexpr double kQueryEnergyMin = 0.001;  // MeV
inline constexpr double kQueryEnergyMax = 10000;  // MeV

// Electronic, nuclear and total stopping power (MeV cm2/g, elements 0, 1, 2) at energyMeV.
// Interpolates between the first row whose energy is not below energyMeV and the row before
// it; below row 1 the line of rows 1 and 2 continues, above row 132 that of rows 131 and 132.
std::array<double, 3> interpolateStopping(const MaterialTable& table, double energyMeV);

// One of those stopping powers at each energy into out (as long): interpolateStopping's
// element kind - 1, bit for bit, with one exponential a value instead of three.
void interpolateStoppings(const MaterialTable& table, StoppingKind kind,
                          std::span<const double> energiesMeV, std::span<double> out);

// True when energyMeV lies within the table's first and last energies: the energies that
// interpolateStopping answers without extrapolating.
bool tableSpans(const MaterialTable& table, double energyMeV);

}  // namespace vorn
