// The physical facts behind the tables, read once from the embedded data files.
#pragma once

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "text/input_error.h"

namespace vorn::physics {

enum class Phase { Gas, Condensed };

struct ElementFacts {
    int z = 0;
    std::string symbol;
    std::string name;
    double atomicWeightGPerMol = 0;
    double meanExcitationEv = 0;  // 0 where none is known (At, Fr)
    // ICRU 37's values of I for the element as a constituent of a gas or a condensed compound
    double iGasCompoundEv = 0;
    double iCondensedCompoundEv = 0;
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

struct Subshell {
    int electrons = 0;
    double bindingEnergyEv = 0;
};

// A free atom as Sternheimer's oscillator model of the density effect sees it.
struct AtomOscillators {
    std::vector<Subshell> subshells;  // outermost last
};

// Andersen-Ziegler coefficients A1..A5: S in eV/(1e15 atoms or molecules/cm2) of T in keV/u.
using LowEnergyCoefficients = std::array<double, 5>;

struct AtomCount {
    int z = 0;
    int count = 0;
};

struct MoleculeFit {
    std::string molecule;          // e.g. "H2O", "polyethylene" (per monomer)
    std::vector<AtomCount> atoms;  // per molecule
    Phase phase = Phase::Condensed;
    LowEnergyCoefficients coefficients{};
};

// One element's share of a material's mass.
struct ElementShare {
    int z = 0;
    double massFraction = 0;
};

// Where a material's mean excitation energy I comes from.
enum class ExcitationSource { Published, Given, Constituents };

struct MaterialFacts {
    std::string slug;
    std::string nistName;  // line 2 of every file; for a published material as NIST spells it
    int nistId = 0;
    bool isElement = false;
    double densityGPerCm3 = 0;
    double meanExcitationEv = 0;
    ExcitationSource excitationSource = ExcitationSource::Published;
    Phase phase = Phase::Condensed;
    std::vector<ElementShare> massFractions;
    std::string densityEffectKey;  // Sternheimer's row; empty for his general method
    std::string molecule;          // the substance's molecule where it has its own fit, else empty
    std::string composition;       // as the user gave it ("H2O"), for line 1 of a computed file
    // The density the density effect is computed with where a report sets one apart from the
    // bulk density (graphite's crystallite density in ICRU 90), else 0: the material's own.
    double densityEffectDensityGPerCm3 = 0;
};

// A bundled material as a later data set revises it: the facts of its ICRU 49 material (base)
// with the report's name, density, I and density effect.
struct MaterialRevision {
    std::string dataSet;  // the data set's name ("ICRU 90")
    std::string baseSlug;
    MaterialFacts facts;
};

// The shell-correction tables (see shell_correction.cpp for their use).
struct ShellTables {
    std::map<std::string, std::vector<std::vector<double>>> tables;  // name -> rows of values
    const std::vector<double>& row(const std::string& name, std::size_t index = 0) const;
    const std::vector<std::vector<double>>& rows(const std::string& name) const;
};

struct Point {
    double x = 0;
    double y = 0;
};

// A table of points with x rising.
using PointTable = std::vector<Point>;

// The two neighbouring points whose x values enclose x (first.x <= x < second.x), for x from
// the first point's up to, not including, the last point's.
inline std::pair<const Point&, const Point&> enclosingPoints(const PointTable& table, double x)
{
    const auto upper =
        std::upper_bound(table.begin(), table.end(), x,
                         [](double value, const Point& point) { return value < point.x; });
    return {*(upper - 1), *upper};
}

struct PhysicsData {
    std::vector<ElementFacts> elements;              // index Z - 1
    std::vector<LowEnergyCoefficients> elementFits;  // index Z - 1
    // Helium's fits of the elements (Ziegler's form in the helium energy, effective_charge.h),
    // index Z - 1.
    std::vector<LowEnergyCoefficients> heliumElementFits;
    std::vector<MoleculeFit> moleculeFits;
    std::map<std::string, DensityEffectParameters> densityEffect;
    std::map<int, AtomOscillators> atomOscillators;  // by Z; not every element has them
    std::vector<MaterialFacts> materials;            // the 26 element materials, then the 48 others
    std::vector<MaterialRevision> revisions;         // materials later data sets revise
    PointTable barkasFunction;                       // F(W) against W
    PointTable nuclearReduced;                       // s_n(eps) against eps
    std::vector<double> energyGridMeV;               // the 132 table energies
    ShellTables shells;

    const ElementFacts& element(int z) const
    {
        return elements.at(static_cast<std::size_t>(z - 1));
    }
};

// A data file that does not hold what the code needs; what() names file, line and problem.
class PhysicsDataError : public InputError {
public:
    using InputError::InputError;
};

// The facts of the data files compiled into the library (data/physics), parsed anew on every
// call: a data set (physics/data_set.h) reads them once and every user reaches them through it.
// Throws PhysicsDataError if a data file is malformed.
PhysicsData readEmbeddedPhysicsData();

}  // namespace vorn::physics
