// Electronic (collision) stopping power: the low-energy fits, the Bethe formula with shell,
// Barkas, Bloch and density-effect corrections for the model's projectile, and the join between.
#pragma once

#include "physics/material.h"
#include "physics/physics_model.h"
#include "physics/shell_correction.h"

namespace vorn::physics {

// Andersen-Ziegler stopping cross section in eV/(1e15 atoms or molecules/cm2) at tKeVPerU
// (kinetic energy per atomic mass unit, keV/u).
double andersenZieglerCrossSection(const LowEnergyCoefficients& a, double tKeVPerU);

// Bloch term L2 of the stopping number for a projectile of charge number z and speed beta
// (given as beta^2).
double blochL2(double beta2, double chargeNumber);

// Sternheimer's density-effect correction delta at betaGamma.
double densityEffectDelta(const DensityEffectParameters& p, double betaGamma);

class ElectronicStopping {
public:
    // The material's electronic stopping of the model's projectile, with the model's data set.
    // The low-energy fits are hydrogen ions' (a projectile of charge 1, at its speed); for any
    // other charge only the Bethe formula is available, and the pieces below it throw
    // std::invalid_argument.
    ElectronicStopping(const Material& material, const PhysicsModel& model);

    // The value used in the tables: fit below the join, Bethe above, a smooth join between.
    double stoppingMeVCm2PerG(double tMeV) const;

    // The pieces, each in MeV cm2/g at the projectile's kinetic energy tMeV.
    double lowEnergyMeVCm2PerG(double tMeV) const;
    double betheMeVCm2PerG(double tMeV) const;

    // Stopping-number pieces (dimensionless, per unit charge of the projectile) at tMeV.
    double shellCorrectionOverZ(double tMeV) const;
    double barkasL1(double tMeV) const;

    double joinLowMeV() const { return m_joinLowMeV; }
    double joinHighMeV() const { return m_joinHighMeV; }

private:
    double lowEnergyPartMeVCm2PerG(const LowEnergyPart& part, double tMeV) const;
    void requireLowEnergyFits() const;

    const Material& m_material;
    PhysicsModel m_model;  // a copy: the data set's facts are shared, not copied
    const PhysicsData& m_data;
    const ShellCorrectionTables& m_shells;
    double m_joinLowMeV = 0;
    double m_joinHighMeV = 0;
    // ln S and d ln S / d ln T at both ends of the join.
    double m_lowLogS = 0, m_lowSlope = 0, m_highLogS = 0, m_highSlope = 0;
};

}  // namespace vorn::physics
