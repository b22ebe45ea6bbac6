// What straggling and nuclear interactions need to know of a material's atoms: Z/A and A.
#pragma once

#include "calc/depth_dose_report.h"
#include "physics/composition.h"

#include <optional>
#include <string_view>
#include <vector>

namespace vorn {

struct MaterialNuclei {
    double zOverAMolPerG = 0;  // electrons per unit mass: the sum of w Z / A
    // The mass-weighted mean of A^(-1/3) over the nuclei (A as the atomic weight in g/mol),
    // which sets nuclear interactions per unit mass in the geometric-cross-section estimate.
    double meanInverseCubeRootA = 0;
};

// The nuclei of a material table, when its composition is known: a bundled material's by its
// name (line 2 of its file), or the composition that line 1 of a table Vorn computed states
// ("Computed by Vorn 0.1.0 from Ca10(PO4)6(OH)2 (Z/A ..."). The one place that maps a table to
// its composition.
std::optional<MaterialNuclei> materialNuclei(std::string_view materialName,
                                             std::string_view firstLine);

// The composition as line 1 of a table Vorn computed states it, the formula, element or mass
// fractions between "from " and " (Z/A" ("Computed by Vorn 0.1.0 from C8H8 (Z/A ..."); nothing
// for a line that is not of that form.
std::optional<std::string_view> statedCompositionText(std::string_view firstLine);

// The nuclei of a material of these mass fractions.
MaterialNuclei nucleiOf(const std::vector<physics::ElementShare>& massFractions);

// Liquid water's, the reference of the nuclear fluence loss.
MaterialNuclei waterNuclei();

// The depth-dose model's primary fluence loss in cm2/g (calc/depth_dose.h): water's scaled by
// the nuclei's mean A^(-1/3), or water's own where the composition is not known.
double fluenceLossOf(const std::optional<MaterialNuclei>& nuclei);
// Which of those it is, for the report's note: water's own for nuclei like water's.
FluenceLossSource fluenceLossSourceOf(const std::optional<MaterialNuclei>& nuclei);

}  // namespace vorn
