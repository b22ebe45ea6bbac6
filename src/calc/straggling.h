// Bohr's energy straggling and the spread in range and energy it gives a proton beam, integrated
// over a table's stopping powers.
#pragma once

#include "calc/layer_stack.h"
#include "data/material_table.h"
#include "physics/projectile.h"

#include <array>
#include <vector>

namespace vorn {

// Which form of Bohr's rate to use, for which projectile. Without the relativistic factor it is
// the rate that Bortfeld's fit of range straggling in water was made with.
struct StragglingModel {
    bool relativistic = true;
    physics::Projectile projectile = physics::proton();
};

// Bohr's energy-straggling rate d(sigma_E^2)/dx in MeV^2 cm2/g for the model's projectile of
// kinetic energy energyMeV in a material of zOverA electrons per unit mass (mol/g):
// K m_e c^2 z^2 (Z/A) (N. Bohr, Phil. Mag. 30 (1915) 581), times (1 - beta^2/2) / (1 - beta^2)
// when the model is relativistic, beta the projectile's speed from its own mass.
double bohrStragglingRate(double energyMeV, double zOverAMolPerG,
                          const StragglingModel& model = {});

// The straggling integral of one material, I(E) = integral of rate(E') / S(E')^3 dE' from the
// table's first energy up to E, in (g/cm2)^2 (E' the whole kinetic energy: for an ion's table,
// whose energies are per nucleon, A times the table's; the model names the ion), with S the table's
// total stopping power interpolated log-log as everywhere else. I(E) is the variance of the range
// of protons that start at E (sigma_R^2); differences of I give the spread a layer adds.
//
// The integral starts at the table's first row (0.001 MeV in every bundled table). The part
// below it is left out: the spread of a path cannot exceed the path, so that part is at most
// the square of the CSDA range at the first row, 4e-11 (g/cm2)^2 in water: under 2e-5 of
// sigma_R^2 from 10 MeV up, under 3 % at 1 MeV. Bohr's rate, which assumes a proton faster
// than the target's electrons, does not hold there anyway (with S growing as the square root
// of the energy its integral would not even converge at zero). Even the energies below 1 MeV
// give only 6e-4 of sigma_R^2 at 10 MeV and 2e-7 at 100 MeV.
class StragglingTable {
public:
    StragglingTable(const MaterialTable& table, double zOverAMolPerG, StragglingModel model = {});

    double firstEnergyMeV() const { return m_energy.front(); }
    double lastEnergyMeV() const { return m_energy.back(); }
    double zOverAMolPerG() const { return m_zOverA; }

    // I(E) in (g/cm2)^2 for energyMeV within the table's energies (clamped to them).
    double rangeVariance(double energyMeV) const;
    // Total stopping power in MeV cm2/g at energyMeV (the table's, interpolated log-log).
    double stoppingPower(double energyMeV) const;

private:
    // The integral of rate / S^3 over [lowMeV, highMeV], both inside one row interval.
    double intervalIntegral(double lowMeV, double highMeV) const;

    const MaterialTable* m_table;
    double m_zOverA;
    StragglingModel m_model;
    // The table's energies times this are the projectile's whole kinetic energy: A for an ion's
    // table (energies per nucleon), 1 for a proton's.
    double m_nucleons = 1;
    std::array<double, kTableRows> m_energy{};
    std::array<double, kTableRows> m_cumulative{};  // I at each row's energy
};

// The energy spread (standard deviation, MeV) of a beam leaving a layer of the material that
// it enters at energyInMeV with spread spreadInMeV and leaves at energyOutMeV (above the
// table's first energy). In the thick-absorber form, the spread the layer adds is
// S(E_out)^2 times the straggling integral over the energies the layer takes; the incoming
// spread is carried through the layer too: a proton entering dE faster leaves
// dE S(E_out)/S(E_in) faster, since both keep their difference in residual range. The two add
// in quadrature:
//   sigma_out^2 = S(E_out)^2 (sigma_in^2 / S(E_in)^2 + I(E_in) - I(E_out)).
double energySpreadAfterLayer(const StragglingTable& material, double energyInMeV,
                              double energyOutMeV, double spreadInMeV);

// The energy spread in MeV after each layer of a stack that passLayers went through, the beam
// entering the first with spreadInMeV; materials[i] is layer i's. A layer that stops the
// proton, or that it does not reach, has no spread: NaN.
std::vector<double> energySpreadsAfterLayers(const std::vector<LayerPassage>& passages,
                                             const std::vector<const StragglingTable*>& materials,
                                             double spreadInMeV);

}  // namespace vorn
