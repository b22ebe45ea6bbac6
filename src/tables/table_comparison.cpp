// Reads published proton tables and measures how far our tables lie from them.
#include "tables/table_comparison.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <locale>
#include <sstream>

#include "physics/material.h"
#include "physics/stopping_table.h"
#include "text/decimal_text.h"
#include "text/input_error.h"
#include "text/number_text.h"

namespace vorn {
namespace {

// The result is a view into the caller's text and is valid only as long as that text. '\r' is
// trimmed because readPublishedTable opens files in binary mode, where a CRLF line keeps it.
std::string_view trim(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Looks for a comment that equals a bundled nistName exactly, with or without "name:" in front.
// The first comment that matches decides; nullptr makes compareWithPublished list the file as
// skipped.
const physics::Material* materialNamedIn(const PublishedTable& table,
                                         const physics::DataSet& dataSet)
{
    for (const std::string& comment : table.comments) {
        std::string_view text = comment;
        if (text.substr(0, 5) == "name:") {
            text = trim(text.substr(5));
        }
        for (const physics::Material& material : dataSet.bundledMaterials()) {
            if (material.facts.nistName == text) {
                return &material;
            }
        }
    }
    return nullptr;
}

std::string percent(double fraction)
{
    return decimalsText(fraction * 100, 2, true) + " %";
}

// Fills up with spaces but never cuts: a text as wide as its column or wider runs straight into
// the next one, so widths must exceed the longest entry.
std::string padded(std::string text, std::size_t width)
{
    if (text.size() < width) {
        text.append(width - text.size(), ' ');
    }
    return text;
}

}  // namespace

PublishedTable readPublishedTable(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw InputError(file.string(), 0, "cannot be opened");
    }
    PublishedTable table;
    table.file = file;
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        // Blank and comment lines are counted too, so the number in an error is the line's place
        // in the file.
        ++lineNumber;
        const std::string_view text = trim(line);
        if (text.empty()) {
            continue;
        }
        if (text.front() == '#') {
            table.comments.emplace_back(trim(text.substr(1)));
            continue;
        }
        // count goes on past the seven places of row, which alone are stored, so a line of eight
        // numbers is refused as "8 numbers, not 7" instead of losing its last one.
        TableRow row{};
        std::size_t count = 0;
        std::size_t pos = 0;
        while (pos < text.size()) {
            const std::size_t start = text.find_first_not_of(" \t", pos);
            if (start == std::string_view::npos) {
                break;
            }
            // After the last field find_first_of gives npos, the largest size_t, and min turns
            // that into the end of the text.
            const std::size_t end = std::min(text.find_first_of(" \t", start), text.size());
            const std::string_view field = text.substr(start, end - start);
            double value = 0;
            if (readDecimal(field, value) != DecimalRead::Number) {
                throw InputError(file.string(), lineNumber,
                                 "'" + std::string(field) + "' is not a number");
            }
            if (count < row.size()) {
                row[count] = value;
            }
            ++count;
            pos = end;
        }
        if (count != row.size()) {
            throw InputError(file.string(), lineNumber, std::to_string(count) + " numbers, not 7");
        }
        // Strictly rising, so a repeated energy is refused as well. The empty() test comes first
        // because back() needs a row.
        if (row[0] <= 0 || (!table.rows.empty() && row[0] <= table.rows.back()[0])) {
            throw InputError(file.string(), lineNumber, "energies must be above zero and rise");
        }
        table.rows.push_back(row);
    }
    return table;
}

// The result indexes kBandNames and the second dimension of DeviationGrid. Exactly 0.01 MeV gives
// 1 and exactly 10 MeV gives 3; the last band has no upper check.
int energyBand(double energyMeV)
{
    if (energyMeV < 0.01) return 0;
    if (energyMeV < 1) return 1;
    if (energyMeV < 10) return 2;
    return 3;
}

// Rows are paired by position and the energies of ours are not looked at, so the caller must
// compute ours at the published energies in the same order. Where the lengths differ, the surplus
// rows are ignored.
DeviationGrid worstDeviations(const std::vector<TableRow>& published,
                              const std::vector<TableRow>& ours)
{
    DeviationGrid worst{};
    const std::size_t rows = std::min(published.size(), ours.size());
    for (std::size_t i = 0; i < rows; ++i) {
        const TableRow& reference = published[i];
        const auto band = static_cast<std::size_t>(energyBand(reference[0]));
        for (std::size_t q = 0; q < kComparedQuantities; ++q) {
            const double value = reference[q + 1];
            // Column 0 is the energy, so quantity q sits in column q + 1; q == 1 is nuclear
            // stopping, column 2, set against the total in column 3. With a total of 5, a nuclear
            // value of 0.04 is passed over, as it is not above 0.05. The test for zero also guards
            // the division below.
            if (value <= 0 || (q == 1 && reference[2] <= 0.01 * reference[3])) {
                continue;
            }
            // Published 2.00 and ours 1.98 give -0.01, which is 1 % too low.
            const double relative = ours[i][q + 1] / value - 1;
            std::optional<double>& cell = worst[q][band];
            // Magnitudes are compared but the signed value is kept: +0.01 followed by -0.02 leaves
            // -0.02. On a tie the earlier row, at the lower energy, stays.
            if (!cell || std::abs(relative) > std::abs(*cell)) {
                cell = relative;
            }
        }
    }
    return worst;
}

physics::Material genericMaterial(const physics::MaterialFacts& published, ComparedPath path,
                                  const physics::DataSet& dataSet)
{
    const physics::PhysicsData& data = dataSet.facts();
    physics::MaterialFacts facts = published;
    // Without its key the material cannot be given the published density-effect row, which a
    // user's own material would not have.
    facts.densityEffectKey.clear();
    // A substance of one molecule is typed as its formula, which finds the molecule's own fit
    // as the formula of any user's material would; a mixture as its mass fractions.
    std::vector<physics::ElementCount> counts;
    for (const physics::MoleculeFit& fit : data.moleculeFits) {
        // The phase must match too, as a fit belongs to a molecule in one phase. Where no fit
        // matches, counts stays empty.
        if (fit.molecule == published.molecule && fit.phase == published.phase) {
            for (const physics::AtomCount& atom : fit.atoms) {
                counts.push_back({atom.z, static_cast<double>(atom.count)});
            }
        }
    }
    facts.molecule = physics::moleculeWithFormula(counts, facts.phase, data);
    if (path == ComparedPath::GenericConstituentI) {
        facts.meanExcitationEv =
            physics::constituentMeanExcitationEv(facts.massFractions, facts.phase, data);
        facts.excitationSource = physics::ExcitationSource::Constituents;
    }
    return physics::makeMaterial(facts, data);
}

ComparisonReport compareWithPublished(const std::filesystem::path& folder,
                                      const physics::PhysicsModel& model, ComparedPath path)
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            files.push_back(entry.path());
        }
    }
    // directory_iterator promises no order; sorting makes the report the same on every run and
    // decides which material is named on a tie in formatComparison.
    std::sort(files.begin(), files.end());
    ComparisonReport report;
    for (const std::filesystem::path& file : files) {
        PublishedTable table;
        // Only InputError is caught, so one bad file does not stop the rest, while other
        // exceptions end the whole comparison.
        try {
            table = readPublishedTable(file);
        } catch (const InputError& error) {
            report.refused.push_back(error.what());
            continue;
        }
        const physics::Material* bundled = materialNamedIn(table, model.dataSet);
        if (bundled == nullptr) {
            report.skipped.push_back(file.filename().string() + ": names no bundled material");
            continue;
        }
        if (table.rows.empty()) {
            report.skipped.push_back(file.filename().string() + ": holds no rows");
            continue;
        }
        std::vector<double> energies;
        for (const auto& row : table.rows) {
            energies.push_back(row[0]);
        }
        // Kept as a local object because material may point to it until the end of this pass; for
        // the bundled path it is an unused empty material.
        const physics::Material generic =
            path == ComparedPath::Bundled ? physics::Material{}
                                          : genericMaterial(bundled->facts, path, model.dataSet);
        const physics::Material* material = path == ComparedPath::Bundled ? bundled : &generic;
        std::vector<TableRow> ours;
        for (const physics::StoppingTableRow& row :
             physics::computeStoppingTable(*material, model, energies)) {
            // The order must be that of TableRow's columns, since worstDeviations finds each
            // quantity by its index.
            ours.push_back({row.energyMeV, row.electronicMeVCm2PerG, row.nuclearMeVCm2PerG,
                            row.totalMeVCm2PerG, row.csdaRangeGPerCm2, row.projectedRangeGPerCm2,
                            row.detourFactor});
        }
        report.materials.push_back({material->facts.nistName, file.filename().string(),
                                    worstDeviations(table.rows, ours)});
    }
    return report;
}

std::string formatComparison(const ComparisonReport& report, bool detail)
{
    std::ostringstream out;
    // The classic locale keeps the count of tables free of the digit grouping that a user's locale
    // could add.
    out.imbue(std::locale::classic());
    out << "Relative deviation of Vorn's tables from " << report.materials.size()
        << " published tables (ours / published - 1); nuclear only where above 1 % of the total\n";
    out << padded("quantity", 17) << padded("band", 17) << padded("median", 10)
        << padded("worst", 10) << "worst material\n";
    for (std::size_t q = 0; q < kComparedQuantities; ++q) {
        for (std::size_t b = 0; b < kEnergyBands; ++b) {
            std::vector<double> magnitudes;
            const MaterialDeviation* worstMaterial = nullptr;
            double worst = 0;
            for (const MaterialDeviation& m : report.materials) {
                if (const auto& value = m.worst[q][b]) {
                    // Each material adds one figure per cell, its own worst, so the median below
                    // is taken over materials and not over table rows.
                    magnitudes.push_back(std::abs(*value));
                    // The nullptr test lets a first deviation of exactly 0 still name its
                    // material; without it the cell would read as having no rows.
                    if (worstMaterial == nullptr || std::abs(*value) > std::abs(worst)) {
                        worst = *value;
                        worstMaterial = &m;
                    }
                }
            }
            out << padded(kQuantityNames[q], 17) << padded(kBandNames[b], 17);
            if (worstMaterial == nullptr) {
                out << "no rows\n";
                continue;
            }
            std::sort(magnitudes.begin(), magnitudes.end());
            const std::size_t n = magnitudes.size();
            // n is at least 1 here, as an empty cell has already moved on. Sorted magnitudes 0.01,
            // 0.02, 0.04 and 0.10 give 0.5 * (0.02 + 0.04) = 0.03; with three values the middle
            // one, index 1, is taken.
            const double median =
                n % 2 == 1 ? magnitudes[n / 2] : 0.5 * (magnitudes[n / 2 - 1] + magnitudes[n / 2]);
            std::string medianText = percent(median);
            // Magnitudes have no direction, so the place of the sign is blanked rather than
            // erased, which keeps the column's width.
            medianText.front() = ' ';
            out << padded(medianText, 10) << padded(percent(worst), 10) << worstMaterial->name
                << "\n";
        }
    }
    if (detail) {
        out << "\nWorst deviation per material (bands as above, left to right)\n";
        for (const MaterialDeviation& m : report.materials) {
            out << m.name << "\n";
            for (std::size_t q = 0; q < kComparedQuantities; ++q) {
                out << "  " << padded(kQuantityNames[q], 16);
                for (std::size_t b = 0; b < kEnergyBands; ++b) {
                    // A dash marks a cell with no compared row, which differs from a deviation of
                    // zero.
                    out << padded(m.worst[q][b] ? percent(*m.worst[q][b]) : "-", 11);
                }
                out << "\n";
            }
        }
    }
    // Listed with or without detail, so files left out of the figures above are still accounted
    // for.
    for (const std::string& skipped : report.skipped) {
        out << "skipped " << skipped << "\n";
    }
    for (const std::string& refused : report.refused) {
        out << "refused " << refused << "\n";
    }
    return out.str();
}

}  // namespace vorn
