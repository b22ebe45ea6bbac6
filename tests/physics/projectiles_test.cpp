// Projectile names as users type them, and the nucleus's mass from the atom's.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "physics/constants.h"
#include "physics/projectiles.h"

namespace vorn::physics {
namespace {

TEST(ProjectilesTest, NamesSymbolsAndIsotopes)
{
    struct Case {
        const char* text;
        const char* name;
        int z;
        int a;
    };
    const Case cases[] = {
        {"He", "4He", 2, 4},        {"alpha", "4He", 2, 4},   {"helium", "4He", 2, 4},
        {"3He", "3He", 2, 3},       {"He-3", "3He", 2, 3},    {"C", "12C", 6, 12},
        {"12C", "12C", 6, 12},      {"c12", "12C", 6, 12},    {"carbon-13", "13C", 6, 13},
        {" O-16 ", "16O", 8, 16},   {"oxygen", "16O", 8, 16}, {"Aluminum", "27Al", 13, 27},
        {"U", "238U", 92, 238},     {"Tc", "98Tc", 43, 98},   {"ARGON", "40Ar", 18, 40},
        {"proton", "proton", 1, 1}, {"p", "proton", 1, 1},    {"H", "proton", 1, 1},
        {"1H", "proton", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Projectile p = parseProjectile(c.text);
        EXPECT_EQ(p.name, c.name);
        EXPECT_EQ(p.chargeNumber, c.z);
        EXPECT_EQ(p.massNumber, c.a);
        EXPECT_NEAR(p.restEnergyMeV, p.massU * kAtomicMassUnitMeV, 1e-9 * p.restEnergyMeV);
    }
    // The proton is exactly the proton tables' projectile.
    EXPECT_EQ(parseProjectile("H").massU, proton().massU);
    EXPECT_EQ(parseProjectile("H").restEnergyMeV, proton().restEnergyMeV);
}

TEST(ProjectilesTest, EveryElementFromHeliumToUraniumHasADefault)
{
    for (const IsotopeFacts& isotope : knownIsotopes()) {
        SCOPED_TRACE(isotope.symbol);
        if (!isotope.isDefault) continue;
        const Projectile p = parseProjectile(isotope.symbol);
        EXPECT_EQ(p.chargeNumber, isotope.chargeNumber);
        EXPECT_EQ(parseProjectile(isotope.name).massNumber, p.massNumber);
    }
    for (int z = 2; z <= 92; ++z) {
        int defaults = 0;
        for (const IsotopeFacts& isotope : knownIsotopes()) {
            defaults += isotope.chargeNumber == z && isotope.isDefault ? 1 : 0;
        }
        EXPECT_EQ(defaults, 1) << "Z " << z;
    }
}

// The alpha particle's mass as CODATA publishes it (4.001506179127 u), from the 4He atom's
// mass, two electrons and their 79 eV of binding (the binding fit gives 76 eV: 3e-9 u).
TEST(ProjectilesTest, NuclearMassIsTheAtomsLessItsElectrons)
{
    EXPECT_NEAR(parseProjectile("alpha").massU, 4.001506179127, 5e-9);
    // Carbon: 12 u less six electrons, plus their binding of about 1.03 keV (1.1e-6 u).
    const double binding = parseProjectile("C").massU - (12 - 6 * 5.48579909065e-4);
    EXPECT_GT(binding, 1.0e-6);
    EXPECT_LT(binding, 1.2e-6);
}

TEST(ProjectilesTest, RefusesWhatNamesNoProjectile)
{
    struct Case {
        const char* text;
        const char* why;
    };
    const Case cases[] = {
        {"", "empty"},
        {"   ", "empty"},
        {"Xx", "not an element"},
        {"14C", "no mass"},
        {"2H", "only the proton"},
        {"n", "neutron carries no charge"},
        {"Neutron", "neutron carries no charge"},
        {"C-", "missing"},
        {"C-1", "mass number"},
        {"12", "not a symbol"},
        {"He 4", "not a symbol"},
        {"C12C", "not a symbol"},
        {"99999999999C", "mass number"},
        {"carbonnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn", "too long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            parseProjectile(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const ProjectileNameError& error) {
            EXPECT_NE(std::string(error.what()).find(c.why), std::string::npos) << error.what();
        }
    }
}

}  // namespace
}  // namespace vorn::physics
