// The physics model: the projectile's charge and mass reach every formula (a proton's mass or
// charge left in one place shows up as a deuteron or an alpha particle that stops wrongly), and
// a data set's facts reach the tables without touching another data set.
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "physics/constants.h"
#include "physics/electronic_stopping.h"
#include "physics/nuclear_stopping.h"
#include "physics/physics_model.h"
#include "physics/stopping_table.h"

namespace vorn::physics {
namespace {

// Nuclear masses of CODATA 2018, in u and as rest energies.
Projectile deuteron()
{
    return {"deuteron", 1, 2, 2.013553212745, 1875.61294257};
}

Projectile alpha()
{
    return {"alpha particle", 2, 4, 4.001506179127, 3727.3794066};
}

Projectile withCharge(Projectile projectile, int chargeNumber)
{
    projectile.chargeNumber = chargeNumber;
    return projectile;
}

const Material& bundled(std::string_view slug)
{
    const Material* material = icru49().findBundledMaterial(slug);
    if (material == nullptr) {
        throw std::runtime_error("no material " + std::string(slug));
    }
    return *material;
}

// The energy at which the projectile has the speed a proton has at protonMeV.
double sameSpeedMeV(const Projectile& projectile, double protonMeV)
{
    return protonMeV * projectile.restEnergyMeV / kProtonRestEnergyMeV;
}

// A hydrogen ion's electronic stopping depends on its speed only, at every energy: the fits
// by energy per u, the Bethe formula by beta, the join at a speed. A deuteron at twice a
// proton's energy is the proton's stopping.
TEST(ProjectileTest, DeuteronStopsAsAProtonOfTheSameSpeed)
{
    const PhysicsModel protons = protonModel();
    const PhysicsModel deuterons{deuteron(), icru49()};
    for (const char* slug : {"water_liquid", "aluminum", "lead"}) {
        SCOPED_TRACE(slug);
        const ElectronicStopping p(bundled(slug), protons);
        const ElectronicStopping d(bundled(slug), deuterons);
        EXPECT_NEAR(d.joinHighMeV() / p.joinHighMeV(), 2.013553212745 / kProtonMassU, 1e-12);
        for (double tMeV : {0.001, 0.02, 0.3, 0.8, 1.5, 3.0, 100.0, 5000.0}) {
            EXPECT_NEAR(
                d.stoppingMeVCm2PerG(sameSpeedMeV(deuteron(), tMeV)) / p.stoppingMeVCm2PerG(tMeV),
                1, 1e-8)
                << tMeV << " MeV";
        }
    }
    // Nuclear stopping does see the mass: at the same speed a heavier projectile gives the
    // nuclei more (with a proton's mass left in, the deuteron would give less, as at twice the
    // proton's reduced energy).
    const NuclearStopping pn(bundled("water_liquid"), protons);
    const NuclearStopping dn(bundled("water_liquid"), deuterons);
    EXPECT_GT(dn.stoppingMeVCm2PerG(sameSpeedMeV(deuteron(), 0.01)),
              1.05 * pn.stoppingMeVCm2PerG(0.01));
}

// Bethe's stopping number is L0 + z L1 + L2(z): the part odd in z (Barkas) grows as z^3, the
// even part as z^2 with Bloch's term a little more negative for larger |z|. Compared at equal
// speed with the same projectile of the opposite charge (a proton and an antiproton).
TEST(ProjectileTest, BetheTakesZSquaredBarkasZCubedAndBlochAtZ)
{
    const Material& water = bundled("water_liquid");
    const auto bethe = [&](const Projectile& projectile, double protonMeV) {
        const ElectronicStopping stopping(water, PhysicsModel{projectile, icru49()});
        return stopping.betheMeVCm2PerG(sameSpeedMeV(projectile, protonMeV));
    };
    for (double protonMeV : {3.0, 30.0, 1000.0}) {
        SCOPED_TRACE(protonMeV);
        const double p = bethe(proton(), protonMeV);
        const double antiproton = bethe(withCharge(proton(), -1), protonMeV);
        const double a = bethe(alpha(), protonMeV);
        const double negativeAlpha = bethe(withCharge(alpha(), -2), protonMeV);
        EXPECT_GT(p, antiproton);  // the Barkas effect
        EXPECT_NEAR((a - negativeAlpha) / (p - antiproton), 8, 1e-9);
        const double even = (a + negativeAlpha) / (p + antiproton);
        EXPECT_LT(even, 4);
        EXPECT_GT(even, 4 * 0.99);
    }
    // Fast, every correction fades: the alpha particle stops four times as much.
    EXPECT_NEAR(bethe(alpha(), 1000.0) / bethe(proton(), 1000.0), 4, 4 * 1e-3);
}

// The hydrogen ions' fits are a proton's: for another charge they refuse rather than scale a
// proton's numbers (ions take the effective charge of ion_stopping.h instead).
TEST(ProjectileTest, ChargeOtherThanOneIsRefusedByTheHydrogenFits)
{
    const Material& water = bundled("water_liquid");
    const PhysicsModel alphas{alpha(), icru49()};
    const ElectronicStopping electronic(water, alphas);
    EXPECT_GT(electronic.betheMeVCm2PerG(400), 0);
    EXPECT_THROW(electronic.stoppingMeVCm2PerG(400), std::invalid_argument);
    EXPECT_THROW(electronic.lowEnergyMeVCm2PerG(0.1), std::invalid_argument);
}

// The kinematic limit: a projectile as heavy as the electron can give it all its energy; a
// heavier one at the same speed gives more, up to 2 m c^2 beta^2 gamma^2.
TEST(ProjectileTest, MaximumEnergyTransferFollowsTheMass)
{
    const Projectile electronMass{"positron", 1, 0, kElectronRestEnergyMeV / kAtomicMassUnitMeV,
                                  kElectronRestEnergyMeV};
    for (double tMeV : {0.01, 1.0, 100.0}) {
        EXPECT_NEAR(maxEnergyTransferMeV(electronMass, tMeV) / tMeV, 1, 1e-12) << tMeV;
    }
    const double protonMeV = 1000;
    const Kinematics k = kinematics(proton(), protonMeV);
    const double heavyLimit = 2 * kElectronRestEnergyMeV * k.betaGamma2;
    const double p = maxEnergyTransferMeV(proton(), protonMeV);
    const double a = maxEnergyTransferMeV(alpha(), sameSpeedMeV(alpha(), protonMeV));
    EXPECT_LT(p, a);
    EXPECT_LT(a, heavyLimit);
    EXPECT_NEAR(p / heavyLimit, 1 / (1 + 2 * k.gamma / 1836.15267343), 1e-6);
}

// A second data set (here ICRU 49's facts with water's I raised to 78 eV, as a later report
// has it) gives its own tables and leaves ICRU 49's as they were.
TEST(DataSetTest, TablesComeFromTheModelsDataSet)
{
    const PhysicsModel protons = protonModel();
    const std::vector<StoppingTableRow> before =
        computeStoppingTable(bundled("water_liquid"), protons);

    PhysicsData facts = readEmbeddedPhysicsData();
    for (MaterialFacts& material : facts.materials) {
        if (material.slug == "water_liquid") {
            material.meanExcitationEv = 78;
        }
    }
    const PhysicsModel other{proton(), DataSet("other", "Other Report 1", std::move(facts))};
    const Material* water = other.dataSet.findBundledMaterial("water_liquid");
    ASSERT_NE(water, nullptr);
    EXPECT_EQ(water->facts.meanExcitationEv, 78);
    const std::vector<StoppingTableRow> otherRows = computeStoppingTable(*water, other);
    const std::vector<StoppingTableRow> after =
        computeStoppingTable(bundled("water_liquid"), protons);
    ASSERT_EQ(before.size(), otherRows.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after[i].totalMeVCm2PerG, before[i].totalMeVCm2PerG);
        EXPECT_EQ(after[i].csdaRangeGPerCm2, before[i].csdaRangeGPerCm2);
        if (before[i].energyMeV >= 10 && before[i].energyMeV <= 1000) {
            // A higher I stops less: by about d ln S / d ln I = -1 / L, a few tenths of a
            // percent for ln(78 / 75).
            const double change =
                otherRows[i].electronicMeVCm2PerG / before[i].electronicMeVCm2PerG - 1;
            EXPECT_LT(change, -0.002) << before[i].energyMeV;
            EXPECT_GT(change, -0.01) << before[i].energyMeV;
        }
    }
}

// ICRU 90 revises liquid water, dry air and graphite and leaves every other material as ICRU 49
// has it; graphite's density effect is that of its crystallite density, not of its bulk.
TEST(DataSetTest, Icru90RevisesWaterAirAndGraphiteOnly)
{
    const std::vector<Material>& old = icru49().bundledMaterials();
    const std::vector<Material>& revised = icru90().bundledMaterials();
    ASSERT_EQ(revised.size(), old.size());
    std::vector<std::string> names;
    for (std::size_t i = 0; i < old.size(); ++i) {
        if (icru90().revises(revised[i])) {
            names.push_back(revised[i].facts.nistName);
            EXPECT_EQ(revised[i].facts.massFractions.size(), old[i].facts.massFractions.size());
            EXPECT_EQ(revised[i].lowEnergyRule, old[i].lowEnergyRule);
            continue;
        }
        EXPECT_EQ(revised[i].facts.slug, old[i].facts.slug);
        EXPECT_EQ(revised[i].facts.meanExcitationEv, old[i].facts.meanExcitationEv);
        EXPECT_EQ(revised[i].facts.densityGPerCm3, old[i].facts.densityGPerCm3);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Graphite (ICRU 90)", "Air, Dry (ICRU 90)",
                                               "Water, Liquid (ICRU 90)"}));
    EXPECT_TRUE(icru49().revisedMaterials().empty());

    const Material* water = icru90().findBundledMaterial("water_liquid_icru90");
    const Material* graphite = icru90().findBundledMaterial("graphite_icru90");
    ASSERT_TRUE(water != nullptr && graphite != nullptr);
    EXPECT_EQ(water->facts.meanExcitationEv, 78);
    EXPECT_EQ(water->facts.densityGPerCm3, 0.998);
    EXPECT_EQ(graphite->facts.meanExcitationEv, 81);
    EXPECT_EQ(graphite->facts.densityGPerCm3, 1.7);
    EXPECT_EQ(graphite->facts.densityEffectDensityGPerCm3, 2.265);

    // The denser crystallite screens more: at 10 GeV its stopping lies below that of the same
    // graphite with the density effect of its bulk density.
    MaterialFacts bulk = graphite->facts;
    bulk.densityEffectDensityGPerCm3 = 0;
    const Material bulkGraphite = makeMaterial(bulk, icru90().facts());
    const PhysicsModel model{proton(), icru90()};
    const double crystallite = ElectronicStopping(*graphite, model).stoppingMeVCm2PerG(1e4);
    const double bulkValue = ElectronicStopping(bulkGraphite, model).stoppingMeVCm2PerG(1e4);
    EXPECT_LT(crystallite / bulkValue - 1, -0.005);
}

}  // namespace
}  // namespace vorn::physics
