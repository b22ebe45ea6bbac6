// The density-effect correction delta from Sternheimer's oscillator model, solved exactly for
// each speed of the projectile rather than read from the three-part parametrisation.
#pragma once

#include <optional>
#include <vector>

#include "physics/physics_data.h"

namespace vorn::physics {

struct BoundOscillator {
    double electronFraction = 0;  // of all the material's electrons
    double bindingEnergyEv = 0;
};

// A material's electrons as oscillators: bound ones with their free-atom binding energies, and
// conduction electrons (condensed elements only) with none.
struct OscillatorSet {
    std::vector<BoundOscillator> bound;
    double conductionFraction = 0;  // fraction of all electrons that are free
};

// The set for a material of these facts, or nothing where an element has no oscillator data.
// conductionElectrons (per atom) count only for a condensed element; they come from the outermost
// subshells.
std::optional<OscillatorSet> oscillatorSet(const MaterialFacts& facts, const PhysicsData& data,
                                           int conductionElectrons = 0);

// Sternheimer's factor rho by which the binding energies are scaled so that the oscillators
// give the mean excitation energy iEv in a medium of plasma energy plasmaEv; nothing where no
// factor between 1e-3 and 1e3 does.
std::optional<double> sternheimerRho(const OscillatorSet& set, double plasmaEv, double iEv);

// Sternheimer and Peierls' general parametrisation of delta for a material without its own
// row, from its mean excitation energy, plasma energy (both eV) and phase (R.M. Sternheimer,
// R.F. Peierls, Phys. Rev. B 3 (1971) 3681).
DensityEffectParameters generalDensityEffect(double iEv, double plasmaEv, Phase phase);

class SternheimerDensityEffect {
public:
    SternheimerDensityEffect() = default;
    SternheimerDensityEffect(const OscillatorSet& set, double plasmaEv, double rho);

    // delta for a particle of speed beta (given as beta^2): 0 below the threshold of an
    // insulator, where the dispersion equation has no positive root.
    double delta(double beta2) const;

    bool empty() const { return m_strength.empty() && m_conduction == 0; }

private:
    std::vector<double> m_strength;  // f_i
    std::vector<double> m_level2;    // l_i^2 = (rho E_i / hbar omega_p)^2 + 2 f_i / 3
    double m_conduction = 0;         // f_c; its l^2 is f_c
};

}  // namespace vorn::physics
