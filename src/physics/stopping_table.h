// A material's stopping table for the model's projectile: stopping powers, CSDA and projected
// range, detour factor.
#pragma once

#include <vector>

#include "physics/material.h"
#include "physics/physics_model.h"

namespace vorn::physics {

struct StoppingTableRow {
    double energyMeV = 0;  // the projectile's kinetic energy
    double electronicMeVCm2PerG = 0;
    double nuclearMeVCm2PerG = 0;
    double totalMeVCm2PerG = 0;
    double csdaRangeGPerCm2 = 0;
    double projectedRangeGPerCm2 = 0;
    double detourFactor = 0;  // projected / CSDA range
};

// The rows at the given rising energies (MeV). Ranges are integrated on a fine logarithmic
// grid from far below the first energy, never on the output energies themselves. Throws
// std::invalid_argument for energies that do not rise and for a projectile the physics does not
// cover (see ElectronicStopping).
std::vector<StoppingTableRow> computeStoppingTable(const Material& material,
                                                   const PhysicsModel& model,
                                                   const std::vector<double>& energiesMeV);

// The bundled table of a material: the energies of the data set's energy grid (132 rows), read
// as kinetic energies per nucleon (MeV/u, u one nucleon of the mass number A): the rows hold
// A times each, the ion's whole energy.
std::vector<StoppingTableRow> computeStoppingTable(const Material& material,
                                                   const PhysicsModel& model);

}  // namespace vorn::physics
