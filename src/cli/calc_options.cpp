// Reading vorn-calc's command line; every refusal names the argument that is wrong.
#include "cli/calc_options.h"

#include "calc/units.h"
#include "physics/projectiles.h"
#include "text/decimal_text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

namespace vorn {

namespace {

constexpr std::size_t kAny = static_cast<std::size_t>(-1);

constexpr std::array<SubcommandEntry, 11> kSubcommands{{
    {"materials", CalcQuery::Materials, "", "the materials: file, name, density", false, 0, 0,
     "no values", 0, Quantity::Range},
    {"stopping", CalcQuery::Stopping, "MATERIAL ENERGY...",
     "electronic, nuclear, total stopping power", true, 1, kAny, "one or more energies",
     kUnitOption | kMaterialOptions | kIonOption, Quantity::Stopping},
    {"range", CalcQuery::Range, "MATERIAL ENERGY...", "CSDA and projected range", true, 1, kAny,
     "one or more energies", kUnitOption | kMaterialOptions | kIonOption, Quantity::Range},
    {"energy", CalcQuery::Energy, "MATERIAL RANGE... [--projected]",
     "the energy with this CSDA (or projected) range", true, 1, kAny, "one or more ranges",
     kUnitOption | kProjectedOption | kMaterialOptions | kIonOption, Quantity::Range},
    {"slab", CalcQuery::Slab, "ENERGY MATERIAL:THICKNESS... [--energy-spread S]",
     "the energy after each layer (and its spread)", false, 2, kAny,
     "an energy and one or more layers MATERIAL:THICKNESS",
     kUnitOption | kZOverAOption | kEnergySpreadOption | kIonOption, Quantity::Range},
    {"table", CalcQuery::Table, "MATERIAL", "the whole table, all seven columns", true, 0, 0,
     "no values", kUnitOption | kMaterialOptions | kIonOption, Quantity::Stopping},
    {"wet", CalcQuery::Wet, "ENERGY MATERIAL:THICKNESS... [--water MATERIAL]",
     "WET of each layer, their sum (WEPL), thin-layer WET", false, 2, kAny,
     "an energy and one or more layers MATERIAL:THICKNESS", kUnitOption | kWaterOption | kIonOption,
     Quantity::Range},
    {"straggling", CalcQuery::Straggling, "MATERIAL ENERGY... [--z-over-a X]",
     "range straggling sigma_R, sigma_R/R, range", true, 1, kAny, "one or more energies",
     kUnitOption | kZOverAOption | kMaterialOptions | kIonOption, Quantity::Range},
    {"bragg", CalcQuery::Bragg, "MATERIAL ENERGY|--r80 D|--r90 D [--let] [--through LAYER...]",
     "depth-dose curve, then its figures", true, 0, kAny, "one energy",
     kUnitOption | kZOverAOption | kEnergySpreadOption | kStepOption | kMaterialOptions |
         kBeamOptions | kIonOption,
     Quantity::Range},
    {"let", CalcQuery::Let, "MATERIAL ENERGY [--energy-spread S] [--step 0.1mm]",
     "LET_t and LET_d along the depth-dose curve", true, 1, 1, "one energy",
     kUnitOption | kZOverAOption | kEnergySpreadOption | kStepOption | kMaterialOptions |
         kIonOption,
     Quantity::Range},
    {"sobp", CalcQuery::Sobp, "MATERIAL --from Z1 --to Z2 [--energy-spread S] [--curve]",
     "spread-out Bragg peak: energies, weights, figures", true, 0, 0, "no values",
     kUnitOption | kZOverAOption | kEnergySpreadOption | kStepOption | kMaterialOptions |
         kPlateauOptions | kIonOption,
     Quantity::Range},
}};

// The options only some subcommands take, and the bit that says which.
struct OptionApplies {
    std::string_view name;
    unsigned bit;
};
constexpr std::array<OptionApplies, 22> kSubcommandOptions{{
    {"--unit", kUnitOption},
    {"--projected", kProjectedOption},
    {"--water", kWaterOption},
    {"--z-over-a", kZOverAOption},
    {"--energy-spread", kEnergySpreadOption},
    {"--step", kStepOption},
    {"--element", kMaterialOptions},
    {"--formula", kMaterialOptions},
    {"--mass-fractions", kMaterialOptions},
    {"--density", kMaterialOptions},
    {"--phase", kMaterialOptions},
    {"--I", kMaterialOptions},
    {"--name", kMaterialOptions},
    {"--let", kBeamOptions},
    {"--r80", kBeamOptions},
    {"--r90", kBeamOptions},
    {"--falloff", kBeamOptions},
    {"--through", kBeamOptions},
    {"--from", kPlateauOptions},
    {"--to", kPlateauOptions},
    {"--curve", kPlateauOptions},
    {"--ion", kIonOption},
}};

constexpr std::array<OptionEntry, 27> kOptions{{
    {"--help", false},
    {"-h", false},
    {"--version", false},
    {"--data", true, true},
    {"--unit"},
    {"--format"},
    {"--projected", false},
    {"--water"},
    {"--z-over-a"},
    {"--energy-spread"},
    {"--step"},
    {"--element"},
    {"--formula"},
    {"--mass-fractions"},
    {"--density"},
    {"--phase"},
    {"--I"},
    {"--name"},
    {"--let", false},
    {"--r80"},
    {"--r90"},
    {"--falloff"},
    {"--through", false},
    {"--from"},
    {"--to"},
    {"--curve", false},
    {"--ion"},
}};

constexpr std::string_view kUsageTail = R"(
Options may stand anywhere, as --option VALUE or --option=VALUE; -- ends them (for a value
that begins with '-').
  --data DIR        a folder of material table files, searched before your own folder
                    ($XDG_DATA_HOME/vorn/vorn-data) and the data folder (vorn-data in the
                    working directory, beside the program, or in ../share/vorn relative to
                    it); may be given several times, searched in that order
  --unit U          the unit of stopping powers (stopping, table: MeV cm2/g, MeV/cm, MeV/mm,
                    keV/µm) or of ranges, thicknesses and depths (range, energy, slab, wet,
                    straggling, bragg, let, sobp: g/cm2, mg/cm2, cm, mm, µm, nm, m; wet,
                    bragg, let and sobp: cm unless told); lengths use the material's
                    density. It sets the unit
                    of the output: a value without a unit is still MeV or g/cm2
  --format F        text (default, 4 significant digits), csv, tsv or json (every digit)
  --projected       energy: the range given is the projected range
  --water MATERIAL  wet: the reference material (default: Water, Liquid)
  --z-over-a X      straggling, bragg, let, sobp, slab: Z/A in mol/g of materials whose
                    composition is not known (that of the bundled tables and of tables Vorn
                    computed is)
  --energy-spread S slab, bragg, let, sobp: the beam's energy spread (standard deviation) as
                    an energy ("1.5 MeV", plain number: MeV) or a percentage of its energy
                    ("1%")
  --step S          bragg, let, sobp: the depth step (default 0.1 mm; finer for a curve
                    shorter than 400 steps, coarser for one longer than 10^6)
  --let             bragg: LET_t and LET_d (keV/µm) of the primary protons beside the dose
  --r80 D, --r90 D  bragg: the beam energy whose R80 (R90) is the depth D, then its curve
                    (with --energy-spread, a percentage is of the energy found)
  --falloff W       bragg: the energy spread whose distal 80-20 % fall-off is the width W
                    (at ENERGY, or with --r80/--r90 together with the energy)
  --through         bragg: the values after ENERGY are layers MATERIAL:THICKNESS the beam
                    passes before the material (a range shifter, an air gap, a window); the
                    curve is that of the energy and spread leaving them, depths in the
                    material
  --from Z1 --to Z2 sobp: the depths the dose is to be flat between
  --curve           sobp: the summed curve instead of the peaks
  --ion X           the projectile: an ion from helium to uranium by symbol or name with its
                    most abundant isotope (He, alpha, C, carbon), or an isotope (3He, 12C,
                    O-16); H, p or proton is the proton (the default). stopping, range,
                    energy, slab, wet, straggling and table take it; bragg, let and sobp
                    refuse ions (no nuclear fragmentation model). An ion's table is one of
                    the data folders made for it, or computed from the material's composition
                    as vorn-tables --ion computes it
  --help, --version

MATERIAL is a material's name or its file name, with or without extension, letter case
ignored, or a unique beginning of either. --density D gives it another density than its
table's (g/cm3: PMMA at 1.18 instead of 1.19); lengths are converted with it.
A material computed in memory from its composition stands in place of MATERIAL in stopping,
range, energy, table, straggling, bragg, let and sobp:
  --element SYMBOL|Z               an element, by symbol, Z or name (its own density and phase)
  --formula F --density D          a chemical formula: "C12H18O7", "Ca10(PO4)6(OH)2"
  --mass-fractions LIST --density D
                                   "H:0.111894,O:0.888106", normalised with a warning when the
                                   sum is off by more than 1e-4
  --density D                      g/cm3 (an element: its own unless given)
  --phase gas|condensed            default: an element's own, else gas below 0.01 g/cm3
  --I EV                           the mean excitation energy (default: the published one of
                                   an element, else ICRU Report 37's rule from the constituents)
  --name N                         the material's name in the output (default: the formula)

A layer of slab and wet is MATERIAL:THICKNESS ("polymethyl:2mm"), or a material given by the
same options in brackets, then its thickness (quoted for the shell):
  "[--formula C8H8 --density 1.05]:2cm"   "[--element Pb]:1mm"   "[PMMA --density 1.18]:1cm"

ENERGY is a number with an optional unit: eV, keV, MeV, GeV (plain number: MeV).
An ion's ENERGY needs its unit: MeV/u (also eV/u, keV/u, GeV/u) per nucleon, u one nucleon of
the mass number A (as ICRU Report 73), or MeV (eV, keV, GeV) total, A times it: "150 MeV/u" of
12C is "1800 MeV". Its outputs give both (energy [MeV/u] and energy_total [MeV]) and say the
projectile and its mass; stopping powers, ranges and LET (keV/µm) are the whole ion's.
RANGE and THICKNESS: g/cm2, mg/cm2, cm, mm, µm (or um), nm, m (plain number: g/cm2).
"150", "150 MeV", "150MeV", "2.5 mm" and "300um" are all read. A value "-" reads one value a
line from standard input (blank lines and lines starting with # are skipped), as it arrives.

Stopping powers are interpolated log-log between the table's rows; ranges pass through the
rows' ranges, shaped between them by the integral of 1/S, one relation for every command;
never beyond the first and last rows. slab, wet and bragg use the continuous-slowing-down
approximation: mean energies, the same after the same layer. Straggling and energy spreads
are Bohr's, Gaussian. bragg evaluates Bortfeld's model (Med. Phys. 24 (1997) 2024) on the
material's own table; let averages the electronic stopping power over the same spectrum,
each track cut at the table's first energy; sobp weights pristine peaks on a grid of ranges
by non-negative least squares (at most 30; flatness, distal fall-off and entrance-to-plateau
ratio as figures). wet, bragg, let and sobp give lengths in cm unless --unit says otherwise.

Exit status: 0 success; 1 refused data (material, file or value) or a file or stream that
cannot be read or written; 2 usage error (an option, a value or a count that cannot be read).
)";

[[noreturn]] void refuse(const std::string& message)
{
    throw Error(ErrorKind::Usage, message);
}

const SubcommandEntry* findSubcommand(std::string_view name)
{
    for (const SubcommandEntry& entry : kSubcommands) {
        if (entry.name == name) {
            return &entry;
        }
    }
    return nullptr;
}

std::string knownSubcommands(unsigned withOptions = 0)
{
    std::string list;
    for (const SubcommandEntry& entry : kSubcommands) {
        if ((entry.options & withOptions) != withOptions) {
            continue;
        }
        list += list.empty() ? "" : ", ";
        list += entry.name;
    }
    return list;
}

// The values a subcommand takes, for the message when their count is wrong.
std::string valuesWanted(const SubcommandEntry& entry, const std::optional<MaterialRef>& material)
{
    if (!entry.materialFirst) {
        return std::string(entry.valuesText);
    }
    if (material && material->composition) {
        return std::string(entry.valuesText) + " (its material is the one " +
               material->text().substr(0, material->text().find(' ')) + " gives)";
    }
    if (entry.maximumValues == 0) {
        return "one material";
    }
    return "a material and " + std::string(entry.valuesText);
}

OutputFormat formatNamed(const std::string& name)
{
    if (name == "text") {
        return OutputFormat::Text;
    }
    if (name == "csv") {
        return OutputFormat::Csv;
    }
    if (name == "tsv") {
        return OutputFormat::Tsv;
    }
    if (name == "json") {
        return OutputFormat::Json;
    }
    refuse("unknown format '" + name + "'; known: text, csv, tsv, json");
}

// The material that --element, --formula, --mass-fractions (with --density, --phase, --I and
// --name), or --density alone for a named material, give; nothing when none is there. The
// brackets of a layer read their options the same way.
std::optional<MaterialRef> materialOptions(const ReadCommandLine& read)
{
    std::vector<std::string> words;
    for (const std::string_view name : materialOptionNames()) {
        for (const std::string& value : read.values(name)) {
            words.push_back(std::string(name) + "=" + value);
        }
    }
    return materialOfOptionWords(std::move(words));
}

// Which options the subcommand does not take: the first is refused.
void checkApplies(const SubcommandEntry& entry, const ReadCommandLine& read,
                  const std::optional<MaterialRef>& material)
{
    for (const OptionApplies& option : kSubcommandOptions) {
        if (!read.has(option.name) || (entry.options & option.bit) != 0) {
            continue;
        }
        const std::string name(option.name);
        if (option.bit == kUnitOption) {
            refuse("--unit does not apply to " + std::string(entry.name));
        }
        if (option.bit != kMaterialOptions) {
            refuse(name + " applies to " + knownSubcommands(option.bit) + " only");
        }
        std::string given = name;
        for (const std::string_view first : materialOptionNames()) {
            if (read.has(first)) {
                given = first;
                break;
            }
        }
        const bool computed = material && material->composition;
        refuse(given + " gives the material of " + knownSubcommands(kMaterialOptions) + " only" +
               (entry.minimumValues > 0
                    ? "; a layer takes it in brackets: \"[" +
                          (computed ? material->text() : std::string("MATERIAL --density D")) +
                          "]:THICKNESS\""
                    : std::string()));
    }
}

// A unit that stands alone ("MeV", "cm", "MeV/u"): what a shell makes of 150 MeV unquoted.
bool isBareUnit(const std::string& text)
{
    const auto first = text.empty() ? 0 : static_cast<unsigned char>(text.front());
    // A letter, or the first byte of µ.
    if (!(std::isalpha(first) || first >= 0x80)) {
        return false;
    }
    const std::string one = "1 " + text;
    for (const Quantity quantity : {Quantity::Energy, Quantity::Range}) {
        try {
            parseQuantity(one, quantity);
            return true;
        } catch (const QuantityError&) {
        }
    }
    try {
        parseIonEnergy(one);
        return true;
    } catch (const QuantityError&) {
        return false;
    }
}

// "150 MeV" (or --step 1 mm) typed without quotes reaches the program as two arguments: said
// so, before the count of values or a number without its unit is refused for it.
void checkUnitsStayWithTheirNumbers(const std::vector<std::string>& values)
{
    for (std::size_t i = 0; i + 1 < values.size(); ++i) {
        double number = 0;
        if (readDecimal(values[i], number) == DecimalRead::Number && isBareUnit(values[i + 1])) {
            refuse("'" + values[i] + "' '" + values[i + 1] +
                   "': a value and its unit are one argument: " + values[i] + values[i + 1] +
                   " or, quoted, \"" + values[i] + " " + values[i + 1] + "\"");
        }
    }
}

// bragg's values besides its MATERIAL: one energy, or none with --r80 or --r90; with
// --through the layers after the energy.
void checkBraggValues(const ReadCommandLine& read, std::size_t values)
{
    const bool search = read.has("--r80") || read.has("--r90");
    if (read.has("--r80") && read.has("--r90")) {
        refuse("--r80 and --r90 give the same thing: one of them");
    }
    if (search) {
        if (read.has("--through")) {
            refuse(std::string("--through takes the beam's energy; ") +
                   (read.has("--r80") ? "--r80" : "--r90") +
                   " finds the beam entering the material itself: leave out the stack");
        }
        if (values > 0) {
            refuse(std::string("bragg takes an energy or ") +
                   (read.has("--r80") ? "--r80" : "--r90") + " DEPTH, not both");
        }
        return;
    }
    if (values == 0) {
        refuse("bragg takes a material and one energy, or --r80 or --r90 DEPTH");
    }
    if (read.has("--through")) {
        if (values < 2) {
            refuse("--through takes the layers after the energy: MATERIAL:THICKNESS...");
        }
        return;
    }
    if (values > 1) {
        refuse(
            "bragg takes a material and one energy (layers before the material follow "
            "--through)");
    }
}

// A depth or width option: a range quantity above zero (or at zero where zeroTaken).
std::optional<QuantityText> depthOption(const ReadCommandLine& read, std::string_view name,
                                        bool zeroTaken = false)
{
    const std::optional<std::string> text = read.value(name);
    if (!text) {
        return std::nullopt;
    }
    QuantityText quantity{};
    try {
        quantity = parseQuantity(*text, Quantity::Range);
    } catch (const QuantityError& error) {
        refuse(std::string(name) + ": " + error.what());
    }
    if (!(zeroTaken ? quantity.value >= 0 : quantity.value > 0) || !std::isfinite(quantity.value)) {
        refuse(std::string(name) + " '" + *text + "' must be " +
               (zeroTaken ? "a depth not below zero" : "above zero"));
    }
    return quantity;
}

}  // namespace

std::span<const SubcommandEntry> calcSubcommands()
{
    return kSubcommands;
}

std::string calcUsage()
{
    std::string usage = "usage: vorn-calc [OPTIONS] SUBCOMMAND ARGUMENTS...\n\n";
    constexpr std::size_t kSummaryColumn = 55;
    for (const SubcommandEntry& entry : kSubcommands) {
        std::string line = "  vorn-calc ";
        line += entry.name;
        if (!entry.synopsis.empty()) {
            line += ' ';
            line += entry.synopsis;
        }
        if (line.size() + 1 > kSummaryColumn) {
            usage += line + "\n";
            line.clear();
        }
        line.append(kSummaryColumn - line.size(), ' ');
        usage += line + std::string(entry.summary) + "\n";
    }
    usage += kUsageTail;
    return usage;
}

CalcOptions parseCalcOptions(const std::vector<std::string>& arguments)
{
    CalcOptions options;
    ReadCommandLine read;
    try {
        read = readCommandLine(arguments, kOptions);
    } catch (const Error&) {
        // --help or --version win over what else is wrong.
        const bool asks = std::any_of(arguments.begin(), arguments.end(), [](const auto& a) {
            return a == "--help" || a == "-h" || a == "--version";
        });
        if (!asks) {
            throw;
        }
        options.help =
            std::find(arguments.begin(), arguments.end(), "--version") == arguments.end();
        options.version = !options.help;
        return options;
    }
    options.help = read.has("--help") || read.has("-h");
    options.version = read.has("--version");
    if (const std::optional<std::string> format = read.value("--format")) {
        options.format = formatNamed(*format);
    }
    if (options.help || options.version) {
        return options;
    }
    checkUnitsStayWithTheirNumbers(arguments);
    if (read.positional.empty()) {
        refuse("no subcommand; one of " + knownSubcommands() + " is expected");
    }
    const std::string& name = read.positional.front();
    options.subcommand = findSubcommand(name);
    if (options.subcommand == nullptr) {
        refuse("unknown subcommand '" + name + "'; known: " + knownSubcommands());
    }
    const SubcommandEntry& entry = *options.subcommand;
    options.values.assign(read.positional.begin() + 1, read.positional.end());
    options.material = materialOptions(read);
    checkApplies(entry, read, options.material);
    const bool computed = options.material && options.material->composition;
    const std::size_t materials = entry.materialFirst && !computed ? 1 : 0;
    const std::size_t count = options.values.size();
    if (count < materials + entry.minimumValues || count - materials > entry.maximumValues) {
        refuse(std::string(entry.name) + " takes " + valuesWanted(entry, options.material));
    }
    if (entry.query == CalcQuery::Bragg) {
        checkBraggValues(read, count - materials);
    }
    if (entry.query == CalcQuery::Sobp && !(read.has("--from") && read.has("--to"))) {
        refuse("sobp takes the plateau as --from Z1 --to Z2");
    }
    options.dataFolders = read.values("--data");
    options.projected = read.has("--projected");
    options.water = read.value("--water");
    options.energySpread = read.value("--energy-spread");
    if (const std::optional<std::string> text = read.value("--z-over-a")) {
        double value = 0;
        if (readDecimal(*text, value) != DecimalRead::Number || !(value > 0) || value > 1) {
            refuse("--z-over-a '" + *text +
                   "': electrons per unit mass in mol/g, above 0 and at most 1 "
                   "(hydrogen's 0.992)");
        }
        options.zOverA = value;
    }
    if (const std::optional<std::string> text = read.value("--step")) {
        try {
            options.step = parseQuantity(*text, Quantity::Range);
        } catch (const QuantityError& error) {
            refuse("--step: " + std::string(error.what()));
        }
        if (!(options.step->value > 0)) {
            refuse("--step '" + *text + "' must be above zero");
        }
    }
    options.let = read.has("--let");
    options.through = read.has("--through");
    options.curve = read.has("--curve");
    options.r80 = depthOption(read, "--r80");
    options.r90 = depthOption(read, "--r90");
    options.falloff = depthOption(read, "--falloff");
    options.from = depthOption(read, "--from", true);
    options.to = depthOption(read, "--to");
    if (const std::optional<std::string> text = read.value("--unit")) {
        options.unit = findUnit(entry.unitQuantity, *text);
        if (options.unit == nullptr) {
            refuse("unknown unit '" + *text + "' for " + std::string(entry.name) +
                   "; known: " + unitSymbolList(entry.unitQuantity));
        }
    }
    if (const std::optional<std::string> text = read.value("--ion")) {
        try {
            options.projectile = physics::parseProjectile(*text);
        } catch (const physics::ProjectileNameError& error) {
            refuse("--ion: " + std::string(error.what()));
        }
        const bool curve = entry.query == CalcQuery::Bragg || entry.query == CalcQuery::Let ||
                           entry.query == CalcQuery::Sobp;
        if (curve && options.projectile.chargeNumber > 1) {
            refuse(std::string(entry.name) + " --ion " + *text +
                   ": no nuclear fragmentation model for ions, so no depth-dose curve; only "
                   "the proton's is computed");
        }
    }
    if (std::count(options.values.begin(), options.values.end(), "-") > 1) {
        refuse("standard input ('-') can be read only once");
    }
    return options;
}

}  // namespace vorn
