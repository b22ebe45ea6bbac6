// Ions against published tables read at run time (VORN_ION_REFERENCE_DIR: astar/ and icru90/
// for helium, icru73/ for Z = 3-18; each skipped where absent): deviations per band, median and
// worst.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "physics/constants.h"
#include "physics/data_set.h"
#include "physics/electronic_stopping.h"
#include "physics/ion_stopping.h"
#include "physics/lindhard_sorensen.h"
#include "physics/physics_model.h"
#include "physics/projectiles.h"
#include "physics/stopping_table.h"

namespace vorn::physics {
namespace {

namespace fs = std::filesystem;

struct ReferenceRow {
    double energy = 0;  // as the file has it
    double stopping = 0;
};

std::vector<ReferenceRow> readReference(const fs::path& path)
{
    std::ifstream in(path);
    std::vector<ReferenceRow> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream fields(line);
        ReferenceRow row;
        if (fields >> row.energy >> row.stopping) {
            rows.push_back(row);
        }
    }
    return rows;
}

fs::path referenceFolder(const char* name)
{
    return fs::path(VORN_ION_REFERENCE_DIR) / name;
}

// Deviations (ours / published - 1) collected per band.
struct Band {
    Band(std::string bandName, double bandBound) : name(std::move(bandName)), bound(bandBound) {}
    std::string name;
    double bound = 0;
    std::vector<double> deviations;
    double worst = 0;
    std::string worstWhere;

    void add(double deviation, const std::string& where)
    {
        deviations.push_back(deviation);
        if (std::abs(deviation) > std::abs(worst)) {
            worst = deviation;
            worstWhere = where;
        }
    }
    double medianAbs() const
    {
        std::vector<double> a;
        for (double d : deviations) a.push_back(std::abs(d));
        std::sort(a.begin(), a.end());
        return a.empty() ? 0 : a[a.size() / 2];
    }
    void print() const
    {
        std::cout << std::fixed << std::setprecision(2) << "  " << name << ": " << deviations.size()
                  << " points, median |dev| " << 100 * medianAbs() << " %, worst " << 100 * worst
                  << " % (" << worstWhere << "), bound " << 100 * bound << " %\n";
    }
};

// Helium in the 62 materials of ASTAR: electronic stopping per band of total energy.
TEST(IonStoppingTest, HeliumElectronicStoppingFollowsAstar)
{
    const fs::path folder = referenceFolder("astar");
    if (!fs::is_directory(folder)) {
        GTEST_SKIP() << "no helium tables at " << folder;
    }
    const Projectile alpha = parseProjectile("alpha");
    // The median meets the bound in every band; the worst is held at today's (physics notes:
    // the fluorides and oxides at 0.1-0.5 MeV, NaI at 2 MeV, gadolinium at 9 MeV).
    std::vector<Band> bands = {{"0.1-2 MeV", 0.10}, {"2-8 MeV", 0.03}, {">= 8 MeV", 0.01}};
    const double heldWorst[] = {0.24, 0.058, 0.038};
    int materials = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string slug = entry.path().stem().string();
        const Material* material = icru49().findBundledMaterial(slug);
        ASSERT_NE(material, nullptr) << slug;
        ++materials;
        const std::vector<ReferenceRow> rows = readReference(entry.path());
        const IonElectronicStopping stopping(*material, PhysicsModel{alpha, icru49()});
        for (const ReferenceRow& row : rows) {
            if (row.energy < 0.1) continue;
            Band& band = row.energy < 2 ? bands[0] : row.energy < 8 ? bands[1] : bands[2];
            std::ostringstream where;
            where << slug << " at " << row.energy << " MeV";
            band.add(stopping.stoppingMeVCm2PerG(row.energy) / row.stopping - 1, where.str());
        }
    }
    EXPECT_EQ(materials, 62);
    std::cout << "helium vs ASTAR, " << materials << " materials:\n";
    for (std::size_t i = 0; i < bands.size(); ++i) {
        const Band& band = bands[i];
        band.print();
        EXPECT_LE(band.medianAbs(), band.bound) << band.name;
        EXPECT_LE(std::abs(band.worst), heldWorst[i]) << band.name << ": " << band.worstWhere;
    }
}

// Below 0.5 MeV helium's stopping is the elements' published helium fits by Bragg's rule: in
// hydrogen at 0.2 MeV, 0.35485 (1000 T)^0.6456 and (6.01525/T) ln(1 + 20.8933/T + 4.3515 T)
// combined as S_low S_high / (S_low + S_high), eV/(1e15 atoms/cm2), per gram of 1.00794 g/mol;
// 3He at the same speed has the same stopping.
TEST(IonStoppingTest, HeliumAtLowEnergyIsTheElementsHeliumFit)
{
    const Material& hydrogen = *icru49().findBundledMaterial("hydrogen");
    const double expected = 10.074879049905682 * 602.214076 / 1.00794;
    const Projectile alpha = parseProjectile("alpha");
    const Projectile helium3 = parseProjectile("3He");
    const IonElectronicStopping four(hydrogen, PhysicsModel{alpha, icru49()});
    const IonElectronicStopping three(hydrogen, PhysicsModel{helium3, icru49()});
    EXPECT_NEAR(four.stoppingMeVCm2PerG(0.2) / expected, 1, 1e-9);
    EXPECT_NEAR(three.stoppingMeVCm2PerG(0.2 * helium3.massU / alpha.massU) / expected, 1, 1e-9);
    // Below the fits' 1 keV the cross section goes as the speed.
    const double s1 = four.stoppingMeVCm2PerG(1e-3);
    EXPECT_NEAR(four.stoppingMeVCm2PerG(2.5e-4) / s1, 0.5, 1e-9);
}

// The helium-to-proton ratio at equal speed: what the z^3 and z^4 terms and the effective charge
// make of z^2 = 4 (published figures of the helium and proton tables: water 3.996 at 8 MeV,
// lead 4.119 at 4 MeV and 4.013 at 100 MeV).
TEST(IonStoppingTest, HeliumToProtonRatioAtEqualSpeed)
{
    struct Case {
        const char* slug;
        double heliumMeV;
        double ratio;
        double tolerance;
    };
    // Lead at 4 MeV is held at today's deviation: the fitted effective charge there is 1.7 %
    // below the published ratio.
    const Case cases[] = {
        {"water_liquid", 8, 3.996, 0.003}, {"lead", 4, 4.119, 0.018}, {"lead", 100, 4.013, 0.003}};
    const Projectile alpha = parseProjectile("alpha");
    for (const Case& c : cases) {
        const Material& material = *icru49().findBundledMaterial(c.slug);
        const IonElectronicStopping helium(material, PhysicsModel{alpha, icru49()});
        const ElectronicStopping proton(material, protonModel());
        const double ratio = helium.stoppingMeVCm2PerG(c.heliumMeV) /
                             proton.stoppingMeVCm2PerG(helium.protonEnergyMeV(c.heliumMeV));
        std::cout << c.slug << " at " << c.heliumMeV << " MeV: He/p " << ratio << " ("
                  << 100 * (ratio / c.ratio - 1) << " %)\n";
        EXPECT_NEAR(ratio / c.ratio, 1, c.tolerance) << c.slug << " at " << c.heliumMeV;
    }
}

// Heavier ions (Z = 3-18) in water (I = 78 eV, as those tables take it) and air against ICRU 73
// with its erratum: 2 % at 10-1000 MeV/u, 5 % at 1-10 MeV/u.
TEST(IonStoppingTest, HeavierIonsFollowIcru73InWaterAndAir)
{
    const fs::path folder = referenceFolder("icru73");
    if (!fs::is_directory(folder)) {
        GTEST_SKIP() << "no ICRU 73 tables at " << folder;
    }
    Material water = *icru49().findBundledMaterial("water_liquid");
    water.facts.meanExcitationEv = 78;
    const Material& air = *icru49().findBundledMaterial("air_dry");
    std::vector<Band> bands = {{"1-10 MeV/u", 0.05}, {"10-1000 MeV/u", 0.02}};
    int tables = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string stem = entry.path().stem().string();  // "o16_water_liquid"
        const std::size_t split = stem.find('_');
        std::string isotope = stem.substr(0, split);
        isotope[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(isotope[0])));
        const bool inWater = stem.substr(split + 1) == "water_liquid";
        const Projectile ion = parseProjectile(isotope);
        const IonElectronicStopping stopping(inWater ? water : air, PhysicsModel{ion, icru49()});
        ++tables;
        for (const ReferenceRow& row : readReference(entry.path())) {
            if (row.energy < 1) continue;
            Band& band = row.energy < 10 ? bands[0] : bands[1];
            std::ostringstream where;
            where << ion.name << (inWater ? " in water" : " in air") << " at " << row.energy
                  << " MeV/u";
            band.add(stopping.stoppingMeVCm2PerG(row.energy * ion.massNumber) / row.stopping - 1,
                     where.str());
        }
    }
    std::cout << "ions vs ICRU 73, " << tables << " tables:\n";
    for (const Band& band : bands) {
        band.print();
    }
    // Both medians meet their bounds; the worst are held at today's figures: at 6-20 MeV/u the
    // published stopping of the ions from sulphur to argon lies 2-6 % above ours, most in air,
    // and the published sodium stands 2-3 % above its neighbours in water and in air.
    EXPECT_LE(bands[1].medianAbs(), 0.02);
    EXPECT_LE(bands[0].medianAbs(), 0.05);
    EXPECT_LE(std::abs(bands[0].worst), 0.072);
    EXPECT_LE(std::abs(bands[1].worst), 0.064);
}

// Across the table grid (per nucleon) and its joins, from helium to uranium in a light and a
// heavy target: the stopping is finite, positive and without steps (between neighbouring rows
// d ln S / d ln E stays within +-2; a mean charge falling as the speed gives 1.5 at the lowest).
TEST(IonStoppingTest, EveryIonIsSmoothAcrossTheGrid)
{
    const std::vector<double>& grid = icru49().facts().energyGridMeV;
    for (const char* slug : {"water_liquid", "lead"}) {
        const Material& material = *icru49().findBundledMaterial(slug);
        for (const char* name : {"He", "Li", "Ne", "Fe", "Xe", "Au", "U"}) {
            SCOPED_TRACE(std::string(name) + " in " + slug);
            const Projectile ion = parseProjectile(name);
            const IonElectronicStopping stopping(material, PhysicsModel{ion, icru49()});
            double previous = 0;
            double previousEnergy = 0;
            for (const double perNucleon : grid) {
                const double s = stopping.stoppingMeVCm2PerG(perNucleon * ion.massNumber);
                ASSERT_TRUE(std::isfinite(s) && s > 0) << perNucleon << " MeV/u";
                if (previous > 0) {
                    ASSERT_LT(std::abs(std::log(s / previous)),
                              2 * std::log(perNucleon / previousEnergy))
                        << perNucleon << " MeV/u";
                }
                previous = s;
                previousEnergy = perNucleon;
            }
        }
    }
}

// For the heaviest ions the join lies near 1 GeV/u, where the Lindhard-Sorensen correction is
// several per cent: the effective-charge form below must carry it for the stripped ions, or the
// stopping rises with the energy across the join (uranium by 9 % at 1.1-1.2 GeV/u). Both forms
// meet at the join's ends within 3 %, and from 10 MeV/u to 1.5 GeV/u the stopping falls.
TEST(IonStoppingTest, HeavierIonsMeetBethesFormAtTheJoin)
{
    const std::vector<double>& grid = icru49().facts().energyGridMeV;
    for (const char* slug : {"water_liquid", "lead"}) {
        const Material& material = *icru49().findBundledMaterial(slug);
        for (const char* name : {"C", "Ar", "Fe", "Xe", "U"}) {
            SCOPED_TRACE(std::string(name) + " in " + slug);
            const Projectile ion = parseProjectile(name);
            const IonElectronicStopping stopping(material, PhysicsModel{ion, icru49()});
            for (const double perNucleon :
                 {stopping.joinLowMeVPerU(), stopping.joinHighMeVPerU()}) {
                const double t = perNucleon * ion.massNumber;
                EXPECT_NEAR(stopping.lowEnergyMeVCm2PerG(t) / stopping.highEnergyMeVCm2PerG(t), 1,
                            0.03)
                    << perNucleon << " MeV/u";
            }
            double previous = 0;
            for (const double perNucleon : grid) {
                if (perNucleon < 10 || perNucleon > 1500) continue;
                const double s = stopping.stoppingMeVCm2PerG(perNucleon * ion.massNumber);
                if (previous > 0) {
                    EXPECT_LT(s, previous) << perNucleon << " MeV/u";
                }
                previous = s;
            }
        }
    }
}

// The Lindhard-Sorensen correction in its limits: Bloch's term at low speed, Bloch's plus
// Mott's (pi/2) z alpha beta for a small charge; for uranium at high speed it exceeds them.
TEST(IonStoppingTest, LindhardSorensenMeetsItsLimits)
{
    for (const double beta : {0.2, 0.5, 0.8, 0.95}) {
        SCOPED_TRACE(beta);
        const double z = 1;
        const double blochMott = blochL2(beta * beta, z) + 1.5707963 * z * kFineStructure * beta;
        EXPECT_NEAR(lindhardSorensenDeltaL(z, beta), blochMott, 0.03 * std::abs(blochMott) + 1e-4);
    }
    for (const double z : {6.0, 18.0, 92.0}) {
        SCOPED_TRACE(z);
        const double bloch = blochL2(0.05 * 0.05, z);
        EXPECT_NEAR(lindhardSorensenDeltaL(z, 0.05), bloch, 0.01 * std::abs(bloch));
    }
    const double uranium = 92;
    EXPECT_GT(lindhardSorensenDeltaL(uranium, 0.9),
              blochL2(0.81, uranium) + 1.5707963 * uranium * kFineStructure * 0.9 + 0.2);
}

// The nucleus as a charged sphere: its size lowers the correction more the faster the ion
// (the electron's momentum in the ion's frame against hbar / R), far more for uranium than for
// argon, and it sets in without a step where it is first counted.
TEST(IonStoppingTest, LindhardSorensenFeelsTheNuclearSize)
{
    const auto beta = [](double gamma) { return std::sqrt(1 - 1 / (gamma * gamma)); };
    const auto shift = [&](double z, int a, double gamma) {
        return lindhardSorensenDeltaL(z, beta(gamma), nuclearRadiusFm(a)) -
               lindhardSorensenDeltaL(z, beta(gamma));
    };
    double previous = 0;
    for (const double gamma : {2.0, 5.0, 10.0, 50.0}) {
        SCOPED_TRACE(gamma);
        const double uranium = shift(92, 238, gamma);
        EXPECT_LT(uranium, previous);
        EXPECT_LT(std::abs(shift(18, 40, gamma)), 0.2 * std::abs(uranium));
        previous = uranium;
    }
    // Where p R passes 0.01 (uranium, R = 7.4 fm: gamma beta = 0.52).
    const double radiusFm = nuclearRadiusFm(238);
    const auto atMomentum = [&](double gammaBeta, double r) {
        return lindhardSorensenDeltaL(92, gammaBeta / std::sqrt(1 + gammaBeta * gammaBeta), r);
    };
    const double edge = 0.01 * 386.15926796 / radiusFm;
    EXPECT_NEAR(atMomentum(edge * 1.001, radiusFm), atMomentum(edge * 0.999, radiusFm), 2e-3);
}

// Alpha particles in ICRU 90's water, air and graphite (its I values, our ICRU 90 materials):
// electronic stopping and CSDA range within 1 % from 10 MeV/u (40 MeV total) up.
TEST(IonStoppingTest, AlphaFollowsIcru90FromTenMeVPerNucleon)
{
    const fs::path folder = referenceFolder("icru90");
    if (!fs::is_directory(folder)) {
        GTEST_SKIP() << "no ICRU 90 tables at " << folder;
    }
    const PhysicsModel alphas{parseProjectile("alpha"), icru90()};
    for (const std::string slug : {"water_liquid", "air_dry", "graphite"}) {
        const Material* material = icru90().findBundledMaterial(slug + "_icru90");
        ASSERT_NE(material, nullptr) << slug;
        std::ifstream in(folder / ("alpha_" + slug + ".tsv"));
        std::vector<double> energies, stopping, range;
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            double t = 0, se = 0, sn = 0, st = 0, r = 0;
            if (line.empty() || line[0] == '#' || !(fields >> t >> se >> sn >> st >> r)) continue;
            energies.push_back(t);
            stopping.push_back(se);
            range.push_back(r);
        }
        ASSERT_FALSE(energies.empty()) << slug;
        const auto rows = computeStoppingTable(*material, alphas, energies);
        double worstStopping = 0, worstRange = 0;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (energies[i] < 40) continue;
            const double ds = rows[i].electronicMeVCm2PerG / stopping[i] - 1;
            const double dr = rows[i].csdaRangeGPerCm2 / range[i] - 1;
            worstStopping = std::abs(ds) > std::abs(worstStopping) ? ds : worstStopping;
            worstRange = std::abs(dr) > std::abs(worstRange) ? dr : worstRange;
        }
        std::cout << "alpha in " << slug << " (ICRU 90) from 40 MeV: worst S_el "
                  << 100 * worstStopping << " %, worst CSDA range " << 100 * worstRange << " %\n";
        EXPECT_LE(std::abs(worstStopping), 0.01) << slug;
        EXPECT_LE(std::abs(worstRange), 0.01) << slug;
    }
}

}  // namespace
}  // namespace vorn::physics
