// A material's proton table: stopping powers, CSDA and projected range, detour factor.
#pragma once

#include <vector>

#include "physics/material.h"

namespace vorn::physics {

struct ProtonTableRow {
    double energyMeV = 0;
    double electronicMeVCm2PerG = 0;
    double nuclearMeVCm2PerG = 0;
    double totalMeVCm2PerG = 0;
    double csdaRangeGPerCm2 = 0;
    double projectedRangeGPerCm2 = 0;
    double detourFactor = 0;  // projected / CSDA range
};

// The rows at the given rising energies (MeV). Ranges are integrated on a fine logarithmic
// grid from far below the first energy, never on the output energies themselves.
std::vector<ProtonTableRow> computeProtonTable(const Material& material,
                                               const std::vector<double>& energiesMeV);

// The bundled table of a material: the 132 energies of the energy grid.
std::vector<ProtonTableRow> computeProtonTable(const Material& material);

}  // namespace vorn::physics
