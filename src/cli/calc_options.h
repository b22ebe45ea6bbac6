// The command line of vorn-calc: a subcommand, its values, and options anywhere among them.
#pragma once

#include "calc/report.h"
#include "calc/units.h"
#include "tables/material_options.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vorn {

struct CalcOptions {
    std::string subcommand;                 // empty with --help or --version alone
    std::vector<std::string> values;        // everything after the subcommand that is not an option
    std::optional<std::string> dataFolder;  // --data DIR, the last one given
    std::vector<std::string> dataFolders;   // every --data DIR, in order: searched first
    const Unit* unit = nullptr;             // --unit U, checked against the subcommand
    OutputFormat format = OutputFormat::Text;
    bool projected = false;                   // --projected
    std::optional<std::string> water;         // --water MATERIAL (wet)
    std::optional<double> zOverA;             // --z-over-a X, mol/g (straggling, bragg, slab)
    std::optional<std::string> energySpread;  // --energy-spread S: "1.5 MeV" or "1%"
    std::optional<std::string> step;          // --step S (bragg): a depth
    // --element, --formula or --mass-fractions with --density, --phase, --I and --name: the
    // material of the subcommand, computed on the spot, in place of its MATERIAL value.
    std::optional<CompositionOptions> composition;
    bool help = false;
    bool version = false;
};

// A command line that does not say what to do: exit status 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Options may stand before or after the subcommand and its values; "--" ends them, so that a
// value may begin with '-'. "-" alone is a value (standard input). "--opt=value" and
// "--opt value" both work. Checks the number of values and which options the subcommand takes;
// with a computed material the values do not begin with a MATERIAL.
CalcOptions parseCalcOptions(const std::vector<std::string>& arguments);

// The option that gave a computed material: "--element", "--formula" or "--mass-fractions".
std::string compositionOptionName(const CompositionOptions& composition);

// The quantity whose unit --unit sets for a subcommand (none for "materials").
std::optional<Quantity> unitQuantity(const std::string& subcommand);

}  // namespace vorn
