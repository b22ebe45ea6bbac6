// The Python module vorn: materials, stopping powers, ranges, layers and depth-dose curves,
// asked of the engine's queries, with NumPy arrays in and out and the provenance alongside.
#include "calc/report.h"
#include "calc/units.h"
#include "data/data_folder.h"
#include "data/material_library.h"
#include "engine/layer_text.h"
#include "engine/material.h"
#include "engine/queries.h"
#include "physics/projectiles.h"
#include "text/input_error.h"

#include <dlfcn.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cmath>
#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace py = pybind11;

namespace vorn::python {

namespace {

// An unknown or ambiguous material: LookupError in Python, with the library's candidates.
class LookupFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where the bundled tables are looked for: as vorn-calc does from its own folder (the working
// directory's vorn-data, beside the module, ../share/vorn), then from the module's folder in
// the build tree and in an installation.
std::vector<std::filesystem::path> dataFolderCandidatesOfModule()
{
    std::error_code error;
    std::filesystem::path moduleFolder;
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&dataFolderCandidatesOfModule), &info) != 0 &&
        info.dli_fname != nullptr) {
        moduleFolder = std::filesystem::absolute(info.dli_fname, error).parent_path();
    }
    std::vector<std::filesystem::path> candidates =
        dataFolderCandidates(std::filesystem::current_path(error), moduleFolder);
    candidates.push_back((moduleFolder / VORN_PYTHON_BUILD_DATA).lexically_normal());
    candidates.push_back((moduleFolder / VORN_PYTHON_INSTALLED_DATA).lexically_normal());
    return candidates;
}

// data=: one folder or a list of them (str, bytes or path-like), searched first, in order
// (vorn-calc's --data).
std::vector<std::filesystem::path> dataFoldersOf(const py::object& data)
{
    std::vector<std::filesystem::path> folders;
    if (data.is_none()) {
        return folders;
    }
    const py::object text = py::module_::import("os").attr("fsdecode");
    if (py::isinstance<py::str>(data) || py::isinstance<py::bytes>(data) ||
        py::hasattr(data, "__fspath__")) {
        folders.emplace_back(text(data).cast<std::string>());
        return folders;
    }
    for (const py::handle folder : data) {
        folders.emplace_back(text(folder).cast<std::string>());
    }
    return folders;
}

MaterialSearch searchOf(const py::object& data)
{
    MaterialSearch search;
    search.dataFolders = dataFoldersOf(data);
    search.userFolder = userDataFolderFromEnvironment();
    search.candidates = dataFolderCandidatesOfModule();
    return search;
}

const Unit& unitOf(Quantity quantity, const std::string& text, std::string_view what)
{
    const Unit* unit = findUnit(quantity, text);
    if (unit == nullptr) {
        throw Error(ErrorKind::Usage, "unknown unit '" + text + "' for " + std::string(what) +
                                          "; known: " + unitSymbolList(quantity));
    }
    return *unit;
}

const Unit* optionalUnit(Quantity quantity, const std::optional<std::string>& text,
                         std::string_view what)
{
    return text ? &unitOf(quantity, *text, what) : nullptr;
}

// A value that the command line cannot type (NaN, infinity) is refused as it would be there:
// with the reader's message for the same text.
void refuseNonFinite(double value, Quantity quantity)
{
    if (std::isfinite(value)) {
        return;
    }
    const std::string text = std::isnan(value) ? "nan" : (value > 0 ? "inf" : "-inf");
    try {
        parseQuantity(text, quantity);
    } catch (const QuantityError& error) {
        throw Error(ErrorKind::Usage, error.what());
    }
    throw Error(ErrorKind::Usage, text + ": not a number");
}

// A plain number given for what (a layer's thickness, an energy spread): anything Python
// turns into a float, else a TypeError naming what and the type given.
double numberOf(const py::handle given, const std::string& what)
{
    try {
        return given.cast<double>();
    } catch (const py::cast_error&) {
        if (py::isinstance<py::int_>(given)) {
            throw Error(ErrorKind::Usage, what + ": the number is too large");
        }
        throw py::type_error(what + ": a number or a text with its unit, not " +
                             py::str(py::type::of(given)).cast<std::string>());
    }
}

// Z/A as the command line's --z-over-a takes it: electrons per unit mass, above 0 and at most
// 1 (hydrogen's 0.992); a value beyond is a typing slip, not a material.
std::optional<double> checkedZOverA(const std::optional<double>& zOverA)
{
    if (zOverA && !(*zOverA > 0 && *zOverA <= 1)) {
        const double value = *zOverA;
        const std::string text = std::isnan(value)   ? "nan"
                                 : std::isinf(value) ? (value > 0 ? "inf" : "-inf")
                                                     : shortestNumberText(value);
        throw Error(ErrorKind::Usage, "z_over_a " + text +
                                          ": electrons per unit mass in mol/g, above 0 and at "
                                          "most 1 (hydrogen's 0.992)");
    }
    return zOverA;
}

// Values as given: a scalar, a text with its unit ("150 MeV", "10 cm"), or anything NumPy makes
// an array of doubles from, in valueUnit. The shape comes back with the results.
struct Values {
    Values() = default;
    Values(const Values&) = delete;  // numbers may point into text
    Values(Values&&) = default;
    Values& operator=(const Values&) = delete;
    Values& operator=(Values&&) = default;

    std::span<const double> numbers;  // into array, or into text for a text
    py::array_t<double> array;
    std::vector<double> text;
    const Unit* unit = nullptr;
    std::vector<py::ssize_t> shape;
    bool scalar = false;
};

// ionEnergies: an ion's energies, whose texts need their unit (MeV/u or MeV), as vorn-calc --ion
// reads them.
Values valuesOf(const py::handle given, Quantity quantity, const Unit& valueUnit,
                bool ionEnergies = false)
{
    Values values;
    values.unit = &valueUnit;
    if (py::isinstance<py::str>(given)) {
        QuantityText text{};
        try {
            text = ionEnergies ? parseIonEnergy(given.cast<std::string>())
                               : parseQuantity(given.cast<std::string>(), quantity);
        } catch (const QuantityError& error) {
            throw Error(ErrorKind::Usage, error.what());
        }
        values.text.push_back(text.value);
        values.numbers = values.text;
        values.unit = text.unit;
        values.scalar = true;
        return values;
    }
    if (given.is_none()) {
        throw py::type_error(
            "expected a number, a text with a unit or an array of numbers, "
            "got None");
    }
    // An integer beyond the doubles is refused as its text is on the command line.
    if (py::isinstance<py::int_>(given) && !py::isinstance<py::bool_>(given)) {
        try {
            (void)py::float_(py::reinterpret_borrow<py::object>(given));
        } catch (const py::error_already_set&) {
            throw Error(ErrorKind::Usage, py::str(given).cast<std::string>().substr(0, 40) +
                                              "...: the number is too large");
        }
    }
    // The buffer of a C-ordered array of doubles as it is, or a copy in C order of whatever
    // else was given (strided, another type, a list): the query reads it without the
    // interpreter.
    auto array = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(given);
    if (!array) {
        throw py::type_error("expected a number, a text with a unit or an array of numbers, got " +
                             py::str(py::type::of(given)).cast<std::string>());
    }
    values.scalar = array.ndim() == 0;
    values.shape.assign(array.shape(), array.shape() + array.ndim());
    values.numbers = std::span<const double>(array.data(), static_cast<std::size_t>(array.size()));
    values.array = std::move(array);
    // One pass of arithmetic over the values; where one is not finite, the first is refused.
    bool finite = true;
    for (const double value : values.numbers) {
        finite &= std::isfinite(value);
    }
    if (!finite) {
        for (const double value : values.numbers) {
            refuseNonFinite(value, quantity);
        }
    }
    return values;
}

// Values per call of a query: small enough that a report keeps its cells in memory and the
// batch stays in the processor's cache, large enough that a query's set-up (its range table)
// is paid rarely.
constexpr std::size_t kValuesPerQuery = 4096;
static_assert(kValuesPerQuery * 8 <= ReportCells::kMemoryCells);

// Asks query for every value, kValuesPerQuery at a time, and returns the cells of column: a
// float for a scalar, else an array of the values' shape. The interpreter is released while
// the engine computes.
template <typename Query>
py::object askEach(const Values& values, std::size_t columnCount, std::size_t column,
                   const Query& query)
{
    const std::size_t count = values.numbers.size();
    std::vector<double> results(count);
    {
        py::gil_scoped_release released;
        for (std::size_t first = 0; first < count; first += kValuesPerQuery) {
            const std::size_t last = std::min(count, first + kValuesPerQuery);
            ValueBatch batch;
            for (std::size_t i = first; i < last; ++i) {
                batch.add(QuantityText{values.numbers[i], values.unit});
            }
            const Report report = query(batch);
            double* out = results.data() + first;
            std::size_t at = 0;  // the column of the next cell
            report.cells.forEachBlock([&](std::span<const double> block) {
                for (const double value : block) {
                    if (at == column) {
                        *out++ = value;
                    }
                    at = at + 1 == columnCount ? 0 : at + 1;
                }
            });
        }
    }
    if (values.scalar) {
        return py::float_(results.front());
    }
    py::array_t<double> out(values.shape);
    std::copy(results.begin(), results.end(), out.mutable_data());
    return out;
}

// Computes every value through an array query of the engine, compute(values, out), straight
// from the values' buffer into the result's: a float for a scalar, else an array of the
// values' shape. The interpreter is released while the engine computes.
template <typename Compute>
py::object askArray(const Values& values, const Compute& compute)
{
    if (values.scalar) {
        double result = 0;
        {
            py::gil_scoped_release released;
            compute(values.numbers, std::span<double>(&result, 1));
        }
        return py::float_(result);
    }
    py::array_t<double> out(values.shape);
    const std::span<double> cells(out.mutable_data(), static_cast<std::size_t>(out.size()));
    {
        py::gil_scoped_release released;
        compute(values.numbers, cells);
    }
    return out;
}

// ---- Results ------------------------------------------------------------------------------

py::object optionalFloat(const std::optional<double>& value)
{
    return value ? py::object(py::float_(*value)) : py::none();
}

py::dict provenanceDict(const Provenance& p)
{
    py::dict d;
    d["material"] = p.materialName;
    d["density"] = p.densityGPerCm3;
    d["table_density"] = optionalFloat(p.tableDensityGPerCm3);
    d["file"] = p.fileName.empty() ? py::object(py::none()) : py::object(py::str(p.fileName));
    d["folder"] =
        p.folder ? py::object(py::str(std::string(folderRoleName(p.folder->role)))) : py::none();
    d["folder_path"] = p.folder ? py::object(py::str(p.folder->path.string())) : py::none();
    d["sha256"] = p.sha256.empty() ? py::object(py::none()) : py::object(py::str(p.sha256));
    d["source"] = p.source;
    d["composition"] = p.computed ? py::object(py::str(p.computed->composition)) : py::none();
    d["mean_excitation_ev"] =
        p.computed ? py::object(py::float_(p.computed->meanExcitationEv)) : py::none();
    d["excitation_source"] =
        p.computed ? py::object(py::str(p.computed->excitationSource)) : py::none();
    d["version"] = VORN_VERSION;
    return d;
}

// The name the module's reports give as their program.
constexpr std::string_view kProgram = "vorn (Python)";

// A report of the engine as Python sees it: columns of numbers (NumPy arrays) or texts, the
// units, the provenance, the notes and the figures.
class Result {
public:
    explicit Result(Report report) : m_report(std::make_shared<Report>(std::move(report)))
    {
        m_report->program = std::string(kProgram);
        const std::size_t width = m_report->columns.size();
        m_numbers.assign(width, {});
        m_report->cells.forEachBlock([&](std::span<const double> block) {
            for (const double cell : block) {
                m_numbers[m_cellCount % width].push_back(cell);
                ++m_cellCount;
            }
        });
        m_rows = width == 0 ? 0 : m_cellCount / width;
    }

    std::size_t rows() const { return m_rows; }

    std::vector<std::string> columns() const
    {
        std::vector<std::string> names;
        for (const ReportColumn& column : m_report->columns) {
            names.push_back(column.name);
        }
        return names;
    }

    py::dict units() const
    {
        py::dict units;
        for (const ReportColumn& column : m_report->columns) {
            units[py::str(column.name)] = column.unit;
        }
        return units;
    }

    py::object column(const std::string& name) const
    {
        for (std::size_t i = 0; i < m_report->columns.size(); ++i) {
            if (m_report->columns[i].name == name) {
                return columnAt(i);
            }
        }
        throw py::key_error("no column '" + name + "'; the columns: " + joined(columns()));
    }

    py::dict toDict() const
    {
        py::dict d;
        for (std::size_t i = 0; i < m_report->columns.size(); ++i) {
            d[py::str(m_report->columns[i].name)] = columnAt(i);
        }
        return d;
    }

    py::object toDataFrame() const
    {
        py::module_ pandas;
        try {
            pandas = py::module_::import("pandas");
        } catch (const py::error_already_set&) {
            throw py::import_error(
                "to_dataframe needs pandas, which is not installed (Debian: python3-pandas); "
                "to_dict() gives the same columns without it");
        }
        py::object frame = pandas.attr("DataFrame")(toDict());
        py::dict attrs = frame.attr("attrs");
        attrs["units"] = units();
        attrs["provenance"] = provenance();
        attrs["notes"] = notes();
        attrs["figures"] = figures();
        return frame;
    }

    py::list provenance() const
    {
        py::list list;
        for (const Provenance& p : m_report->materials) {
            list.append(provenanceDict(p));
        }
        return list;
    }

    std::vector<std::string> notes() const { return m_report->notes; }

    py::dict figures() const
    {
        py::dict d;
        for (const ReportFigure& figure : m_report->figures) {
            d[py::str(figure.name)] = figure.value;
        }
        return d;
    }

    py::dict figureUnits() const
    {
        py::dict d;
        for (const ReportFigure& figure : m_report->figures) {
            d[py::str(figure.name)] = figure.unit;
        }
        return d;
    }

    std::string format(const std::string& name) const
    {
        static const std::map<std::string, OutputFormat> formats{{"text", OutputFormat::Text},
                                                                 {"csv", OutputFormat::Csv},
                                                                 {"tsv", OutputFormat::Tsv},
                                                                 {"json", OutputFormat::Json}};
        const auto found = formats.find(name);
        if (found == formats.end()) {
            throw Error(ErrorKind::Usage,
                        "unknown format '" + name + "'; known: text, csv, tsv, json");
        }
        return formatReport(*m_report, found->second, VORN_VERSION);
    }

    std::string repr() const
    {
        return "<vorn.Result: " + std::to_string(m_rows) + " rows of " + joined(columns()) + ">";
    }

private:
    static std::string joined(const std::vector<std::string>& names)
    {
        std::string text;
        for (const std::string& name : names) {
            text += (text.empty() ? "" : ", ") + name;
        }
        return text;
    }

    // A column of numbers as a float array (an empty cell is NaN); a text column as a list of
    // str (an empty cell is None).
    py::object columnAt(std::size_t i) const
    {
        const std::vector<double>& cells = m_numbers[i];
        if (m_report->columns[i].text) {
            py::list texts;
            for (const double cell : cells) {
                const auto index = static_cast<std::size_t>(cell);
                if (std::isnan(cell) || index >= m_report->texts.size()) {
                    texts.append(py::none());
                } else {
                    texts.append(m_report->texts[index]);
                }
            }
            return texts;
        }
        py::array_t<double> array(static_cast<py::ssize_t>(cells.size()));
        std::copy(cells.begin(), cells.end(), array.mutable_data());
        return array;
    }

    std::shared_ptr<Report> m_report;
    std::vector<std::vector<double>> m_numbers;
    std::size_t m_cellCount = 0;
    std::size_t m_rows = 0;
};

// ---- Materials ----------------------------------------------------------------------------

// The projectile ion= names: the proton unless given.
physics::Projectile projectileArgument(const std::optional<std::string>& ion)
{
    if (!ion) {
        return physics::proton();
    }
    try {
        return physics::parseProjectile(*ion);
    } catch (const physics::ProjectileNameError& error) {
        throw Error(ErrorKind::Usage, "ion: " + std::string(error.what()));
    }
}

bool isIon(const Material& material)
{
    return material.projectile.chargeNumber > 1;
}

// The unit of the energies given as numbers, or of the energies energy() returns: energy_unit
// where given, else MeV/u for an ion (per nucleon, as its table lists them) and MeV for the
// proton.
const Unit& energyUnitFor(const Material& material, const std::optional<std::string>& energyUnit)
{
    if (!isIon(material)) {
        return energyUnit ? unitOf(Quantity::Energy, *energyUnit, "energies")
                          : baseUnit(Quantity::Energy);
    }
    if (!energyUnit) {
        return perNucleonEnergyUnits().front();
    }
    try {
        return *parseIonEnergy("1 " + *energyUnit).unit;
    } catch (const QuantityError&) {
        throw Error(ErrorKind::Usage, "energy_unit '" + *energyUnit +
                                          "' for an ion: MeV/u (per nucleon; eV/u, keV/u, "
                                          "GeV/u) or MeV (total; eV, keV, GeV)");
    }
}

std::optional<physics::Phase> phaseOf(const std::optional<std::string>& text)
{
    if (!text) {
        return std::nullopt;
    }
    if (*text == "gas") {
        return physics::Phase::Gas;
    }
    if (*text == "condensed") {
        return physics::Phase::Condensed;
    }
    throw Error(ErrorKind::Usage, "phase " + *text + ": must be gas or condensed");
}

// Mass fractions as the command line writes them, from a text or a mapping of element to
// fraction; every number written so that it reads back exactly.
std::string massFractionsText(const py::handle given)
{
    if (py::isinstance<py::str>(given)) {
        return given.cast<std::string>();
    }
    if (!py::isinstance<py::dict>(given)) {
        throw py::type_error(
            "mass_fractions: a text \"H:0.111894,O:0.888106\" or a dict "
            "{\"H\": 0.111894, \"O\": 0.888106}");
    }
    std::string text;
    for (const auto& [element, fraction] : given.cast<py::dict>()) {
        if (!text.empty()) {
            text += ',';
        }
        const std::string symbol = py::str(element).cast<std::string>();
        double value = 0;
        try {
            value = fraction.cast<double>();
        } catch (const py::cast_error&) {
            throw py::type_error("mass_fractions: the fraction of " + symbol +
                                 " is not a number but " +
                                 py::str(py::type::of(fraction)).cast<std::string>());
        }
        if (!std::isfinite(value)) {
            throw Error(ErrorKind::Usage,
                        "mass_fractions: the fraction of " + symbol + " is not a finite number");
        }
        text.append(symbol);
        text += ':';
        text.append(shortestNumberText(value));
    }
    return text;
}

// A loaded material; immutable, so that threads may ask it at once.
class PyMaterial {
public:
    explicit PyMaterial(std::shared_ptr<const Material> material) : m_material(std::move(material))
    {
    }

    const Material& material() const { return *m_material; }

    std::string name() const { return m_material->name(); }
    double density() const { return m_material->densityGPerCm3; }
    py::dict provenance() const
    {
        py::dict d = provenanceDict(m_material->provenance());
        const physics::Projectile& projectile = m_material->projectile;
        d["projectile"] = projectile.name;
        d["projectile_charge"] = projectile.chargeNumber;
        d["projectile_mass_number"] = projectile.massNumber;
        d["projectile_mass_u"] = projectile.massU;
        d["energy_per_nucleon"] = isIon(*m_material);
        return d;
    }
    std::string projectile() const { return m_material->projectile.name; }
    std::string repr() const
    {
        const Provenance p = m_material->provenance();
        return "<vorn.Material '" + p.materialName + "', " + shortestNumberText(p.densityGPerCm3) +
               " g/cm3, " +
               (!p.fileName.empty() ? p.fileName
                : p.computed        ? "computed from " + p.computed->composition
                                    : std::string("no file")) +
               (isIon(*m_material) ? ", for " + m_material->projectile.name + " (MeV/u)" : "") +
               ">";
    }

    py::object stopping(const py::object& energies, const std::string& kind,
                        const std::optional<std::string>& unit,
                        const std::optional<std::string>& energyUnit) const
    {
        static const std::map<std::string, StoppingKind> columns{
            {"electronic", StoppingKind::Electronic},
            {"nuclear", StoppingKind::Nuclear},
            {"total", StoppingKind::Total}};
        const auto column = columns.find(kind);
        if (column == columns.end()) {
            throw Error(ErrorKind::Usage,
                        "kind '" + kind + "': must be electronic, nuclear or total");
        }
        QueryOptions options;
        options.unit = optionalUnit(Quantity::Stopping, unit, "stopping");
        const Values values = energyValues(energies, energyUnit);
        return askArray(values, [&](std::span<const double> in, std::span<double> out) {
            stoppingsOf(*m_material, in, *values.unit, column->second, options, out);
        });
    }

    py::object range(const py::object& energies, const std::string& kind,
                     const std::optional<std::string>& unit,
                     const std::optional<std::string>& energyUnit) const
    {
        const RangeKind rangeKind = rangeKindOf(kind);
        QueryOptions options;
        options.unit = optionalUnit(Quantity::Range, unit, "range");
        const Values values = energyValues(energies, energyUnit);
        return askArray(values, [&](std::span<const double> in, std::span<double> out) {
            rangesOf(*m_material, in, *values.unit, rangeKind, options, out);
        });
    }

    py::object energy(const py::object& ranges, const std::string& kind,
                      const std::optional<std::string>& unit,
                      const std::optional<std::string>& energyUnit) const
    {
        QueryOptions options;
        options.rangeKind = rangeKindOf(kind);
        const Unit& rangeUnit =
            unit ? unitOf(Quantity::Range, *unit, "energy") : baseUnit(Quantity::Range);
        const Values values = valuesOf(ranges, Quantity::Range, rangeUnit);
        // The table's energies (MeV, or MeV/u for an ion) in the unit asked.
        const Unit& outUnit = energyUnitFor(*m_material, energyUnit);
        const double nucleons = outUnit.perNucleon ? 1 : m_material->projectile.massNumber;
        const bool converted = energyUnit.has_value();
        return askArray(values, [&](std::span<const double> in, std::span<double> out) {
            energiesOf(*m_material, in, *values.unit, options, out);
            if (converted) {
                for (double& energy : out) {
                    energy = fromBase(energy * nucleons, outUnit, 0);
                }
            }
        });
    }

    py::object straggling(const py::object& energies, const std::optional<std::string>& unit,
                          const std::optional<double>& zOverA,
                          const std::optional<std::string>& energyUnit) const
    {
        QueryOptions options;
        options.unit = optionalUnit(Quantity::Range, unit, "straggling");
        options.zOverAMolPerG = checkedZOverA(zOverA);
        const Values values = energyValues(energies, energyUnit);
        // An ion's report has its total energy after the energy per nucleon.
        const std::size_t energyColumns = isIon(*m_material) ? 2 : 1;
        return askEach(values, 3 + energyColumns, 1 + energyColumns, [&](ValueBatch& batch) {
            return stragglingQuery(*m_material, batch, options);
        });
    }

    Result report(const std::string& question, const py::object& given,
                  const std::optional<std::string>& unit, const std::string& kind,
                  const std::optional<double>& zOverA,
                  const std::optional<std::string>& energyUnit) const
    {
        QueryOptions options;
        options.zOverAMolPerG = checkedZOverA(zOverA);
        const bool energyQuestion = question == "energy";
        if (!energyQuestion && question != "stopping" && question != "range" &&
            question != "straggling") {
            throw Error(ErrorKind::Usage, "question '" + question +
                                              "': must be stopping, range, energy or straggling");
        }
        const Quantity unitQuantity = question == "stopping" ? Quantity::Stopping : Quantity::Range;
        options.unit = optionalUnit(unitQuantity, unit, question);
        const Unit* valueUnit = &energyUnitFor(*m_material, energyUnit);
        if (energyQuestion) {
            options.rangeKind = rangeKindOf(kind);
            valueUnit = options.unit != nullptr ? options.unit : &baseUnit(Quantity::Range);
        }
        const Values values = valuesOf(given, energyQuestion ? Quantity::Range : Quantity::Energy,
                                       *valueUnit, !energyQuestion && isIon(*m_material));
        ValueBatch batch;
        for (const double value : values.numbers) {
            batch.add(QuantityText{value, values.unit});
        }
        py::gil_scoped_release released;
        if (question == "stopping") {
            return Result(stoppingQuery(*m_material, batch, options));
        }
        if (question == "range") {
            return Result(rangeQuery(*m_material, batch, options));
        }
        if (energyQuestion) {
            return Result(energyQuery(*m_material, batch, options));
        }
        return Result(stragglingQuery(*m_material, batch, options));
    }

    Result table(const std::optional<std::string>& unit,
                 const std::optional<std::vector<int>>& rows) const
    {
        QueryOptions options;
        options.unit = optionalUnit(Quantity::Stopping, unit, "table");
        py::gil_scoped_release released;
        return Result(rows ? tableQuery(*m_material, options, *rows)
                           : tableQuery(*m_material, options));
    }

    static RangeKind rangeKindOf(const std::string& kind)
    {
        if (kind == "csda") {
            return RangeKind::Csda;
        }
        if (kind == "projected") {
            return RangeKind::Projected;
        }
        throw Error(ErrorKind::Usage, "kind '" + kind + "': must be csda or projected");
    }

private:
    // Energies as given: numbers in energy_unit (MeV/u for an ion unless given), texts with
    // their unit.
    Values energyValues(const py::object& energies,
                        const std::optional<std::string>& energyUnit) const
    {
        return valuesOf(energies, Quantity::Energy, energyUnitFor(*m_material, energyUnit),
                        isIon(*m_material));
    }

    std::shared_ptr<const Material> m_material;
};

// The material a name or a composition names, loaded through the engine's one resolution.
PyMaterial resolve(MaterialRef ref, const py::object& data)
{
    const MaterialSearch search = searchOf(data);
    std::shared_ptr<Material> material;
    {
        py::gil_scoped_release released;
        if (!ref.composition) {
            // The library's own message for a name that finds no material or several: a
            // LookupError, where every other refusal of the file is a ValueError.
            try {
                const TableProjectile projectile = tableProjectileOf(ref.projectile);
                libraryOf(search).find(ref.name, &projectile);
            } catch (const MaterialLookupError& error) {
                throw LookupFailure(error.what());
            }
        }
        material = std::make_shared<Material>(resolveMaterial(ref, search));
        // The path-length table once per material object, not per call. A table whose range
        // columns cannot be used still gives its stopping powers; a range asked of it is
        // refused by the query with the same message.
        try {
            prepareRanges(*material);
        } catch (const InputError&) {
        }
    }
    if (!material->warnings.empty()) {
        const py::object warn = py::module_::import("warnings").attr("warn");
        for (const std::string& warning : material->warnings) {
            warn(warning, py::module_::import("builtins").attr("UserWarning"), 2);
        }
    }
    return PyMaterial(std::move(material));
}

PyMaterial materialOf(const std::optional<std::string>& name,
                      const std::optional<std::string>& formula, const py::object& massFractions,
                      const std::optional<std::string>& element,
                      const std::optional<double>& density, const std::optional<std::string>& phase,
                      const std::optional<double>& meanExcitationEv,
                      const std::optional<std::string>& ion, const py::object& data)
{
    const int compositions =
        (formula ? 1 : 0) + (massFractions.is_none() ? 0 : 1) + (element ? 1 : 0);
    if (compositions > 1) {
        throw Error(ErrorKind::Usage, "give one of formula, mass_fractions and element");
    }
    // NaN and infinities are refused as the command line refuses their texts, before any of
    // them reaches a check that would have to write it as a number.
    for (const auto& [what, value] :
         {std::pair{"density", density}, std::pair{"mean_excitation_ev", meanExcitationEv}}) {
        if (value && !std::isfinite(*value)) {
            throw Error(ErrorKind::Usage, std::string(what) + " " +
                                              (std::isnan(*value) ? "nan"
                                               : *value > 0       ? "inf"
                                                                  : "-inf") +
                                              ": not a number");
        }
    }
    MaterialRef ref;
    ref.projectile = projectileArgument(ion);
    if (compositions == 0) {
        if (!name) {
            throw Error(ErrorKind::Usage,
                        "give a material's name, or its formula, mass_fractions or element");
        }
        if (phase || meanExcitationEv) {
            throw Error(ErrorKind::Usage,
                        "phase and mean_excitation_ev need a formula, "
                        "mass_fractions or element");
        }
        ref.name = *name;
        ref.densityGPerCm3 = density;
        if (density && !(*density > 0)) {
            throw Error(ErrorKind::Data,
                        "density " + shortestNumberText(*density) + ": must be above zero");
        }
        return resolve(ref, data);
    }
    CompositionOptions composition;
    if (formula) {
        composition.kind = CompositionOptions::Kind::Formula;
        composition.composition = *formula;
    } else if (element) {
        composition.kind = CompositionOptions::Kind::Element;
        composition.composition = *element;
    } else {
        composition.kind = CompositionOptions::Kind::MassFractions;
        composition.composition = massFractionsText(massFractions);
    }
    composition.densityGPerCm3 = density;
    composition.phase = phaseOf(phase);
    composition.meanExcitationEv = meanExcitationEv;
    if (name) {
        if (name->find_first_of("\r\n") != std::string::npos) {
            throw Error(ErrorKind::Usage, "name must be one line of text");
        }
        composition.name = *name;
    }
    ref.composition = composition;
    return resolve(ref, data);
}

// A material argument: a vorn.Material as it is, or a name resolved along the search path.
PyMaterial materialArgument(const py::handle given, const py::object& data, std::string_view what,
                            const physics::Projectile& projectile = physics::proton())
{
    if (py::isinstance<PyMaterial>(given)) {
        return given.cast<PyMaterial>();
    }
    if (!py::isinstance<py::str>(given)) {
        throw py::type_error(std::string(what) + ": a vorn.Material or a material's name, not " +
                             py::str(py::type::of(given)).cast<std::string>());
    }
    // A name, or a material in brackets as the command line's layers and --water take it.
    MaterialRef ref = namedOrBracketedMaterial(given.cast<std::string>());
    ref.projectile = projectile;
    return resolve(ref, data);
}

// A layer as given: "MATERIAL:THICKNESS" as on the command line, or (material, thickness) with
// a material (or its name) and a thickness in g/cm2 or as a text with its unit.
struct PyLayer {
    std::shared_ptr<const PyMaterial> material;
    QuantityText thickness{};
    std::string text;  // as given, for the output
};

std::vector<PyLayer> layersOf(const py::handle given, const py::object& data,
                              const physics::Projectile& projectile = physics::proton())
{
    std::vector<PyLayer> layers;
    // One text is one layer, not a sequence of one-letter layers.
    const py::list items = py::isinstance<py::str>(given)
                               ? py::list(py::make_tuple(given))
                               : py::list(py::reinterpret_borrow<py::object>(given));
    for (const py::handle item : items) {
        if (py::isinstance<py::str>(item)) {
            // Read as the command line reads a layer, brackets included.
            const std::string text = item.cast<std::string>();
            LayerText read = readLayerText(text);
            read.material.projectile = projectile;
            PyLayer layer;
            layer.material = std::make_shared<PyMaterial>(resolve(read.material, data));
            layer.thickness = read.thickness;
            layer.text = text;
            layers.push_back(std::move(layer));
            continue;
        }
        const py::tuple pair = py::tuple(py::reinterpret_borrow<py::object>(item));
        if (pair.size() != 2) {
            throw py::type_error("a layer is \"MATERIAL:THICKNESS\" or (material, thickness)");
        }
        const py::object material = pair[0];
        const py::object thickness = pair[1];
        const std::string text =
            (py::isinstance<PyMaterial>(material) ? material.cast<PyMaterial>().name()
                                                  : py::str(material).cast<std::string>()) +
            ":" + py::str(thickness).cast<std::string>();
        PyLayer layer;
        layer.material =
            std::make_shared<PyMaterial>(materialArgument(material, data, "a layer", projectile));
        if (py::isinstance<py::str>(thickness)) {
            try {
                layer.thickness = parseQuantity(thickness.cast<std::string>(), Quantity::Range);
            } catch (const QuantityError& error) {
                throw Error(ErrorKind::Usage, "the layer '" + text + "': " + error.what());
            }
        } else {
            const double value = numberOf(thickness, "the layer '" + text + "'");
            refuseNonFinite(value, Quantity::Range);
            layer.thickness = QuantityText{value, &baseUnit(Quantity::Range)};
        }
        if (layer.thickness.value < 0) {
            throw Error(ErrorKind::Usage, "the layer '" + text + "' has a thickness below zero");
        }
        layer.text = text;
        layers.push_back(std::move(layer));
    }
    if (layers.empty()) {
        throw Error(ErrorKind::Usage, "give at least one layer");
    }
    return layers;
}

std::vector<QueryLayer> queryLayersOf(const std::vector<PyLayer>& layers)
{
    std::vector<QueryLayer> queryLayers;
    for (const PyLayer& layer : layers) {
        queryLayers.push_back({&layer.material->material(), layer.thickness});
    }
    return queryLayers;
}

// An energy spread as the command line takes it: a number (MeV) or a text ("1%", "1.5 MeV").
std::optional<std::string> energySpreadOf(const py::object& given)
{
    if (given.is_none()) {
        return std::nullopt;
    }
    std::string text;
    if (py::isinstance<py::str>(given)) {
        text = given.cast<std::string>();
    } else {
        const double value = numberOf(given, "energy_spread");
        refuseNonFinite(value, Quantity::Energy);
        text = shortestNumberText(value);
    }
    try {
        parseEnergySpread(text, 1);
    } catch (const QuantityError& error) {
        throw Error(ErrorKind::Usage, "energy_spread: " + std::string(error.what()));
    }
    return text;
}

ValueBatch batchOf(const Values& values)
{
    ValueBatch batch;
    for (const double value : values.numbers) {
        batch.add(QuantityText{value, values.unit});
    }
    return batch;
}

// The energies of slab and wet for the layers' projectile (the first layer's).
Values layerEnergies(const py::object& energies, const std::vector<PyLayer>& layers,
                     const std::optional<std::string>& energyUnit)
{
    const Material& first = layers.front().material->material();
    return valuesOf(energies, Quantity::Energy, energyUnitFor(first, energyUnit), isIon(first));
}

Result slab(const py::object& energies, const py::object& layers, const py::object& energySpread,
            const std::optional<std::string>& unit, const std::optional<double>& zOverA,
            const std::optional<std::string>& ion, const std::optional<std::string>& energyUnit,
            const py::object& data)
{
    const std::vector<PyLayer> given = layersOf(layers, data, projectileArgument(ion));
    QueryOptions options;
    options.unit = optionalUnit(Quantity::Range, unit, "slab");
    options.energySpread = energySpreadOf(energySpread);
    options.zOverAMolPerG = checkedZOverA(zOverA);
    ValueBatch batch = batchOf(layerEnergies(energies, given, energyUnit));
    const std::vector<QueryLayer> queryLayers = queryLayersOf(given);
    py::gil_scoped_release released;
    return Result(slabQuery(queryLayers, batch, options));
}

Result wet(const py::object& energies, const py::object& layers, const py::object& water,
           const std::optional<std::string>& unit, const std::optional<std::string>& ion,
           const std::optional<std::string>& energyUnit, const py::object& data)
{
    const physics::Projectile projectile = projectileArgument(ion);
    const std::vector<PyLayer> given = layersOf(layers, data, projectile);
    const PyMaterial reference =
        materialArgument(water.is_none() ? py::str(std::string(kDefaultWaterName)) : water, data,
                         "water", projectile);
    QueryOptions options;
    options.unit = optionalUnit(Quantity::Range, unit, "wet");
    ValueBatch batch = batchOf(layerEnergies(energies, given, energyUnit));
    const std::vector<QueryLayer> queryLayers = queryLayersOf(given);
    py::gil_scoped_release released;
    return Result(wetQuery(queryLayers, reference.material(), batch, options));
}

// One length (a depth, a step): a number in g/cm2 or a text with its unit.
std::optional<QuantityText> lengthOf(const py::object& given, std::string_view what)
{
    if (given.is_none()) {
        return std::nullopt;
    }
    const Values values = valuesOf(given, Quantity::Range, baseUnit(Quantity::Range));
    if (!values.scalar) {
        throw py::type_error(std::string(what) + ": one length");
    }
    return QuantityText{values.numbers.front(), values.unit};
}

// The one energy of a curve, where one is given.
std::optional<QuantityLine> curveEnergyOf(const py::object& energy, std::string_view what)
{
    if (energy.is_none()) {
        return std::nullopt;
    }
    const Values energies = valuesOf(energy, Quantity::Energy, baseUnit(Quantity::Energy));
    if (!energies.scalar) {
        throw py::type_error(std::string(what) + " takes one energy");
    }
    return QuantityLine{QuantityText{energies.numbers.front(), energies.unit}, 0};
}

QueryOptions curveOptions(const py::object& energySpread, const py::object& step,
                          const std::optional<std::string>& unit,
                          const std::optional<double>& zOverA, std::string_view what)
{
    QueryOptions options;
    options.unit = optionalUnit(Quantity::Range, unit, what);
    options.energySpread = energySpreadOf(energySpread);
    options.zOverAMolPerG = checkedZOverA(zOverA);
    options.depthStep = lengthOf(step, "step");
    return options;
}

Result bragg(const py::object& material, const py::object& energy, const py::object& energySpread,
             const py::object& step, const std::optional<std::string>& unit,
             const std::optional<double>& zOverA, const py::object& r80, const py::object& r90,
             const py::object& falloff, const py::object& through, bool let, const py::object& data)
{
    const PyMaterial m = materialArgument(material, data, "material");
    const QueryOptions options = curveOptions(energySpread, step, unit, zOverA, "bragg");
    if (!r80.is_none() && !r90.is_none()) {
        throw Error(ErrorKind::Usage, "give r80 or r90, not both");
    }
    BraggBeam beam;
    beam.distalDepth = r90.is_none() ? lengthOf(r80, "r80") : lengthOf(r90, "r90");
    beam.level = r90.is_none() ? DistalLevel::R80 : DistalLevel::R90;
    beam.falloff = lengthOf(falloff, "falloff");
    beam.let = let;
    std::vector<PyLayer> layers;
    if (!through.is_none()) {
        layers = layersOf(through, data);
        beam.through = queryLayersOf(layers);
        for (const PyLayer& layer : layers) {
            beam.throughTexts.push_back(layer.text);
        }
    }
    const std::optional<QuantityLine> line = curveEnergyOf(energy, "bragg");
    py::gil_scoped_release released;
    return Result(braggQuery(m.material(), line, beam, options).report);
}

Result let(const py::object& material, const py::object& energy, const py::object& energySpread,
           const py::object& step, const std::optional<std::string>& unit,
           const std::optional<double>& zOverA, const py::object& data)
{
    const PyMaterial m = materialArgument(material, data, "material");
    const QueryOptions options = curveOptions(energySpread, step, unit, zOverA, "let");
    const std::optional<QuantityLine> line = curveEnergyOf(energy, "let");
    if (!line) {
        throw py::type_error("let takes one energy");
    }
    py::gil_scoped_release released;
    return Result(letQuery(m.material(), *line, options));
}

Result sobp(const py::object& material, const py::object& from, const py::object& to, bool curve,
            const py::object& energySpread, const py::object& step,
            const std::optional<std::string>& unit, const std::optional<double>& zOverA,
            const py::object& data)
{
    const PyMaterial m = materialArgument(material, data, "material");
    const QueryOptions options = curveOptions(energySpread, step, unit, zOverA, "sobp");
    const std::optional<QuantityText> first = lengthOf(from, "start");
    const std::optional<QuantityText> last = lengthOf(to, "end");
    py::gil_scoped_release released;
    return Result(sobpQuery(m.material(), *first, *last, curve, options));
}

Result materials(const py::object& data)
{
    const MaterialSearch search = searchOf(data);
    std::vector<std::string> warnings;
    std::optional<Result> result;
    {
        py::gil_scoped_release released;
        result.emplace(materialsQuery(search, warnings));
    }
    const py::object warn = py::module_::import("warnings").attr("warn");
    for (const std::string& warning : warnings) {
        warn(warning, py::module_::import("builtins").attr("UserWarning"), 2);
    }
    return std::move(*result);
}

py::dict units()
{
    py::dict d;
    for (const auto& [name, quantity] :
         {std::pair{"energy", Quantity::Energy}, std::pair{"stopping", Quantity::Stopping},
          std::pair{"range", Quantity::Range}}) {
        py::list symbols;
        for (const Unit& unit : unitsOf(quantity)) {
            symbols.append(std::string(unit.symbol));
        }
        d[name] = symbols;
    }
    return d;
}

void translateErrors(std::exception_ptr thrown)
{
    try {
        if (thrown) {
            std::rethrow_exception(thrown);
        }
    } catch (const LookupFailure& error) {
        PyErr_SetString(PyExc_LookupError, error.what());
    } catch (const Error& error) {
        PyErr_SetString(error.kind() == ErrorKind::InputOutput ? PyExc_OSError : PyExc_ValueError,
                        error.what());
    } catch (const QuantityError& error) {
        PyErr_SetString(PyExc_ValueError, error.what());
    } catch (const OutOfSpanError& error) {
        PyErr_SetString(PyExc_ValueError, error.what());
    } catch (const MaterialOptionError& error) {
        PyErr_SetString(PyExc_ValueError, error.what());
    } catch (const MaterialLookupError& error) {
        PyErr_SetString(PyExc_LookupError, error.what());
    }
}

constexpr const char* kModuleDoc = R"(Stopping power and range of protons and ions in materials.

Every answer comes from the same queries as vorn-calc's, on the same tables: the bundled
tables (found beside the module or under share/vorn), the user's own folder
($XDG_DATA_HOME/vorn/vorn-data) and any folders given with data=, searched in that order
after data=.

Energies are in MeV, stopping powers in MeV cm2/g and ranges, thicknesses and depths in
g/cm2 unless unit= says otherwise, spelt as on the command line ("cm", "mm", "um", "keV/um",
"MeV/mm"); vorn.units() lists them. A scalar in gives a float out; anything NumPy makes an
array of (a list, an array of any shape, a strided view) gives an array of the same shape. A
text with a unit ("150 MeV", "10 cm") is one value in that unit.

Refusals are exceptions with vorn-calc's messages: ValueError for a value outside a table, a
bad unit or option; LookupError for a material name that finds none or several (with the
nearest candidates); OSError for a file that cannot be read.

    >>> import vorn
    >>> water = vorn.material("water")
    >>> water.range(150)                      # CSDA range in g/cm2
    >>> water.range([100, 150, 200], unit="cm")
    >>> water.energy(10, unit="cm")           # the energy with a 10 cm CSDA range
    >>> curve = vorn.bragg(water, 150, energy_spread="1%")
    >>> curve["depth"], curve["dose"], curve.figures["r80"]
)";

}  // namespace

}  // namespace vorn::python

PYBIND11_MODULE(vorn, m)
{
    using namespace vorn;
    using namespace vorn::python;
    using py::arg;
    m.doc() = kModuleDoc;
    m.attr("__version__") = VORN_VERSION;
    py::register_exception_translator(&translateErrors);

    py::class_<Result>(
        m, "Result",
        R"(The answer of a query: columns, their units, rows, where the numbers come from.

result["energy"] is a column: a NumPy array of floats (NaN where a cell is empty, such
as a layer the proton does not reach) or, for a text column, a list of str. len(result)
is the number of rows.)")
        .def("__len__", &Result::rows)
        .def("__getitem__", &Result::column, arg("column"),
             "The column of that name: a float array, or a list of str for a text column.")
        .def("__repr__", &Result::repr)
        .def("__str__", [](const Result& r) { return r.format("text"); })
        .def_property_readonly("columns", &Result::columns, "The columns' names, in order.")
        .def_property_readonly(
            "units", &Result::units,
            "Each column's unit ('MeV', 'g/cm2'; '' for a pure number or a text).")
        .def_property_readonly(
            "provenance", &Result::provenance,
            R"(Where the numbers come from: one dict per material, with its name, the density
used, the file, its folder and SHA-256 (None for a material computed from its composition,
which has its composition, mean excitation energy and where that comes from instead), line
1 of the table (source: how its numbers were computed) and Vorn's version.)")
        .def_property_readonly(
            "notes", &Result::notes,
            "What the numbers assume (the approximation, the model's parameters).")
        .def_property_readonly("figures", &Result::figures,
                               "Figures read off the rows (bragg: peak_depth, r80, ...), by name.")
        .def_property_readonly("figure_units", &Result::figureUnits, "The figures' units.")
        .def("to_dict", &Result::toDict, "The columns as a dict of name to array (or list of str).")
        .def("to_dataframe", &Result::toDataFrame,
             R"(The columns as a pandas.DataFrame, with units, provenance, notes and figures in
its attrs. Needs pandas (Debian: python3-pandas); raises ImportError without it.)")
        .def("format", &Result::format, arg("format") = "text",
             R"(The result as vorn-calc writes it: "text" (4 significant digits), "csv", "tsv" or
"json" (every digit, with the provenance).)");

    py::class_<PyMaterial>(
        m, "Material",
        R"(A material's table, loaded once: ask it for stopping powers, ranges, energies,
straggling or the whole table. Made by vorn.material(). Immutable: threads may share it.)")
        .def_property_readonly("name", &PyMaterial::name,
                               "The material's name (line 2 of its table).")
        .def_property_readonly("density", &PyMaterial::density,
                               "The density in g/cm3 that lengths are converted with.")
        .def_property_readonly(
            "provenance", &PyMaterial::provenance,
            R"(Where its numbers come from: name, density, file, folder and SHA-256 (or the
composition, mean excitation energy and its source for a computed material), line 1 of its
table (source: how its numbers were computed) and Vorn's version.)")
        .def_property_readonly(
            "projectile", &PyMaterial::projectile,
            R"(The particle of the table: "proton", or an ion's isotope ("4He", "12C"), whose
energies are per nucleon (MeV/u, u = one nucleon of the mass number A).)")
        .def("__repr__", &PyMaterial::repr)
        .def("stopping", &PyMaterial::stopping, arg("energy"), py::kw_only(), arg("kind") = "total",
             arg("unit") = py::none(), arg("energy_unit") = py::none(),
             R"(Stopping power at energy (MeV), interpolated log-log between the table's rows.

kind: "total" (default), "electronic" or "nuclear". unit: "MeV cm2/g" (default), "MeV/cm",
"MeV/mm", "keV/um". A scalar gives a float, an array-like an array of its shape. ValueError
for an energy outside the table.)")
        .def("range", &PyMaterial::range, arg("energy"), py::kw_only(), arg("kind") = "csda",
             arg("unit") = py::none(), arg("energy_unit") = py::none(),
             R"(Range at energy (MeV): kind "csda" (default) or "projected"; in g/cm2 unless
unit says otherwise ("cm", "mm", "um", "mg/cm2", ...). A scalar gives a float, an array-like
an array of its shape. ValueError for an energy outside the table.)")
        .def("energy", &PyMaterial::energy, arg("range"), py::kw_only(), arg("kind") = "csda",
             arg("unit") = py::none(), arg("energy_unit") = py::none(),
             R"(The energy (MeV) with this range: the inverse of range(). range is in g/cm2 unless
unit names another unit ("cm", "mm", ...) or it is a text with its unit ("10 cm"); kind
"csda" (default) or "projected". ValueError for a range outside the table.)")
        .def("straggling", &PyMaterial::straggling, arg("energy"), py::kw_only(),
             arg("unit") = py::none(), arg("z_over_a") = py::none(),
             arg("energy_unit") = py::none(),
             R"(Range straggling sigma_R (Bohr, Gaussian) at energy (MeV), in g/cm2 unless unit
says otherwise. z_over_a (mol/g) is needed only for a table whose composition is not known.
sigma_R / R is straggling(E) / range(E); report("straggling", E) has both.)")
        .def("report", &PyMaterial::report, arg("question"), arg("values"), py::kw_only(),
             arg("unit") = py::none(), arg("kind") = "csda", arg("z_over_a") = py::none(),
             arg("energy_unit") = py::none(),
             R"(Every column of one question as a Result, as vorn-calc prints it.

question: "stopping" (energy, electronic, nuclear, total), "range" (energy, csda_range,
projected_range), "energy" (the range, energy; kind "csda" or "projected"; values in unit)
or "straggling" (energy, csda_range, sigma_r, sigma_r_over_r).)")
        .def("table", &PyMaterial::table, py::kw_only(), arg("unit") = py::none(),
             arg("rows") = py::none(),
             R"(The whole table as a Result: energy, the three stopping powers (in unit, default
MeV cm2/g), CSDA and projected range and the detour factor; or only the rows given, numbered
1 to 132, in their order.)");

    m.def("material", &materialOf, arg("name") = py::none(), py::kw_only(),
          arg("formula") = py::none(), arg("mass_fractions") = py::none(),
          arg("element") = py::none(), arg("density") = py::none(), arg("phase") = py::none(),
          arg("mean_excitation_ev") = py::none(), arg("ion") = py::none(), arg("data") = py::none(),
          R"(A material, by its name or by its composition.

vorn.material("water, liquid"), vorn.material("PMMA"), vorn.material("Pb"): a table of the
search path, by the names people type (letter case, spaces and punctuation ignored,
synonyms such as "teflon", a unique beginning). density= takes another density (g/cm3) for
lengths. LookupError for a name that finds no material or several, naming the nearest.

vorn.material(formula="C12H18O7", density=1.31), vorn.material(element="Zn"),
vorn.material(mass_fractions={"H": 0.111894, "O": 0.888106}, density=1): a table computed on
the spot by Vorn's physics, as vorn-calc --formula does; phase ("gas" or "condensed") and
mean_excitation_ev (eV) as on the command line; name then names the material.

ion: the projectile, as vorn-calc --ion takes it ("He", "alpha", "C", "12C", "O-16"; "H" or
"p" is the proton, the default). An ion's table is one of the data folders made for it, or
computed from the material's composition as vorn-tables --ion computes it; its energies are
per nucleon: numbers are MeV/u (u = one nucleon of the mass number A) unless energy_unit="MeV"
(total, A times it) is given to a method, texts need their unit ("150 MeV/u", "1800 MeV").
Stopping powers, ranges and LET are the whole ion's; bragg, let and sobp refuse ions (no
nuclear fragmentation model).

data: a folder, or a list of folders, searched before the user's and the bundled ones.)");
    m.def("materials", &materials, py::kw_only(), arg("data") = py::none(),
          R"(Every material file of the search path as a Result: file, name, density (g/cm3).
A file whose header cannot be read is left out with a warning.)");
    m.def("slab", &slab, arg("energy"), arg("layers"), py::kw_only(),
          arg("energy_spread") = py::none(), arg("unit") = py::none(), arg("z_over_a") = py::none(),
          arg("ion") = py::none(), arg("energy_unit") = py::none(), arg("data") = py::none(),
          R"(The energy after each layer of a stack (CSDA), as a Result with one row per layer
(and per energy, for several energies): layer, material, thickness, energy_in, energy_out,
deposited, stop_depth, and with energy_spread ("1%", "1.5 MeV" or a number in MeV) the
spread after each layer.

layers: a list of "MATERIAL:THICKNESS" texts as on the command line ("water:10cm",
"[pmma --density 1.18]:1cm", "[--formula C8H8 --density 1.05]:2cm"; one text alone is one
layer) or of (material, thickness) pairs, the material a vorn.Material or a name and the
thickness in g/cm2 or a text with its unit. unit: the unit of thicknesses and depths out. ion: the
projectile of the layers named (as vorn.material's ion); an ion's energies are per nucleon
(numbers in MeV/u unless energy_unit="MeV"), its deposited energies and spreads total.)");
    m.def("wet", &wet, arg("energy"), arg("layers"), py::kw_only(), arg("water") = py::none(),
          arg("unit") = py::none(), arg("ion") = py::none(), arg("energy_unit") = py::none(),
          arg("data") = py::none(),
          R"(The water-equivalent thickness of each layer and their sum (WEPL, the last row) at
energy (MeV), in cm unless unit says otherwise; layers as for slab(). water: the reference
material (a vorn.Material, a name, or a material in brackets as a layer writes it; default
Water, Liquid). ion and energy_unit as for
slab().)");
    m.def("bragg", &bragg, arg("material"), arg("energy") = py::none(), py::kw_only(),
          arg("energy_spread") = py::none(), arg("step") = py::none(), arg("unit") = py::none(),
          arg("z_over_a") = py::none(), arg("r80") = py::none(), arg("r90") = py::none(),
          arg("falloff") = py::none(), arg("through") = py::none(), arg("let") = false,
          arg("data") = py::none(),
          R"(The depth-dose (Bragg) curve of a beam of energy (MeV) in material, as a Result:
columns depth (cm unless unit says otherwise), dose (MeV cm2/g), dose_per_proton (Gy cm2)
and relative_dose; figures peak_depth, r90, r80, r50, r20, distal_falloff_80_20,
peak_to_entrance, the ranges and sigma.

energy_spread: the beam's spread, "1%", "1.5 MeV" or a number in MeV. step: the depth
step, a text with its unit ("0.5 mm") or a number in g/cm2 (default 0.1 mm).
r80 or r90 (a measured distal depth, in place of energy) finds the energy, and falloff (the
80-20 % width) the energy spread; through: layers before the material, as for slab(); let:
LET_t and LET_d beside the dose. Lengths are numbers in g/cm2 or texts with their unit.)");
    m.def("let", &let, arg("material"), arg("energy"), py::kw_only(),
          arg("energy_spread") = py::none(), arg("step") = py::none(), arg("unit") = py::none(),
          arg("z_over_a") = py::none(), arg("data") = py::none(),
          R"(The track- and dose-averaged LET (LET_t, LET_d) of the primary protons along the
depth-dose curve of a beam of energy (MeV), as a Result with the LET at the peak and at R80
among its figures; the other keywords as for bragg().)");
    m.def("sobp", &sobp, arg("material"), arg("start"), arg("end"), py::kw_only(),
          arg("curve") = false, arg("energy_spread") = py::none(), arg("step") = py::none(),
          arg("unit") = py::none(), arg("z_over_a") = py::none(), arg("data") = py::none(),
          R"(A spread-out Bragg peak flat from depth start to depth end (numbers in g/cm2 or texts
with their unit, "10 cm"), as a Result: its pristine peaks (energy, weight) with the figures
of the summed curve, or with curve=True the summed curve itself.)");
    m.def("units", &units,
          "The unit symbols unit= takes, by quantity: energy, stopping, range (the first is the "
          "default).");
}
