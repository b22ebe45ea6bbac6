// Reads the embedded data files into PhysicsData: a small TSV reader with '#' comment lines and
// a header line naming the columns.
#include "physics/physics_data.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "physics/embedded_data.h"
#include "text/decimal_text.h"

namespace vorn::physics {
namespace {

std::vector<std::string_view> splitFields(std::string_view line, char separator)
{
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = line.find(separator, start);
        fields.push_back(line.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) {
            return fields;
        }
        start = end + 1;
    }
}

class TsvFile {
public:
    explicit TsvFile(std::string name) : m_name(std::move(name))
    {
        const std::string_view text = embeddedPhysicsFile(m_name);
        if (text.empty()) {
            throw PhysicsDataError(m_name, 0, "not embedded");
        }
        int lineNumber = 0;
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string_view::npos) {
                end = text.size();
            }
            std::string_view line = text.substr(start, end - start);
            start = end + 1;
            ++lineNumber;
            if (!line.empty() && line.back() == '\r') {
                line.remove_suffix(1);
            }
            if (line.empty() || line.front() == '#') {
                continue;
            }
            if (m_header.empty()) {
                m_header = splitFields(line, '\t');
                continue;
            }
            m_rows.push_back(splitFields(line, '\t'));
            m_lineNumbers.push_back(lineNumber);
        }
    }

    std::size_t rowCount() const { return m_rows.size(); }
    const std::vector<std::string_view>& fields(std::size_t row) const { return m_rows[row]; }

    std::string_view text(std::size_t row, std::string_view column) const
    {
        const auto it = std::find(m_header.begin(), m_header.end(), column);
        if (it == m_header.end()) {
            throw error(row, "no column " + std::string(column));
        }
        const auto index = static_cast<std::size_t>(it - m_header.begin());
        if (index >= m_rows[row].size()) {
            throw error(row, "no field in column " + std::string(column));
        }
        return m_rows[row][index];
    }

    double number(std::size_t row, std::string_view column) const
    {
        return toNumber(row, text(row, column));
    }

    double toNumber(std::size_t row, std::string_view field) const
    {
        double value = 0;
        if (readDecimal(field, value) != DecimalRead::Number) {
            throw error(row, "'" + std::string(field) + "' is not a number");
        }
        return value;
    }

    PhysicsDataError error(std::size_t row, std::string problem) const
    {
        return PhysicsDataError(m_name, m_lineNumbers.at(row), std::move(problem));
    }

private:
    std::string m_name;
    std::vector<std::string_view> m_header;
    std::vector<std::vector<std::string_view>> m_rows;
    std::vector<int> m_lineNumbers;
};

Phase toPhase(const TsvFile& file, std::size_t row)
{
    const std::string_view text = file.text(row, "phase");
    if (text == "gas") {
        return Phase::Gas;
    }
    if (text == "condensed") {
        return Phase::Condensed;
    }
    throw file.error(row, "phase must be gas or condensed");
}

int toInt(const TsvFile& file, std::size_t row, std::string_view field)
{
    const double value = file.toNumber(row, field);
    if (value != std::floor(value)) {
        throw file.error(row, "'" + std::string(field) + "' is not a whole number");
    }
    return static_cast<int>(value);
}

struct KeyedValue {
    int key = 0;
    double value = 0;
};

// "key:value;key:value", the key a whole number
std::vector<KeyedValue> toKeyedValues(const TsvFile& file, std::size_t row, std::string_view column)
{
    std::vector<KeyedValue> pairs;
    for (std::string_view item : splitFields(file.text(row, column), ';')) {
        const std::size_t colon = item.find(':');
        if (colon == std::string_view::npos) {
            throw file.error(row, "'" + std::string(item) + "' is not key:value");
        }
        pairs.push_back(
            {toInt(file, row, item.substr(0, colon)), file.toNumber(row, item.substr(colon + 1))});
    }
    return pairs;
}

LowEnergyCoefficients toCoefficients(const TsvFile& file, std::size_t row)
{
    return {file.number(row, "A1"), file.number(row, "A2"), file.number(row, "A3"),
            file.number(row, "A4"), file.number(row, "A5")};
}

PointTable readPoints(const std::string& name, std::string_view x, std::string_view y)
{
    const TsvFile file(name);
    PointTable points;
    for (std::size_t row = 0; row < file.rowCount(); ++row) {
        points.push_back({file.number(row, x), file.number(row, y)});
        if (row > 0 && points[row].x <= points[row - 1].x) {
            throw file.error(row, std::string(x) + " must rise");
        }
    }
    return points;
}

PhysicsData readAll()
{
    PhysicsData data;
    {
        const TsvFile file("elements.tsv");
        for (std::size_t row = 0; row < file.rowCount(); ++row) {
            ElementFacts element;
            element.z = toInt(file, row, file.text(row, "Z"));
            if (element.z != static_cast<int>(row) + 1) {
                throw file.error(row, "elements must be listed by Z from 1");
            }
            element.symbol = file.text(row, "symbol");
            element.name = file.text(row, "name");
            element.atomicWeightGPerMol = file.number(row, "atomic_weight");
            if (!file.text(row, "I_eV").empty()) {
                element.meanExcitationEv = file.number(row, "I_eV");
                element.iGasCompoundEv = file.number(row, "I_gas_compound_eV");
                element.iCondensedCompoundEv = file.number(row, "I_condensed_compound_eV");
                element.densityGPerCm3 = file.number(row, "density_g_cm3");
                element.phase = toPhase(file, row);
            }
            element.densityEffectKey = file.text(row, "density_effect_key");
            data.elements.push_back(element);
        }
    }
    {
        const TsvFile file("lowenergy_elements.tsv");
        for (std::size_t row = 0; row < file.rowCount(); ++row) {
            if (toInt(file, row, file.text(row, "Z")) != static_cast<int>(row) + 1) {
                throw file.error(row, "elements must be listed by Z from 1");
            }
            data.elementFits.push_back(toCoefficients(file, row));
        }
        if (data.elementFits.size() != data.elements.size()) {
            throw PhysicsDataError("lowenergy_elements.tsv", 0, "not one row per element");
        }
    }
    {
        const TsvFile file("lowenergy_helium_elements.tsv");
        for (std::size_t row = 0; row < file.rowCount(); ++row) {
            if (toInt(file, row, file.text(row, "Z")) != static_cast<int>(row) + 1) {
                throw file.error(row, "elements must be listed by Z from 1");
            }
            data.heliumElementFits.push_back(toCoefficients(file, row));
        }
        if (data.heliumElementFits.size() != data.elements.size()) {
            throw PhysicsDataError("lowenergy_helium_elements.tsv", 0, "not one row per element");
        }
    }
    {
        const TsvFile file("lowenergy_molecules.tsv");
        for (std::size_t row = 0; row < file.rowCount(); ++row) {
            MoleculeFit fit;
            fit.molecule = file.text(row, "molecule");
            for (const auto& [z, count] : toKeyedValues(file, row, "atoms")) {
                fit.atoms.push_back({z, static_cast<int>(count)});
            }
            fit.phase = toPhase(file, row);
            fit.coefficients = toCoefficients(file, row);
            data.moleculeFits.push_back(fit);
        }
    }
    {
        const TsvFile file("density_effect.tsv");
        for (std::size_t row = 0; row < file.rowCount(); ++row) {
            DensityEffectParameters p;
            p.plasmaEnergyEv = file.number(row, "plasma_energy_eV");
            p.cbar = file.number(row, "Cbar");
            p.x0 = file.number(row, "x0");
            p.x1 = file.number(row, "x1");
            p.a = file.number(row, "a");
            p.m = file.number(row, "m");
            p.delta0 = file.number(row, "delta0");
            p.fittedForIEv = file.number(row, "I_eV");
            p.sternheimerRho = file.number(row, "rho_adj");
            data.densityEffect[std::string(file.text(row, "key"))] = p;
        }
    }
    {
        const TsvFile file("atomic_oscillators.tsv");
        for (std::size_t row = 0; row < file.rowCount(); ++row) {
            const int z = toInt(file, row, file.text(row, "Z"));
            AtomOscillators atom;
            int electrons = 0;
            for (const auto& [n, energyEv] : toKeyedValues(file, row, "subshells")) {
                if (n <= 0 || energyEv <= 0) {
                    throw file.error(row, "a subshell needs electrons and a binding energy");
                }
                atom.subshells.push_back({n, energyEv});
                electrons += n;
            }
            if (z < 1 || z > static_cast<int>(data.elements.size()) || electrons != z) {
                throw file.error(row, "subshell electrons must add up to Z");
            }
            data.atomOscillators[z] = atom;
        }
    }
    const auto readMaterial = [&](const TsvFile& file, std::size_t row) {
        MaterialFacts m;
        m.slug = file.text(row, "slug");
        m.nistName = file.text(row, "nist_name");
        m.nistId = toInt(file, row, file.text(row, "nist_id"));
        m.densityGPerCm3 = file.number(row, "density_g_cm3");
        m.meanExcitationEv = file.number(row, "I_eV");
        m.phase = toPhase(file, row);
        m.densityEffectKey = file.text(row, "density_effect_key");
        if (data.densityEffect.count(m.densityEffectKey) == 0) {
            throw file.error(row, "no density-effect row " + m.densityEffectKey);
        }
        return m;
    };
    {
        const TsvFile file("element_materials.tsv");
        for (std::size_t row = 0; row < file.rowCount(); ++row) {
            MaterialFacts m = readMaterial(file, row);
            m.isElement = true;
            m.massFractions = {{toInt(file, row, file.text(row, "Z")), 1.0}};
            data.materials.push_back(m);
        }
    }
    {
        const TsvFile file("compound_materials.tsv");
        for (std::size_t row = 0; row < file.rowCount(); ++row) {
            MaterialFacts m = readMaterial(file, row);
            for (const auto& [z, w] : toKeyedValues(file, row, "composition")) {
                m.massFractions.push_back({z, w});
            }
            m.molecule = file.text(row, "molecule");
            double sum = 0;
            for (const auto& [z, w] : m.massFractions) {
                if (z < 1 || z > static_cast<int>(data.elements.size()) || w <= 0) {
                    throw file.error(row, "bad composition entry");
                }
                sum += w;
            }
            if (std::abs(sum - 1) > 1e-4) {
                throw file.error(row, "mass fractions do not add up to 1");
            }
            // Normalised so that Bragg sums are exact mass averages.
            for (ElementShare& share : m.massFractions) {
                share.massFraction /= sum;
            }
            data.materials.push_back(m);
        }
    }
    {
        const TsvFile file("revised_materials.tsv");
        for (std::size_t row = 0; row < file.rowCount(); ++row) {
            MaterialRevision revision;
            revision.dataSet = file.text(row, "data_set");
            revision.baseSlug = file.text(row, "base");
            const auto base =
                std::find_if(data.materials.begin(), data.materials.end(),
                             [&](const MaterialFacts& m) { return m.slug == revision.baseSlug; });
            if (base == data.materials.end()) {
                throw file.error(row, "no bundled material " + revision.baseSlug);
            }
            MaterialFacts& m = revision.facts;
            m = *base;
            m.slug = file.text(row, "slug");
            m.nistName = file.text(row, "name");
            m.densityGPerCm3 = file.number(row, "density_g_cm3");
            m.meanExcitationEv = file.number(row, "I_eV");
            if (file.text(row, "density_effect_density_g_cm3") != "-") {
                m.densityEffectDensityGPerCm3 = file.number(row, "density_effect_density_g_cm3");
            }
            m.densityEffectKey = file.text(row, "density_effect_key");
            if (data.densityEffect.count(m.densityEffectKey) == 0) {
                throw file.error(row, "no density-effect row " + m.densityEffectKey);
            }
            data.revisions.push_back(revision);
        }
    }
    data.barkasFunction = readPoints("barkas_function.tsv", "W", "F");
    data.nuclearReduced = readPoints("nuclear_reduced.tsv", "eps", "s_n");
    {
        const TsvFile file("energy_grid.tsv");
        for (std::size_t row = 0; row < file.rowCount(); ++row) {
            data.energyGridMeV.push_back(file.number(row, "energy_MeV"));
        }
    }
    {
        const TsvFile file("shell_corrections.tsv");
        for (std::size_t row = 0; row < file.rowCount(); ++row) {
            const auto& fields = file.fields(row);
            if (fields.size() < 3) {
                throw file.error(row, "a table row needs a name, a row number and values");
            }
            const auto index = static_cast<std::size_t>(toInt(file, row, fields[1]));
            auto& rows = data.shells.tables[std::string(fields[0])];
            if (rows.size() <= index) {
                rows.resize(index + 1);
            }
            for (std::size_t i = 2; i < fields.size(); ++i) {
                rows[index].push_back(file.toNumber(row, fields[i]));
            }
        }
    }
    return data;
}

}  // namespace

const std::vector<std::vector<double>>& ShellTables::rows(const std::string& name) const
{
    const auto it = tables.find(name);
    if (it == tables.end()) {
        throw PhysicsDataError("shell_corrections.tsv", 0, "no table " + name);
    }
    return it->second;
}

const std::vector<double>& ShellTables::row(const std::string& name, std::size_t index) const
{
    return rows(name).at(index);
}

PhysicsData readEmbeddedPhysicsData()
{
    return readAll();
}

}  // namespace vorn::physics
