// Nuclear (elastic) stopping of protons from the universal screened potential, and the
// transport cross section that goes with it.
#pragma once

#include "physics/material.h"

namespace vorn::physics {

class NuclearStopping {
public:
    NuclearStopping(const Material& material, const PhysicsData& data);

    // Mass nuclear stopping power in MeV cm2/g at proton kinetic energy tMeV.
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
    const PhysicsData& m_data;
};

}  // namespace vorn::physics
