// The bundled materials as the stopping-power code sees them: composition, I, density effect,
// and how their low-energy electronic stopping is assembled.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "physics/composition.h"
#include "physics/density_effect.h"
#include "physics/physics_data.h"

namespace vorn::physics {

struct Constituent {
    int z = 0;
    double massFraction = 0;
    double atomicWeightGPerMol = 0;
};

// One term of the low-energy Bragg sum: a fraction of the material's mass whose stopping
// comes from one Andersen-Ziegler fit (an element's, or a molecule's measured as a whole).
struct LowEnergyPart {
    std::string label;  // element symbol or molecule key
    double massFraction = 0;
    double weightGPerMol = 0;  // atomic or molecular weight the fit's cross section is per
    LowEnergyCoefficients coefficients{};
};

struct Material {
    MaterialFacts facts;
    std::vector<Constituent> constituents;
    double zOverAMolPerG = 0;  // electrons per unit mass: sum of w Z / A
    DensityEffectParameters densityEffect;
    // The oscillator model of the density effect where it applies (see makeMaterial), else empty
    // and delta comes from the parametrisation densityEffect.
    SternheimerDensityEffect densityOscillators;
    std::vector<LowEnergyPart> lowEnergyParts;
    std::string lowEnergyRule;  // which rule built lowEnergyParts, for listings
    // The energies (a proton's) over which the fit is joined to the Bethe formula where the
    // material's rule fixes them (liquid water), else 0: the join then follows where the two meet.
    double joinFromMeV = 0;
    double joinToMeV = 0;
    std::string densityEffectMethod;  // how delta is computed, for listings and line 1
};

// Builds the material from its facts with the rules of material.cpp. A material without a
// density-effect row (densityEffectKey empty) takes Sternheimer's general method.
Material makeMaterial(const MaterialFacts& facts, const PhysicsData& data);

// ICRU Report 37's rule for a material without a measured I: ln I is the mean of the
// constituents' ln I weighted by their electrons (w Z / A), each constituent with its value for
// a gas or a condensed compound (in a condensed compound, 1.13 times the element's own I for
// elements other than H, C, N, O, F and Cl); a single element keeps its own I. Throws
// std::invalid_argument naming an element without a known I.
double constituentMeanExcitationEv(const std::vector<ElementShare>& massFractions, Phase phase,
                                   const PhysicsData& data);

// The molecule with its own low-energy fit whose atoms are exactly these counts, for this
// phase ("H2O", "propane"); empty where there is none.
std::string moleculeWithFormula(const std::vector<ElementCount>& counts, Phase phase,
                                const PhysicsData& data);

// Element z as a pure material: the published element material where there is one (for carbon
// amorphous carbon), else the element's name, density, phase and I from elements.tsv with
// Sternheimer's row for it. meanExcitationEv is 0 where the element has no known I.
MaterialFacts elementMaterialFacts(int z, const PhysicsData& data);

}  // namespace vorn::physics
