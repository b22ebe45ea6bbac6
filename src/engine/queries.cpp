// The queries: each reads and checks its values as they come, computes, and fills one report.
// Every refusal names the value it refuses, with the line of standard input it came from.
#include "engine/queries.h"

#include "calc/beam_through_stack.h"
#include "calc/depth_dose_report.h"
#include "calc/interpolation.h"
#include "calc/layer_stack.h"
#include "calc/path_length.h"
#include "calc/sobp.h"
#include "calc/straggling.h"
#include "calc/water_equivalent.h"
#include "data/material_library.h"
#include "text/input_error.h"
#include "text/number_text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <stdexcept>
#include <tuple>
#include <utility>

namespace vorn {

namespace {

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

// How the depth-dose report's note begins that warns of a fluence loss beyond the model.
constexpr std::string_view kFluenceLossWarningStart = "beta R0 = ";

// A refusal of a value: with the line of standard input it came from, if it did.
[[noreturn]] void refuseValue(const QuantityLine& value, const std::string& problem)
{
    if (value.line > 0) {
        throw InputError(std::string(kStandardInputLabel), value.line, problem);
    }
    throw Error(ErrorKind::Data, problem);
}

std::string valueText(const QuantityLine& value)
{
    return quantityText(value.quantity.value, *value.quantity.unit);
}

// A result that is not a finite number (a density so small that a length overflows) is
// refused, naming the value and the column, instead of written.
void requireFinite(double cell, const QuantityLine& value, std::string_view column,
                   std::string_view unit, double densityGPerCm3)
{
    if (!std::isfinite(cell)) {
        refuseValue(value, valueText(value) + ": " + std::string(column) +
                               (unit.empty() ? "" : " [" + std::string(unit) + "]") +
                               " is not a finite number; the material's density (" +
                               shortestNumberText(densityGPerCm3) +
                               " g/cm3) or the value is too far out");
    }
}

// One row of a report for one value, each cell checked by requireFinite.
class Row {
public:
    Row(Report& report, const QuantityLine& value) : m_report(report), m_value(value) {}

    Row& operator<<(double cell)
    {
        if (!std::isfinite(cell)) {
            const ReportColumn& column =
                m_report.columns[m_report.cells.size() % m_report.columns.size()];
            requireFinite(
                cell, m_value, column.name, column.unit,
                m_report.materials.empty() ? 0 : m_report.materials.back().densityGPerCm3);
        }
        m_report.cells.push_back(cell);
        return *this;
    }
    // A cell left empty: a layer the proton does not reach.
    Row& empty()
    {
        m_report.cells.push_back(kEmptyCell);
        return *this;
    }
    // A cell that is a value or, when there is none, empty.
    Row& maybe(bool has, double cell) { return has ? *this << cell : empty(); }

private:
    Report& m_report;
    const QuantityLine& m_value;
};

// The energy of the table's rows that value is: in MeV for a proton's table; per nucleon
// (MeV/u) for an ion's, a total energy divided by A.
double tableEnergyOf(const QuantityText& value, const MaterialTable& table)
{
    const double energy = toBase(value.value, *value.unit, 0);
    return value.unit->perNucleon ? energy : energy / table.projectile().massNumber;
}

bool isIon(const Material& m)
{
    return m.table.projectile().energyPerNucleon();
}

// The unit of the table's energies.
std::string_view energyUnitOf(const Material& m)
{
    return isIon(m) ? "MeV/u" : "MeV";
}

// The energy columns: the table's energy, and for an ion also its total energy.
std::vector<ReportColumn> energyColumns(const Material& m, std::string_view name = "energy")
{
    std::vector<ReportColumn> columns{{std::string(name), std::string(energyUnitOf(m))}};
    if (isIon(m)) {
        columns.push_back({std::string(name) + "_total", "MeV"});
    }
    return columns;
}

// "the proton", "the 12C ion": the particle in notes.
std::string particleText(const Material& m)
{
    return isIon(m) ? "the " + m.projectile.name + " ion" : "the proton";
}

// The value in the table's energies (MeV, or MeV/u for an ion), refused outside them.
double energyIn(const QuantityLine& value, const Material& material)
{
    const MaterialTable& table = material.table;
    const double energy = tableEnergyOf(value.quantity, table);
    if (!tableSpans(table, energy)) {
        refuseValue(value, outOfSpanMessage(valueText(value), "the table", table.materialName(),
                                            table.energy(1), table.energy(kTableRows),
                                            energyUnitOf(material)));
    }
    return energy;
}

// Depth-dose curves, their LET and spread-out peaks follow primary protons; an ion's curve would
// need its fragments, which nothing here computes.
void refuseIonCurve(const Material& m, std::string_view query)
{
    if (isIon(m)) {
        throw Error(ErrorKind::Data, std::string(query) + " for " + m.projectile.name +
                                         ": no nuclear fragmentation model for ions, so no "
                                         "depth-dose curve; only the proton's is computed");
    }
}

// The range and stopping questions, one value each: what a query's row and an array's element
// are computed with.

constexpr std::string_view rangeColumnName(RangeKind kind)
{
    return kind == RangeKind::Projected ? "projected_range" : "csda_range";
}

// A query's own path-length table where the material has none prepared. On the heap: the table
// is large, and a query of a material with one should not clear the room for another (an
// empty std::optional of it is zeroed whole, 19 KB, on every call).
using OwnPaths = std::unique_ptr<PathLengthTable>;

// The material's prepared path-length table, or one made in own.
const PathLengthTable& pathsOf(const Material& m, OwnPaths& own)
{
    if (m.ranges) {
        return *m.ranges;
    }
    own = std::make_unique<PathLengthTable>(m.table);
    return *own;
}

// The same, after the checks a range query makes where one is made.
const PathLengthTable& rangeTableOf(const Material& m, OwnPaths& own)
{
    if (!m.ranges) {
        checkRangeColumn(m.table, RangeKind::Csda, m.label());
        checkRangeColumn(m.table, RangeKind::Projected, m.label());
    }
    return pathsOf(m, own);
}

// The range of kind at energyMeV (in the table), in unit.
double rangeCell(const PathLengthTable& ranges, RangeKind kind, double energyMeV, const Unit& unit,
                 double densityGPerCm3)
{
    return fromBase(ranges.rangeInSpan(kind, energyMeV), unit, densityGPerCm3);
}

// The value in g/cm2, refused outside the table's ranges of kind.
double rangeIn(const QuantityLine& value, const Material& m, const PathLengthTable& ranges,
               RangeKind kind)
{
    const Unit& valueUnit = *value.quantity.unit;
    const double density = m.densityGPerCm3;
    const double range = toBase(value.quantity.value, valueUnit, density);
    if (!ranges.spansRange(kind, range)) {
        refuseValue(value, outOfSpanMessage(valueText(value), rangeKindText(kind), m.name(),
                                            fromBase(ranges.firstRange(kind), valueUnit, density),
                                            fromBase(ranges.lastRange(kind), valueUnit, density),
                                            valueUnit.symbol));
    }
    return range;
}

// The array queries work through their values a block at a time: each step (the unit, the
// span check, the lookup, the unit of the result, its check) runs over the block, with
// nothing between the values of a step but arithmetic.
constexpr std::size_t kArrayBlockValues = 512;

void requireSameLength(std::span<const double> values, std::span<double> out)
{
    if (out.size() != values.size()) {
        throw std::invalid_argument("an array query's output must be as long as its values");
    }
}

// A value of an array as a query's refusals name it.
QuantityLine arrayValue(double value, const Unit& unit)
{
    return QuantityLine{QuantityText{value, &unit}, 0};
}

// Energies (in unit) in the table's energies, as energyIn takes them (tableEnergyOf): the values
// themselves in MeV for a table of one nucleon, else converted into buffer.
std::span<const double> inTableEnergies(std::span<const double> values, const Unit& unit,
                                        const MaterialTable& table, double* buffer)
{
    if (&unit == &baseUnit(Quantity::Energy) && table.projectile().massNumber == 1) {
        return values;
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        buffer[i] = tableEnergyOf(QuantityText{values[i], &unit}, table);
    }
    return {buffer, values.size()};
}

// Ranges (in unit) in g/cm2, as rangeIn takes them: the values themselves in g/cm2, else
// converted into buffer.
std::span<const double> inGPerCm2(std::span<const double> values, const Unit& unit,
                                  double densityGPerCm3, double* buffer)
{
    if (&unit == &baseUnit(Quantity::Range)) {
        return values;
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        buffer[i] = toBase(values[i], unit, densityGPerCm3);
    }
    return {buffer, values.size()};
}

// The results of a block (in the base unit) in unit, where it is another.
void fromBaseUnit(std::span<double> cells, const Unit& unit, double densityGPerCm3)
{
    if (&unit == &baseUnit(unit.quantity)) {
        return;
    }
    for (double& cell : cells) {
        cell = fromBase(cell, unit, densityGPerCm3);
    }
}

// How many of the first values lie within low to high: the values before the first one the
// query refuses. One pass without jumps for the common block, where all do.
std::size_t countWithin(std::span<const double> values, double low, double high)
{
    bool all = true;
    for (const double value : values) {
        all &= (value >= low) & (value <= high);
    }
    if (all) {
        return values.size();
    }
    std::size_t i = 0;
    while (values[i] >= low && values[i] <= high) {
        ++i;
    }
    return i;
}

// Refuses the first cell that is not a finite number, as a query's row would.
void requireFiniteCells(std::span<const double> cells, std::span<const double> values,
                        const Unit& valueUnit, std::string_view column, std::string_view unit,
                        double densityGPerCm3)
{
    const auto notFinite =
        std::find_if(cells.begin(), cells.end(), [](double cell) { return !std::isfinite(cell); });
    if (notFinite != cells.end()) {
        const auto i = static_cast<std::size_t>(notFinite - cells.begin());
        requireFinite(*notFinite, arrayValue(values[i], valueUnit), column, unit, densityGPerCm3);
    }
}

// Each block of values through answer(converted, given, out): converted holds the given
// values as the lookup takes them, convert(given, buffer), and only those before the first
// one outside low to high, which is then refused by refuse(value).
template <typename Convert, typename Answer, typename Refuse>
void eachBlock(std::span<const double> values, const Unit& valueUnit, const Convert& convert,
               double low, double high, std::span<double> out, const Answer& answer,
               const Refuse& refuse)
{
    requireSameLength(values, out);
    std::array<double, kArrayBlockValues> buffer;  // scratch, written before it is read
    for (std::size_t first = 0; first < values.size(); first += kArrayBlockValues) {
        const std::size_t count = std::min(kArrayBlockValues, values.size() - first);
        const std::span<const double> given = values.subspan(first, count);
        const std::span<const double> base = convert(given, buffer.data());
        const std::size_t within = countWithin(base, low, high);
        answer(base.first(within), given.first(within), out.subspan(first, within));
        if (within < count) {
            refuse(arrayValue(given[within], valueUnit));
            throw std::logic_error("an array query did not refuse a value outside its span");
        }
    }
}

// A beam at the table's first energy has no depth-dose curve: said with the table's span.
[[noreturn]] void refuseFirstEnergy(const QuantityLine& value, const Material& material)
{
    const MaterialTable& table = material.table;
    refuseValue(value, valueText(value) +
                           ": a depth-dose curve needs a beam above the table's first energy; "
                           "the table of " +
                           table.materialName() + " runs from " +
                           shortestNumberText(table.energy(1)) + " to " +
                           shortestNumberText(table.energy(kTableRows)) + " MeV");
}

// The provenance of each material once, however many layers use it.
std::vector<Provenance> provenanceOf(const std::vector<const Material*>& materials)
{
    std::vector<Provenance> result;
    std::vector<const Material*> seen;
    for (const Material* m : materials) {
        const bool same = std::any_of(seen.begin(), seen.end(), [&](const Material* s) {
            return s == m || (!m->fileName.empty() && s->fileName == m->fileName &&
                              s->sha256 == m->sha256 && s->densityGPerCm3 == m->densityGPerCm3);
        });
        if (!same) {
            seen.push_back(m);
            result.push_back(m->provenance());
        }
    }
    return result;
}

Report started(std::vector<const Material*> materials, std::vector<ReportColumn> columns)
{
    Report report;
    report.materials = provenanceOf(materials);
    report.columns = std::move(columns);
    if (!materials.empty()) {
        if (const std::optional<std::string> note = projectileNote(materials.front()->projectile)) {
            report.notes.push_back(*note);
        }
    }
    return report;
}

// The columns one after the other.
std::vector<ReportColumn> joined(std::vector<ReportColumn> first,
                                 const std::vector<ReportColumn>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// The energy cells of a row: the table's energy, and an ion's total.
void energyCells(Row& row, const Material& m, double energy)
{
    row << energy;
    if (isIon(m)) {
        row << energy * m.projectile.massNumber;
    }
}

// The layers of slab and wet are for one projectile, the first layer's; a layer of another
// (a table of the data folder for another ion) is refused.
void requireOneProjectile(const std::vector<const Material*>& materials)
{
    for (const Material* m : materials) {
        requireProjectile(m->table, materials.front()->projectile, m->label());
    }
}

StragglingModel stragglingModelOf(const Material& m)
{
    StragglingModel model;
    model.projectile = m.projectile;
    return model;
}

const Unit& unitOr(const QueryOptions& options, Quantity quantity)
{
    return options.unit != nullptr ? *options.unit : baseUnit(quantity);
}

// Water thicknesses and depths are in cm unless the query is told otherwise.
const Unit& lengthUnitOr(const QueryOptions& options)
{
    return options.unit != nullptr ? *options.unit : *findUnit(Quantity::Range, "cm");
}

double zOverA(const Material& m, const QueryOptions& options)
{
    if (const std::optional<MaterialNuclei> nuclei = knownNuclei(m)) {
        return nuclei->zOverAMolPerG;
    }
    if (options.zOverAMolPerG) {
        return *options.zOverAMolPerG;
    }
    throw InputError(m.label(), 0,
                     "the composition of " + m.name() +
                         " is not known, so neither is its Z/A; give it with --z-over-a "
                         "(electrons per unit mass in mol/g, e.g. 0.5551 for water)");
}

std::string zOverANote(const Material& m, const QueryOptions& options)
{
    const bool known = knownNuclei(m).has_value();
    std::string note = "Z/A of " + m.name() + ": " + shortestNumberText(zOverA(m, options)) +
                       " mol/g" + (known ? " (from its composition" : " (given with --z-over-a");
    // A value given for a material whose composition is known is not used: said, since the
    // straggling and the curve would otherwise look as if they followed it.
    if (known && options.zOverAMolPerG) {
        note += "; --z-over-a " + shortestNumberText(*options.zOverAMolPerG) +
                " is for materials whose composition is not known, and is not used for it";
    }
    return note + ")";
}

// The beam's initial energy spread in MeV for a beam of energyMeV.
double energySpreadMeV(const QueryOptions& options, const QuantityLine& value, double energyMeV)
{
    if (!options.energySpread) {
        return 0;
    }
    double spread = 0;
    try {
        spread = parseEnergySpread(*options.energySpread, energyMeV);
    } catch (const QuantityError& error) {
        throw Error(ErrorKind::Usage, "energy spread " + std::string(error.what()));
    }
    if (const std::optional<std::string> problem = energySpreadProblem(spread, energyMeV)) {
        refuseValue(value, *problem);
    }
    return spread;
}

// The layers' thicknesses in g/cm2, each converted with its own material's density.
std::vector<double> thicknessesOf(const std::vector<QueryLayer>& layers)
{
    std::vector<double> result;
    for (const QueryLayer& layer : layers) {
        checkRangeColumn(layer.material->table, RangeKind::Csda, layer.material->label());
        result.push_back(
            toBase(layer.thickness.value, *layer.thickness.unit, layer.material->densityGPerCm3));
    }
    return result;
}

std::vector<const Material*> materialsOf(const std::vector<QueryLayer>& layers)
{
    std::vector<const Material*> materials;
    for (const QueryLayer& layer : layers) {
        materials.push_back(layer.material);
    }
    return materials;
}

}  // namespace

void ValueBatch::add(QuantityText value)
{
    m_items.push_back({value, nullptr});
}

void ValueBatch::addStream(QuantityLineReader& reader)
{
    m_items.push_back({std::nullopt, &reader});
}

std::optional<QuantityLine> ValueBatch::next()
{
    while (m_next < m_items.size()) {
        const Item& item = m_items[m_next];
        if (item.value) {
            ++m_next;
            return QuantityLine{*item.value, 0};
        }
        if (std::optional<QuantityLine> line = item.stream->next()) {
            return line;
        }
        ++m_next;
    }
    return std::nullopt;
}

std::optional<MaterialNuclei> knownNuclei(const Material& material)
{
    return material.nuclei ? material.nuclei
                           : materialNuclei(material.table.materialName(), material.source);
}

Report materialsQuery(const MaterialSearch& search, std::vector<std::string>& warnings)
{
    // Every folder of the search path, as the windows list them: a namesake of a bundled table
    // is marked with its folder.
    const MaterialLibrary library = libraryOf(search);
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
            report.cells.insert({index, index + 1, header.density});
        } catch (const MaterialFileError& error) {
            warnings.push_back("not listed: " + std::string(error.what()));
        }
    }
    return report;
}

Report stoppingQuery(const Material& m, ValueBatch& energies, const QueryOptions& options)
{
    const Unit& unit = unitOr(options, Quantity::Stopping);
    const std::string u(unit.symbol);
    Report report =
        started({&m}, joined(energyColumns(m), {{"electronic", u}, {"nuclear", u}, {"total", u}}));
    while (const std::optional<QuantityLine> value = energies.next()) {
        const double energy = energyIn(*value, m);
        const std::array<double, 3> s = interpolateStopping(m.table, energy);
        Row row(report, *value);
        energyCells(row, m, energy);
        for (const double stopping : s) {
            row << fromBase(stopping, unit, m.densityGPerCm3);
        }
    }
    return report;
}

Report rangeQuery(const Material& m, ValueBatch& energies, const QueryOptions& options)
{
    OwnPaths own;
    const PathLengthTable& ranges = rangeTableOf(m, own);
    const Unit& unit = unitOr(options, Quantity::Range);
    const std::string u(unit.symbol);
    Report report = started(
        {&m}, joined(energyColumns(m), {{std::string(rangeColumnName(RangeKind::Csda)), u},
                                        {std::string(rangeColumnName(RangeKind::Projected)), u}}));
    const double density = m.densityGPerCm3;
    while (const std::optional<QuantityLine> value = energies.next()) {
        const double energy = energyIn(*value, m);
        Row row(report, *value);
        energyCells(row, m, energy);
        row << rangeCell(ranges, RangeKind::Csda, energy, unit, density)
            << rangeCell(ranges, RangeKind::Projected, energy, unit, density);
    }
    return report;
}

Report energyQuery(const Material& m, ValueBatch& given, const QueryOptions& options)
{
    const RangeKind kind = options.rangeKind;
    checkRangeColumn(m.table, kind, m.label());
    OwnPaths own;
    const PathLengthTable& ranges = pathsOf(m, own);
    const Unit& unit = unitOr(options, Quantity::Range);
    const double density = m.densityGPerCm3;
    Report report = started(
        {&m},
        joined({{std::string(rangeColumnName(kind)), std::string(unit.symbol)}}, energyColumns(m)));
    while (const std::optional<QuantityLine> value = given.next()) {
        const double range = rangeIn(*value, m, ranges, kind);
        Row row(report, *value);
        row << fromBase(range, unit, density);
        energyCells(row, m, ranges.energyInSpan(kind, range));
    }
    return report;
}

void stoppingsOf(const Material& m, std::span<const double> values, const Unit& valueUnit,
                 StoppingKind kind, const QueryOptions& options, std::span<double> out)
{
    static constexpr std::array<std::string_view, 3> kColumns{"electronic", "nuclear", "total"};
    const std::string_view column = kColumns[static_cast<std::size_t>(kind) - 1];
    const Unit& unit = unitOr(options, Quantity::Stopping);
    const double density = m.densityGPerCm3;
    // energyIn's span, tableSpans.
    const double low = m.table.energy(1);
    const double high = m.table.energy(kTableRows);
    const auto energiesOfTable = [&](std::span<const double> given, double* buffer) {
        return inTableEnergies(given, valueUnit, m.table, buffer);
    };
    eachBlock(
        values, valueUnit, energiesOfTable, low, high, out,
        [&](std::span<const double> energies, std::span<const double> given,
            std::span<double> cells) {
            interpolateStoppings(m.table, kind, energies, cells);
            fromBaseUnit(cells, unit, density);
            requireFiniteCells(cells, given, valueUnit, column, unit.symbol, density);
        },
        [&](const QuantityLine& value) { energyIn(value, m); });
}

void rangesOf(const Material& m, std::span<const double> values, const Unit& valueUnit,
              RangeKind kind, const QueryOptions& options, std::span<double> out)
{
    OwnPaths own;
    const PathLengthTable& ranges = rangeTableOf(m, own);
    const Unit& unit = unitOr(options, Quantity::Range);
    const double density = m.densityGPerCm3;
    const double low = m.table.energy(1);
    const double high = m.table.energy(kTableRows);
    const auto energiesOfTable = [&](std::span<const double> given, double* buffer) {
        return inTableEnergies(given, valueUnit, m.table, buffer);
    };
    eachBlock(
        values, valueUnit, energiesOfTable, low, high, out,
        [&](std::span<const double> energies, std::span<const double> given,
            std::span<double> cells) {
            ranges.rangesInSpan(kind, energies, cells);
            fromBaseUnit(cells, unit, density);
            requireFiniteCells(cells, given, valueUnit, rangeColumnName(kind), unit.symbol,
                               density);
        },
        [&](const QuantityLine& value) { energyIn(value, m); });
}

void energiesOf(const Material& m, std::span<const double> values, const Unit& valueUnit,
                const QueryOptions& options, std::span<double> out)
{
    const RangeKind kind = options.rangeKind;
    checkRangeColumn(m.table, kind, m.label());
    OwnPaths own;
    const PathLengthTable& ranges = pathsOf(m, own);
    const auto gPerCm2 = [&](std::span<const double> given, double* buffer) {
        return inGPerCm2(given, valueUnit, m.densityGPerCm3, buffer);
    };
    // rangeIn's span, spansRange.
    eachBlock(
        values, valueUnit, gPerCm2, ranges.firstRange(kind), ranges.lastRange(kind), out,
        [&](std::span<const double> rangesGPerCm2, std::span<const double>,
            std::span<double> cells) { ranges.energiesInSpan(kind, rangesGPerCm2, cells); },
        [&](const QuantityLine& value) { rangeIn(value, m, ranges, kind); });
}

Report slabQuery(const std::vector<QueryLayer>& inputs, ValueBatch& energies,
                 const QueryOptions& options)
{
    requireOneProjectile(materialsOf(inputs));
    const Material& first = *inputs.front().material;
    const double nucleons = first.projectile.massNumber;
    const std::vector<double> thicknesses = thicknessesOf(inputs);
    std::map<const Material*, PathLengthTable> tables;
    std::vector<Layer> layers;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const Material* m = inputs[i].material;
        auto found = tables.try_emplace(m, m->table).first;
        layers.push_back({&found->second, thicknesses[i]});
    }
    const bool spread = options.energySpread.has_value();
    std::map<const Material*, StragglingTable> stragglingTables;
    std::vector<const StragglingTable*> straggling;
    if (spread) {
        for (const QueryLayer& input : inputs) {
            const Material* m = input.material;
            auto found = stragglingTables.find(m);
            if (found == stragglingTables.end()) {
                found = stragglingTables
                            .try_emplace(m, m->table, zOverA(*m, options), stragglingModelOf(*m))
                            .first;
            }
            straggling.push_back(&found->second);
        }
    }
    const Unit& unit = unitOr(options, Quantity::Range);
    const std::string u(unit.symbol);
    const std::string e(energyUnitOf(first));
    // What a layer takes of an ion is its whole energy: A times the change per nucleon.
    std::vector<ReportColumn> columns{
        {"layer", "", false, true}, {"material", "", true}, {"thickness", u}, {"energy_in", e},
        {"energy_out", e},          {"deposited", "MeV"},   {"stop_depth", u}};
    if (spread) {
        columns.push_back({"energy_spread", "MeV"});
    }
    Report report = started(materialsOf(inputs), std::move(columns));
    for (const QueryLayer& input : inputs) {
        report.texts.push_back(input.material->name());
    }
    report.notes.emplace_back(spread ? kCsdaSpreadNote : kCsdaNote);
    if (spread) {
        report.notes.emplace_back(kEnergySpreadNote);
        std::vector<const Material*> seen;
        for (const QueryLayer& input : inputs) {
            if (std::find(seen.begin(), seen.end(), input.material) == seen.end()) {
                seen.push_back(input.material);
                report.notes.push_back(zOverANote(*input.material, options));
            }
        }
    }
    // Where the proton stops is said only for a single energy: a batch has it in its rows.
    std::vector<std::string> stops;
    std::size_t count = 0;
    while (const std::optional<QuantityLine> value = energies.next()) {
        ++count;
        const double energy = tableEnergyOf(value->quantity, first.table);
        std::vector<LayerPassage> passages;
        try {
            passages = passLayers(energy, layers);
        } catch (const OutOfSpanError& error) {
            refuseValue(*value, error.what());
        }
        const std::vector<double> spreads =
            spread ? energySpreadsAfterLayers(passages, straggling,
                                              energySpreadMeV(options, *value, energy * nucleons))
                   : std::vector<double>();
        for (std::size_t i = 0; i < passages.size(); ++i) {
            const LayerPassage& p = passages[i];
            const double density = inputs[i].material->densityGPerCm3;
            Row row(report, *value);
            row << static_cast<double>(i + 1) << static_cast<double>(i)
                << fromBase(thicknesses[i], unit, density);
            row.maybe(p.reached, p.energyInMeV)
                .maybe(p.reached, p.energyOutMeV)
                .maybe(p.reached, p.depositedMeV * nucleons)
                .maybe(p.stopped, fromBase(p.stopDepthGPerCm2, unit, density));
            if (spread) {
                // NaN: the layer stops the proton or is not reached.
                row.maybe(!std::isnan(spreads[i]), spreads[i]);
            }
            if (p.stopped && count == 1) {
                stops.push_back(particleText(first) + " stops in layer " + std::to_string(i + 1) +
                                " (" + report.texts[i] + ") at a depth of " +
                                formatScientific(fromBase(p.stopDepthGPerCm2, unit, density)) +
                                " " + u);
            }
        }
    }
    if (count == 1) {
        report.notes.insert(report.notes.end(), stops.begin(), stops.end());
    }
    return report;
}

Report wetQuery(const std::vector<QueryLayer>& inputs, const Material& water, ValueBatch& energies,
                const QueryOptions& options)
{
    std::vector<const Material*> all = materialsOf(inputs);
    all.push_back(&water);
    requireOneProjectile(all);
    const Material& first = *inputs.front().material;
    const std::vector<double> thicknesses = thicknessesOf(inputs);
    checkRangeColumn(water.table, RangeKind::Csda, water.label());
    std::map<const Material*, PathLengthTable> paths;
    std::map<const Material*, WetMaterial> materials;
    const auto wetMaterial = [&](const Material& m) {
        const PathLengthTable& p = paths.try_emplace(&m, m.table).first->second;
        return &materials.try_emplace(&m, WetMaterial{&p, m.densityGPerCm3}).first->second;
    };
    std::vector<WetLayer> layers;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        layers.push_back({wetMaterial(*inputs[i].material), thicknesses[i]});
    }
    const WetMaterial& reference = *wetMaterial(water);
    const Unit& unit = lengthUnitOr(options);
    const std::string u(unit.symbol);
    const double rhoWater = water.densityGPerCm3;
    std::vector<const Material*> used = materialsOf(inputs);
    used.push_back(&water);
    const std::string e(energyUnitOf(first));
    Report report = started(used, {{"layer", "", false, true},
                                   {"material", "", true},
                                   {"thickness", u},
                                   {"energy_in", e},
                                   {"energy_out", e},
                                   {"wet", u},
                                   {"thin_layer_wet", u},
                                   {"relative_stopping_power", ""}});
    for (const QueryLayer& input : inputs) {
        report.texts.push_back(input.material->name());
    }
    report.texts.emplace_back("WEPL (sum)");
    const auto sumText = static_cast<double>(report.texts.size() - 1);
    report.notes.emplace_back(kCsdaNote);
    report.notes.push_back(
        "water-equivalent thickness in " + water.name() +
        ": WET = (R_w(E_in) - R_w(E_out)) / rho_w, R the CSDA range as everywhere (the "
        "range column at the rows, shaped by 1/S between them); thin-layer WET = "
        "t (rho / rho_w) S(E_in) / S_w(E_in)");
    const auto waterLength = [&](double cm) { return fromBase(cm * rhoWater, unit, rhoWater); };
    std::vector<std::string> stops;
    std::size_t count = 0;
    while (const std::optional<QuantityLine> value = energies.next()) {
        ++count;
        const double energy = tableEnergyOf(value->quantity, first.table);
        WaterEquivalentPath path;
        try {
            path = waterEquivalent(energy, layers, reference);
        } catch (const OutOfSpanError& error) {
            refuseValue(*value, error.what());
        }
        double thicknessCm = 0;
        double thicknessGPerCm2 = 0;
        double thin = 0;
        double lastOut = energy;
        bool lastStopped = false;
        for (std::size_t i = 0; i < path.layers.size(); ++i) {
            const LayerWaterEquivalent& l = path.layers[i];
            const LayerPassage& p = l.passage;
            const double density = inputs[i].material->densityGPerCm3;
            Row row(report, *value);
            row << static_cast<double>(i + 1) << static_cast<double>(i)
                << fromBase(thicknesses[i], unit, density);
            row.maybe(p.reached, p.energyInMeV)
                .maybe(p.reached && !p.stopped, p.energyOutMeV)
                .maybe(p.reached, waterLength(l.wetCm))
                .maybe(p.reached, waterLength(l.thinLayerWetCm))
                .maybe(p.reached, l.relativeStoppingPower);
            if (p.reached) {
                thicknessCm += thicknesses[i] / density;
                thicknessGPerCm2 += thicknesses[i];
                thin += l.thinLayerWetCm;
                lastOut = p.energyOutMeV;
                lastStopped = p.stopped;
            }
            if (p.stopped && count == 1) {
                stops.push_back(particleText(first) + " stops in layer " + std::to_string(i + 1) +
                                " (" + report.texts[i] +
                                "): its WET is the water range it had left");
            }
        }
        Row row(report, *value);
        // A length of mixed materials adds their lengths, else masses.
        row.empty() << sumText << fromBase(unit.linear ? thicknessCm : thicknessGPerCm2, unit, 1)
                    << energy;
        row.maybe(!lastStopped, lastOut) << waterLength(path.weplCm) << waterLength(thin);
        row.empty();
    }
    if (count == 1) {
        report.notes.insert(report.notes.end(), stops.begin(), stops.end());
    }
    return report;
}

Report stragglingQuery(const Material& m, ValueBatch& energies, const QueryOptions& options)
{
    checkRangeColumn(m.table, RangeKind::Csda, m.label());
    const PathLengthTable ranges(m.table);
    const StragglingTable table(m.table, zOverA(m, options), stragglingModelOf(m));
    const Unit& unit = unitOr(options, Quantity::Range);
    const std::string u(unit.symbol);
    const double density = m.densityGPerCm3;
    Report report = started(
        {&m},
        joined(energyColumns(m), {{"csda_range", u}, {"sigma_r", u}, {"sigma_r_over_r", ""}}));
    report.notes.emplace_back(kStragglingNote);
    if (isIon(m)) {
        const int z = m.projectile.chargeNumber;
        report.notes.push_back("the rate of " + m.projectile.name +
                               " is z^2 = " + std::to_string(z * z) +
                               " times the proton's at the same speed, beta from the ion's own "
                               "mass and whole kinetic energy");
    }
    report.notes.push_back(zOverANote(m, options));
    while (const std::optional<QuantityLine> value = energies.next()) {
        const double energy = energyIn(*value, m);
        const double range = ranges.rangeInSpan(RangeKind::Csda, energy);
        const double sigma = std::sqrt(table.rangeVariance(energy));
        Row row(report, *value);
        energyCells(row, m, energy);
        row << fromBase(range, unit, density) << fromBase(sigma, unit, density) << sigma / range;
    }
    return report;
}

namespace {

// The depth step of a curve of curveGPerCm2 in m: the one given, or 0.1 mm, or where that
// gives too many depths (a gas) the finest of 1, 2 or 5 times a power of ten that does not,
// with a note saying so. Refuses (usage) a step that gives too many depths.
struct DepthStep {
    double gPerCm2 = 0;
    std::optional<std::string> note;
};

DepthStep depthStepOf(const Material& m, const QueryOptions& options, double curveGPerCm2)
{
    const double density = m.densityGPerCm3;
    QuantityText stepText = options.depthStep.value_or(
        QuantityText{kDefaultDepthStepMm, findUnit(Quantity::Range, "mm")});
    if (!(stepText.value > 0)) {
        throw Error(ErrorKind::Usage, "--step '" + quantityText(stepText.value, *stepText.unit) +
                                          "' must be above zero");
    }
    const auto depthsAt = [&](const QuantityText& s) {
        return curveGPerCm2 / toBase(s.value, *s.unit, density);
    };
    DepthStep step;
    if (!options.depthStep && !(depthsAt(stepText) <= kMaxDepths)) {
        // The default step is not a wish: in a gas the curve is metres long, and takes the
        // finest step of 1, 2 or 5 times a power of ten that keeps it within the bound.
        // 0.2, 0.5, 1, 2, 5, 10 ... mm; a curve too long for any of them is refused below.
        for (double decade = kDefaultDepthStepMm;
             decade < 1e30 && !(depthsAt(stepText) <= kMaxDepths); decade *= 10) {
            for (const double factor : {2.0, 5.0, 10.0}) {
                stepText.value = decade * factor;
                if (depthsAt(stepText) <= kMaxDepths) {
                    break;
                }
            }
        }
        step.note = "depth step " + quantityText(stepText.value, *stepText.unit) + " instead of " +
                    quantityText(kDefaultDepthStepMm, *stepText.unit) +
                    ": the finest of 1, 2 or 5 times a power of ten that gives the curve at most " +
                    shortestNumberText(kMaxDepths) + " depths";
    } else if (!options.depthStep && curveGPerCm2 > 0 && depthsAt(stepText) < kMinDepths) {
        // Nor is it one for a short curve, which it would write in a handful of rows that
        // miss the peak: 0.05, 0.02, 0.01, 0.005 ... mm, the coarsest that gives the curve
        // kMinDepths. Each is a small integer over a power of ten, so that it reads as typed.
        for (int power = 2; power < 300 && depthsAt(stepText) < kMinDepths; ++power) {
            for (const double factor : {5.0, 2.0, 1.0}) {
                stepText.value = factor / std::pow(10.0, power);
                if (depthsAt(stepText) >= kMinDepths) {
                    break;
                }
            }
        }
        step.note = "depth step " + quantityText(stepText.value, *stepText.unit) + " instead of " +
                    quantityText(kDefaultDepthStepMm, *stepText.unit) +
                    ": the coarsest of 1, 2 or 5 times a power of ten that gives the curve at "
                    "least " +
                    shortestNumberText(kMinDepths) + " depths";
    }
    step.gPerCm2 = toBase(stepText.value, *stepText.unit, density);
    const double depths = depthsAt(stepText);
    if (!(depths <= kMaxDepths)) {
        throw Error(ErrorKind::Usage,
                    "--step " + quantityText(stepText.value, *stepText.unit) + " would give " +
                        (std::isfinite(depths) ? shortestNumberText(std::ceil(depths))
                                               : std::string("too many")) +
                        " depths; at most " + shortestNumberText(kMaxDepths) + " are written");
    }
    return step;
}

// The length of the curve of energyMeV: R0 and six sigma of straggling.
double curveLength(const PathLengthTable& ranges, const StragglingTable& table, double energyMeV)
{
    return ranges.rangeInSpan(RangeKind::Csda, energyMeV) +
           6 * std::sqrt(table.rangeVariance(energyMeV));
}

// --energy-spread as given, a percentage kept as such.
EnergySpread spreadForm(const QueryOptions& options)
{
    if (!options.energySpread) {
        return {};
    }
    EnergySpread spread;
    try {
        spread = readEnergySpread(*options.energySpread);
    } catch (const QuantityError& error) {
        throw Error(ErrorKind::Usage, "energy spread " + std::string(error.what()));
    }
    // A percentage beyond the model's bound is so at any energy: said before a search or a
    // set of peaks would name some energy it reached.
    if (const std::optional<std::string> problem = energySpreadProblem(spread)) {
        throw Error(ErrorKind::Data, *problem);
    }
    return spread;
}

// The core's refusals of what the model cannot answer, as refusals of the data.
template <typename F>
auto answered(F&& compute) -> decltype(compute())
{
    try {
        return compute();
    } catch (const OutOfSpanError& error) {
        throw Error(ErrorKind::Data, error.what());
    } catch (const std::invalid_argument& error) {
        throw Error(ErrorKind::Data, error.what());
    }
}

const char* levelOption(DistalLevel level)
{
    return level == DistalLevel::R90 ? "--r90" : "--r80";
}

// answered, the refusal led by the values as they were typed: the core's searches speak in
// g/cm2, which for anything but water is not the length the user gave.
template <typename F>
auto answeredFor(const std::string& given, F&& compute) -> decltype(compute())
{
    try {
        return compute();
    } catch (const OutOfSpanError& error) {
        throw Error(ErrorKind::Data, given + ": " + error.what());
    } catch (const std::invalid_argument& error) {
        throw Error(ErrorKind::Data, given + ": " + error.what());
    }
}

// The LET at the curve's peak and R80, added to its figures.
void addLetFiguresOf(Report& report, const Material& m, const PathLengthTable& ranges,
                     const DepthDoseCurve& curve, const DepthDoseModel& model)
{
    DepthDoseCurve atFigures = curve;
    atFigures.depthGPerCm2 = letFigureDepths(curve);
    atFigures.doseMeVCm2PerG.clear();
    addLetFigures(report, computeLet(m.table, ranges, atFigures, m.densityGPerCm3, model));
}

}  // namespace

BraggAnswer braggQuery(const Material& m, const QuantityLine& given, const QueryOptions& options)
{
    return braggQuery(m, std::optional<QuantityLine>(given), BraggBeam{}, options);
}

BraggAnswer braggQuery(const Material& m, const std::optional<QuantityLine>& given,
                       const BraggBeam& beam, const QueryOptions& options)
{
    refuseIonCurve(m, beam.let ? "bragg --let" : "bragg");
    for (const QueryLayer& layer : beam.through) {
        refuseIonCurve(*layer.material, "bragg --through");
    }
    const bool search = beam.distalDepth.has_value();
    if (search && given) {
        throw Error(ErrorKind::Usage, std::string("bragg takes an energy or ") +
                                          levelOption(beam.level) + " DEPTH, not both");
    }
    if (!search && !given) {
        throw Error(ErrorKind::Usage, "bragg takes one energy, or --r80 or --r90 DEPTH");
    }
    if (beam.falloff && options.energySpread) {
        throw Error(ErrorKind::Usage,
                    "--falloff finds the energy spread that --energy-spread would give: one of "
                    "the two");
    }
    if (!beam.through.empty() && (search || beam.falloff)) {
        throw Error(ErrorKind::Usage,
                    std::string("--through takes the beam's energy; ") +
                        (search ? levelOption(beam.level) : "--falloff") +
                        " finds the beam entering the material itself: leave out the stack");
    }
    checkRangeColumn(m.table, RangeKind::Csda, m.label());
    checkRangeColumn(m.table, RangeKind::Projected, m.label());
    const double density = m.densityGPerCm3;
    const Unit& unit = lengthUnitOr(options);
    const StragglingTable table(m.table, zOverA(m, options));
    const std::optional<MaterialNuclei> nuclei = knownNuclei(m);
    const PathLengthTable ranges(m.table);
    DepthDoseModel model;
    model.fluenceLossCm2PerG = fluenceLossOf(nuclei);

    // The beam entering the material: as given, or found.
    double energy = 0;
    std::optional<BeamFit> found;
    double measuredDepth = 0;
    double measuredFalloff = 0;
    if (beam.falloff) {
        measuredFalloff = toBase(beam.falloff->value, *beam.falloff->unit, density);
    }
    std::string typed;
    if (search) {
        typed = std::string(levelOption(beam.level)) + " " +
                quantityText(beam.distalDepth->value, *beam.distalDepth->unit);
    }
    if (beam.falloff) {
        typed += std::string(typed.empty() ? "" : " ") + "--falloff " +
                 quantityText(beam.falloff->value, *beam.falloff->unit);
    }
    if (search) {
        measuredDepth = toBase(beam.distalDepth->value, *beam.distalDepth->unit, density);
        found = answeredFor(typed, [&] {
            return beam.falloff
                       ? beamForDistalDepthAndFalloff(ranges, table, beam.level, measuredDepth,
                                                      measuredFalloff, model)
                       : energyForDistalDepth(ranges, table, beam.level, measuredDepth, model,
                                              spreadForm(options));
        });
        energy = found->energyMeV;
        model.energySpreadMeV = found->energySpreadMeV;
    } else {
        energy = energyIn(*given, m);
        if (!(energy > m.table.energy(1))) {
            refuseFirstEnergy(*given, m);
        }
        if (beam.falloff) {
            found = answeredFor(typed, [&] {
                return energySpreadForFalloff(ranges, table, energy, measuredFalloff, model);
            });
            model.energySpreadMeV = found->energySpreadMeV;
        } else {
            model.energySpreadMeV = energySpreadMeV(options, *given, energy);
        }
    }

    BraggAnswer answer;
    std::optional<DepthDoseThroughStack> through;
    std::optional<std::string> stepNote;
    std::vector<const Material*> materials{&m};
    if (!beam.through.empty()) {
        const std::vector<double> thicknesses = thicknessesOf(beam.through);
        std::map<const Material*, std::pair<PathLengthTable, StragglingTable>> tables;
        std::vector<StackLayer> stack;
        for (std::size_t i = 0; i < beam.through.size(); ++i) {
            const Material* layer = beam.through[i].material;
            auto entry = tables.find(layer);
            if (entry == tables.end()) {
                entry =
                    tables
                        .try_emplace(layer, std::piecewise_construct,
                                     std::forward_as_tuple(layer->table),
                                     std::forward_as_tuple(layer->table, zOverA(*layer, options)))
                        .first;
            }
            stack.push_back({{&entry->second.first, thicknesses[i]}, &entry->second.second});
            materials.push_back(layer);
        }
        // The step follows the beam that enters the material: the stack's exit energy.
        std::vector<Layer> layers;
        for (const StackLayer& layer : stack) {
            layers.push_back(layer.layer);
        }
        const std::vector<LayerPassage> passages =
            answered([&] { return passLayers(energy, layers); });
        const double exitMeV = passages.back().stopped ? 0 : passages.back().energyOutMeV;
        const DepthStep step =
            depthStepOf(m, options,
                        exitMeV > m.table.energy(1) && exitMeV <= m.table.energy(kTableRows)
                            ? curveLength(ranges, table, exitMeV)
                            : 0);
        stepNote = step.note;
        through = answered([&] {
            return depthDoseThroughStack(stack, ranges, table, energy, step.gPerCm2, model);
        });
        answer.curve = through->curve;
        answer.model = through->phantomModel;
    } else {
        const DepthStep step = depthStepOf(m, options, curveLength(ranges, table, energy));
        stepNote = step.note;
        answer.curve = computeDepthDose(ranges, table, energy, step.gPerCm2, model);
        answer.model = model;
    }
    std::optional<LetCurve> let;
    if (beam.let) {
        let = computeLet(m.table, ranges, answer.curve, density, answer.model);
    }
    answer.report =
        depthDoseReport(answer.curve, answer.model, m.provenance(), unit,
                        fluenceLossSourceOf(nuclei), zOverANote(m, options), let ? &*let : nullptr);
    if (let) {
        addLetFiguresOf(answer.report, m, ranges, answer.curve, answer.model);
    }
    if (search) {
        addEnergySearchNotes(answer.report, *found, beam.level, measuredDepth, unit, density);
    }
    if (beam.falloff) {
        addSpreadSearchNotes(answer.report, *found, measuredFalloff, unit, density);
    }
    if (through) {
        answer.report.materials = provenanceOf(materials);
        addStackNotes(answer.report, *through, beam.throughTexts);
        std::vector<const Material*> seen{&m};
        for (const QueryLayer& layer : beam.through) {
            if (std::find(seen.begin(), seen.end(), layer.material) == seen.end()) {
                seen.push_back(layer.material);
                answer.report.notes.push_back(zOverANote(*layer.material, options));
            }
        }
    }
    // The model's own warning that most protons are lost before the end of range.
    for (const std::string& note : answer.report.notes) {
        if (note.starts_with(kFluenceLossWarningStart)) {
            answer.warnings.push_back(note.substr(0, note.find(", where")));
        }
    }
    // A Bragg peak lies within a few sigma of the end of range; a maximum in the first half
    // of the path is the entrance's.
    const DepthDoseCurve& curve = answer.curve;
    const DepthDoseFigures& f = curve.figures;
    if (f.peakDepth < 0.5 * curve.csdaRangeGPerCm2) {
        answer.hasPeak = false;
        // The distal-most maximum of the rows beyond half the range, where the dose rises
        // to one: the Bragg peak below the entrance's dose.
        const std::vector<double>& dose = curve.doseMeVCm2PerG;
        std::size_t top = 0;
        for (std::size_t i = dose.size() < 3 ? 0 : dose.size() - 1; i-- > 1 && top == 0;) {
            if (curve.depthGPerCm2[i] < 0.5 * curve.csdaRangeGPerCm2) {
                break;
            }
            if (dose[i] > dose[i - 1] && dose[i] >= dose[i + 1]) {
                top = i;
            }
        }
        const bool lower = top > 0;
        std::string warning = "no Bragg peak: the dose is highest near the entrance";
        if (lower) {
            answer.lowerPeakDepth = ReportFigure{"bragg_peak_depth", std::string(unit.symbol),
                                                 fromBase(curve.depthGPerCm2[top], unit, density)};
            answer.lowerPeakToEntrance = curve.doseMeVCm2PerG[top] / f.entranceDose;
            warning = "the dose is highest near the entrance; the Bragg peak at " +
                      formatScientific(answer.lowerPeakDepth->value) + " " +
                      answer.lowerPeakDepth->unit + " reaches " +
                      significantText(100 * answer.lowerPeakToEntrance, 3) +
                      " % of the entrance dose";
        }
        answer.warnings.push_back(warning);
        answer.report.notes.push_back(warning +
                                      "; peak_depth, peak_to_entrance and r90 to r20 are of the "
                                      "highest dose, not of a Bragg peak");
    }
    if (stepNote) {
        answer.report.notes.push_back(*stepNote);
    }
    return answer;
}

Report letQuery(const Material& m, const QuantityLine& given, const QueryOptions& options)
{
    refuseIonCurve(m, "let");
    checkRangeColumn(m.table, RangeKind::Csda, m.label());
    checkRangeColumn(m.table, RangeKind::Projected, m.label());
    const StragglingTable table(m.table, zOverA(m, options));
    const std::optional<MaterialNuclei> nuclei = knownNuclei(m);
    const double energy = energyIn(given, m);
    if (!(energy > m.table.energy(1))) {
        refuseFirstEnergy(given, m);
    }
    const PathLengthTable ranges(m.table);
    const DepthStep step = depthStepOf(m, options, curveLength(ranges, table, energy));
    DepthDoseModel model;
    model.energySpreadMeV = energySpreadMeV(options, given, energy);
    model.fluenceLossCm2PerG = fluenceLossOf(nuclei);
    const DepthDoseCurve curve = computeDepthDose(ranges, table, energy, step.gPerCm2, model);
    const LetCurve let = computeLet(m.table, ranges, curve, m.densityGPerCm3, model);
    Report report = letReport(curve, let, model, m.provenance(), lengthUnitOr(options),
                              fluenceLossSourceOf(nuclei), zOverANote(m, options));
    addLetFiguresOf(report, m, ranges, curve, model);
    if (step.note) {
        report.notes.push_back(*step.note);
    }
    return report;
}

Report sobpQuery(const Material& m, const QuantityText& fromText, const QuantityText& toText,
                 bool curve, const QueryOptions& options)
{
    refuseIonCurve(m, "sobp");
    checkRangeColumn(m.table, RangeKind::Csda, m.label());
    checkRangeColumn(m.table, RangeKind::Projected, m.label());
    const double density = m.densityGPerCm3;
    const double from = toBase(fromText.value, *fromText.unit, density);
    const double to = toBase(toText.value, *toText.unit, density);
    if (!(from >= 0) || !(to > from)) {
        throw Error(ErrorKind::Usage, "--from " + quantityText(fromText.value, *fromText.unit) +
                                          " --to " + quantityText(toText.value, *toText.unit) +
                                          ": the plateau must run from a depth not below zero "
                                          "to a greater one");
    }
    const StragglingTable table(m.table, zOverA(m, options));
    const std::optional<MaterialNuclei> nuclei = knownNuclei(m);
    const PathLengthTable ranges(m.table);
    DepthDoseModel model;
    model.fluenceLossCm2PerG = fluenceLossOf(nuclei);
    // The curves run to a little past the deepest peak's range.
    const double deepest = std::min(to * 1.1 + 1, ranges.lastRange(RangeKind::Csda));
    SobpOptions sobpOptions;
    const DepthStep step = depthStepOf(m, options, deepest);
    sobpOptions.stepGPerCm2 = step.gPerCm2;
    const EnergySpread spread = spreadForm(options);
    const Sobp sobp = answeredFor(
        "--from " + quantityText(fromText.value, *fromText.unit) + " --to " +
            quantityText(toText.value, *toText.unit),
        [&] { return computeSobp(ranges, table, from, to, model, spread, sobpOptions); });
    const Unit& unit = lengthUnitOr(options);
    Report report = curve ? sobpCurveReport(sobp, model, m.provenance(), unit,
                                            fluenceLossSourceOf(nuclei), zOverANote(m, options))
                          : sobpPeaksReport(sobp, model, m.provenance(), unit,
                                            fluenceLossSourceOf(nuclei), zOverANote(m, options));
    if (sobp.figures.flatness > kSobpFlatnessGoal) {
        report.notes.push_back(
            "the plateau is flat only within +-" +
            shortestNumberText(std::round(sobp.figures.flatness * 1000) / 10) +
            " %: with at most " + std::to_string(sobpOptions.maxPeaks) +
            " peaks they lie farther apart than their own width here; an energy spread widens "
            "them");
    }
    if (step.note) {
        report.notes.push_back(*step.note);
    }
    return report;
}

namespace {

// An ion's table lists energies per nucleon, as its file does: said in the column and a note.
Report withProjectile(Report report, const Material& m)
{
    if (isIon(m) && !report.columns.empty()) {
        report.columns.front().unit = energyUnitOf(m);
        report.notes.insert(report.notes.begin(), *projectileNote(m.projectile));
    }
    return report;
}

}  // namespace

Report tableQuery(const Material& m, const QueryOptions& options)
{
    return withProjectile(tableReport(m.table, m.provenance(), unitOr(options, Quantity::Stopping)),
                          m);
}

Report tableQuery(const Material& m, const QueryOptions& options, const std::vector<int>& rows)
{
    for (const int row : rows) {
        if (row < 1 || row > static_cast<int>(kTableRows)) {
            throw Error(ErrorKind::Usage, "row " + std::to_string(row) +
                                              ": the table's rows are numbered 1 to " +
                                              std::to_string(kTableRows));
        }
    }
    return withProjectile(
        tableReport(m.table, m.provenance(), unitOr(options, Quantity::Stopping), rows), m);
}

}  // namespace vorn
