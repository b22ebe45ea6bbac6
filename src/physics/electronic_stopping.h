// Electronic (collision) stopping power of protons: the low-energy fits, the Bethe formula with
// shell, Barkas, Bloch and density-effect corrections, and the join between them.
#pragma once

#include "physics/material.h"
#include "physics/shell_correction.h"

namespace vorn::physics {

// Proton kinematics at kinetic energy tMeV.
struct Kinematics {
    double gamma = 1;
    double beta2 = 0;
    double betaGamma2 = 0;
};
Kinematics protonKinematics(double tMeV);

// Andersen-Ziegler stopping cross section in eV/(1e15 atoms or molecules/cm2) at tKeVPerU
// (kinetic energy per atomic mass unit, keV/u).
double andersenZieglerCrossSection(const LowEnergyCoefficients& a, double tKeVPerU);

// Bloch term L2 of the stopping number for a proton of speed beta (given as beta^2).
double blochL2(double beta2);

// Sternheimer's density-effect correction delta at betaGamma.
double densityEffectDelta(const DensityEffectParameters& p, double betaGamma);

class ElectronicStopping {
public:
    ElectronicStopping(const Material& material, const PhysicsData& data,
                       const ShellCorrectionTables& shells);

    // The value used in the tables: fit below the join, Bethe above, a smooth join between.
    double stoppingMeVCm2PerG(double tMeV) const;

    // The pieces, each in MeV cm2/g at proton kinetic energy tMeV.
    double lowEnergyMeVCm2PerG(double tMeV) const;
    double betheMeVCm2PerG(double tMeV) const;

    // Stopping-number pieces (dimensionless) at tMeV.
    double shellCorrectionOverZ(double tMeV) const;
    double barkasL1(double tMeV) const;

    double joinLowMeV() const { return m_joinLowMeV; }
    double joinHighMeV() const { return m_joinHighMeV; }

private:
    double lowEnergyPartMeVCm2PerG(const LowEnergyPart& part, double tMeV) const;

    const Material& m_material;
    const PhysicsData& m_data;
    const ShellCorrectionTables& m_shells;
    double m_joinLowMeV = 0;
    double m_joinHighMeV = 0;
    // ln S and d ln S / d ln T at both ends of the join.
    double m_lowLogS = 0, m_lowSlope = 0, m_highLogS = 0, m_highSlope = 0;
};

}  // namespace vorn::physics
