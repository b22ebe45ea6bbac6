// Tests of the physics pieces on their own, aimed at the classic mistakes: keV against keV/u,
// per-atom against per-molecule cross sections, the 602.214 factor, the density-effect regions,
// and tables whose total is not electronic + nuclear.
#include <cmath>
#include <map>
#include <numbers>

#include <gtest/gtest.h>

#include "physics/constants.h"
#include "physics/density_effect.h"
#include "physics/electronic_stopping.h"
#include "physics/material.h"
#include "physics/nuclear_stopping.h"
#include "physics/physics_model.h"
#include "physics/stopping_table.h"

namespace vorn::physics {
namespace {

const Material& material(std::string_view slug)
{
    const Material* found = icru49().findBundledMaterial(slug);
    if (found == nullptr) {
        throw std::runtime_error("no material " + std::string(slug));
    }
    return *found;
}

double relative(double value, double expected)
{
    return value / expected - 1;
}

class ElectronicStoppingTest : public ::testing::Test {
protected:
    const PhysicsModel model = protonModel();
    const PhysicsData& data = model.dataSet.facts();
    const ShellCorrectionTables& shells = model.dataSet.shells();
};

// Expected values worked by hand from the published fit coefficients: S = A1 sqrt(T/u) below
// 10 keV/u, converted with 602.214076 / (atomic or molecular weight). Taking T in keV instead of
// keV/u is 0.36 % off at 1 keV; a per-atom weight for water is a factor 3 off.
TEST_F(ElectronicStoppingTest, LowEnergyFitsUseKeVPerUAndTheRightWeight)
{
    struct Case {
        const char* slug;
        double tMeV;
        double expectedMeVCm2PerG;
    };
    const Case cases[] = {
        {"hydrogen", 0.001, 746.5165},    // H: A1 = 1.254, A = 1.00794
        {"water_liquid", 0.1, 814.5369},  // H2O (liquid) molecular fit, M = 18.01528
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slug);
        const ElectronicStopping electronic(material(c.slug), model);
        EXPECT_NEAR(relative(electronic.lowEnergyMeVCm2PerG(c.tMeV), c.expectedMeVCm2PerG), 0,
                    1e-5);
    }
}

TEST_F(ElectronicStoppingTest, StoppingIsSmoothAndPositiveOverTheWholeGrid)
{
    for (const Material& m : icru49().bundledMaterials()) {
        SCOPED_TRACE(m.facts.slug);
        const ElectronicStopping electronic(m, model);
        double previous = 0;
        for (double t : data.energyGridMeV) {
            const double s = electronic.stoppingMeVCm2PerG(t);
            ASSERT_GT(s, 0);
            // Neighbouring grid points are at most 2x apart in energy: no jump of 25 % between
            // them anywhere (a unit slip at the join or at 10 keV/u shows up as one).
            if (previous > 0) {
                EXPECT_LT(std::abs(std::log(s / previous)), std::log(1.25)) << t << " MeV";
            }
            previous = s;
        }
    }
}

TEST_F(ElectronicStoppingTest, JoinMeetsBothFormulasAtItsEnds)
{
    // Aluminium's curves cross; caesium iodide's never meet, and its join still ends where the
    // Bethe formula takes over at the latest.
    for (const char* slug : {"aluminum", "cesium_iodide"}) {
        SCOPED_TRACE(slug);
        const ElectronicStopping electronic(material(slug), model);
        const double low = electronic.joinLowMeV();
        const double high = electronic.joinHighMeV();
        EXPECT_LE(high, 2.5);
        EXPECT_NEAR(relative(electronic.stoppingMeVCm2PerG(low * (1 + 1e-9)),
                             electronic.lowEnergyMeVCm2PerG(low)),
                    0, 1e-6);
        EXPECT_NEAR(relative(electronic.stoppingMeVCm2PerG(high * (1 - 1e-9)),
                             electronic.betheMeVCm2PerG(high)),
                    0, 1e-6);
    }
}

// Walske's reduced K binding I_K / (Z_K^2 Ry) against the measured K-shell binding energies,
// light atoms (below the theta table) and one inside it.
TEST_F(ElectronicStoppingTest, KShellBindingFollowsMeasuredBindingEnergies)
{
    constexpr double kRydbergEv = 13.605693;
    for (int z : {2, 6, 8, 13}) {
        SCOPED_TRACE(z);
        const double bindingEv = data.atomOscillators.at(z).subshells.front().bindingEnergyEv;
        const double zk = z - 0.3;
        EXPECT_NEAR(shells.kBinding(z) / (bindingEv / (zk * zk * kRydbergEv)), 1, 0.02);
    }
}

// The Bethe pieces against their textbook limits.
TEST_F(ElectronicStoppingTest, BetheCorrectionsHaveTheirKnownSizes)
{
    const ElectronicStopping water(material("water_liquid"), model);
    // Bloch: -y^2 zeta(3) for small y = alpha/beta, about -0.01 at 3 MeV.
    const Kinematics k = kinematics(proton(), 3.0);
    const double y2 = kFineStructure * kFineStructure / k.beta2;
    EXPECT_NEAR(blochL2(k.beta2, 1) / (-y2 * 1.2020569), 1, 0.01);
    // Shell and Barkas corrections fade at high energy: below 0.1 % of the stopping number.
    EXPECT_LT(std::abs(water.shellCorrectionOverZ(1000.0)), 0.02);
    EXPECT_LT(std::abs(water.barkasL1(1000.0)), 0.02);
    EXPECT_GT(water.barkasL1(3.0), 0);
}

// Values worked by hand for Cbar 3.5, x0 0.24, x1 2.8, a 0.09, m 3.5 (ln 10 = 2.302585):
// conductor at x = 0: 0.14 * 10^-0.48 = 0.14 * 0.331131; at x = 1: 4.605170 - 3.5 + 0.09 * 1.8^3.5
// with 1.8^3.5 = 5.832 * 1.341641; at x = 3.5: 16.118096 - 3.5.
TEST(DensityEffectTest, EachRegionOfTheParametrisation)
{
    DensityEffectParameters p;
    p.cbar = 3.5;
    p.x0 = 0.24;
    p.x1 = 2.8;
    p.a = 0.09;
    p.m = 3.5;
    struct Case {
        const char* region;
        double x;
        double delta0;
        double expected;
    };
    const Case cases[] = {
        {"insulator below x0", 0.1, 0.0, 0.0},
        {"conductor below x0", 0.0, 0.14, 0.0463584},
        {"between x0 and x1", 1.0, 0.0, 1.809371},
        {"above x1", 3.5, 0.0, 12.618096},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.region);
        p.delta0 = c.delta0;
        EXPECT_NEAR(densityEffectDelta(p, std::pow(10.0, c.x)), c.expected, 2e-6);
    }
    // The middle formula meets the high-energy line at x1.
    EXPECT_NEAR(densityEffectDelta(p, std::pow(10.0, 2.8 - 1e-9)),
                densityEffectDelta(p, std::pow(10.0, 2.8 + 1e-9)), 1e-6);
}

// Amorphous carbon (I 81 eV) and polypropylene (56.5 eV) use rows fitted for another I: delta's
// asymptote moves with ln I, while delta stays continuous at x0.
TEST(DensityEffectTest, RowFittedForAnotherIStaysContinuousAtX0)
{
    const double ln10 = std::numbers::ln10;
    for (const char* slug : {"carbon_amorphous", "polypropylene"}) {
        SCOPED_TRACE(slug);
        const Material& m = material(slug);
        const DensityEffectParameters& p = m.densityEffect;
        const double below = densityEffectDelta(p, std::pow(10.0, p.x0 - 1e-9));
        const double above = densityEffectDelta(p, std::pow(10.0, p.x0 + 1e-9));
        EXPECT_NEAR(below, above, 2e-3);
        // Above x1: 2 ln10 x - Cbar with Cbar = 2 ln(I / hbar omega_p) + 1 to 0.2 %.
        const double cbar = 2 * std::log(m.facts.meanExcitationEv / p.plasmaEnergyEv) + 1;
        const double x = p.x1 + 0.5;
        EXPECT_NEAR(densityEffectDelta(p, std::pow(10.0, x)), 2 * ln10 * x - cbar, 0.01 * cbar);
    }
}

// The oscillators must give Sternheimer's own adjustment factor rho of each row (a published
// number, independent of the proton tables): this catches a wrong subshell list, a lost 2/3,
// conduction electrons taken from the wrong shells or a plasma energy off by a unit.
TEST(DensityEffectTest, OscillatorsReproduceSternheimersRho)
{
    const PhysicsData& data = icru49().facts();
    struct Case {
        const char* slug;
        int conductionElectrons;
    };
    const Case cases[] = {
        {"water_liquid", 0}, {"nitrogen", 0}, {"polyethylene", 0}, {"aluminum", 3}, {"copper", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slug);
        const MaterialFacts& facts = material(c.slug).facts;
        const DensityEffectParameters& row = data.densityEffect.at(facts.densityEffectKey);
        const auto set = oscillatorSet(facts, data, c.conductionElectrons);
        ASSERT_TRUE(set.has_value());
        const auto rho = sternheimerRho(*set, row.plasmaEnergyEv, row.fittedForIEv);
        ASSERT_TRUE(rho.has_value());
        EXPECT_NEAR(*rho / row.sternheimerRho, 1.0, 0.003);
        EXPECT_FALSE(material(c.slug).densityOscillators.empty());
    }
}

// Solved delta: zero below an insulator's threshold, positive for a conductor at any speed, and
// at very high speed the model's own limit 2 ln(beta gamma) - 2 ln(I / hbar omega_p) - 1.
TEST(DensityEffectTest, OscillatorModelLimits)
{
    const Material& water = material("water_liquid");
    const Material& aluminium = material("aluminum");
    const auto beta2At = [](double betaGamma) {
        return betaGamma * betaGamma / (1 + betaGamma * betaGamma);
    };
    EXPECT_EQ(water.densityOscillators.delta(beta2At(1.0)), 0.0);
    EXPECT_GT(aluminium.densityOscillators.delta(beta2At(0.1)), 0.0);
    for (const Material* m : {&water, &aluminium}) {
        SCOPED_TRACE(m->facts.slug);
        const double plasmaEv = 28.816 * std::sqrt(m->facts.densityGPerCm3 * m->zOverAMolPerG);
        const double cbar = 2 * std::log(m->facts.meanExcitationEv / plasmaEv) + 1;
        const double betaGamma = 1e5;
        EXPECT_NEAR(m->densityOscillators.delta(beta2At(betaGamma)), 2 * std::log(betaGamma) - cbar,
                    1e-3);
    }
}

TEST(MaterialRulesTest, LowEnergyRuleFollowsCompositionAndPhase)
{
    struct Case {
        const char* slug;
        const char* rule;
    };
    const Case cases[] = {
        {"water_liquid", "molecular fit H2O (condensed)"},
        {"water_vapor", "molecular fit H2O (gas)"},
        {"propane", "molecular fit propane"},
        // Same composition as polyethylene, but its own molecule.
        {"polypropylene", "molecular fit polypropylene"},
        // Ethylene has the composition of polyethylene, but is a gas.
        {"ethylene", "Bragg sum of element fits"},
        {"ferrous_sulfate_dosimeter_solution", "water as water"},
        {"te_gas_methane", "gas CO2, gas CH4"},
        {"te_gas_propane", "gas CO2, gas propane"},
        {"glass_pyrex", "bound SiO2"},
        {"pmma", "Bragg sum of element fits"},
        {"lead", "element fit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slug);
        EXPECT_NE(material(c.slug).lowEnergyRule.find(c.rule), std::string::npos)
            << material(c.slug).lowEnergyRule;
        double mass = 0;
        for (const LowEnergyPart& part : material(c.slug).lowEnergyParts) {
            mass += part.massFraction;
        }
        EXPECT_NEAR(mass, 1, 1e-9);
    }
}

TEST(MaterialRulesTest, AllBundledMaterialsAreThere)
{
    int elements = 0;
    for (const Material& m : icru49().bundledMaterials()) {
        elements += m.facts.isElement ? 1 : 0;
    }
    // 26 published element materials (carbon twice), the 65 other elements of Z = 1..92 with a
    // known I (all but At and Fr), and 48 published compounds and mixtures.
    EXPECT_EQ(icru49().bundledMaterials().size(), 139u);
    EXPECT_EQ(elements, 91);
    // Electron density of water: 10/18.01528 mol/g.
    EXPECT_NEAR(material("water_liquid").zOverAMolPerG, 10 / 18.01528, 1e-4);
}

TEST(StoppingTableTest, RowsAreConsistent)
{
    const PhysicsModel model = protonModel();
    for (const char* slug : {"water_liquid", "lead", "air_dry", "graphite"}) {
        SCOPED_TRACE(slug);
        const std::vector<StoppingTableRow> rows = computeStoppingTable(material(slug), model);
        ASSERT_EQ(rows.size(), 132u);
        EXPECT_DOUBLE_EQ(rows.front().energyMeV, 0.001);
        EXPECT_DOUBLE_EQ(rows.back().energyMeV, 10000);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const StoppingTableRow& r = rows[i];
            EXPECT_DOUBLE_EQ(r.totalMeVCm2PerG, r.electronicMeVCm2PerG + r.nuclearMeVCm2PerG);
            EXPECT_GT(r.nuclearMeVCm2PerG, 0);
            EXPECT_GT(r.detourFactor, 0);
            EXPECT_LE(r.detourFactor, 1);
            EXPECT_NEAR(r.detourFactor, r.projectedRangeGPerCm2 / r.csdaRangeGPerCm2, 1e-12);
            if (i > 0) {
                // The range grows by at least the step over the largest stopping power in it
                // and at most over the smallest: a check independent of the integration.
                const StoppingTableRow& p = rows[i - 1];
                const double step = r.energyMeV - p.energyMeV;
                const double grown = r.csdaRangeGPerCm2 - p.csdaRangeGPerCm2;
                const double sMax = std::max(p.totalMeVCm2PerG, r.totalMeVCm2PerG);
                const double sMin = std::min(p.totalMeVCm2PerG, r.totalMeVCm2PerG);
                // 10 % slack: inside a step the curve may bend beyond its end values.
                EXPECT_GT(grown, 0.9 * step / sMax) << r.energyMeV;
                EXPECT_LT(grown, 1.1 * step / sMin) << r.energyMeV;
            }
        }
    }
}

TEST(NuclearStoppingTest, IsAFractionOfTheTotalThatFallsWithEnergy)
{
    const PhysicsModel model = protonModel();
    const Material& water = material("water_liquid");
    const NuclearStopping nuclear(water, model);
    // Compounds add by mass fraction: water's is 2/18 of H's and 16/18 of O's, per atom weight.
    const Material& hydrogen = material("hydrogen");
    const Material& oxygen = material("oxygen");
    const double h = NuclearStopping(hydrogen, model).stoppingMeVCm2PerG(0.01);
    const double o = NuclearStopping(oxygen, model).stoppingMeVCm2PerG(0.01);
    double wH = 0;
    for (const Constituent& c : water.constituents) {
        wH += c.z == 1 ? c.massFraction : 0;
    }
    EXPECT_NEAR(relative(nuclear.stoppingMeVCm2PerG(0.01), wH * h + (1 - wH) * o), 0, 1e-12);
    EXPECT_GT(nuclear.stoppingMeVCm2PerG(0.001), nuclear.stoppingMeVCm2PerG(0.1));
    EXPECT_GT(nuclear.stoppingMeVCm2PerG(0.1), nuclear.stoppingMeVCm2PerG(10));
}

}  // namespace
}  // namespace vorn::physics

namespace vorn::physics {
namespace {

// The element materials by Z, amorphous carbon standing for carbon.
std::map<int, const Material*> elementsByZ()
{
    std::map<int, const Material*> byZ;
    for (const Material& m : icru49().bundledMaterials()) {
        if (m.facts.isElement && m.facts.slug != "graphite") {
            byZ[m.facts.massFractions.front().z] = &m;
        }
    }
    return byZ;
}

// Most elements have no published table to compare with, so they are held to physics: per
// electron (S divided by Z/A), an element's stopping lies near the geometric mean of its two
// neighbours' in Z. Above 1 MeV within 3 %, helium and lithium aside (helium's closed shell
// gives it an I twice hydrogen's); at 100 keV the measured fits' Z2 oscillations reach 25 %,
// and a fit taken from the wrong row or a unit slip would still fall outside.
TEST(ElementsTest, StoppingPerElectronIsSmoothInZ)
{
    const PhysicsModel model = protonModel();
    const std::map<int, const Material*> byZ = elementsByZ();
    EXPECT_EQ(byZ.size(), 90u);  // Z = 1..92 but At and Fr
    struct Band {
        double tMeV;
        double tolerance;
    };
    for (const Band band :
         {Band{0.1, 0.25}, Band{1, 0.03}, Band{10, 0.03}, Band{100, 0.03}, Band{1000, 0.03}}) {
        for (const auto& [z, material] : byZ) {
            if (byZ.count(z - 1) == 0 || byZ.count(z + 1) == 0) {
                continue;
            }
            const auto perElectron = [&](const Material& m) {
                return ElectronicStopping(m, model).stoppingMeVCm2PerG(band.tMeV) / m.zOverAMolPerG;
            };
            const double ratio = perElectron(*material) / std::sqrt(perElectron(*byZ.at(z - 1)) *
                                                                    perElectron(*byZ.at(z + 1)));
            const double tolerance = band.tMeV >= 1 && z <= 3 ? 0.07 : band.tolerance;
            EXPECT_NEAR(ratio, 1, tolerance) << "Z = " << z << ", " << band.tMeV << " MeV";
        }
    }
}

// Above 100 MeV the stopping is Bethe's formula; its corrections (shell, Barkas, Bloch and the
// density effect) together lower the bare formula L0 = ln(2 m c^2 beta^2 gamma^2 / I) - beta^2
// by at most 3 % there, and raise it by no more than 0.2 %.
TEST(ElementsTest, AboveOneHundredMeVBetheWithinItsCorrections)
{
    const PhysicsModel model = protonModel();
    for (const auto& [z, material] : elementsByZ()) {
        const ElectronicStopping electronic(*material, model);
        for (double tMeV : {100.0, 300.0, 1000.0}) {
            const Kinematics k = kinematics(model.projectile, tMeV);
            const double iMeV = material->facts.meanExcitationEv * 1e-6;
            const double bare =
                kBetheKMeVCm2PerMol * material->zOverAMolPerG / k.beta2 *
                (std::log(2 * kElectronRestEnergyMeV * k.betaGamma2 / iMeV) - k.beta2);
            const double relative = electronic.stoppingMeVCm2PerG(tMeV) / bare - 1;
            EXPECT_GT(relative, -0.03) << "Z = " << z << ", " << tMeV << " MeV";
            EXPECT_LT(relative, 0.002) << "Z = " << z << ", " << tMeV << " MeV";
        }
    }
}

// Sternheimer and Peierls' general parametrisation, worked by hand for a condensed material of
// I 75 eV and plasma energy 21.47 eV (water's): Cbar = 2 ln(75 / 21.47) + 1 = 3.5017, which is
// below 3.681, so x0 = 0.2, x1 = 2, m = 3 and a = (3.5017 - 4.60517 x 0.2) / 1.8^3 = 0.44249;
// for a gas of Cbar 10.2 (I 80 eV, plasma energy 0.8042 eV): x0 = 1.7, x1 = 4.
TEST(DensityEffectTest, GeneralParametrisationFromIAndPlasmaEnergy)
{
    const DensityEffectParameters condensed = generalDensityEffect(75, 21.47, Phase::Condensed);
    EXPECT_NEAR(condensed.cbar, 3.5017, 1e-4);
    EXPECT_DOUBLE_EQ(condensed.x0, 0.2);
    EXPECT_DOUBLE_EQ(condensed.x1, 2.0);
    EXPECT_DOUBLE_EQ(condensed.m, 3.0);
    EXPECT_NEAR(condensed.a, 0.44249, 1e-4);
    const DensityEffectParameters gas = generalDensityEffect(80, 0.8042, Phase::Gas);
    EXPECT_NEAR(gas.cbar, 10.2, 2e-3);
    EXPECT_DOUBLE_EQ(gas.x0, 1.7);
    EXPECT_DOUBLE_EQ(gas.x1, 4.0);
    // Continuous at x1 with the high-energy line.
    EXPECT_NEAR(densityEffectDelta(gas, std::pow(10.0, 4 - 1e-9)),
                densityEffectDelta(gas, std::pow(10.0, 4 + 1e-9)), 1e-6);
}

}  // namespace
}  // namespace vorn::physics
