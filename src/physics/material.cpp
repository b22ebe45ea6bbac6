// Builds the bundled materials from their facts, with the rules that decide how each one's
// low-energy electronic stopping is assembled. Every rule is stated in terms of the material
// (composition, phase) and applies to all materials alike.
#include "physics/material.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "physics/constants.h"

namespace vorn::physics {
namespace {

constexpr int kOxygen = 8;
constexpr int kHydrogen = 1;
constexpr int kCarbon = 6;
// Carbon and hydrogen left in a gas mixture are taken as a hydrocarbon gas when their ratio is
// that of the molecule within this (NIST's compositions give it to better than 0.1 %).
constexpr double kHydrocarbonRatioTolerance = 0.02;

// Two compositions are the same substance when no mass fraction differs by more than this:
// NIST's compositions of pure compounds carry six digits, so real mixtures differ by far more.
constexpr double kSameCompositionTolerance = 2e-3;

// A condensed material counts as water-rich when water could make up at least half its mass:
// solutions and soft tissues (0.8-0.97) do, bones (0.42-0.46) stay Bragg sums. The threshold and
// the other water parts measured are in docs/physics-notes.md.
constexpr double kWaterRichFraction = 0.5;

// Liquid water's fit is joined to the Bethe formula over a fixed 0.15-0.5 MeV, as the published
// water tables do: their change with I (d ln S / d ln I) is zero up to 0.15 MeV and that of the
// Bethe formula from 0.5 MeV. The join where fit and Bethe value meet put water's at 0.1-0.4 MeV
// and overshot by 1 % at 0.15-0.2 MeV (docs/physics-notes.md has both measured).
constexpr double kLiquidWaterJoinFromMeV = 0.15;
constexpr double kLiquidWaterJoinToMeV = 0.5;

struct MoleculeShape {
    const MoleculeFit* fit = nullptr;
    double weightGPerMol = 0;
    std::vector<ElementShare> massFractions;  // of the molecule's mass
};

// Molecular weights come from the atoms and the element table, not from the fit's source, so
// that a per-molecule cross section converts with the same atomic weights as everything else.
MoleculeShape shapeOf(const MoleculeFit& fit, const PhysicsData& data)
{
    MoleculeShape shape;
    shape.fit = &fit;
    for (const auto& [z, count] : fit.atoms) {
        shape.weightGPerMol += count * data.element(z).atomicWeightGPerMol;
    }
    for (const auto& [z, count] : fit.atoms) {
        shape.massFractions.push_back(
            {z, count * data.element(z).atomicWeightGPerMol / shape.weightGPerMol});
    }
    return shape;
}

bool sameComposition(const MaterialFacts& facts, const MoleculeShape& molecule)
{
    if (facts.massFractions.size() != molecule.massFractions.size()) {
        return false;
    }
    for (const auto& [z, w] : molecule.massFractions) {
        const auto it = std::find_if(facts.massFractions.begin(), facts.massFractions.end(),
                                     [z = z](const ElementShare& share) { return share.z == z; });
        if (it == facts.massFractions.end() ||
            std::abs(it->massFraction - w) > kSameCompositionTolerance) {
            return false;
        }
    }
    return true;
}

LowEnergyPart moleculePart(const MoleculeShape& molecule, double massFraction)
{
    const std::string phase = molecule.fit->phase == Phase::Gas ? " (gas)" : " (condensed)";
    return {molecule.fit->molecule + phase, massFraction, molecule.weightGPerMol,
            molecule.fit->coefficients};
}

// Takes as much of `molecule` out of `remaining` (mass fractions by Z) as its scarcest element
// allows, at most `limit` of the material's mass; returns the mass taken.
double takeMolecule(std::vector<double>& remaining, const MoleculeShape& molecule, double limit)
{
    double amount = limit;
    for (const auto& [z, w] : molecule.massFractions) {
        amount = std::min(amount, remaining[static_cast<std::size_t>(z)] / w);
    }
    for (const auto& [z, w] : molecule.massFractions) {
        remaining[static_cast<std::size_t>(z)] -= amount * w;
    }
    return amount;
}

bool isOxideOf(const MoleculeShape& molecule)
{
    return molecule.massFractions.size() == 2 &&
           std::any_of(molecule.massFractions.begin(), molecule.massFractions.end(),
                       [](const ElementShare& share) { return share.z == kOxygen; }) &&
           std::none_of(molecule.massFractions.begin(), molecule.massFractions.end(),
                        [](const ElementShare& share) { return share.z == kHydrogen; });
}

bool isWater(const MoleculeShape& molecule)
{
    return molecule.fit->atoms.size() == 2 && molecule.massFractions.size() == 2 &&
           std::all_of(molecule.fit->atoms.begin(), molecule.fit->atoms.end(), [](const auto& a) {
               return (a.z == kHydrogen && a.count == 2) || (a.z == kOxygen && a.count == 1);
           });
}

bool isHydrocarbon(const MoleculeShape& molecule)
{
    return std::all_of(molecule.fit->atoms.begin(), molecule.fit->atoms.end(),
                       [](const AtomCount& a) { return a.z == kHydrogen || a.z == kCarbon; });
}

// Oxide molecules of the given phase that the remaining composition holds, taken first: in a
// gas mixture carbon with oxygen is carbon dioxide, in a glass the oxides are bound molecules.
void takeOxides(Material& material, std::vector<double>& remaining,
                const std::vector<MoleculeShape>& molecules, Phase phase, const std::string& label,
                std::vector<std::string>& rules)
{
    for (const MoleculeShape& molecule : molecules) {
        if (molecule.fit->phase != phase || !isOxideOf(molecule)) {
            continue;
        }
        const double taken = takeMolecule(remaining, molecule, 1.0);
        if (taken > 0) {
            material.lowEnergyParts.push_back(moleculePart(molecule, taken));
            rules.push_back(label + " " + molecule.fit->molecule);
        }
    }
}

// A gas mixture is a mixture of molecules: carbon with oxygen is carbon dioxide, and carbon with
// hydrogen in the atom ratio of a hydrocarbon gas with its own fit is that gas.
void takeGasMolecules(Material& material, std::vector<double>& remaining,
                      const std::vector<MoleculeShape>& molecules, std::vector<std::string>& rules)
{
    takeOxides(material, remaining, molecules, Phase::Gas, "gas", rules);
    for (const MoleculeShape& molecule : molecules) {
        if (molecule.fit->phase != Phase::Gas || !isHydrocarbon(molecule)) {
            continue;
        }
        double carbonShare = 0;
        double hydrogenShare = 0;
        for (const auto& [z, w] : molecule.massFractions) {
            (z == kCarbon ? carbonShare : hydrogenShare) += w;
        }
        const double carbon = remaining[kCarbon];
        const double hydrogen = remaining[kHydrogen];
        if (carbon <= 0 || std::abs((hydrogen / carbon) / (hydrogenShare / carbonShare) - 1) >
                               kHydrocarbonRatioTolerance) {
            continue;
        }
        const double taken = takeMolecule(remaining, molecule, 1.0);
        material.lowEnergyParts.push_back(moleculePart(molecule, taken));
        rules.push_back("gas " + molecule.fit->molecule);
    }
}

// The low-energy rules, in order:
// 1. A material that is a single substance whose molecule has its own fit for the material's
//    phase takes that fit (ICRU 49 used measured compound data where they existed). Composition
//    alone cannot tell polyethylene from polypropylene, so the material names its molecule.
// 2. A gas mixture is a mixture of molecular gases: its carbon with oxygen is carbon dioxide,
//    and carbon with hydrogen in the ratio of a hydrocarbon gas with its own fit is that gas
//    (the tissue-equivalent gases are methane or propane with CO2 and N2).
// 3. In a condensed material, oxides with a condensed-phase fit (SiO2, Al2O3) are taken as those
//    molecules as far as the oxygen goes: glasses and ceramics are bound oxides, not free atoms.
// 4. In a condensed, water-rich material the water that its H and O can form is taken as liquid
//    water (the water in solutions and tissues is water, not free H and O).
// 5. Everything else by Bragg additivity of the element fits.
void assembleLowEnergy(Material& material, const PhysicsData& data)
{
    const MaterialFacts& facts = material.facts;
    std::vector<MoleculeShape> molecules;
    for (const MoleculeFit& fit : data.moleculeFits) {
        molecules.push_back(shapeOf(fit, data));
    }
    if (!facts.molecule.empty()) {
        for (const MoleculeShape& molecule : molecules) {
            if (molecule.fit->molecule != facts.molecule || molecule.fit->phase != facts.phase) {
                continue;
            }
            if (!sameComposition(facts, molecule)) {
                throw PhysicsDataError(
                    "compound_materials.tsv", 0,
                    facts.slug + ": composition is not that of " + facts.molecule);
            }
            material.lowEnergyParts = {moleculePart(molecule, 1.0)};
            material.lowEnergyRule = "molecular fit " + material.lowEnergyParts.front().label;
            if (facts.phase == Phase::Condensed && isWater(molecule)) {
                material.joinFromMeV = kLiquidWaterJoinFromMeV;
                material.joinToMeV = kLiquidWaterJoinToMeV;
            }
            return;
        }
    }
    std::vector<double> remaining(data.elements.size() + 1, 0.0);
    for (const auto& [z, w] : facts.massFractions) {
        remaining[static_cast<std::size_t>(z)] += w;
    }
    std::vector<std::string> rules;
    if (facts.phase == Phase::Gas && !facts.isElement) {
        takeGasMolecules(material, remaining, molecules, rules);
    }
    if (facts.phase == Phase::Condensed && !facts.isElement) {
        takeOxides(material, remaining, molecules, Phase::Condensed, "bound", rules);
        for (const MoleculeShape& molecule : molecules) {
            if (molecule.fit->phase != Phase::Condensed || !isWater(molecule)) {
                continue;
            }
            std::vector<double> trial = remaining;
            if (takeMolecule(trial, molecule, 1.0) >= kWaterRichFraction) {
                const double taken = takeMolecule(remaining, molecule, 1.0);
                material.lowEnergyParts.push_back(moleculePart(molecule, taken));
                rules.push_back("water as water");
            }
        }
    }
    bool anyElement = false;
    for (std::size_t z = 1; z < remaining.size(); ++z) {
        if (remaining[z] > 1e-12) {
            const ElementFacts& element = data.element(static_cast<int>(z));
            material.lowEnergyParts.push_back({element.symbol, remaining[z],
                                               element.atomicWeightGPerMol,
                                               data.elementFits.at(z - 1)});
            anyElement = true;
        }
    }
    if (anyElement) {
        rules.push_back(facts.isElement ? "element fit" : "Bragg sum of element fits");
    }
    for (const std::string& rule : rules) {
        material.lowEnergyRule += (material.lowEnergyRule.empty() ? "" : ", ") + rule;
    }
}

// Sternheimer's parametrisation reproduces his oscillator model only to its fit error (up to
// 0.1 in delta), so delta is solved from the oscillators wherever ours are those behind the
// material's row: with the row's I and plasma energy they must give his adjustment factor rho to
// within kOscillatorRhoTolerance (Sternheimer, Berger and Seltzer 1984). A condensed element is a
// conductor, with the number of conduction electrons (0 to kMaxConductionElectrons) whose rho
// comes closest. The material's own I and density then set rho and the plasma energy.
constexpr double kOscillatorRhoTolerance = 0.005;
constexpr int kMaxConductionElectrons = 8;

// The plasma energy of the density effect, at the density a report gives for it where it sets one
// apart from the bulk density (graphite's crystallite density).
double plasmaEnergyEv(const Material& material)
{
    const MaterialFacts& facts = material.facts;
    const double density = facts.densityEffectDensityGPerCm3 > 0 ? facts.densityEffectDensityGPerCm3
                                                                 : facts.densityGPerCm3;
    return kPlasmaEnergyCoefficientEv * std::sqrt(density * material.zOverAMolPerG);
}

void assignDensityOscillators(Material& material, const PhysicsData& data)
{
    const DensityEffectParameters& row = data.densityEffect.at(material.facts.densityEffectKey);
    if (row.sternheimerRho <= 0) {
        return;
    }
    const bool conductor = material.facts.isElement && material.facts.phase == Phase::Condensed;
    std::optional<OscillatorSet> best;
    double bestMiss = kOscillatorRhoTolerance;
    for (int n = 0; n <= (conductor ? kMaxConductionElectrons : 0); ++n) {
        const std::optional<OscillatorSet> set = oscillatorSet(material.facts, data, n);
        if (!set) {
            return;
        }
        const std::optional<double> rho =
            sternheimerRho(*set, row.plasmaEnergyEv, row.fittedForIEv);
        if (rho && std::abs(*rho / row.sternheimerRho - 1) <= bestMiss) {
            bestMiss = std::abs(*rho / row.sternheimerRho - 1);
            best = set;
        }
    }
    if (!best) {
        return;
    }
    const double plasmaEv = plasmaEnergyEv(material);
    const std::optional<double> rho =
        sternheimerRho(*best, plasmaEv, material.facts.meanExcitationEv);
    if (rho) {
        material.densityOscillators = SternheimerDensityEffect(*best, plasmaEv, *rho);
        material.densityEffectMethod =
            "Sternheimer's oscillators for " + material.facts.densityEffectKey;
    }
}

// Sternheimer's general method for a material without his row: the oscillators of the
// constituents' free atoms, all bound, with rho set by the material's I and plasma energy
// (as Sternheimer, Berger and Seltzer 1984 did for compounds); where an atom has no subshell
// data, the general parametrisation.
void assignGeneralDensityEffect(Material& material, const PhysicsData& data)
{
    const double plasmaEv = plasmaEnergyEv(material);
    const double iEv = material.facts.meanExcitationEv;
    material.densityEffect = generalDensityEffect(iEv, plasmaEv, material.facts.phase);
    material.densityEffectMethod = "Sternheimer-Peierls general parametrisation";
    const std::optional<OscillatorSet> set = oscillatorSet(material.facts, data, 0);
    if (!set) {
        return;
    }
    const std::optional<double> rho = sternheimerRho(*set, plasmaEv, iEv);
    if (rho) {
        material.densityOscillators = SternheimerDensityEffect(*set, plasmaEv, *rho);
        material.densityEffectMethod = "Sternheimer's oscillators from the constituent atoms";
    }
}

}  // namespace

Material makeMaterial(const MaterialFacts& facts, const PhysicsData& data)
{
    Material material;
    material.facts = facts;
    double electrons = 0;
    for (const auto& [z, w] : facts.massFractions) {
        const ElementFacts& element = data.element(z);
        material.constituents.push_back({z, w, element.atomicWeightGPerMol});
        electrons += w * z / element.atomicWeightGPerMol;
    }
    material.zOverAMolPerG = electrons;

    if (facts.densityEffectKey.empty()) {
        assignGeneralDensityEffect(material, data);
        assembleLowEnergy(material, data);
        return material;
    }
    // Sternheimer's Cbar = 2 ln(I / hbar omega_p) + 1: where the material's I differs from the
    // one the row was fitted with, Cbar moves with ln I (delta's high-energy asymptote). Near x0
    // delta is set by the outer electrons and the plasma energy, not by I, so x0, x1 and m stay
    // and a takes up the change, keeping delta continuous at x0.
    material.densityEffect = data.densityEffect.at(facts.densityEffectKey);
    DensityEffectParameters& de = material.densityEffect;
    if (de.fittedForIEv > 0 && std::abs(de.fittedForIEv - facts.meanExcitationEv) > 0.05) {
        const double cbarShift = 2 * std::log(facts.meanExcitationEv / de.fittedForIEv);
        de.cbar += cbarShift;
        de.a += cbarShift / std::pow(de.x1 - de.x0, de.m);
        de.fittedForIEv = facts.meanExcitationEv;
    }
    material.densityEffectMethod = "Sternheimer's parameters for " + facts.densityEffectKey;
    assignDensityOscillators(material, data);
    assembleLowEnergy(material, data);
    return material;
}

namespace {

// ICRU Report 37 (after Seltzer and Berger, Int. J. Appl. Radiat. Isot. 33 (1982) 1189) gives
// its own constituent values for H, C, N, O, F and Cl; every other element in a condensed
// compound counts with 1.13 times its own I, the mean of what the measured compounds ask for.
constexpr double kCondensedConstituentFactor = 1.13;
constexpr int kElementsWithOwnConstituentValues[] = {1, 6, 7, 8, 9, 17};

bool hasOwnConstituentValues(int z)
{
    return std::find(std::begin(kElementsWithOwnConstituentValues),
                     std::end(kElementsWithOwnConstituentValues),
                     z) != std::end(kElementsWithOwnConstituentValues);
}

}  // namespace

double constituentMeanExcitationEv(const std::vector<ElementShare>& massFractions, Phase phase,
                                   const PhysicsData& data)
{
    double electrons = 0;
    double logSum = 0;
    for (const auto& [z, w] : massFractions) {
        const ElementFacts& element = data.element(z);
        // A pure element keeps its own I; in a compound each atom counts with ICRU 37's value
        // for its phase, which differs from the element's own for H, C, N, O, F and Cl, and in
        // a condensed compound for every other element by a common factor.
        double iEv = massFractions.size() == 1 ? element.meanExcitationEv
                     : phase == Phase::Gas     ? element.iGasCompoundEv
                     : hasOwnConstituentValues(z)
                         ? element.iCondensedCompoundEv
                         : kCondensedConstituentFactor * element.iCondensedCompoundEv;
        if (iEv <= 0) {
            throw std::invalid_argument(element.symbol +
                                        " has no known mean excitation energy: give --I");
        }
        const double perGram = w * z / element.atomicWeightGPerMol;
        electrons += perGram;
        logSum += perGram * std::log(iEv);
    }
    return std::exp(logSum / electrons);
}

std::string moleculeWithFormula(const std::vector<ElementCount>& counts, Phase phase,
                                const PhysicsData& data)
{
    for (const MoleculeFit& fit : data.moleculeFits) {
        if (fit.phase != phase || fit.atoms.size() != counts.size()) {
            continue;
        }
        const bool same = std::all_of(counts.begin(), counts.end(), [&](const ElementCount& c) {
            return std::any_of(fit.atoms.begin(), fit.atoms.end(), [&](const AtomCount& a) {
                return a.z == c.z && a.count == c.count;
            });
        });
        if (same) {
            return fit.molecule;
        }
    }
    return {};
}

MaterialFacts elementMaterialFacts(int z, const PhysicsData& data)
{
    for (const MaterialFacts& facts : data.materials) {
        if (facts.isElement && facts.massFractions.front().z == z) {
            return facts;
        }
    }
    const ElementFacts& element = data.element(z);
    MaterialFacts facts;
    facts.slug = element.name;
    std::transform(facts.slug.begin(), facts.slug.end(), facts.slug.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
    facts.nistName = element.name;
    facts.isElement = true;
    facts.densityGPerCm3 = element.densityGPerCm3;
    facts.meanExcitationEv = element.meanExcitationEv;
    facts.phase = element.phase;
    facts.massFractions = {{z, 1.0}};
    facts.composition = element.symbol;
    if (data.densityEffect.count(element.densityEffectKey) > 0) {
        facts.densityEffectKey = element.densityEffectKey;
    }
    return facts;
}

}  // namespace vorn::physics
