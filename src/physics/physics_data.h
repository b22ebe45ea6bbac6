// The physical facts behind the tables, read once from the embedded data files.
#pragma once

#include <algorithm>
#include <array>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace vorn::physics {

enum class Phase { Gas, Condensed };

struct ElementFacts {
    int z = 0;
    std::string symbol;
    std::string name;
    double atomicWeightGPerMol = 0;
    double meanExcitationEv = 0;  // 0 where none is known (At, Fr)
    double densityGPerCm3 = 0;
    Phase phase = Phase::Condensed;
    std::string densityEffectKey;
};

// Sternheimer's parameters for one material; delta in the Bethe logarithm is a function of
// x = log10(beta gamma).
struct DensityEffectParameters {
    double plasmaEnergyEv = 0;
    double cbar = 0;  // -C
    double x0 = 0;
    double x1 = 0;
    double a = 0;
    double m = 0;
    double delta0 = 0;          // delta at x0 for conductors, 0 for insulators
    double fittedForIEv = 0;    // the I the fit was made with
    double sternheimerRho = 0;  // Sternheimer's adjustment factor of the binding energies
};

// A free atom as Sternheimer's oscillator model of the density effect sees it.
struct AtomOscillators {
    // {electrons, binding energy eV} of each subshell, outermost last
    std::vector<std::pair<int, double>> subshells;
};

// Andersen-Ziegler coefficients A1..A5: S in eV/(1e15 atoms or molecules/cm2) of T in keV/u.
using LowEnergyCoefficients = std::array<double, 5>;

struct MoleculeFit {
    std::string molecule;                   // e.g. "H2O", "polyethylene" (per monomer)
    std::vector<std::array<int, 2>> atoms;  // {Z, count} per molecule
    Phase phase = Phase::Condensed;
    LowEnergyCoefficients coefficients{};
};

struct MaterialFacts {
    std::string slug;
    std::string nistName;  // spelled as NIST's tables spell it: line 2 of every file
    int nistId = 0;
    bool isElement = false;
    double densityGPerCm3 = 0;
    double meanExcitationEv = 0;
    Phase phase = Phase::Condensed;
    std::vector<std::pair<int, double>> massFractions;  // {Z, mass fraction}
    std::string densityEffectKey;
    std::string molecule;  // the substance's molecule where it has its own fit, else empty
};

// The shell-correction tables (see shell_correction.cpp for their use).
struct ShellTables {
    std::map<std::string, std::vector<std::vector<double>>> tables;  // name -> rows of values
    const std::vector<double>& row(const std::string& name, std::size_t index = 0) const;
    const std::vector<std::vector<double>>& rows(const std::string& name) const;
};

// A table of points {x, y} with x rising.
using PointTable = std::vector<std::array<double, 2>>;

// The two neighbouring points whose x values enclose x (first.x <= x < second.x), for x from
// the first point's up to, not including, the last point's.
inline std::pair<const std::array<double, 2>&, const std::array<double, 2>&> enclosingPoints(
    const PointTable& table, double x)
{
    const auto upper =
        std::upper_bound(table.begin(), table.end(), x,
                         [](double value, const auto& row) { return value < row[0]; });
    return {*(upper - 1), *upper};
}

struct PhysicsData {
    std::vector<ElementFacts> elements;              // index Z - 1
    std::vector<LowEnergyCoefficients> elementFits;  // index Z - 1
    std::vector<MoleculeFit> moleculeFits;
    std::map<std::string, DensityEffectParameters> densityEffect;
    std::map<int, AtomOscillators> atomOscillators;  // by Z; not every element has them
    std::vector<MaterialFacts> materials;            // the 26 element materials, then the 48 others
    PointTable barkasFunction;                       // {W, F(W)}, W rising
    PointTable nuclearReduced;                       // {eps, s_n(eps)}, eps rising
    std::vector<double> energyGridMeV;               // the 132 table energies
    ShellTables shells;

    const ElementFacts& element(int z) const
    {
        return elements.at(static_cast<std::size_t>(z - 1));
    }
};

// A data file that does not hold what the code needs; what() names file, line and problem.
class PhysicsDataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Parsed once, on first use; throws PhysicsDataError if a data file is malformed.
const PhysicsData& physicsData();

}  // namespace vorn::physics
