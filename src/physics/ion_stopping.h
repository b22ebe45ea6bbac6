// Electronic stopping of an ion (z >= 2): its effective charge times the proton's stopping at
// the same speed at low energy, Bethe's formula with the ion's charge above, a smooth join.
#pragma once

#include <string>
#include <vector>

#include "physics/electronic_stopping.h"
#include "physics/material.h"
#include "physics/physics_model.h"

namespace vorn::physics {

// Ziegler's helium stopping cross section of one element in eV/(1e15 atoms/cm2) at the helium
// ion's kinetic energy tHeliumMeV (4He; another isotope at the same speed), coefficients a as in
// data/physics/lowenergy_helium_elements.tsv.
double heliumZieglerCrossSection(const LowEnergyCoefficients& a, double tHeliumMeV);

class IonElectronicStopping {
public:
    // The model's projectile must have a charge of 2 or more (std::invalid_argument otherwise).
    IonElectronicStopping(const Material& material, const PhysicsModel& model);

    // The value used in the tables, in MeV cm2/g at the ion's kinetic energy tMeV (its whole
    // energy, not per nucleon).
    double stoppingMeVCm2PerG(double tMeV) const;

    // The pieces. Low: z_eff^2 S_p(T_p). High: Bethe's formula with the ion's charge, written
    // as z^2 S_p(T_p) plus the terms that change with z, times the squared charge fraction of
    // heavier ions.
    double lowEnergyMeVCm2PerG(double tMeV) const;
    double highEnergyMeVCm2PerG(double tMeV) const;

    // The proton's kinetic energy at the ion's speed (the same gamma).
    double protonEnergyMeV(double tMeV) const;

    // The join in the ion's energy per nucleon (MeV/u, u one nucleon of the mass number A).
    double joinLowMeVPerU() const;
    double joinHighMeVPerU() const;

    // How each band is computed, for line 1 of a table.
    std::string methodText() const;

private:
    double chargeFractionSquared(double tMeV) const;
    double heavyFraction(double tMeV) const;
    double lindhardSorensen(double tMeV) const;
    double heliumFitMeVCm2PerG(double tMeV) const;
    double zDependentTerms(double tMeV) const;

    struct HeliumFitPart {
        double perGram = 0;  // the cross section's factor to MeV cm2/g for this constituent
        LowEnergyCoefficients coefficients{};
    };

    const Material& m_material;
    PhysicsModel m_model;
    PhysicsModel m_protonModel;
    ElectronicStopping m_proton;
    double m_targetZ = 0;
    // The join's ends as the proton's energies at the ion's speed there.
    double m_joinLowProtonMeV = 0;
    double m_joinHighProtonMeV = 0;
    // Lindhard-Sorensen's Delta L at z, z >= 3: values at equal steps of ln(beta gamma).
    std::vector<double> m_lsValues;
    double m_lsFirstLogBetaGamma = 0;
    double m_lsStep = 1;
    // Helium: the elements' fits summed by Bragg's rule, and the helium energy per ion energy.
    std::vector<HeliumFitPart> m_heliumFit;
    double m_heliumFitEnergyPerMeV = 1;
};

}  // namespace vorn::physics
