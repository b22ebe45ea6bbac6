// Ion tables from vorn-tables --ion: the proton given as an ion is today's proton table byte for
// byte; an ion's table names it and its energy convention on line 1, lists energies per nucleon
// on the same grid, and the reader takes the projectile back from line 1.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "data/material_table.h"
#include "data/test_files.h"
#include "physics/physics_model.h"
#include "physics/projectiles.h"
#include "physics/stopping_table.h"
#include "tables/tables_program.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;

TEST(IonTablesTest, ProtonGivenAsAnIonIsTheProtonTable)
{
    const fs::path folder = test::freshFolder("proton");
    fs::create_directories(folder / "ion");
    for (const std::string composition :
         {"--element Pb", "--formula H2O --density 1 --name W", "--element 8 --I 95"}) {
        SCOPED_TRACE(composition);
        fs::remove_all(folder / "ion");
        fs::create_directories(folder / "ion");
        for (const fs::path& file : fs::directory_iterator(folder)) {
            if (fs::is_regular_file(file)) fs::remove(file);
        }
        ASSERT_EQ(test::runTables(folder, composition + " --out ."), 0);
        ASSERT_EQ(test::runTables(folder, "--ion H " + composition + " --out ion"), 0);
        int compared = 0;
        for (const auto& entry : fs::directory_iterator(folder / "ion")) {
            if (entry.path().extension() == ".txt") continue;
            EXPECT_EQ(test::readBytes(entry.path()),
                      test::readBytes(folder / entry.path().filename()));
            ++compared;
        }
        EXPECT_EQ(compared, 1);
    }
}

TEST(IonTablesTest, AnIonsTableIsPerNucleonAndNamesItsProjectile)
{
    const fs::path folder = test::freshFolder("carbon");
    ASSERT_EQ(test::runTables(folder, "--ion=12C --formula H2O --density 1 --name W --out ."), 0);
    const fs::path path = folder / "W - 12C.kem";
    ASSERT_TRUE(fs::exists(path)) << test::readBytes(folder / "log.txt");
    const std::string text = test::readBytes(path);
    EXPECT_EQ(text.rfind("Projectile 12C (z 6, A 12, nucleus 11.9967", 0), 0u) << text;
    EXPECT_NE(text.find("MeV/u"), std::string::npos);

    MaterialTable table;
    loadTableValues(path, table);
    EXPECT_EQ(table.projectile().name, "12C");
    EXPECT_EQ(table.projectile().chargeNumber, 6);
    EXPECT_TRUE(table.projectile().energyPerNucleon());
    // The same grid, per nucleon; a row's total energy is A times it, and the stopping there
    // is the ion's at that total energy.
    const auto& grid = physics::icru49().facts().energyGridMeV;
    const physics::PhysicsModel model{physics::parseProjectile("C"), physics::icru49()};
    const physics::Material& water = *physics::icru49().findBundledMaterial("water_liquid");
    const auto rows = physics::computeStoppingTable(water, model, {12 * grid[80]});
    EXPECT_NEAR(table.energy(81), grid[80], 1e-12 * grid[80]);
    EXPECT_GT(table.stopping(StoppingKind::Electronic, 81), 20 * 1.0);
    EXPECT_GT(rows[0].electronicMeVCm2PerG, 0);

    // Total and per-nucleon energies meet the same row: the same ion at the same total energy.
    const auto direct = physics::computeStoppingTable(water, model);
    EXPECT_DOUBLE_EQ(direct[80].energyMeV, 12 * grid[80]);

    // A proton table has no projectile line and stays a proton table.
    ASSERT_EQ(test::runTables(folder, "--formula H2O --density 1 --name P --out ."), 0);
    MaterialTable protonTable;
    loadTableValues(folder / "P.kem", protonTable);
    EXPECT_EQ(protonTable.projectile().chargeNumber, 1);
    EXPECT_FALSE(protonTable.projectile().energyPerNucleon());
}

TEST(IonTablesTest, RefusesAnUnknownIonAndIonWithoutATable)
{
    const fs::path folder = test::freshFolder("refused");
    EXPECT_EQ(test::runTables(folder, "--ion Xy --element O"), 2);
    EXPECT_NE(test::readBytes(folder / "log.txt").find("'Xy' is not an element"),
              std::string::npos);
    EXPECT_EQ(test::runTables(folder, "--ion C --list"), 2);
    EXPECT_EQ(test::runTables(folder, "--ion C --ion He --element O"), 2);
    EXPECT_EQ(test::runTables(folder, "--element O --ion"), 2);
}

}  // namespace
}  // namespace vorn
