// The in-memory table of one material and the reading of material table files.
#pragma once

#include "text/input_error.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vorn {

// A material table holds 132 rows, 0.001 MeV to 10000 MeV; rows are numbered 1 to 132.
inline constexpr int kTableRows = 132;
// The list shows the first 59 characters (not bytes) of a row's line.
inline constexpr int kRowTextLength = 59;

enum class StoppingKind { Electronic = 1, Nuclear = 2, Total = 3 };
enum class RangeKind { Csda = 1, Projected = 2 };

// The particle a table is for, as its line 1 names it: a file that names none is a proton
// table. An ion's energies are per nucleon (MeV/u, u one nucleon of the mass number A).
struct TableProjectile {
    std::string name = "proton";
    int chargeNumber = 1;
    int massNumber = 1;
    bool energyPerNucleon() const { return chargeNumber > 1; }
};
// The energies (MeV) of every bundled table's rows, row 1 first: the grid on which the tables
// are computed. Tables on it find an energy's row interval by a direct index (calc/).
inline constexpr std::array<double, kTableRows> kStandardEnergiesMeV{
    1e-3,   1.5e-3,  2e-3,   2.5e-3,  3e-3,   4e-3,    5e-3,   6e-3,    7e-3,   8e-3,   9e-3,
    1e-2,   1.25e-2, 1.5e-2, 1.75e-2, 2e-2,   2.25e-2, 2.5e-2, 2.75e-2, 3e-2,   3.5e-2, 4e-2,
    4.5e-2, 5e-2,    5.5e-2, 6e-2,    6.5e-2, 7e-2,    7.5e-2, 8e-2,    8.5e-2, 9e-2,   9.5e-2,
    1e-1,   1.25e-1, 1.5e-1, 1.75e-1, 2e-1,   2.25e-1, 2.5e-1, 2.75e-1, 3e-1,   3.5e-1, 4e-1,
    4.5e-1, 5e-1,    5.5e-1, 6e-1,    6.5e-1, 7e-1,    7.5e-1, 8e-1,    8.5e-1, 9e-1,   9.5e-1,
    1e0,    1.25e0,  1.5e0,  1.75e0,  2e0,    2.25e0,  2.5e0,  2.75e0,  3e0,    3.5e0,  4e0,
    4.5e0,  5e0,     5.5e0,  6e0,     6.5e0,  7e0,     7.5e0,  8e0,     8.5e0,  9e0,    9.5e0,
    1e1,    1.25e1,  1.5e1,  1.75e1,  2e1,    2.5e1,   2.75e1, 3e1,     3.5e1,  4e1,    4.5e1,
    5e1,    5.5e1,   6e1,    6.5e1,   7e1,    7.5e1,   8e1,    8.5e1,   9e1,    9.5e1,  1e2,
    1.25e2, 1.5e2,   1.75e2, 2e2,     2.25e2, 2.5e2,   2.75e2, 3e2,     3.5e2,  4e2,    4.5e2,
    5e2,    5.5e2,   6e2,    6.5e2,   7e2,    7.5e2,   8e2,    8.5e2,   9e2,    9.5e2,  1e3,
    1.5e3,  2e3,     2.5e3,  3e3,     4e3,    5e3,     6e3,    7e3,     8e3,    9e3,    1e4};

// One loaded material: name, and per row the energy (MeV), three stopping powers
// (MeV cm2/g), two ranges (g/cm2) and the row's display text (UTF-8).
// Before the first load the name and texts are empty and the numbers zero.
class MaterialTable {
public:
    const std::string& materialName() const { return m_materialName; }
    const TableProjectile& projectile() const { return m_projectile; }
    double energy(int row) const { return m_energy.at(index(row)); }
    double stopping(StoppingKind kind, int row) const
    {
        return m_stopping.at(static_cast<std::size_t>(kind) - 1).at(index(row));
    }
    double ranges(RangeKind kind, int row) const
    {
        return m_ranges.at(static_cast<std::size_t>(kind) - 1).at(index(row));
    }
    const std::string& rowText(int row) const { return m_rowText.at(index(row)); }
    // The row's seventh number: the detour factor (projected over CSDA range) in the bundled
    // tables; the format leaves its meaning to the file.
    double detourFactor(int row) const { return m_detourFactor.at(index(row)); }

    // Natural logarithms of a row's energy and stopping powers (element k - 1 for
    // StoppingKind k), taken whenever a value is set, so that an interpolation takes the
    // logarithm of its own energy only. A value of zero has the logarithm -inf, as std::log
    // gives it.
    struct LogRow {
        double logEnergy;
        std::array<double, 3> logStopping;
    };
    // Element row - 1 for each row, next to each other in memory for the two rows of an
    // interval.
    const std::array<LogRow, kTableRows>& logRows() const { return m_logRows; }
    // The energies, element row - 1 for each row.
    const std::array<double, kTableRows>& energies() const { return m_energy; }
    // Every row's energy is its kStandardEnergiesMeV.
    bool onStandardGrid() const { return m_standardGridRows == kTableRows; }
    // Every row's energy lies above the one of the row before it.
    bool energiesRise() const { return m_risingSteps == kTableRows - 1; }

    void setMaterialName(std::string name) { m_materialName = std::move(name); }
    void setProjectile(TableProjectile projectile) { m_projectile = std::move(projectile); }
    void setEnergy(int row, double energyMeV)
    {
        const std::size_t i = index(row);
        double& slot = m_energy.at(i);
        m_standardGridRows -= slot == kStandardEnergiesMeV[i] ? 1 : 0;
        m_risingSteps -= risingStepsAround(i);
        slot = energyMeV;
        m_standardGridRows += energyMeV == kStandardEnergiesMeV[i] ? 1 : 0;
        m_risingSteps += risingStepsAround(i);
        m_logRows[i].logEnergy = std::log(energyMeV);
    }
    void setStopping(StoppingKind kind, int row, double stoppingMeVCm2PerG)
    {
        const auto k = static_cast<std::size_t>(kind) - 1;
        const std::size_t i = index(row);
        m_stopping.at(k).at(i) = stoppingMeVCm2PerG;
        m_logRows[i].logStopping[k] = std::log(stoppingMeVCm2PerG);
    }
    void setRanges(RangeKind kind, int row, double gPerCm2)
    {
        m_ranges.at(static_cast<std::size_t>(kind) - 1).at(index(row)) = gPerCm2;
    }
    void setRowText(int row, std::string text) { m_rowText.at(index(row)) = std::move(text); }
    void setDetourFactor(int row, double value) { m_detourFactor.at(index(row)) = value; }

private:
    // Rows outside 1..132 end up out of range of the arrays and throw std::out_of_range.
    static std::size_t index(int row) { return static_cast<std::size_t>(row - 1); }
    // How many of the steps into and out of row index i rise (0 to 2).
    int risingStepsAround(std::size_t i) const
    {
        const int in = i > 0 && m_energy[i - 1] < m_energy[i] ? 1 : 0;
        const int out = i + 1 < kTableRows && m_energy[i] < m_energy[i + 1] ? 1 : 0;
        return in + out;
    }

    static constexpr double kLogOfZero = -std::numeric_limits<double>::infinity();
    static constexpr std::array<LogRow, kTableRows> zeroLogRows()
    {
        std::array<LogRow, kTableRows> rows{};
        rows.fill(LogRow{kLogOfZero, {kLogOfZero, kLogOfZero, kLogOfZero}});
        return rows;
    }

    std::string m_materialName;
    TableProjectile m_projectile;
    std::array<double, kTableRows> m_energy{};
    std::array<std::array<double, kTableRows>, 3> m_stopping{};
    std::array<LogRow, kTableRows> m_logRows = zeroLogRows();
    // Rows whose energy is the standard one, and rows above the row before them: kept up to
    // date by setEnergy, so that neither needs a pass over the table.
    int m_standardGridRows = 0;
    int m_risingSteps = 0;
    std::array<std::array<double, kTableRows>, 2> m_ranges{};
    std::array<double, kTableRows> m_detourFactor{};
    std::array<std::string, kTableRows> m_rowText{};
};

// Name and density of a material file, read without loading its table.
struct MaterialHeader {
    std::string name;              // line 2, the whole line
    double density;                // g/cm3
    TableProjectile projectile{};  // from line 1 ("Projectile 12C (...)"); the proton if none
};

// A material file that cannot be used. what() reads "<file>, line <n>: <problem>".
class MaterialFileError : public InputError {
public:
    using InputError::InputError;
};

// Each operation opens the file, reads what it needs, closes it, and throws
// MaterialFileError on a file it cannot use, leaving the table untouched then.
MaterialHeader readMaterialHeader(const std::filesystem::path& path);
// Writes the name, energies, stopping powers, ranges and seventh numbers; returns the density
// in g/cm3.
double loadTableValues(const std::filesystem::path& path, MaterialTable& table);
// Writes the 132 row texts.
void loadRowTexts(const std::filesystem::path& path, MaterialTable& table);
// The second pass of the table command: as loadRowTexts, and it also refuses the file when a
// row line no longer holds the numbers that loadTableValues put into the table (the file
// changed between the passes).
void loadCheckedRowTexts(const std::filesystem::path& path, MaterialTable& table);

// The same four operations on a file's whole content already in memory; fileLabel stands for
// the file name in error messages. The path versions above stream the file through these
// readers and read no further than line 138.
MaterialHeader readMaterialHeader(std::string_view content, std::string_view fileLabel);
double loadTableValues(std::string_view content, std::string_view fileLabel, MaterialTable& table);
void loadRowTexts(std::string_view content, std::string_view fileLabel, MaterialTable& table);
void loadCheckedRowTexts(std::string_view content, std::string_view fileLabel,
                         MaterialTable& table);

// A line of a material table file as UTF-8 text of at most maxCharacters characters: the line as
// it is where it is UTF-8; otherwise its bytes read as Windows-1252 (Latin-1 with the Windows
// characters of 0x80-0x9F), the set Windows editors save Western text in, so that a name saved
// as "L\xE9g\xE8re" shows as "Légère". NUL, and the five bytes Windows-1252 leaves undefined,
// become U+FFFD.
std::string tableLineText(std::string_view bytes, std::size_t maxCharacters = std::string::npos);

// What a text editor may put before line 1: the reader and line 1's text in outputs drop it.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// The longest line (bytes, line end excluded) that the reader takes; a longer line, skipped
// ones included, is refused rather than held whole or read on to its end.
inline constexpr std::size_t kMaxLineBytes = std::size_t{16} << 20;

}  // namespace vorn
