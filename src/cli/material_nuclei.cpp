// Z/A and mean A^(-1/3) from the bundled materials' compositions.
#include "cli/material_nuclei.h"

#include "physics/physics_data.h"

#include <cmath>

namespace vorn {

namespace {

MaterialNuclei nucleiOf(const physics::MaterialFacts& facts, const physics::PhysicsData& data)
{
    MaterialNuclei nuclei;
    for (const auto& [z, fraction] : facts.massFractions) {
        const double a = data.element(z).atomicWeightGPerMol;
        nuclei.zOverAMolPerG += fraction * z / a;
        nuclei.meanInverseCubeRootA += fraction / std::cbrt(a);
    }
    return nuclei;
}

}  // namespace

std::optional<MaterialNuclei> materialNuclei(std::string_view materialName)
{
    const physics::PhysicsData& data = physics::physicsData();
    for (const physics::MaterialFacts& facts : data.materials) {
        if (facts.nistName == materialName) {
            return nucleiOf(facts, data);
        }
    }
    return std::nullopt;
}

MaterialNuclei waterNuclei()
{
    const physics::PhysicsData& data = physics::physicsData();
    for (const physics::MaterialFacts& facts : data.materials) {
        if (facts.slug == "water_liquid") {
            return nucleiOf(facts, data);
        }
    }
    // Without the bundled facts: H2O, 2 x 1.008 and 15.999 g/mol.
    return {10 / 18.015, (2 * 1.008 / std::cbrt(1.008) + 15.999 / std::cbrt(15.999)) / 18.015};
}

}  // namespace vorn
