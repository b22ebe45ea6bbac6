// The bundled materials as the stopping-power code sees them: composition, I, density effect,
// and how their low-energy electronic stopping is assembled.
#pragma once

#include <string>
#include <string_view>
#include <vector>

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
};

// Builds the material from its facts with the rules of material.cpp.
Material makeMaterial(const MaterialFacts& facts, const PhysicsData& data);

// The 74 bundled materials: the 26 element materials, then the 48 compounds and mixtures.
const std::vector<Material>& bundledMaterials();

// The bundled material with this slug (e.g. "water_liquid"), or nullptr.
const Material* findBundledMaterial(std::string_view slug);

}  // namespace vorn::physics
