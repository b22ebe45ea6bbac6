// The subcommands of vorn-calc: each reads and checks all of its input, then builds one report.
#include "cli/calc_command.h"

#include "calc/depth_dose.h"
#include "calc/depth_dose_report.h"
#include "calc/interpolation.h"
#include "calc/layer_stack.h"
#include "calc/path_length.h"
#include "calc/range_table.h"
#include "calc/report.h"
#include "calc/straggling.h"
#include "calc/units.h"
#include "calc/value_lines.h"
#include "calc/water_equivalent.h"
#include "cli/calc_options.h"
#include "cli/material_source.h"
#include "data/material_library.h"
#include "tables/material_nuclei.h"
#include "text/input_error.h"
#include "text/number_text.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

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
  --data DIR        a folder of material table files, searched before the user's own
                    folder and the data folder (vorn-data in the working directory, beside
                    the program, or in ../share/vorn relative to it); repeatable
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

Stopping powers are interpolated log-log between the table's rows; ranges pass through the
rows' ranges, shaped between them by the integral of 1/S, one relation for every command;
never beyond the first and last rows. slab, wet and bragg use the continuous-slowing-down
approximation: mean energies, the same after the same layer. Straggling and energy spreads
are Bohr's, Gaussian. bragg evaluates Bortfeld's model (Med. Phys. 24 (1997) 2024) on the
material's own table; wet and bragg give lengths in cm unless --unit says otherwise.

Exit status: 0 success, 1 refused data (material, file or value), 2 usage error.
)";

constexpr std::string_view kStandardInput = "standard input";
constexpr std::string_view kCsdaNote =
    "continuous-slowing-down approximation (CSDA): mean energies, no straggling";

constexpr std::string_view kCsdaSpreadNote =
    "continuous-slowing-down approximation (CSDA): mean energies, their straggling only in "
    "energy_spread";
constexpr std::string_view kEnergySpreadNote =
    "energy spread: Bohr straggling, thick-absorber form, the incoming spread carried through "
    "each layer and added in quadrature; Gaussian";
constexpr std::string_view kStragglingNote =
    "range straggling: Bohr's rate K m_e c^2 Z/A (K = 0.307075 MeV cm2/mol) times "
    "(1 - beta^2/2) / (1 - beta^2), over S^3 of the table's stopping power, integrated from the "
    "table's first energy; Gaussian";
// A curve of more depths than this is a mistyped step rather than a wish.
constexpr double kMaxDepths = 1e6;

// One value to compute with: from an argument (line 0) or a line of standard input.
using Value = QuantityLine;

class Run {
public:
    Run(const CalcOptions& options, const CalcEnvironment& environment)
        : m_options(options), m_environment(environment)
    {
        m_source.dataFolder = options.dataFolder;
        m_source.dataFolders.assign(options.dataFolders.begin(), options.dataFolders.end());
        m_source.userFolder = environment.userFolder;
        m_source.candidates = environment.dataFolderCandidates;
    }

    Report report()
    {
        const std::string& command = m_options.subcommand;
        if (command == "materials") {
            return materials();
        }
        if (command == "stopping") {
            return stopping();
        }
        if (command == "range") {
            return range();
        }
        if (command == "energy") {
            return energy();
        }
        if (command == "slab") {
            return slab();
        }
        if (command == "wet") {
            return wet();
        }
        if (command == "straggling") {
            return straggling();
        }
        if (command == "bragg") {
            return bragg();
        }
        return table();
    }

    std::string warnings;

private:
    // The values of the arguments from index first to before last, "-" replaced by the lines
    // of standard input.
    std::vector<Value> values(std::size_t first, std::size_t last, Quantity quantity)
    {
        std::vector<Value> result;
        for (std::size_t i = first; i < last; ++i) {
            const std::string& text = m_options.values[i];
            if (text != "-") {
                try {
                    result.push_back({parseQuantity(text, quantity), 0});
                } catch (const QuantityError& error) {
                    throw UsageError(error.what());
                }
                continue;
            }
            const std::string input =
                m_environment.readStandardInput ? m_environment.readStandardInput() : "";
            std::vector<QuantityLine> lines = readQuantityLines(input, quantity, kStandardInput);
            if (result.empty()) {
                result = std::move(lines);  // the usual batch: "-" alone
            } else {
                result.insert(result.end(), lines.begin(), lines.end());
            }
        }
        return result;
    }

    // A refusal of value: with the line of standard input it came from, if it did.
    [[noreturn]] static void refuseValue(const Value& value, const std::string& problem)
    {
        if (value.line > 0) {
            throw InputError(std::string(kStandardInput), value.line, problem);
        }
        throw OutOfSpanError(problem);
    }

    // The value in MeV, refused outside the table's energies.
    static double energyIn(const Value& value, const LoadedMaterial& material)
    {
        const double energy = toBase(value.quantity.value, *value.quantity.unit, 0);
        const MaterialTable& table = material.table;
        if (!tableSpans(table, energy)) {
            refuseValue(value,
                        outOfSpanMessage(quantityText(value.quantity.value, *value.quantity.unit),
                                         "the table", table.materialName(), table.energy(1),
                                         table.energy(kTableRows), "MeV"));
        }
        return energy;
    }

    // The material a name or file name in the command line names, loaded once however many
    // layers use it.
    const LoadedMaterial& material(const std::string& query)
    {
        auto found = m_materials.find(query);
        if (found == m_materials.end()) {
            auto loaded = std::make_unique<LoadedMaterial>(resolveMaterial(m_source, query));
            for (const std::string& warning : loaded->warnings) {
                warnings += "vorn-calc: warning: " + warning + "\n";
            }
            found = m_materials.emplace(query, std::move(loaded)).first;
            state(*found->second);
        }
        return *found->second;
    }

    // The material of a subcommand that takes one: computed from --formula and the like, else
    // named by the first value.
    const LoadedMaterial& commandMaterial()
    {
        if (!m_options.composition) {
            return material(m_options.values[0]);
        }
        if (!m_computed) {
            m_computed = std::make_unique<LoadedMaterial>(resolveMaterial(*m_options.composition));
            for (const std::string& warning : m_computed->warnings) {
                warnings += "vorn-calc: warning: " + warning + "\n";
            }
            state(*m_computed);
        }
        return *m_computed;
    }

    // The index of the first value after the subcommand's MATERIAL.
    std::size_t firstValue() const { return m_options.composition ? 0 : 1; }

    // The provenance of m, once per file however many names lead to it.
    void state(const LoadedMaterial& m)
    {
        for (const Provenance& p : m_provenance) {
            if (!m.fileName.empty() && p.fileName == m.fileName && p.sha256 == m.sha256) {
                return;
            }
        }
        m_provenance.push_back({m.table.materialName(), m.densityGPerCm3, m.fileName, m.sha256,
                                m.source, m.computed, m.folder});
    }

    const Unit& unitOr(Quantity quantity) const
    {
        return m_options.unit != nullptr ? *m_options.unit : baseUnit(quantity);
    }

    Report started(std::vector<ReportColumn> columns)
    {
        Report report;
        report.materials = m_provenance;
        report.columns = std::move(columns);
        return report;
    }

    Report materials()
    {
        // Every folder of the search path, as the windows list them: a namesake of a bundled
        // table is marked with its folder.
        const MaterialSearchPath searchPath = searchPathOf(m_source);
        if (searchPath.folders.empty()) {
            dataFolderOf(m_source);  // refuses with where the data folder was looked for
        }
        const MaterialLibrary library(searchPath);
        library.checkGivenFolders();
        std::vector<LibraryFile> files;
        for (const std::string_view extension : {kElementExtension, kCompoundExtension}) {
            std::vector<LibraryFile> some = library.listFiles(extension);
            files.insert(files.end(), some.begin(), some.end());
        }
        Report report;
        report.interpolated = false;
        report.columns = {{"file", "", true}, {"name", "", true}, {"density", "g/cm3"}};
        for (const LibraryFile& file : files) {
            try {
                const MaterialHeader header = readMaterialHeader(file.path);
                const auto index = static_cast<double>(report.texts.size());
                report.texts.push_back(listEntryText(file));
                report.texts.push_back(header.name);
                report.cells.insert(report.cells.end(), {index, index + 1, header.density});
            } catch (const MaterialFileError& error) {
                warnings += "vorn-calc: not listed: " + std::string(error.what()) + "\n";
            }
        }
        return report;
    }

    Report stopping()
    {
        const LoadedMaterial& m = commandMaterial();
        const std::vector<Value> energies =
            values(firstValue(), m_options.values.size(), Quantity::Energy);
        const Unit& unit = unitOr(Quantity::Stopping);
        const std::string u(unit.symbol);
        Report report =
            started({{"energy", "MeV"}, {"electronic", u}, {"nuclear", u}, {"total", u}});
        report.reserveRows(energies.size());
        for (const Value& value : energies) {
            const double energy = energyIn(value, m);
            const std::array<double, 3> s = interpolateStopping(m.table, energy);
            report.cells.push_back(energy);
            for (const double stopping : s) {
                report.cells.push_back(fromBase(stopping, unit, m.densityGPerCm3));
            }
        }
        return report;
    }

    Report range()
    {
        const LoadedMaterial& m = commandMaterial();
        checkRangeColumn(m.table, RangeKind::Csda, m.fileName);
        checkRangeColumn(m.table, RangeKind::Projected, m.fileName);
        const PathLengthTable ranges(m.table);
        const std::vector<Value> energies =
            values(firstValue(), m_options.values.size(), Quantity::Energy);
        const Unit& unit = unitOr(Quantity::Range);
        const std::string u(unit.symbol);
        Report report = started({{"energy", "MeV"}, {"csda_range", u}, {"projected_range", u}});
        report.reserveRows(energies.size());
        for (const Value& value : energies) {
            const double energy = energyIn(value, m);
            report.cells.push_back(energy);
            report.cells.push_back(
                fromBase(ranges.rangeInSpan(RangeKind::Csda, energy), unit, m.densityGPerCm3));
            report.cells.push_back(
                fromBase(ranges.rangeInSpan(RangeKind::Projected, energy), unit, m.densityGPerCm3));
        }
        return report;
    }

    Report energy()
    {
        const LoadedMaterial& m = commandMaterial();
        const RangeKind kind = m_options.projected ? RangeKind::Projected : RangeKind::Csda;
        checkRangeColumn(m.table, kind, m.fileName);
        const PathLengthTable ranges(m.table);
        const std::vector<Value> given =
            values(firstValue(), m_options.values.size(), Quantity::Range);
        const Unit& unit = unitOr(Quantity::Range);
        const double density = m.densityGPerCm3;
        Report report = started(
            {{m_options.projected ? "projected_range" : "csda_range", std::string(unit.symbol)},
             {"energy", "MeV"}});
        report.reserveRows(given.size());
        for (const Value& value : given) {
            const Unit& valueUnit = *value.quantity.unit;
            const double range = toBase(value.quantity.value, valueUnit, density);
            if (!ranges.spansRange(kind, range)) {
                refuseValue(value,
                            outOfSpanMessage(quantityText(value.quantity.value, valueUnit),
                                             rangeKindText(kind), m.table.materialName(),
                                             fromBase(ranges.firstRange(kind), valueUnit, density),
                                             fromBase(ranges.lastRange(kind), valueUnit, density),
                                             valueUnit.symbol));
            }
            report.cells.push_back(fromBase(range, unit, density));
            report.cells.push_back(ranges.energyInSpan(kind, range));
        }
        return report;
    }

    struct LayerInput {
        const LoadedMaterial* material;
        double thicknessGPerCm2;
    };

    // The layers MATERIAL:THICKNESS from the second value on. Layers are read before the
    // energies: a misspelt layer is a usage error even when the energies come from standard
    // input.
    std::vector<LayerInput> layerInputs()
    {
        std::vector<LayerInput> inputs;
        for (std::size_t i = 1; i < m_options.values.size(); ++i) {
            const std::string& text = m_options.values[i];
            const std::size_t colon = text.rfind(':');
            if (colon == std::string::npos || colon == 0) {
                throw UsageError("the layer '" + text + "' is not MATERIAL:THICKNESS");
            }
            QuantityText thickness{};
            try {
                thickness =
                    parseQuantity(std::string_view(text).substr(colon + 1), Quantity::Range);
            } catch (const QuantityError& error) {
                throw UsageError("the layer '" + text + "': " + error.what());
            }
            if (thickness.value < 0) {
                throw UsageError("the layer '" + text + "' has a thickness below zero");
            }
            const LoadedMaterial& m = material(text.substr(0, colon));
            checkRangeColumn(m.table, RangeKind::Csda, m.fileName);
            inputs.push_back({&m, toBase(thickness.value, *thickness.unit, m.densityGPerCm3)});
        }
        return inputs;
    }

    Report slab()
    {
        const std::vector<LayerInput> inputs = layerInputs();
        std::map<const LoadedMaterial*, PathLengthTable> tables;
        std::vector<Layer> layers;
        for (const LayerInput& input : inputs) {
            auto found = tables.try_emplace(input.material, input.material->table).first;
            layers.push_back({&found->second, input.thicknessGPerCm2});
        }
        const bool spread = m_options.energySpread.has_value();
        std::vector<const StragglingTable*> straggling;
        if (spread) {
            for (const LayerInput& input : inputs) {
                straggling.push_back(&stragglingOf(*input.material));
            }
        }
        const std::vector<Value> energies = values(0, 1, Quantity::Energy);
        const Unit& unit = unitOr(Quantity::Range);
        const std::string u(unit.symbol);
        std::vector<ReportColumn> columns{{"layer", "", false, true}, {"material", "", true},
                                          {"thickness", u},           {"energy_in", "MeV"},
                                          {"energy_out", "MeV"},      {"deposited", "MeV"},
                                          {"stop_depth", u}};
        if (spread) {
            columns.push_back({"energy_spread", "MeV"});
        }
        Report report = started(std::move(columns));
        for (const LayerInput& input : inputs) {
            report.texts.push_back(input.material->table.materialName());
        }
        report.reserveRows(energies.size() * layers.size());
        report.notes.emplace_back(spread ? kCsdaSpreadNote : kCsdaNote);
        if (spread) {
            report.notes.emplace_back(kEnergySpreadNote);
            addZOverANotes(report, inputs);
        }
        for (const Value& value : energies) {
            const double energy = toBase(value.quantity.value, *value.quantity.unit, 0);
            std::vector<LayerPassage> passages;
            try {
                passages = passLayers(energy, layers);
            } catch (const OutOfSpanError& error) {
                refuseValue(value, error.what());
            }
            const std::vector<double> spreads =
                spread
                    ? energySpreadsAfterLayers(passages, straggling, energySpreadMeV(value, energy))
                    : std::vector<double>();
            for (std::size_t i = 0; i < passages.size(); ++i) {
                const LayerPassage& p = passages[i];
                const double density = inputs[i].material->densityGPerCm3;
                report.cells.insert(
                    report.cells.end(),
                    {static_cast<double>(i + 1), static_cast<double>(i),
                     fromBase(inputs[i].thicknessGPerCm2, unit, density),
                     p.reached ? p.energyInMeV : kEmptyCell,
                     p.reached ? p.energyOutMeV : kEmptyCell,
                     p.reached ? p.depositedMeV : kEmptyCell,
                     p.stopped ? fromBase(p.stopDepthGPerCm2, unit, density) : kEmptyCell});
                if (spread) {
                    report.cells.push_back(spreads[i]);
                }
                if (p.stopped && energies.size() == 1) {
                    report.notes.push_back(
                        "the proton stops in layer " + std::to_string(i + 1) + " (" +
                        report.texts[i] + ") at a depth of " +
                        formatScientific(fromBase(p.stopDepthGPerCm2, unit, density)) + " " + u);
                }
            }
        }
        return report;
    }

    // Z/A and A of a material from its composition (material_nuclei.h); for a table of unknown
    // composition Z/A only as --z-over-a gives it, and then water's nuclear fluence loss.
    std::optional<MaterialNuclei> knownNuclei(const LoadedMaterial& m) const
    {
        return m.nuclei ? m.nuclei : materialNuclei(m.table.materialName(), m.source);
    }

    double zOverA(const LoadedMaterial& m) const
    {
        if (const std::optional<MaterialNuclei> nuclei = knownNuclei(m)) {
            return nuclei->zOverAMolPerG;
        }
        if (m_options.zOverA) {
            return *m_options.zOverA;
        }
        throw InputError(m.fileName.empty() ? m.table.materialName() : m.fileName, 0,
                         "the composition of " + m.table.materialName() +
                             " is not known, so neither is its Z/A; give it with --z-over-a "
                             "(electrons per unit mass in mol/g, e.g. 0.5551 for water)");
    }

    const StragglingTable& stragglingOf(const LoadedMaterial& m)
    {
        auto found = m_straggling.find(&m);
        if (found == m_straggling.end()) {
            found = m_straggling.try_emplace(&m, m.table, zOverA(m)).first;
        }
        return found->second;
    }

    void addZOverANotes(Report& report, const std::vector<LayerInput>& inputs) const
    {
        std::vector<const LoadedMaterial*> seen;
        for (const LayerInput& input : inputs) {
            if (std::find(seen.begin(), seen.end(), input.material) == seen.end()) {
                seen.push_back(input.material);
                report.notes.push_back(zOverANote(*input.material));
            }
        }
    }

    std::string zOverANote(const LoadedMaterial& m) const
    {
        return "Z/A of " + m.table.materialName() + ": " + shortestNumberText(zOverA(m)) +
               " mol/g" + (knownNuclei(m) ? " (from its composition)" : " (given with --z-over-a)");
    }

    // The beam's initial energy spread in MeV for a beam of energyMeV (--energy-spread).
    double energySpreadMeV(const Value& value, double energyMeV) const
    {
        if (!m_options.energySpread) {
            return 0;
        }
        double spread = 0;
        try {
            spread = parseEnergySpread(*m_options.energySpread, energyMeV);
        } catch (const QuantityError& error) {
            throw UsageError("--energy-spread: " + std::string(error.what()));
        }
        if (const auto problem = energySpreadProblem(spread, energyMeV)) {
            refuseValue(value, *problem);
        }
        return spread;
    }

    Report wet()
    {
        const std::vector<LayerInput> inputs = layerInputs();
        const LoadedMaterial& water = material(m_options.water.value_or("Water, Liquid"));
        checkRangeColumn(water.table, RangeKind::Csda, water.fileName);
        std::map<const LoadedMaterial*, PathLengthTable> paths;
        std::map<const LoadedMaterial*, WetMaterial> materials;
        const auto wetMaterial = [&](const LoadedMaterial& m) {
            const PathLengthTable& p = paths.try_emplace(&m, m.table).first->second;
            return &materials.try_emplace(&m, WetMaterial{&p, m.densityGPerCm3}).first->second;
        };
        std::vector<WetLayer> layers;
        for (const LayerInput& input : inputs) {
            layers.push_back({wetMaterial(*input.material), input.thicknessGPerCm2});
        }
        const WetMaterial& reference = *wetMaterial(water);
        const std::vector<Value> energies = values(0, 1, Quantity::Energy);
        // WETs are water thicknesses: in cm unless --unit says otherwise, lengths of water.
        const Unit& unit =
            m_options.unit != nullptr ? *m_options.unit : *findUnit(Quantity::Range, "cm");
        const std::string u(unit.symbol);
        const double rhoWater = water.densityGPerCm3;
        Report report = started({{"layer", "", false, true},
                                 {"material", "", true},
                                 {"thickness", u},
                                 {"energy_in", "MeV"},
                                 {"energy_out", "MeV"},
                                 {"wet", u},
                                 {"thin_layer_wet", u},
                                 {"relative_stopping_power", ""}});
        for (const LayerInput& input : inputs) {
            report.texts.push_back(input.material->table.materialName());
        }
        report.texts.emplace_back("WEPL (sum)");
        const auto sumText = static_cast<double>(report.texts.size() - 1);
        report.notes.emplace_back(kCsdaNote);
        report.notes.push_back(
            "water-equivalent thickness in " + water.table.materialName() +
            ": WET = (R_w(E_in) - R_w(E_out)) / rho_w, R the CSDA range as everywhere (the "
            "range column at the rows, shaped by 1/S between them); thin-layer WET = "
            "t (rho / rho_w) S(E_in) / S_w(E_in)");
        const auto waterLength = [&](double cm) { return fromBase(cm * rhoWater, unit, rhoWater); };
        for (const Value& value : energies) {
            const double energy = toBase(value.quantity.value, *value.quantity.unit, 0);
            WaterEquivalentPath path;
            try {
                path = waterEquivalent(energy, layers, reference);
            } catch (const OutOfSpanError& error) {
                refuseValue(value, error.what());
            }
            double thicknessCm = 0;
            double thicknessGPerCm2 = 0;
            double thin = 0;
            double lastOut = energy;
            for (std::size_t i = 0; i < path.layers.size(); ++i) {
                const LayerWaterEquivalent& l = path.layers[i];
                const LayerPassage& p = l.passage;
                const double density = inputs[i].material->densityGPerCm3;
                report.cells.insert(report.cells.end(),
                                    {static_cast<double>(i + 1), static_cast<double>(i),
                                     fromBase(inputs[i].thicknessGPerCm2, unit, density),
                                     p.reached ? p.energyInMeV : kEmptyCell,
                                     p.reached && !p.stopped ? p.energyOutMeV : kEmptyCell,
                                     p.reached ? waterLength(l.wetCm) : kEmptyCell,
                                     p.reached ? waterLength(l.thinLayerWetCm) : kEmptyCell,
                                     p.reached ? l.relativeStoppingPower : kEmptyCell});
                if (p.reached) {
                    thicknessCm += inputs[i].thicknessGPerCm2 / density;
                    thicknessGPerCm2 += inputs[i].thicknessGPerCm2;
                    thin += l.thinLayerWetCm;
                    lastOut = p.stopped ? kEmptyCell : p.energyOutMeV;
                }
                if (p.stopped && energies.size() == 1) {
                    report.notes.push_back("the proton stops in layer " + std::to_string(i + 1) +
                                           " (" + report.texts[i] +
                                           "): its WET is the water range it had left");
                }
            }
            report.cells.insert(
                report.cells.end(),
                {kEmptyCell, sumText,
                 // A length of mixed materials adds their lengths, else masses.
                 fromBase(unit.linear ? thicknessCm : thicknessGPerCm2, unit, 1), energy, lastOut,
                 waterLength(path.weplCm), waterLength(thin), kEmptyCell});
        }
        return report;
    }

    Report straggling()
    {
        const LoadedMaterial& m = commandMaterial();
        checkRangeColumn(m.table, RangeKind::Csda, m.fileName);
        const PathLengthTable ranges(m.table);
        const StragglingTable& table = stragglingOf(m);
        const std::vector<Value> energies =
            values(firstValue(), m_options.values.size(), Quantity::Energy);
        const Unit& unit = unitOr(Quantity::Range);
        const std::string u(unit.symbol);
        const double density = m.densityGPerCm3;
        Report report =
            started({{"energy", "MeV"}, {"csda_range", u}, {"sigma_r", u}, {"sigma_r_over_r", ""}});
        report.notes.emplace_back(kStragglingNote);
        report.notes.push_back(zOverANote(m));
        report.reserveRows(energies.size());
        for (const Value& value : energies) {
            const double energy = energyIn(value, m);
            const double range = ranges.rangeInSpan(RangeKind::Csda, energy);
            const double sigma = std::sqrt(table.rangeVariance(energy));
            report.cells.insert(report.cells.end(),
                                {energy, fromBase(range, unit, density),
                                 fromBase(sigma, unit, density), sigma / range});
        }
        return report;
    }

    Report bragg()
    {
        const LoadedMaterial& m = commandMaterial();
        checkRangeColumn(m.table, RangeKind::Csda, m.fileName);
        checkRangeColumn(m.table, RangeKind::Projected, m.fileName);
        const double density = m.densityGPerCm3;
        const Unit& unit =
            m_options.unit != nullptr ? *m_options.unit : *findUnit(Quantity::Range, "cm");
        QuantityText stepText{0.1, findUnit(Quantity::Range, "mm")};
        if (m_options.step) {
            try {
                stepText = parseQuantity(*m_options.step, Quantity::Range);
            } catch (const QuantityError& error) {
                throw UsageError("--step: " + std::string(error.what()));
            }
            if (!(stepText.value > 0)) {
                throw UsageError("--step '" + *m_options.step + "' must be above zero");
            }
        }
        const double step = toBase(stepText.value, *stepText.unit, density);
        const StragglingTable& table = stragglingOf(m);
        const std::optional<MaterialNuclei> nuclei = knownNuclei(m);
        const std::vector<Value> given = values(firstValue(), firstValue() + 1, Quantity::Energy);
        if (given.size() != 1) {
            throw UsageError("bragg takes one energy; standard input gave " +
                             std::to_string(given.size()));
        }
        const double energy = energyIn(given[0], m);
        if (!(energy > m.table.energy(1))) {
            refuseValue(given[0], "a beam at the table's first energy has no depth-dose curve");
        }
        const PathLengthTable ranges(m.table);
        const double depths = (ranges.rangeInSpan(RangeKind::Csda, energy) +
                               6 * std::sqrt(table.rangeVariance(energy))) /
                              step;
        if (depths > kMaxDepths) {
            throw UsageError("--step " + quantityText(stepText.value, *stepText.unit) +
                             " would give " + shortestNumberText(std::ceil(depths)) +
                             " depths; at most " + shortestNumberText(kMaxDepths) + " are written");
        }

        DepthDoseModel model;
        model.energySpreadMeV = energySpreadMeV(given[0], energy);
        model.fluenceLossCm2PerG = fluenceLossOf(nuclei);
        const DepthDoseCurve curve = computeDepthDose(ranges, table, energy, step, model);

        Report report = depthDoseReport(
            curve, model, {m.table.materialName(), density, m.fileName, m.sha256, m.source}, unit,
            fluenceLossSourceOf(nuclei), zOverANote(m));
        report.materials = m_provenance;
        return report;
    }

    Report table()
    {
        const LoadedMaterial& m = commandMaterial();
        Report report = tableReport(
            m.table,
            {m.table.materialName(), m.densityGPerCm3, m.fileName, m.sha256, m.source, m.computed},
            unitOr(Quantity::Stopping));
        report.materials = m_provenance;
        return report;
    }

    const CalcOptions& m_options;
    const CalcEnvironment& m_environment;
    MaterialSource m_source;
    std::map<std::string, std::unique_ptr<LoadedMaterial>> m_materials;
    std::unique_ptr<LoadedMaterial> m_computed;
    std::vector<Provenance> m_provenance;
    std::map<const LoadedMaterial*, StragglingTable> m_straggling;
};

CalcOutcome usageError(const std::string& message)
{
    return {2, {}, "vorn-calc: " + message + "\nTry 'vorn-calc --help'.\n"};
}

}  // namespace

std::string_view calcVersion()
{
    return VORN_VERSION;
}

CalcOutcome runCalc(const std::vector<std::string>& arguments, const CalcEnvironment& environment)
{
    CalcOptions options;
    try {
        options = parseCalcOptions(arguments);
    } catch (const UsageError& error) {
        return usageError(error.what());
    }
    if (options.help) {
        return {0, std::string(kUsage), {}};
    }
    if (options.version) {
        return {0, "vorn-calc " + std::string(calcVersion()) + "\n", {}};
    }
    Run run(options, environment);
    try {
        const Report report = run.report();
        return {0, formatReport(report, options.format, calcVersion()), run.warnings};
    } catch (const UsageError& error) {
        return usageError(error.what());
    } catch (const std::exception& error) {
        return {1, {}, run.warnings + "vorn-calc: " + error.what() + "\n"};
    }
}

}  // namespace vorn
