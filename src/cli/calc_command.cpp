// vorn-calc: reads the command line, asks the engine, and writes its report once it is whole.
#include "cli/calc_command.h"

#include "calc/depth_dose.h"
#include "calc/report.h"
#include "calc/units.h"
#include "calc/value_lines.h"
#include "cli/calc_options.h"
#include "engine/material.h"
#include "engine/queries.h"
#include "text/input_error.h"

#include <algorithm>
#include <map>
#include <memory>
#include <utility>

namespace vorn {

namespace {

constexpr std::string_view kUsage = R"(usage: vorn-calc [OPTIONS] SUBCOMMAND ARGUMENTS...

  vorn-calc materials                                  the materials: file, name, density
  vorn-calc stopping MATERIAL ENERGY...                electronic, nuclear, total stopping power
  vorn-calc range MATERIAL ENERGY...                   CSDA and projected range
  vorn-calc energy MATERIAL RANGE... [--projected]     the energy with this CSDA (or projected) range
  vorn-calc slab ENERGY MATERIAL:THICKNESS...          the energy after each layer, in order
  vorn-calc table MATERIAL                             the whole table, all seven columns
  vorn-calc wet ENERGY MATERIAL:THICKNESS... [--water MATERIAL]
                                                       water-equivalent thickness of each layer,
                                                       their sum (WEPL), thin-layer values
  vorn-calc straggling MATERIAL ENERGY... [--z-over-a X]
                                                       range straggling sigma_R, sigma_R/R, range
  vorn-calc slab ... --energy-spread S                 also the energy spread after each layer
  vorn-calc bragg MATERIAL ENERGY [--energy-spread S] [--step 0.1mm]
                                                       depth-dose curve, then its figures

Options may stand anywhere; -- ends them (for a value that begins with '-').
  --data DIR        the folder of material table files (default: vorn-data in the working
                    directory, beside the program, or in ../share/vorn relative to it)
  --unit U          the unit of stopping powers (stopping, table: MeV cm2/g, MeV/cm, MeV/mm,
                    keV/µm) or of ranges, thicknesses and depths (range, energy, slab, wet,
                    straggling, bragg: g/cm2, mg/cm2, cm, mm, µm, nm, m; wet and bragg: cm
                    unless told); lengths use the material's density. It sets the unit
                    of the output: a value without a unit is still MeV or g/cm2
  --format F        text (default, 4 significant digits), csv, tsv or json (every digit)
  --projected       energy: the range given is the projected range
  --water MATERIAL  wet: the reference material (default: Water, Liquid)
  --z-over-a X      straggling, bragg, slab: Z/A in mol/g of materials whose composition is
                    not known (that of the bundled tables and of tables Vorn computed is)
  --energy-spread S slab, bragg: the beam's energy spread (standard deviation) as an energy
                    ("1.5 MeV", plain number: MeV) or a percentage of its energy ("1%")
  --step S          bragg: the depth step (default 0.1 mm)
  --help, --version

MATERIAL is a material's name or its file name, with or without extension, letter case
ignored, or a unique beginning of either.
A material computed in memory from its composition stands in place of MATERIAL in stopping,
range, energy, table, straggling and bragg:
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
slab and wet take no computed material: a layer names a table of the data folder, which
"vorn-tables --formula F --density D --out DIR" writes.

ENERGY is a number with an optional unit: eV, keV, MeV, GeV (plain number: MeV).
RANGE and THICKNESS: g/cm2, mg/cm2, cm, mm, µm (or um), nm, m (plain number: g/cm2).
"150", "150 MeV", "150MeV", "2.5 mm" and "300um" are all read. A value "-" reads one value a
line from standard input (blank lines and lines starting with # are skipped).

Values are interpolated log-log between the table's rows and never beyond its first and last
rows. slab and wet use the continuous-slowing-down approximation: mean energies. Straggling
and energy spreads are Bohr's, Gaussian. bragg evaluates Bortfeld's model (Med. Phys. 24
(1997) 2024) on the material's own table; wet and bragg give lengths in cm unless --unit
says otherwise.

Exit status: 0 success, 1 refused data (material, file or value), 2 usage error.
)";

// What a command line asks for, resolved and read: the materials loaded once each, the values
// as a batch that reads standard input as it goes.
class Request {
public:
    Request(const CalcOptions& options, const CalcEnvironment& environment)
        : m_options(options), m_environment(environment)
    {
        m_search.dataFolders.clear();
        if (options.dataFolder) {
            m_search.dataFolders.emplace_back(*options.dataFolder);
        }
        m_search.candidates = environment.dataFolderCandidates;
        m_query.unit = options.unit;
        m_query.rangeKind = options.projected ? RangeKind::Projected : RangeKind::Csda;
        m_query.zOverAMolPerG = options.zOverA;
        m_query.energySpread = options.energySpread;
        if (options.energySpread) {
            try {
                parseEnergySpread(*options.energySpread, 1);
            } catch (const QuantityError& error) {
                throw Error(ErrorKind::Usage, "--energy-spread: " + std::string(error.what()));
            }
        }
        if (options.step) {
            try {
                m_query.depthStep = parseQuantity(*options.step, Quantity::Range);
            } catch (const QuantityError& error) {
                throw Error(ErrorKind::Usage, "--step: " + std::string(error.what()));
            }
            if (!(m_query.depthStep->value > 0)) {
                throw Error(ErrorKind::Usage, "--step '" + *options.step + "' must be above zero");
            }
        }
    }

    Report report()
    {
        const std::string& command = m_options.subcommand;
        if (command == "materials") {
            std::vector<std::string> notListed;
            Report report = materialsQuery(m_search, notListed);
            for (const std::string& line : notListed) {
                warnings += "vorn-calc: " + line + "\n";
            }
            return report;
        }
        if (command == "slab" || command == "wet") {
            // Layers are read before the energies: a misspelt layer is a usage error even when
            // the energies come from standard input.
            const std::vector<LayerSpec> layers = layerSpecs();
            ValueBatch energies = batch(0, 1, Quantity::Energy);
            if (command == "slab") {
                return slabQuery(layers, energies, m_query);
            }
            const Material& water = material(m_options.water.value_or("Water, Liquid"));
            return wetQuery(layers, water, energies, m_query);
        }
        const Material& m = commandMaterial();
        const std::size_t first = m_options.composition ? 0 : 1;
        if (command == "table") {
            return tableQuery(m, m_query);
        }
        if (command == "bragg") {
            ValueBatch given = batch(first, first + 1, Quantity::Energy);
            const std::optional<QuantityLine> energy = given.next();
            std::size_t count = energy ? 1 : 0;
            while (given.next()) {
                ++count;
            }
            if (count != 1) {
                throw Error(ErrorKind::Usage,
                            "bragg takes one energy; standard input gave " + std::to_string(count));
            }
            return braggQuery(m, *energy, m_query).report;
        }
        const Quantity quantity = command == "energy" ? Quantity::Range : Quantity::Energy;
        ValueBatch values = batch(first, m_options.values.size(), quantity);
        if (command == "stopping") {
            return stoppingQuery(m, values, m_query);
        }
        if (command == "range") {
            return rangeQuery(m, values, m_query);
        }
        if (command == "energy") {
            return energyQuery(m, values, m_query);
        }
        return stragglingQuery(m, values, m_query);
    }

    std::string warnings;

private:
    // The arguments from index first to before last as values; "-" stands for the lines of
    // standard input.
    ValueBatch batch(std::size_t first, std::size_t last, Quantity quantity)
    {
        ValueBatch values;
        for (std::size_t i = first; i < last; ++i) {
            const std::string& text = m_options.values[i];
            if (text == "-") {
                m_stdin = std::make_unique<QuantityLineReader>(
                    m_environment.readStandardInput
                        ? m_environment.readStandardInput
                        : ByteReader([](char*, std::size_t) { return 0L; }),
                    quantity, std::string(kStandardInputLabel));
                values.addStream(*m_stdin);
                continue;
            }
            try {
                values.add(parseQuantity(text, quantity));
            } catch (const QuantityError& error) {
                throw Error(ErrorKind::Usage, error.what());
            }
        }
        return values;
    }

    // The material a name in the command line names, loaded once however many layers use it.
    const Material& material(const std::string& name)
    {
        MaterialRef ref;
        ref.name = name;
        return material(ref);
    }

    const Material& material(const MaterialRef& ref)
    {
        const std::string key = ref.text();
        auto found = m_materials.find(key);
        if (found == m_materials.end()) {
            auto loaded = std::make_unique<Material>(resolveMaterial(ref, m_search));
            for (const std::string& warning : loaded->warnings) {
                warnings += "vorn-calc: warning: " + warning + "\n";
            }
            found = m_materials.emplace(key, std::move(loaded)).first;
        }
        return *found->second;
    }

    // The material of a subcommand that takes one: computed from --formula and the like, else
    // named by the first value.
    const Material& commandMaterial()
    {
        MaterialRef ref;
        if (m_options.composition) {
            ref.composition = m_options.composition;
        } else {
            ref.name = m_options.values[0];
        }
        return material(ref);
    }

    // The layers MATERIAL:THICKNESS from the second value on.
    std::vector<LayerSpec> layerSpecs()
    {
        std::vector<LayerSpec> layers;
        for (std::size_t i = 1; i < m_options.values.size(); ++i) {
            const std::string& text = m_options.values[i];
            const std::size_t colon = text.rfind(':');
            if (colon == std::string::npos || colon == 0) {
                throw Error(ErrorKind::Usage, "the layer '" + text + "' is not MATERIAL:THICKNESS");
            }
            QuantityText thickness{};
            try {
                thickness =
                    parseQuantity(std::string_view(text).substr(colon + 1), Quantity::Range);
            } catch (const QuantityError& error) {
                throw Error(ErrorKind::Usage, "the layer '" + text + "': " + error.what());
            }
            if (thickness.value < 0) {
                throw Error(ErrorKind::Usage,
                            "the layer '" + text + "' has a thickness below zero");
            }
            layers.push_back({&material(text.substr(0, colon)), thickness});
        }
        return layers;
    }

    const CalcOptions& m_options;
    const CalcEnvironment& m_environment;
    MaterialSearch m_search;
    QueryOptions m_query;
    std::map<std::string, std::unique_ptr<Material>> m_materials;
    std::unique_ptr<QuantityLineReader> m_stdin;
};

std::string usageMessage(const std::string& message)
{
    return "vorn-calc: " + message + "\nTry 'vorn-calc --help'.\n";
}

}  // namespace

std::string_view calcVersion()
{
    return VORN_VERSION;
}

int runCalc(const std::vector<std::string>& arguments, const CalcEnvironment& environment,
            const ReportWriter& out, std::string& err)
{
    CalcOptions options;
    try {
        options = parseCalcOptions(arguments);
    } catch (const UsageError& error) {
        err += usageMessage(error.what());
        return 2;
    }
    if (options.help) {
        out(kUsage);
        return 0;
    }
    if (options.version) {
        out("vorn-calc " + std::string(calcVersion()) + "\n");
        return 0;
    }
    std::string warnings;
    try {
        Request request(options, environment);
        Report report;
        try {
            report = request.report();
        } catch (...) {
            warnings = request.warnings;
            throw;
        }
        err += request.warnings;
        // Everything is computed and checked: only now is anything written.
        writeReport(report, options.format, calcVersion(), out);
        return 0;
    } catch (const Error& error) {
        err += warnings;
        err += error.kind() == ErrorKind::Usage ? usageMessage(error.what())
                                                : "vorn-calc: " + std::string(error.what()) + "\n";
        return exitStatus(error.kind());
    } catch (const std::exception& error) {
        err += warnings + "vorn-calc: " + error.what() + "\n";
        return 1;
    }
}

CalcOutcome runCalc(const std::vector<std::string>& arguments, const CalcEnvironment& environment)
{
    CalcOutcome outcome;
    std::string out;
    outcome.status = runCalc(
        arguments, environment, [&out](std::string_view piece) { out += piece; }, outcome.err);
    if (outcome.status == 0) {
        outcome.out = std::move(out);
    }
    return outcome;
}

ByteReader textReader(std::string text)
{
    auto shared = std::make_shared<std::pair<std::string, std::size_t>>(std::move(text), 0);
    return [shared](char* buffer, std::size_t size) {
        auto& [bytes, position] = *shared;
        const std::size_t count = std::min(size, bytes.size() - position);
        bytes.copy(buffer, count, position);
        position += count;
        return static_cast<long>(count);
    };
}

}  // namespace vorn
