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
// composition, density or I that cannot be used.
ComputedMaterial computeMaterial(const CompositionOptions& options,
                                 const physics::PhysicsModel& model, const std::string& version);

// The computed table as the core reader takes it from the file's text: what vorn-calc queries.
MaterialTable materialTable(const ComputedMaterial& computed);

// The facts of the material, one "name: value" line each, for --show; dataSet is the one it
// was computed with (for the elements' symbols).
std::string materialFactsText(const ComputedMaterial& computed, const physics::DataSet& dataSet);

}  // namespace vorn
