// Results as columns and rows with where their numbers come from, written as aligned text,
// CSV, TSV or JSON: what vorn-calc prints and what the windows copy and save.
#pragma once

#include "calc/units.h"
#include "data/material_library.h"
#include "data/material_table.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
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
    // The density of the table's file, where another was given for the material (densityGPerCm3
    // then being the one given): stated beside it.
    std::optional<double> tableDensityGPerCm3 = std::nullopt;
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

// The cells of a report, row after row. The first kMemoryCells are kept in memory, the rest in
// an unlinked temporary file, so that a batch of any length needs the same memory; nothing of
// it is written anywhere a user sees. A copy has a file of its own.
class ReportCells {
public:
    static constexpr std::size_t kMemoryCells = std::size_t{1} << 16;

    ReportCells() = default;
    ReportCells(std::initializer_list<double> cells) { insert(cells); }
    ReportCells(ReportCells&& other) noexcept;
    ReportCells& operator=(ReportCells&& other) noexcept;
    ReportCells(const ReportCells& other);
    ReportCells& operator=(const ReportCells& other);
    ~ReportCells();

    void push_back(double cell)
    {
        if (m_memory.size() == kMemoryCells) {
            spill();
        }
        m_memory.push_back(cell);
    }
    void insert(std::initializer_list<double> cells)
    {
        for (const double cell : cells) {
            push_back(cell);
        }
    }
    std::size_t size() const { return m_spilled + m_memory.size(); }
    bool empty() const { return size() == 0; }

    // Calls visit with every cell in order, a block at a time. Throws Error (input/output)
    // when the temporary file cannot be read back.
    void forEachBlock(const std::function<void(std::span<const double>)>& visit) const;

private:
    // Moves the cells in memory to the end of the temporary file, made on first use. Throws
    // Error (input/output) when it cannot be made or written (a full disk).
    void spill();

    std::vector<double> m_memory;
    std::size_t m_spilled = 0;  // cells in the file
    int m_file = -1;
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
    ReportCells cells;
    std::vector<std::string> texts;
};

// The report in format. text: a line naming the materials, aligned columns with four
// significant digits (as the tables show them), the notes. csv and tsv: "#" lines with the
// provenance and the notes, a header row "name [unit]", then the rows with every digit needed to
// read each double back. json: one object with the provenance, the columns with their units,
// the rows and the notes.
std::string formatReport(const Report& report, OutputFormat format, std::string_view version);

// The same text handed to write in pieces of about 64 KiB as it is made, so that a report of
// any length is written with the same memory. What write throws goes through.
using ReportWriter = std::function<void(std::string_view)>;
void writeReport(const Report& report, OutputFormat format, std::string_view version,
                 const ReportWriter& write);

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
