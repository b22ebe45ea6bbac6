// Comparing our tables with published tables laid out as NIST prints them: comment lines with
// the material's name, then rows of seven numbers (energy MeV, electronic, nuclear and total
// stopping MeV cm2/g, CSDA and projected range g/cm2, detour factor).
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "physics/material.h"
#include "physics/physics_model.h"

namespace vorn {

// One row in the published tables' column order: energy MeV, electronic, nuclear and total
// stopping MeV cm2/g, CSDA and projected range g/cm2, detour factor.
using TableRow = std::array<double, 7>;

struct PublishedTable {
    std::filesystem::path file;
    std::vector<std::string> comments;  // comment lines without the leading '#', trimmed
    std::vector<TableRow> rows;
};

// Reads one published table; throws InputError naming the file, the line and the problem.
PublishedTable readPublishedTable(const std::filesystem::path& file);

inline constexpr int kComparedQuantities = 6;  // columns 2 to 7
inline constexpr int kEnergyBands = 4;
inline constexpr std::array<const char*, kComparedQuantities> kQuantityNames = {
    "electronic", "nuclear", "total", "CSDA range", "projected range", "detour factor"};
inline constexpr std::array<const char*, kEnergyBands> kBandNames = {
    "below 10 keV", "10 keV - 1 MeV", "1 - 10 MeV", "10 MeV - 10 GeV"};
// Band of an energy in MeV; each band includes its lower bound.
int energyBand(double energyMeV);

// The worst signed relative deviation (ours / published - 1) per quantity and band; empty where
// the band holds no compared row.
using DeviationGrid =
    std::array<std::array<std::optional<double>, kEnergyBands>, kComparedQuantities>;

// Compares rows of ours with the published rows at the same energies, row by row. Nuclear
// stopping is compared only where it is more than 1 % of the published total, and no quantity
// where the published value is not above zero.
DeviationGrid worstDeviations(const std::vector<TableRow>& published,
                              const std::vector<TableRow>& ours);

struct MaterialDeviation {
    std::string name;
    std::string file;
    DeviationGrid worst{};
};

struct ComparisonReport {
    std::vector<MaterialDeviation> materials;
    std::vector<std::string> skipped;  // files that are not a bundled material, and why
    std::vector<std::string> refused;  // unreadable files: file, line and problem
};

// Which of our materials stands for a published one.
enum class ComparedPath {
    Bundled,             // the bundled material, with its published facts and rules
    GenericPublishedI,   // only its composition, density, phase and published I, as a user's
    GenericConstituentI  // the same with I from the constituents
};

// The published material as a user could type it: a substance of one molecule as its formula,
// anything else as its mass fractions, with its density and phase, no density-effect row, and
// I as the path says.
physics::Material genericMaterial(const physics::MaterialFacts& published, ComparedPath path,
                                  const physics::DataSet& dataSet);

// Compares every regular file of folder that names a bundled material of the model's data set;
// our numbers are computed with the model at the published table's own energies. A file that
// cannot be read is refused (its message kept in the report) and the others are still compared.
ComparisonReport compareWithPublished(const std::filesystem::path& folder,
                                      const physics::PhysicsModel& model,
                                      ComparedPath path = ComparedPath::Bundled);

// The worst and median deviation per quantity and band, naming the worst material; with
// detail, each material's figures too.
std::string formatComparison(const ComparisonReport& report, bool detail);

}  // namespace vorn
