// What straggling and nuclear interactions need to know of a material's atoms: Z/A and A.
#pragma once

#include <optional>
#include <string_view>

namespace vorn {

struct MaterialNuclei {
    double zOverAMolPerG = 0;  // electrons per unit mass: the sum of w Z / A
    // The mass-weighted mean of A^(-1/3) over the nuclei (A as the atomic weight in g/mol),
    // which sets nuclear interactions per unit mass in the geometric-cross-section estimate.
    double meanInverseCubeRootA = 0;
};

// The nuclei of the material named materialName (line 2 of its table file), when its
// composition is known: today the bundled materials'. The one place that maps a table to its
// composition, so that materials computed from a formula can join here.
std::optional<MaterialNuclei> materialNuclei(std::string_view materialName);

// Liquid water's, the reference of the nuclear fluence loss.
MaterialNuclei waterNuclei();

}  // namespace vorn
