// The bundled tables as vorn-tables writes them: every file loads with the core reader, the
// output is deterministic, and the numbers stay within the agreed limits of the published
// tables (read at run time from VORN_REFERENCE_DIR; skipped where that folder is absent).
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "data/material_table.h"
#include "data/test_files.h"
#include "physics/physics_model.h"
#include "physics/projectiles.h"
#include "tables/table_comparison.h"
#include "tables/table_files.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;

fs::path freshFolder(const std::string& name)
{
    const fs::path folder =
        fs::temp_directory_path() / ("vorn_tables_test_" + std::to_string(::getpid()) + "_" + name);
    fs::remove_all(folder);
    return folder;
}

// Runs vorn-tables with the arguments; returns its exit status.
int runTables(const std::string& arguments, const fs::path& output = {})
{
    std::string command = std::string("\"") + VORN_TABLES_PROGRAM + "\" " + arguments;
    if (!output.empty()) {
        command += " > \"" + output.string() + "\" 2>&1";
    }
    return std::system(command.c_str());
}

// Writes the tables once for all tests of this file.
class BundledTablesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_folder = freshFolder("out");
        ASSERT_EQ(runTables("--out \"" + s_folder.string() + "\""), 0);
    }
    static void TearDownTestSuite() { fs::remove_all(s_folder); }

    static fs::path s_folder;
};
fs::path BundledTablesTest::s_folder;

TEST_F(BundledTablesTest, EveryMaterialHasAFileThatTheReaderTakes)
{
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(s_folder)) {
        ++files;
    }
    // ICRU 49's materials, and beside them ICRU 90's water, air and graphite.
    std::vector<const physics::Material*> materials = physics::icru90().revisedMaterials();
    ASSERT_EQ(materials.size(), 3u);
    for (const physics::Material& material : physics::icru49().bundledMaterials()) {
        materials.push_back(&material);
    }
    EXPECT_EQ(files, materials.size());
    // Line 1 of ICRU 90's tables names the report.
    for (const physics::Material* revised : physics::icru90().revisedMaterials()) {
        std::ifstream in(s_folder / tableFileName(*revised));
        std::string lineOne;
        std::getline(in, lineOne);
        EXPECT_NE(lineOne.find("the values of ICRU Report 90"), std::string::npos) << lineOne;
    }
    for (const physics::Material* entry : materials) {
        const physics::Material& material = *entry;
        const fs::path path = s_folder / tableFileName(material);
        SCOPED_TRACE(path.string());
        MaterialTable table;
        ASSERT_NO_THROW(loadTableValues(path, table));
        ASSERT_NO_THROW(loadRowTexts(path, table));
        EXPECT_EQ(table.materialName(), material.facts.nistName);
        EXPECT_EQ(readMaterialHeader(path).density, material.facts.densityGPerCm3);
        EXPECT_DOUBLE_EQ(table.energy(1), 0.001);
        EXPECT_DOUBLE_EQ(table.energy(kTableRows), 10000);
        EXPECT_EQ(path.extension() == ".ke", material.facts.isElement);
        // The first six numbers fill the list's 59 characters exactly.
        EXPECT_EQ(table.rowText(1).size(), static_cast<std::size_t>(kRowTextLength));
    }
}

TEST_F(BundledTablesTest, FileNamesReplaceCharactersThatFileSystemsRefuse)
{
    const physics::Material* nylon = physics::icru49().findBundledMaterial("nylon_type6_and_66");
    ASSERT_NE(nylon, nullptr);
    EXPECT_EQ(tableFileName(*nylon), "Nylon, type 6 and type 6-6.kem");
    const physics::Material* graphite = physics::icru49().findBundledMaterial("graphite");
    ASSERT_NE(graphite, nullptr);
    EXPECT_EQ(tableFileName(*graphite), "Graphite (density 1.7 g-cm3).ke");
}

TEST_F(BundledTablesTest, WritingAgainGivesTheSameBytes)
{
    const fs::path again = freshFolder("again");
    ASSERT_EQ(runTables("--out \"" + again.string() + "\""), 0);
    for (const auto& entry : fs::directory_iterator(s_folder)) {
        SCOPED_TRACE(entry.path().filename().string());
        EXPECT_EQ(test::readBytes(entry.path()), test::readBytes(again / entry.path().filename()));
    }
    fs::remove_all(again);
}

// Every file of folder by name, with its bytes; a symbolic link as "-> target".
std::map<std::string, std::string> folderContents(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        files[entry.path().filename().string()] =
            entry.is_symlink() ? "-> " + fs::read_symlink(entry.path()).string()
                               : test::readBytes(entry.path());
    }
    return files;
}

// The table's bytes as another version of Vorn would have written them: line 1's version
// changed.
std::string withVersion(std::string bytes, const std::string& version)
{
    const std::string start = "Computed by Vorn ";
    const std::size_t at = bytes.find(start) + start.size();
    return bytes.replace(at, bytes.find(' ', at) - at, version);
}

// A folder where the user keeps tables of their own: --out names each file that is not a
// bundled table Vorn wrote and writes nothing, not even the tables whose names are free;
// --force then replaces them all.
TEST_F(BundledTablesTest, OutLeavesOtherFilesUnlessForced)
{
    const fs::path folder = freshFolder("own");
    fs::create_directories(folder);
    const fs::path log = folder.string() + ".log";
    // Typed in from a measurement.
    test::writeBytes(folder / "Aluminum.ke",
                     "Aluminum, our measurement of 2026-03-02\r\n"
                     "Aluminum\r\n2.699\r\n");
    // A material of the user's own, computed by Vorn under a bundled table's name.
    ASSERT_EQ(runTables("--element Zn --density 7 --out \"" + folder.string() + "\"", log), 0);
    ASSERT_TRUE(fs::exists(folder / "Zinc.ke"));
    // A link the user put there, even to a table Vorn wrote.
    fs::create_symlink(s_folder / "Copper.ke", folder / "Copper.ke");
    // A table an earlier Vorn wrote, which may be regenerated.
    const std::string water = "Water, Liquid.kem";
    test::writeBytes(folder / water, withVersion(test::readBytes(s_folder / water), "0.0.1"));
    const std::map<std::string, std::string> before = folderContents(folder);

    const int status = runTables("--out \"" + folder.string() + "\"", log);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string message = test::readBytes(log);
    for (const char* named :
         {"\"Aluminum.ke\" (not a table Vorn wrote)",
          "\"Zinc.ke\" (a table Vorn computed for another material of the name)",
          "\"Copper.ke\" (a symbolic link)", "3 files are",
          "nothing was written; --force replaces them"}) {
        EXPECT_NE(message.find(named), std::string::npos) << named << "\n" << message;
    }
    EXPECT_EQ(message.find(water), std::string::npos) << message;
    EXPECT_TRUE(folderContents(folder) == before);

    ASSERT_EQ(runTables("--out \"" + folder.string() + "\" --force", log), 0);
    EXPECT_FALSE(fs::is_symlink(folder / "Copper.ke"));
    EXPECT_TRUE(folderContents(folder) == folderContents(s_folder));
    fs::remove_all(folder);
    fs::remove(log);
}

// Over a folder of tables that some version of Vorn wrote (ICRU 90's among them), --out alone
// writes them all again.
TEST_F(BundledTablesTest, OutRegeneratesAFolderOfItsOwnTables)
{
    const fs::path folder = freshFolder("regenerate");
    fs::create_directories(folder);
    for (const auto& [name, bytes] : folderContents(s_folder)) {
        test::writeBytes(folder / name, withVersion(bytes, "0.0.1"));
    }
    ASSERT_NE(test::readBytes(folder / "Hydrogen.ke"), test::readBytes(s_folder / "Hydrogen.ke"));
    EXPECT_EQ(runTables("--out \"" + folder.string() + "\""), 0);
    EXPECT_TRUE(folderContents(folder) == folderContents(s_folder));
    fs::remove_all(folder);
}

// A bundled table as another version of Vorn wrote it is taken for ours, proton, ICRU 90 or
// ion, published or from a composition; a material of the user's own under the name, and any
// other file, is not.
TEST(BundledTableTextTest, TellsVornsBundledTablesFromOtherFiles)
{
    const physics::PhysicsModel proton = physics::protonModel();
    physics::PhysicsModel alpha = proton;
    alpha.projectile = physics::parseProjectile("alpha");
    const physics::PhysicsModel revised{proton.projectile, physics::icru90()};
    const physics::Material& water = *physics::icru49().findBundledMaterial("water_liquid");
    const physics::Material& revisedWater = *revised.dataSet.revisedMaterials().front();
    const physics::Material* lithium = nullptr;
    for (const physics::Material& material : physics::icru49().bundledMaterials()) {
        if (material.facts.nistName == "Lithium") {
            lithium = &material;
        }
    }
    ASSERT_NE(lithium, nullptr);
    physics::Material denseLithium = *lithium;
    denseLithium.facts.densityGPerCm3 = 0.6;
    physics::Material lithiumOwnI = *lithium;
    lithiumOwnI.facts.meanExcitationEv = 42;
    lithiumOwnI.facts.excitationSource = physics::ExcitationSource::Given;

    const auto older = [](const physics::Material& material, const physics::PhysicsModel& model) {
        return materialFileText(tableFileContent(material, model, "0.1.0"));
    };
    struct Case {
        const char* what;
        std::string text;
        const physics::Material& ours;
        const physics::PhysicsModel& model;
        bool bundled;
    };
    const Case cases[] = {
        {"published material", older(water, proton), water, proton, true},
        {"ICRU 90's", older(revisedWater, revised), revisedWater, revised, true},
        {"an ion's", older(water, alpha), water, alpha, true},
        {"element from its composition", older(*lithium, proton), *lithium, proton, true},
        {"ion's from a composition", older(*lithium, alpha), *lithium, alpha, true},
        {"another density", older(denseLithium, proton), *lithium, proton, false},
        {"another I", older(lithiumOwnI, proton), *lithium, proton, false},
        {"a typed-in table", "Water, our measurement\r\nWater, Liquid\r\n1\r\n", water, proton,
         false},
        {"empty", "", water, proton, false},
        {"Vorn's words later in line 1",
         "Copied. Computed by Vorn 0.1.0 with the methods of ICRU Report 49\r\n", water, proton,
         false},
        {"no version", "Computed by Vorn  with the methods of ICRU Report 49\r\n", water, proton,
         false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isBundledTableText(c.text, tableFileContent(c.ours, c.model, "2.10.0-rc1")),
                  c.bundled)
            << c.what;
    }
}

TEST(TablesCommandTest, RefusesUnknownArgumentsAndReportsBadPublishedFiles)
{
    const fs::path folder = freshFolder("bad");
    fs::create_directories(folder);
    const fs::path log = folder / "log.txt";
    EXPECT_NE(runTables("--frobnicate", log), 0);

    const fs::path published = folder / "published";
    fs::create_directories(published);
    std::ofstream(published / "good.tsv") << "# name: Hydrogen\n"
                                          << "1.000E-03\t1\t2\t3\t4\t5\t6\n";
    std::ofstream(published / "broken.tsv") << "# name: Water, Liquid\n"
                                            << "1.000E-03\t1\t2\t3\t4\t5\t6\n"
                                            << "2.000E-03\t1\t2\t3\t4\tinf\t6\n";
    EXPECT_NE(runTables("--compare \"" + published.string() + "\"", log), 0);
    const std::string message = test::readBytes(log);
    EXPECT_NE(message.find("broken.tsv, line 3"), std::string::npos) << message;
    EXPECT_NE(message.find("'inf' is not a number"), std::string::npos) << message;
    // The readable file is still compared.
    EXPECT_NE(message.find("from 1 published tables"), std::string::npos) << message;
    fs::remove_all(folder);
}

// The agreed floor of the worst relative deviation from the published tables, per quantity and
// band (below 10 keV, 10 keV - 1 MeV, 1 - 10 MeV, 10 MeV - 10 GeV).
constexpr std::array<std::array<double, kEnergyBands>, kComparedQuantities> kFloor = {{
    {0.20, 0.08, 0.05, 0.025},  // electronic
    {0.10, 0.10, 0.10, 0.10},   // nuclear, where above 1 % of the total
    {0.20, 0.08, 0.05, 0.025},  // total
    {0.20, 0.08, 0.04, 0.02},   // CSDA range
    {0.25, 0.10, 0.05, 0.03},   // projected range
    {0.20, 0.08, 0.03, 0.02},   // detour factor
}};

// Materials that our rules cannot bring within the floor in one quantity and band, with the
// limit they are held to instead, so that they cannot get worse unnoticed.
struct Exception {
    const char* name;
    int quantity;
    int band;
    double limit;
    const char* reason;
};
constexpr Exception kExceptions[] = {
    {"Graphite (density 1.7 g/cm3)", 0, 1, 0.095,
     "graphite's low-energy stopping lies 3-9 % above amorphous carbon's; no rule in terms of "
     "the material gives it"},
    {"Graphite (density 1.7 g/cm3)", 2, 1, 0.095, "as electronic"},
    {"Graphite (density 1.7 g/cm3)", 3, 1, 0.10, "the range integrates the electronic deficit"},
    {"Silicon Dioxide", 0, 1, 0.085,
     "the fit of bound SiO2, the molecule's own, is 6-8 % low at 0.1-0.3 MeV, below the join"},
    {"Silicon Dioxide", 2, 1, 0.085, "as electronic"},
    {"Gadolinium", 3, 3, 0.025,
     "the shell corrections of Z = 64 leave the Bethe formula 3-4 % low at 1-10 MeV, which the "
     "range at 10-20 MeV carries"},
    {"Tungsten", 3, 3, 0.03, "as gadolinium, with the Bethe formula 3-3.5 % high at 1-10 MeV"},
};

void expectWithinFloors(const std::string& name, const DeviationGrid& worst)
{
    for (int q = 0; q < kComparedQuantities; ++q) {
        for (int b = 0; b < kEnergyBands; ++b) {
            double limit = kFloor[static_cast<std::size_t>(q)][static_cast<std::size_t>(b)];
            for (const Exception& e : kExceptions) {
                if (name == e.name && e.quantity == q && e.band == b) {
                    limit = e.limit;
                }
            }
            const std::optional<double>& deviation =
                worst[static_cast<std::size_t>(q)][static_cast<std::size_t>(b)];
            EXPECT_LE(std::abs(deviation.value_or(0)), limit)
                << name << ", " << kQuantityNames[static_cast<std::size_t>(q)] << ", "
                << kBandNames[static_cast<std::size_t>(b)];
        }
    }
}

TEST_F(BundledTablesTest, DeviationFromPublishedTablesStaysWithinTheFloor)
{
    const fs::path referenceFolder = VORN_REFERENCE_DIR;
    if (!fs::is_directory(referenceFolder)) {
        GTEST_SKIP() << "no published tables at " << referenceFolder;
    }
    int compared = 0;
    for (const auto& entry : fs::directory_iterator(referenceFolder)) {
        const PublishedTable published = readPublishedTable(entry.path());
        const physics::Material* material = nullptr;
        for (const physics::Material& m : physics::icru49().bundledMaterials()) {
            for (const std::string& comment : published.comments) {
                if (comment == "name: " + m.facts.nistName) {
                    material = &m;
                }
            }
        }
        if (material == nullptr) {
            continue;
        }
        // Our side as the program ships it: the written file, read by the core reader.
        MaterialTable ours;
        loadTableValues(s_folder / tableFileName(*material), ours);
        ASSERT_EQ(published.rows.size(), static_cast<std::size_t>(kTableRows)) << entry.path();
        ++compared;
        std::vector<TableRow> rows;
        for (int row = 1; row <= kTableRows; ++row) {
            const double energy = published.rows[static_cast<std::size_t>(row - 1)][0];
            ASSERT_NEAR(ours.energy(row), energy, 1e-9 * energy);
            const double csda = ours.ranges(RangeKind::Csda, row);
            const double projected = ours.ranges(RangeKind::Projected, row);
            rows.push_back({ours.energy(row), ours.stopping(StoppingKind::Electronic, row),
                            ours.stopping(StoppingKind::Nuclear, row),
                            ours.stopping(StoppingKind::Total, row), csda, projected,
                            projected / csda});
        }
        expectWithinFloors(material->facts.nistName, worstDeviations(published.rows, rows));
    }
    EXPECT_GT(compared, 0) << "no published table named a bundled material";
}

// The same composition, density and phase as a user would type them, with the published I:
// the general rules alone (no density-effect row, molecules found by their formula) hold the
// same floors.
TEST(GenericPathTest, PublishedCompositionsWithTheirIStayWithinTheFloor)
{
    const fs::path referenceFolder = VORN_REFERENCE_DIR;
    if (!fs::is_directory(referenceFolder)) {
        GTEST_SKIP() << "no published tables at " << referenceFolder;
    }
    const ComparisonReport report = compareWithPublished(referenceFolder, physics::protonModel(),
                                                         ComparedPath::GenericPublishedI);
    EXPECT_TRUE(report.refused.empty());
    EXPECT_GT(report.materials.size(), 0u);
    for (const MaterialDeviation& material : report.materials) {
        expectWithinFloors(material.name, material.worst);
    }
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

TEST(EnergyBandTest, EachBandIncludesItsLowerBound)
{
    const std::pair<double, int> cases[] = {{0.001, 0}, {0.0099, 0}, {0.01, 1}, {0.999, 1},
                                            {1.0, 2},   {9.99, 2},   {10.0, 3}, {10000, 3}};
    for (const auto& [energyMeV, band] : cases) {
        EXPECT_EQ(energyBand(energyMeV), band) << energyMeV << " MeV";
    }
}

}  // namespace
}  // namespace vorn
