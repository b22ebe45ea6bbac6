// The command line of vorn-calc: a subcommand, its values, and options anywhere among them. One
// table of subcommands drives the reading, the usage text and which options apply to which.
#pragma once

#include "calc/report.h"
#include "calc/units.h"
#include "cli/option_reader.h"
#include "engine/layer_text.h"
#include "engine/material.h"
#include "physics/projectile.h"
#include "tables/material_options.h"
#include "text/input_error.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

enum class CalcQuery {
    Materials,
    Stopping,
    Range,
    Energy,
    Slab,
    Table,
    Wet,
    Straggling,
    Bragg,
    Let,
    Sobp
};

// Bits of the options that only some subcommands take.
enum CalcOptionBit : unsigned {
    kUnitOption = 1,  // --unit
    kProjectedOption = 2,
    kWaterOption = 4,
    kZOverAOption = 8,
    kEnergySpreadOption = 16,
    kStepOption = 32,
    kMaterialOptions = 64,  // --element, --formula, --mass-fractions, --density, ... in place of
                            // MATERIAL
    kBeamOptions = 128,     // --let, --r80, --r90, --falloff, --through (bragg)
    kPlateauOptions = 256,  // --from, --to, --curve (sobp)
    kIonOption = 512,       // --ion X
};

struct SubcommandEntry {
    std::string_view name;
    CalcQuery query;
    std::string_view synopsis;  // after "vorn-calc NAME", for the usage text
    std::string_view summary;
    bool materialFirst;           // the first value is a MATERIAL (or options stand for it)
    std::size_t minimumValues;    // besides the MATERIAL
    std::size_t maximumValues;    // besides the MATERIAL
    std::string_view valuesText;  // those values, for the message when the count is wrong
    unsigned options;             // CalcOptionBit: the options it takes besides the common ones
    Quantity unitQuantity;        // what --unit sets (with kUnitOption)
};

// The subcommands in the order the usage text lists them.
std::span<const SubcommandEntry> calcSubcommands();

// The usage text (--help).
std::string calcUsage();

struct CalcOptions {
    const SubcommandEntry* subcommand = nullptr;  // none with --help or --version alone
    std::vector<std::string> values;       // everything after the subcommand that is not an option
    std::vector<std::string> dataFolders;  // --data DIR, repeatable
    const Unit* unit = nullptr;            // --unit U, checked against the subcommand
    OutputFormat format = OutputFormat::Text;
    bool projected = false;                   // --projected
    std::optional<std::string> water;         // --water MATERIAL (wet)
    std::optional<double> zOverA;             // --z-over-a X, mol/g (straggling, bragg, slab)
    std::optional<std::string> energySpread;  // --energy-spread S: "1.5 MeV" or "1%"
    std::optional<QuantityText> step;         // --step S (bragg, let, sobp): a depth
    bool let = false;                         // --let (bragg): the LET columns
    std::optional<QuantityText> r80;          // --r80 DEPTH (bragg): the energy is found
    std::optional<QuantityText> r90;          // --r90 DEPTH (bragg)
    std::optional<QuantityText> falloff;      // --falloff WIDTH (bragg): the spread is found
    bool through = false;                     // --through (bragg): the values after the energy
                                              // are layers before the material
    std::optional<QuantityText> from;         // --from Z1, --to Z2 (sobp): the plateau
    std::optional<QuantityText> to;
    bool curve = false;  // --curve (sobp): the summed curve
    // --ion X: the projectile (the proton unless given); an ion's energies need their unit.
    physics::Projectile projectile = physics::proton();
    // The material of a subcommand that takes one, when options give it: computed from
    // --element, --formula or --mass-fractions, or MATERIAL with --density. Its name is
    // empty when the first value names it.
    std::optional<MaterialRef> material;
    bool help = false;
    bool version = false;
};

// Reads the command line: options stand before or after the subcommand and its values; "--"
// ends them, so that a value may begin with '-'; "-" alone is a value (standard input).
// Checks the number of values and which options the subcommand takes; with a computed
// material the values do not begin with a MATERIAL. Throws Error (usage).
CalcOptions parseCalcOptions(const std::vector<std::string>& arguments);

}  // namespace vorn
