// A material given on the command line by its composition, and its table computed in memory:
// shared by vorn-tables and vorn-calc.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/material_table.h"
#include "data/material_writer.h"
#include "physics/material.h"
#include "physics/physics_model.h"

namespace vorn {

// Options that cannot make a material; what() says which and why ("--density is needed for a
// compound", "density -1: must be above zero", "Xx is not an element").
class MaterialOptionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The mean excitation energies the stopping formula can use. Bethe's formula, which takes over
// from the low-energy fits at 2.5 MeV at the latest, holds only for I well below
// 2 m c^2 beta^2 gamma^2 there (5.45 keV); above about 3 keV it even turns negative and the
// table cannot be made. Every known I lies far inside: 19.2 eV (hydrogen gas) to 890 eV
// (uranium), and no atom's is below hydrogen's 15 eV.
inline constexpr double kMinMeanExcitationEv = 10;
inline constexpr double kMaxMeanExcitationEv = 2000;
// The densities the physics can use. I and the density effect describe matter at its normal
// binding, up to the densest solid (osmium, 22.59 g/cm3), not compressed matter: at 1e20 g/cm3
// the density effect outgrows the stopping logarithm and the stopping power turns negative.
// At the low end a thickness is the areal density over the density: below 1e-12 g/cm3 (a
// vacuum of about 1e-9 mbar) the range of a 10 GeV proton exceeds 10^15 cm.
inline constexpr double kMinDensityGPerCm3 = 1e-12;
inline constexpr double kMaxDensityGPerCm3 = 30;

// What is wrong with an I (eV) or a density (g/cm3) for the physics, with the bounds and why,
// in words without option names ("the density 1e+20 g/cm3 is above 30 g/cm3, ..."); empty
// when it can be used.
std::optional<std::string> meanExcitationProblem(double meanExcitationEv);
std::optional<std::string> densityProblem(double densityGPerCm3);

struct CompositionOptions {
    enum class Kind { Element, Formula, MassFractions };
    Kind kind = Kind::Element;
    std::string composition;  // the value of --element, --formula or --mass-fractions
    std::optional<double> densityGPerCm3;
    std::optional<physics::Phase> phase;
    std::optional<double> meanExcitationEv;
    std::optional<std::string> name;
};

// Takes --element, --formula, --mass-fractions, --density, --phase, --I and --name, each as
// "--option VALUE" or "--option=VALUE", out of arguments wherever they stand, and leaves the
// other arguments in their order. Returns nothing when none of them is there. Throws
// MaterialOptionError for a value that is missing or not a number, an option given twice,
// two compositions, --density, --phase, --I or --name without a composition, or a formula or
// mass fractions without --density: all faults of the command line as typed.
std::optional<CompositionOptions> takeCompositionOptions(std::vector<std::string>& arguments);

// The material of the options and its table, computed by our physics with a model.
struct ComputedMaterial {
    physics::Material material;
    std::string fileName;         // the material's name, then ".ke" for an element, else ".kem"
    MaterialFileContent content;  // what its file holds; line 1 says how it was made
    std::vector<std::string> warnings;  // e.g. mass fractions normalised
    double zOverAMolPerG = 0;           // electrons per unit mass, Z/A
};

// An element without other options is the bundled material for it (the published one where
// there is one), byte for byte. Otherwise: a formula that is exactly a molecule with its own
// low-energy fit takes that fit; I where not given from the constituents (ICRU 37); the phase
// where not given gas below 0.01 g/cm3; the density effect by Sternheimer's general method.
// The model's data set gives the facts (elements, fits, the bundled materials) and its
// projectile the table. version is Vorn's, for line 1. Throws MaterialOptionError for a
// composition, density or I that cannot be used, and for a table that the reader would refuse
// (it says at which energy and why; it names no file, as there is none), so that nothing
// unreadable is ever written.
ComputedMaterial computeMaterial(const CompositionOptions& options,
                                 const physics::PhysicsModel& model, const std::string& version);

// The facts computeMaterial builds its material from (composition, density, phase, I and where
// it came from), without the table; warnings, where given, receives the warnings. Throws as
// computeMaterial does for options that cannot make a material.
physics::MaterialFacts materialFacts(const CompositionOptions& options,
                                     const physics::PhysicsData& data,
                                     std::vector<std::string>* warnings = nullptr);

// The computed table as the core reader takes it from the file's text: what vorn-calc queries.
MaterialTable materialTable(const ComputedMaterial& computed);

// The facts of the material, one "name: value" line each, for --show; dataSet is the one it
// was computed with (for the elements' symbols).
std::string materialFactsText(const ComputedMaterial& computed, const physics::DataSet& dataSet);

}  // namespace vorn
