// Writing a report: one model of columns and rows, four ways of showing it.
#include "calc/report.h"

#include "calc/units.h"
#include "data/csv.h"
#include "data/sha256.h"
#include "text/input_error.h"
#include "text/number_text.h"
#include "text/utf8_text.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace vorn {

namespace {

constexpr std::string_view kInterpolation =
    "between table rows: stopping powers log-log linear; ranges through the rows' ranges, shaped "
    "by the integral of 1/S";

std::string headerText(const ReportColumn& column)
{
    return column.unit.empty() ? column.name : column.name + " [" + column.unit + "]";
}

// A cell as every digit needed (csv, tsv, json) or as the tables show it (text).
void appendNumber(std::string& out, const ReportColumn& column, double value, bool exact)
{
    if (column.integer) {
        out += decimalsText(value, 0);
    } else if (exact) {
        appendShortestNumber(out, value);
    } else {
        out += formatScientific(value);
    }
}

std::string figureName(const ReportFigure& figure)
{
    return figure.unit.empty() ? figure.name : figure.name + " [" + figure.unit + "]";
}

std::vector<std::string> provenanceLines(const Report& report, std::string_view version)
{
    std::vector<std::string> lines;
    lines.push_back(report.program + " " + std::string(version));
    for (const Provenance& p : report.materials) {
        lines.push_back("material: " + p.materialName);
        lines.push_back("density: " + shortestNumberText(p.densityGPerCm3) + " g/cm3");
        if (!p.fileName.empty()) {
            lines.push_back("file: " + p.fileName);
        }
        if (p.folder) {
            lines.push_back("folder: " + describeFolder(*p.folder));
        }
        if (!p.sha256.empty()) {
            lines.push_back("sha256: " + p.sha256);
        }
        if (p.computed) {
            lines.push_back("computed from: " + p.computed->composition);
            lines.push_back(
                "mean excitation energy: " + shortestNumberText(p.computed->meanExcitationEv) +
                " eV, " + p.computed->excitationSource);
        }
        lines.push_back("source: " + p.source);
    }
    if (report.interpolated) {
        lines.emplace_back(kInterpolation);
    }
    for (const std::string& note : report.notes) {
        lines.push_back(note);
    }
    for (const ReportFigure& figure : report.figures) {
        lines.push_back(figureName(figure) + ": " + shortestNumberText(figure.value));
    }
    return lines;
}

void appendRows(std::string& out, const Report& report, char separator)
{
    std::vector<std::string> header;
    for (const ReportColumn& column : report.columns) {
        header.push_back(headerText(column));
    }
    appendCsvRow(out, header, separator);
    const std::size_t width = report.columns.size();
    // About 20 bytes a number.
    out.reserve(out.size() + report.cells.size() * 20);
    for (std::size_t i = 0; i < report.cells.size(); ++i) {
        const std::size_t c = i % width;
        const double cell = report.cells[i];
        if (c > 0) {
            out += separator;
        }
        if (report.columns[c].text) {
            appendCsvField(out, report.texts[static_cast<std::size_t>(cell)], separator);
        } else if (!std::isnan(cell)) {
            appendNumber(out, report.columns[c], cell, true);
        }
        if (c + 1 == width) {
            out += '\n';
        }
    }
}

std::string separated(const Report& report, char separator, std::string_view version)
{
    std::string out;
    for (const std::string& line : provenanceLines(report, version)) {
        appendCsvComment(out, line);
    }
    appendRows(out, report, separator);
    return out;
}

void appendJsonString(std::string& out, std::string_view text)
{
    constexpr std::string_view kHex = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            out += "\\u00";
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0f];
        } else {
            out += c;
        }
    }
    out += '"';
}

// Opens an object {"name": ..., "unit": ... (null for a pure number); the caller closes it.
void appendNameAndUnit(std::string& out, std::string_view name, std::string_view unit)
{
    out += "{\"name\": ";
    appendJsonString(out, name);
    out += ", \"unit\": ";
    if (unit.empty()) {
        out += "null";
    } else {
        appendJsonString(out, unit);
    }
}

std::string json(const Report& report, std::string_view version)
{
    std::string out = "{\n  \"vorn_version\": ";
    appendJsonString(out, version);
    out += ",\n  \"materials\": [";
    for (std::size_t i = 0; i < report.materials.size(); ++i) {
        const Provenance& p = report.materials[i];
        out += i == 0 ? "\n    {\"name\": " : ",\n    {\"name\": ";
        appendJsonString(out, p.materialName);
        out += ", \"density_g_per_cm3\": ";
        appendShortestNumber(out, p.densityGPerCm3);
        if (!p.fileName.empty()) {
            out += ", \"file\": ";
            appendJsonString(out, p.fileName);
            out += ", \"sha256\": ";
            appendJsonString(out, p.sha256);
        }
        if (p.folder) {
            out += ", \"folder\": ";
            appendJsonString(out, folderRoleName(p.folder->role));
            out += ", \"folder_path\": ";
            appendJsonString(out, repairedUtf8(p.folder->path.string()));
        }
        if (p.computed) {
            out += ", \"computed_from\": ";
            appendJsonString(out, p.computed->composition);
            out += ", \"mean_excitation_energy_ev\": ";
            appendShortestNumber(out, p.computed->meanExcitationEv);
            out += ", \"mean_excitation_energy_source\": ";
            appendJsonString(out, p.computed->excitationSource);
        }
        out += ", \"source\": ";
        appendJsonString(out, p.source);
        out += '}';
    }
    out += report.materials.empty() ? "],\n" : "\n  ],\n";
    if (report.interpolated) {
        out += "  \"interpolation\": ";
        appendJsonString(out, kInterpolation);
        out += ",\n";
    }
    out += "  \"notes\": [";
    for (std::size_t i = 0; i < report.notes.size(); ++i) {
        out += i == 0 ? "" : ", ";
        appendJsonString(out, report.notes[i]);
    }
    out += "],\n";
    if (!report.figures.empty()) {
        out += "  \"figures\": [";
        for (std::size_t i = 0; i < report.figures.size(); ++i) {
            const ReportFigure& figure = report.figures[i];
            out += i == 0 ? "" : ", ";
            appendNameAndUnit(out, figure.name, figure.unit);
            out += ", \"value\": ";
            appendShortestNumber(out, figure.value);
            out += '}';
        }
        out += "],\n";
    }
    out += "  \"columns\": [";
    for (std::size_t i = 0; i < report.columns.size(); ++i) {
        out += i == 0 ? "" : ", ";
        appendNameAndUnit(out, report.columns[i].name, report.columns[i].unit);
        out += '}';
    }
    out += "],\n  \"rows\": [";
    const std::size_t width = report.columns.size();
    // About 22 bytes a number with its separator.
    out.reserve(out.size() + report.cells.size() * 22);
    for (std::size_t i = 0; i < report.cells.size(); ++i) {
        const std::size_t c = i % width;
        const double cell = report.cells[i];
        out += c > 0 ? ", " : (i == 0 ? "\n    [" : ",\n    [");
        if (report.columns[c].text) {
            appendJsonString(out, report.texts[static_cast<std::size_t>(cell)]);
        } else if (std::isnan(cell)) {
            out += "null";
        } else {
            appendNumber(out, report.columns[c], cell, true);
        }
        if (c + 1 == width) {
            out += ']';
        }
    }
    out += report.cells.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

// Characters (code points) of UTF-8 text, for aligning columns.
std::size_t displayWidth(std::string_view text)
{
    std::size_t width = 0;
    for (const char c : text) {
        width += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    return width;
}

std::string text(const Report& report)
{
    std::string out;
    for (const Provenance& p : report.materials) {
        out += p.materialName + ", " + plainNumberText(p.densityGPerCm3) + " g/cm3";
        if (p.computed) {
            // I to four digits, as line 1 of a computed table gives it.
            out += " (computed from " + p.computed->composition + ", I " +
                   significantText(p.computed->meanExcitationEv, 4) + " eV " +
                   p.computed->excitationSource + ")\n";
        } else {
            // The folder only where it is not the bundled one: a user's table of a bundled
            // name then reads differently from it.
            const std::string folder =
                p.folder && p.folder->role != FolderRole::Bundled
                    ? ", " + std::string(folderRoleName(p.folder->role)) + " folder"
                    : std::string();
            out += p.fileName.empty() ? "\n" : " (" + p.fileName + folder + ")\n";
        }
    }
    const std::size_t width = report.columns.size();
    // Every cell's text, the header's first, in one buffer: cell k is shown[ends[k - 1],
    // ends[k]). A million rows of strings each would cost more than the numbers.
    std::string shown;
    std::vector<std::size_t> ends;
    shown.reserve((report.cells.size() + width) * 10);
    ends.reserve(report.cells.size() + width);
    for (const ReportColumn& column : report.columns) {
        shown += headerText(column);
        ends.push_back(shown.size());
    }
    for (std::size_t i = 0; i < report.cells.size(); ++i) {
        const ReportColumn& column = report.columns[i % width];
        const double cell = report.cells[i];
        if (column.text) {
            shown += report.texts[static_cast<std::size_t>(cell)];
        } else if (!std::isnan(cell)) {
            appendNumber(shown, column, cell, false);
        }
        ends.push_back(shown.size());
    }
    const auto cellText = [&](std::size_t k) {
        const std::size_t begin = k == 0 ? 0 : ends[k - 1];
        return std::string_view(shown).substr(begin, ends[k] - begin);
    };
    std::vector<std::size_t> widths(width, 0);
    for (std::size_t k = 0; k < ends.size(); ++k) {
        widths[k % width] = std::max(widths[k % width], displayWidth(cellText(k)));
    }
    std::size_t lineLength = 0;
    for (const std::size_t w : widths) {
        lineLength += w + 2;
    }
    out.reserve(out.size() + lineLength * (ends.size() / width));
    for (std::size_t k = 0; k < ends.size(); ++k) {
        const std::size_t c = k % width;
        const std::string_view cell = cellText(k);
        const std::size_t pad = widths[c] - displayWidth(cell);
        const bool last = c + 1 == width;
        if (c > 0) {
            out += "  ";
        }
        // Numbers right-aligned, texts left-aligned; no spaces at the end of a line.
        if (report.columns[c].text) {
            out += cell;
            if (!last) {
                out.append(pad, ' ');
            }
        } else {
            out.append(pad, ' ');
            out += cell;
        }
        if (last) {
            // An empty last cell leaves only its padding.
            while (!out.empty() && out.back() == ' ') {
                out.pop_back();
            }
            out += '\n';
        }
    }
    for (const std::string& note : report.notes) {
        out += note + "\n";
    }
    for (const ReportFigure& figure : report.figures) {
        out += figure.name + ": " + formatScientific(figure.value);
        out += figure.unit.empty() ? "\n" : " " + figure.unit + "\n";
    }
    return out;
}

}  // namespace

std::string formatReport(const Report& report, OutputFormat format, std::string_view version)
{
    switch (format) {
        case OutputFormat::Text:
            return text(report);
        case OutputFormat::Csv:
            return separated(report, ',', version);
        case OutputFormat::Tsv:
            return separated(report, '\t', version);
        case OutputFormat::Json:
            return json(report, version);
    }
    return {};
}

std::string formatRows(const Report& report, char separator)
{
    std::string out;
    appendRows(out, report, separator);
    return out;
}

Provenance fileProvenance(const std::filesystem::path& path, const MaterialTable& table,
                          double densityGPerCm3)
{
    const std::string label = path.filename().string();
    std::ifstream file(path, std::ios::binary);
    // One byte more than is hashed, to tell a file that is too large.
    std::string content(kMaxHashedFileBytes + 1, '\0');
    file.read(content.data(), static_cast<std::streamsize>(content.size()));
    if (file.bad() || (!file && !file.eof())) {
        throw InputError(label, 0, "the file cannot be read");
    }
    content.resize(static_cast<std::size_t>(file.gcount()));
    const bool hashed = content.size() <= kMaxHashedFileBytes;
    return {table.materialName(),
            densityGPerCm3,
            repairedUtf8(label),
            hashed ? sha256Hex(content) : std::string(),
            repairedUtf8(content.substr(0, content.find_first_of("\r\n"))),
            std::nullopt};
}

Report tableReport(const MaterialTable& table, const Provenance& provenance,
                   const Unit& stoppingUnit)
{
    std::vector<int> rows(kTableRows);
    for (int row = 1; row <= kTableRows; ++row) {
        rows[static_cast<std::size_t>(row - 1)] = row;
    }
    return tableReport(table, provenance, stoppingUnit, rows);
}

Report tableReport(const MaterialTable& table, const Provenance& provenance,
                   const Unit& stoppingUnit, const std::vector<int>& rows)
{
    const std::string u(stoppingUnit.symbol);
    Report report;
    report.materials = {provenance};
    report.columns = {{"energy", "MeV"},    {"electronic", u},       {"nuclear", u},
                      {"total", u},         {"csda_range", "g/cm2"}, {"projected_range", "g/cm2"},
                      {"detour_factor", ""}};
    report.interpolated = false;
    report.reserveRows(rows.size());
    const double density = provenance.densityGPerCm3;
    for (const int row : rows) {
        report.cells.insert(
            report.cells.end(),
            {table.energy(row),
             fromBase(table.stopping(StoppingKind::Electronic, row), stoppingUnit, density),
             fromBase(table.stopping(StoppingKind::Nuclear, row), stoppingUnit, density),
             fromBase(table.stopping(StoppingKind::Total, row), stoppingUnit, density),
             table.ranges(RangeKind::Csda, row), table.ranges(RangeKind::Projected, row),
             table.detourFactor(row)});
    }
    return report;
}

}  // namespace vorn
