// The in-memory table of one material and the reading of material table files.
#pragma once

#include "text/input_error.h"

#include <array>
#include <cstddef>
#include <filesystem>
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

    void setMaterialName(std::string name) { m_materialName = std::move(name); }
    void setProjectile(TableProjectile projectile) { m_projectile = std::move(projectile); }
    void setEnergy(int row, double energyMeV) { m_energy.at(index(row)) = energyMeV; }
    void setStopping(StoppingKind kind, int row, double stoppingMeVCm2PerG)
    {
        m_stopping.at(static_cast<std::size_t>(kind) - 1).at(index(row)) = stoppingMeVCm2PerG;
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

    std::string m_materialName;
    TableProjectile m_projectile;
    std::array<double, kTableRows> m_energy{};
    std::array<std::array<double, kTableRows>, 3> m_stopping{};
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

// The longest line (bytes, line end excluded) that the reader takes; a longer line, skipped
// ones included, is refused rather than held whole or read on to its end.
inline constexpr std::size_t kMaxLineBytes = std::size_t{16} << 20;

}  // namespace vorn
