// The subcommands of vorn-calc: each reads and checks all of its input, then builds one report.
#include "cli/calc_command.h"

#include "calc/interpolation.h"
#include "calc/layer_stack.h"
#include "calc/range_table.h"
#include "calc/report.h"
#include "calc/units.h"
#include "calc/value_lines.h"
#include "cli/calc_options.h"
#include "cli/material_source.h"
#include "data/material_lookup.h"
#include "text/input_error.h"
#include "text/number_text.h"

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

Options may stand anywhere; -- ends them (for a value that begins with '-').
  --data DIR        the folder of material table files (default: vorn-data in the working
                    directory, beside the program, or in ../share/vorn relative to it)
  --unit U          the unit of stopping powers (stopping, table: MeV cm2/g, MeV/cm, MeV/mm,
                    keV/µm) or of ranges and thicknesses (range, energy, slab: g/cm2, mg/cm2, cm,
                    mm, µm, nm, m); lengths use the material's density. It sets the unit
                    of the output: a value without a unit is still MeV or g/cm2
  --format F        text (default, 4 significant digits), csv, tsv or json (every digit)
  --projected       energy: the range given is the projected range
  --help, --version

MATERIAL is a material's name or its file name, with or without extension, letter case
ignored, or a unique beginning of either.
ENERGY is a number with an optional unit: eV, keV, MeV, GeV (plain number: MeV).
RANGE and THICKNESS: g/cm2, mg/cm2, cm, mm, µm (or um), nm, m (plain number: g/cm2).
"150", "150 MeV", "150MeV", "2.5 mm" and "300um" are all read. A value "-" reads one value a
line from standard input (blank lines and lines starting with # are skipped).

Values are interpolated log-log between the table's rows and never beyond its first and last
rows. slab uses the continuous-slowing-down approximation: mean energies, no straggling.

Exit status: 0 success, 1 refused data (material, file or value), 2 usage error.
)";

constexpr std::string_view kStandardInput = "standard input";
constexpr std::string_view kCsdaNote =
    "continuous-slowing-down approximation (CSDA): mean energies, no straggling";

// One value to compute with: from an argument (line 0) or a line of standard input.
using Value = QuantityLine;

class Run {
public:
    Run(const CalcOptions& options, const CalcEnvironment& environment)
        : m_options(options), m_environment(environment)
    {
        m_source.dataFolder = options.dataFolder;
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

    const LoadedMaterial& material(const std::string& query)
    {
        auto found = m_materials.find(query);
        if (found == m_materials.end()) {
            auto loaded = std::make_unique<LoadedMaterial>(resolveMaterial(m_source, query));
            found = m_materials.emplace(query, std::move(loaded)).first;
            // One provenance per file, however many layers use it.
            for (const Provenance& p : m_provenance) {
                if (p.fileName == found->second->fileName && p.sha256 == found->second->sha256) {
                    return *found->second;
                }
            }
            const LoadedMaterial& m = *found->second;
            m_provenance.push_back(
                {m.table.materialName(), m.densityGPerCm3, m.fileName, m.sha256, m.source});
        }
        return *found->second;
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
        std::vector<MaterialCandidate> candidates = materialCandidates(dataFolderOf(m_source));
        Report report;
        report.interpolated = false;
        report.columns = {{"file", "", true}, {"name", "", true}, {"density", "g/cm3"}};
        for (const MaterialCandidate& candidate : candidates) {
            try {
                const MaterialHeader header = readMaterialHeader(candidate.path);
                const auto index = static_cast<double>(report.texts.size());
                report.texts.push_back(candidate.fileName);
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
        const LoadedMaterial& m = material(m_options.values[0]);
        const std::vector<Value> energies = values(1, m_options.values.size(), Quantity::Energy);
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
        const LoadedMaterial& m = material(m_options.values[0]);
        checkRangeColumn(m.table, RangeKind::Csda, m.fileName);
        checkRangeColumn(m.table, RangeKind::Projected, m.fileName);
        const RangeTable ranges(m.table);
        const std::vector<Value> energies = values(1, m_options.values.size(), Quantity::Energy);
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
        const LoadedMaterial& m = material(m_options.values[0]);
        const RangeKind kind = m_options.projected ? RangeKind::Projected : RangeKind::Csda;
        checkRangeColumn(m.table, kind, m.fileName);
        const RangeTable ranges(m.table);
        const std::vector<Value> given = values(1, m_options.values.size(), Quantity::Range);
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

    Report slab()
    {
        // Layers first: a misspelt layer is a usage error even when the energies come from
        // standard input.
        struct LayerSpec {
            const LoadedMaterial* material;
            double thicknessGPerCm2;
        };
        std::vector<LayerSpec> specs;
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
            specs.push_back({&m, toBase(thickness.value, *thickness.unit, m.densityGPerCm3)});
        }
        std::map<const LoadedMaterial*, RangeTable> tables;
        std::vector<Layer> layers;
        for (const LayerSpec& spec : specs) {
            auto found = tables.try_emplace(spec.material, spec.material->table).first;
            layers.push_back({&found->second, spec.thicknessGPerCm2});
        }
        const std::vector<Value> energies = values(0, 1, Quantity::Energy);
        const Unit& unit = unitOr(Quantity::Range);
        const std::string u(unit.symbol);
        Report report = started({{"layer", "", false, true},
                                 {"material", "", true},
                                 {"thickness", u},
                                 {"energy_in", "MeV"},
                                 {"energy_out", "MeV"},
                                 {"deposited", "MeV"},
                                 {"stop_depth", u}});
        for (const LayerSpec& spec : specs) {
            report.texts.push_back(spec.material->table.materialName());
        }
        report.reserveRows(energies.size() * layers.size());
        report.notes.emplace_back(kCsdaNote);
        for (const Value& value : energies) {
            const double energy = toBase(value.quantity.value, *value.quantity.unit, 0);
            std::vector<LayerPassage> passages;
            try {
                passages = passLayers(energy, layers);
            } catch (const OutOfSpanError& error) {
                refuseValue(value, error.what());
            }
            for (std::size_t i = 0; i < passages.size(); ++i) {
                const LayerPassage& p = passages[i];
                const double density = specs[i].material->densityGPerCm3;
                report.cells.insert(
                    report.cells.end(),
                    {static_cast<double>(i + 1), static_cast<double>(i),
                     fromBase(specs[i].thicknessGPerCm2, unit, density),
                     p.reached ? p.energyInMeV : kEmptyCell,
                     p.reached ? p.energyOutMeV : kEmptyCell,
                     p.reached ? p.depositedMeV : kEmptyCell,
                     p.stopped ? fromBase(p.stopDepthGPerCm2, unit, density) : kEmptyCell});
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

    Report table()
    {
        const LoadedMaterial& m = material(m_options.values[0]);
        Report report = tableReport(
            m.table, {m.table.materialName(), m.densityGPerCm3, m.fileName, m.sha256, m.source},
            unitOr(Quantity::Stopping));
        report.materials = m_provenance;
        return report;
    }

    const CalcOptions& m_options;
    const CalcEnvironment& m_environment;
    MaterialSource m_source;
    std::map<std::string, std::unique_ptr<LoadedMaterial>> m_materials;
    std::vector<Provenance> m_provenance;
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
