// Comparing our tables with published tables laid out as NIST prints them: comment lines with
// the material's name, then rows of seven numbers (energy MeV, electronic, nuclear and total
// stopping MeV cm2/g, CSDA and projected range g/cm2, detour factor).
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vorn {

struct PublishedTable {
    std::filesystem::path file;
    std::vector<std::string> comments;  // comment lines without the leading '#', trimmed
    std::vector<std::array<double, 7>> rows;
};

// Reads one published table; throws std::runtime_error naming the file, the line and the problem.
PublishedTable readPublishedTable(const std::filesystem::path& file);

inline constexpr int kComparedQuantities = 6;  // columns 2 to 7
inline constexpr int kEnergyBands = 4;
inline constexpr std::array<const char*, kComparedQuantities> kQuantityNames = {
    "electronic", "nuclear", "total", "CSDA range", "projected range", "detour factor"};
inline constexpr std::array<const char*, kEnergyBands> kBandNames = {
    "below 10 keV", "10 keV - 1 MeV", "1 - 10 MeV", "10 MeV - 10 GeV"};
// Band of an energy in MeV; each band includes its lower bound.
int energyBand(double energyMeV);

// One material's worst signed relative deviation (ours / published - 1) per quantity and band;
// empty where the band holds no compared row. Nuclear stopping is compared only where it is
// more than 1 % of the published total.
struct MaterialDeviation {
    std::string name;
    std::string file;
    std::array<std::array<std::optional<double>, kEnergyBands>, kComparedQuantities> worst{};
};

struct ComparisonReport {
    std::vector<MaterialDeviation> materials;
    std::vector<std::string> skipped;  // files that are not a bundled material, and why
};

// Compares every regular file of folder that names a bundled material; our numbers are
// computed at the published table's own energies.
ComparisonReport compareWithPublished(const std::filesystem::path& folder);

// The worst and median deviation per quantity and band, naming the worst material; with
// detail, each material's figures too.
std::string formatComparison(const ComparisonReport& report, bool detail);

}  // namespace vorn
