// Nuclear (elastic) stopping of the model's projectile from the universal screened potential,
// and the transport cross section that goes with it.
#pragma once

#include "physics/material.h"
#include "physics/physics_model.h"

namespace vorn::physics {

class NuclearStopping {
public:
    // Hydrogen ions screen as Z2^(1/3), heavier ions by the universal Z1^0.23 + Z2^0.23.
    NuclearStopping(const Material& material, const PhysicsModel& model);

    // Mass nuclear stopping power in MeV cm2/g at the projectile's kinetic energy tMeV.
    double stoppingMeVCm2PerG(double tMeV) const { return evaluate(tMeV).stoppingMeVCm2PerG; }

    // N sigma_tr in cm2/g: atoms per gram times the laboratory transport cross section
    // 2 pi int (1 - cos theta) dsigma, summed over the constituents, at tMeV.
    double transportCm2PerG(double tMeV) const { return evaluate(tMeV).transportCm2PerG; }

    struct Values {
        double stoppingMeVCm2PerG = 0;
        double transportCm2PerG = 0;
    };
    // Both at once (they share the per-atom cross sections).
    Values evaluate(double tMeV) const;

    // One atom: stopping cross section in eV/(1e15 atoms/cm2) for an atom of atomic number z
    // and mass targetMassU (u) at tMeV.
    double atomCrossSection(int z, double targetMassU, double tMeV) const;

private:
    const Material& m_material;
    PhysicsModel m_model;  // a copy: the data set's facts are shared, not copied
    const PhysicsData& m_data;
};

}  // namespace vorn::physics
