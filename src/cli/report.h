// The results of one run as columns and rows, written as aligned text, CSV, TSV or JSON.
#pragma once

#include "cli/calc_options.h"
#include "cli/material_source.h"

#include <limits>
#include <string>
#include <vector>

namespace vorn {

// Where a table's numbers come from, as the output states it.
struct Provenance {
    std::string materialName;
    double densityGPerCm3 = 0;
    std::string fileName;  // empty for a computed table (then there is no SHA-256 either)
    std::string sha256;
    std::string source;                      // line 1 of the file
    std::optional<ComputedOrigin> computed;  // stated in place of the file for a computed table
};

struct ReportColumn {
    std::string name;      // a quantity: "energy", "csda_range", "detour_factor"
    std::string unit;      // "MeV", "g/cm2"; empty for a pure number or a text
    bool text = false;     // cells are indices into Report::texts
    bool integer = false;  // cells are whole numbers (a layer's number), written as such
};

// An empty cell (a layer the proton does not reach).
inline constexpr double kEmptyCell = std::numeric_limits<double>::quiet_NaN();

// A figure read off the rows, such as the depth of a curve's peak.
struct ReportFigure {
    std::string name;  // a quantity: "peak_depth", "r80"
    std::string unit;  // empty for a pure number
    double value = 0;
};

struct Report {
    std::vector<Provenance> materials;
    bool interpolated = true;           // the values are interpolated between table rows
    std::vector<std::string> notes;     // statements shown with the results (approximation, stops)
    std::vector<ReportFigure> figures;  // shown after the rows (text) or with the provenance
    std::vector<ReportColumn> columns;
    // Row after row, one cell per column: a number, kEmptyCell, or for a text column the index
    // of its text in texts.
    std::vector<double> cells;
    std::vector<std::string> texts;

    void reserveRows(std::size_t rows) { cells.reserve(rows * columns.size()); }
};

// The report in format. text: a line naming the materials, aligned columns with four
// significant digits (as the tables show them), the notes. csv and tsv: "#" lines with the
// provenance and the notes, a header row "name [unit]", then the rows with every digit needed to
// read each double back. json: one object with the provenance, the columns with their units,
// the rows and the notes.
std::string formatReport(const Report& report, OutputFormat format, std::string_view version);

}  // namespace vorn
