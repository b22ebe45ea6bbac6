// Results as columns and rows with where their numbers come from, written as aligned text,
// CSV, TSV or JSON: what vorn-calc prints and what the windows copy and save.
#pragma once

#include "data/material_library.h"
#include "data/material_table.h"

#include <filesystem>

#include "calc/units.h"

#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace vorn {

enum class OutputFormat { Text, Csv, Tsv, Json };

// How a table computed on the spot was made, which an output states instead of a file.
struct ComputedOrigin {
    std::string composition;  // the element, formula or mass fractions it was computed from
    double meanExcitationEv = 0;
    std::string excitationSource;  // "given", "published", "from the constituents (ICRU 37)"
};

// Where a table's numbers come from, as the output states it.
struct Provenance {
    std::string materialName;
    double densityGPerCm3 = 0;
    std::string fileName;  // empty for a computed table (then there is no SHA-256 either)
    std::string sha256;    // empty where not computed
    std::string source;    // line 1 of the file
    // For a table computed on the spot, how it was made: stated in place of the file.
    std::optional<ComputedOrigin> computed = std::nullopt;
    // The folder of the search path the file was found in; a user's table of a bundled name is
    // told apart from the bundled one by it.
    std::optional<DataFolder> folder = std::nullopt;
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
    std::string program = "vorn-calc";  // the program that made it, named in the provenance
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

// The header row and the rows of the report as csv (separator ',') or tsv ('\t') writes them,
// without the "#" lines: rows to paste into a spreadsheet.
std::string formatRows(const Report& report, char separator);

// The provenance of a table loaded from the material file at path: its name, the file's name,
// the SHA-256 of its bytes and its line 1. A file larger than kMaxHashedFileBytes (a table
// file is about 20 kB; the reader takes no more than its first 138 lines) is not read whole
// and gets no SHA-256. Throws InputError when the file cannot be read.
inline constexpr std::size_t kMaxHashedFileBytes = std::size_t{256} << 10;
Provenance fileProvenance(const std::filesystem::path& path, const MaterialTable& table,
                          double densityGPerCm3);

// Every row of table (or the rows given, numbered 1 to 132, in their order) with its energy,
// three stopping powers in stoppingUnit, two ranges and the detour factor, under provenance.
Report tableReport(const MaterialTable& table, const Provenance& provenance,
                   const Unit& stoppingUnit);
Report tableReport(const MaterialTable& table, const Provenance& provenance,
                   const Unit& stoppingUnit, const std::vector<int>& rows);

}  // namespace vorn
