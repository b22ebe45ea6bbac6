// vorn-calc --ion: the proton's answers unchanged, an ion's energies in both forms, its tables
// from a data folder or computed as vorn-tables computes them, and the refusals.
#include "cli/calc_command.h"
#include "cli/calc_in_process.h"

#include "data/csv.h"
#include "data/material_writer.h"
#include "data/test_files.h"
#include "physics/data_set.h"
#include "physics/projectiles.h"
#include "tables/table_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace vorn {
namespace {

#ifdef VORN_BUNDLED_DATA_DIR

CalcOutcome run(std::vector<std::string> arguments, std::string input = {})
{
    return test::runCalcIn(VORN_BUNDLED_DATA_DIR, std::move(arguments), std::move(input));
}

using test::csvOf;
using test::number;

std::vector<std::string> with(std::vector<std::string> arguments,
                              const std::vector<std::string>& more)
{
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

// The ion's table of liquid water written as `vorn-tables --ion` writes it, into folder.
std::filesystem::path writeIonWater(const std::filesystem::path& folder, const char* ion)
{
    const physics::PhysicsModel model{physics::parseProjectile(ion), physics::icru49()};
    const physics::Material& water = *model.dataSet.findBundledMaterial("water_liquid");
    const std::filesystem::path path = folder / tableFileName(water, model.projectile);
    writeMaterialFile(path, tableFileContent(water, model, VORN_VERSION_TEXT));
    return path;
}

TEST(IonCommand, TheProtonByNameGivesTodaysAnswersByteForByte)
{
    const std::vector<std::vector<std::string>> queries = {
        {"stopping", "water", "1", "150MeV", "--unit", "keV/um"},
        {"range", "Lead", "100", "--format", "json"},
        {"energy", "water", "10cm", "--format", "csv"},
        {"slab", "150", "PMMA:2cm", "water:5cm", "--energy-spread", "1%", "--format", "tsv"},
        {"wet", "150", "Lead:1cm", "[--formula C8H8 --density 1.05]:2cm"},
        {"straggling", "--formula", "H2O", "--density", "1", "200"},
        {"bragg", "water", "150", "--format", "csv"},
        {"table", "air", "--format", "csv"},
    };
    for (const auto& query : queries) {
        const CalcOutcome proton = run(query);
        ASSERT_EQ(proton.status, 0) << query.front() << ": " << proton.err;
        for (const char* name : {"H", "p", "proton"}) {
            const CalcOutcome named = run(with(query, {"--ion", name}));
            EXPECT_EQ(named.status, 0) << query.front() << " --ion " << name << ": " << named.err;
            EXPECT_EQ(named.out, proton.out) << query.front() << " --ion " << name;
        }
    }
}

TEST(IonCommand, TotalAndPerNucleonEnergiesGiveTheSameRowWithBothForms)
{
    // 12C: 1800 MeV is 150 MeV/u; 4He: 0.8 GeV is 200 MeV/u.
    for (const auto& [ion, total, perNucleon, a] :
         {std::tuple{"C", "1800 MeV", "150MeV/u", 12.0},
          std::tuple{"alpha", "0.8GeV", "200 MeV/u", 4.0}}) {
        for (const char* query : {"stopping", "range", "straggling"}) {
            const CsvContent csv =
                csvOf(run({query, "water", total, perNucleon, "--ion", ion, "--format", "csv"}));
            ASSERT_EQ(csv.rows.size(), 3u) << query;
            EXPECT_EQ(csv.rows[0][0], "energy [MeV/u]");
            EXPECT_EQ(csv.rows[0][1], "energy_total [MeV]");
            EXPECT_EQ(csv.rows[1], csv.rows[2]) << ion << " " << query;
            EXPECT_EQ(number(csv.rows[1][1]), a * number(csv.rows[1][0]));
            const std::string note =
                "projectile: " + std::string(ion == std::string("C") ? "12C (z 6, A 12, nucleus "
                                                                     : "4He (z 2, A 4, nucleus ");
            EXPECT_TRUE(std::any_of(csv.comments.begin(), csv.comments.end(),
                                    [&](const std::string& line) {
                                        return line.rfind(note, 0) == 0 &&
                                               line.find("MeV/u (u = one nucleon") !=
                                                   std::string::npos;
                                    }))
                << query;
        }
    }
    // energy: the range back to both energies; json says the projectile too.
    const CalcOutcome json =
        run({"energy", "water", "16.24cm", "--ion", "12C", "--format", "json"});
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_NE(json.out.find("{\"name\": \"energy\", \"unit\": \"MeV/u\"}, {\"name\": "
                            "\"energy_total\", \"unit\": \"MeV\"}"),
              std::string::npos);
    EXPECT_NE(json.out.find("\"projectile: 12C (z 6, A 12, nucleus 11.99"), std::string::npos);
}

TEST(IonCommand, StragglingTakesZSquaredAndTheIonsWholeEnergy)
{
    // At the same speed S scales with z^2 and the range with A / z^2; Bohr's variance with
    // z^2 over S^3 integrated over the whole energy gives sigma_R / R a factor 1 / sqrt(A)
    // below the proton's (to the Barkas and Bloch terms, which differ by a percent or so).
    const CsvContent proton = csvOf(run({"straggling", "water", "200", "--format", "csv"}));
    const CsvContent alpha =
        csvOf(run({"straggling", "water", "200MeV/u", "--ion", "He", "--format", "csv"}));
    ASSERT_EQ(proton.rows.size(), 2u);
    ASSERT_EQ(alpha.rows.size(), 2u);
    const double ratio = number(alpha.rows[1][4]) / number(proton.rows[1][3]);
    EXPECT_NEAR(ratio, 0.5, 0.01);
    // The range itself: A / z^2 = 1 times the proton's at the same speed, within a percent.
    EXPECT_NEAR(number(alpha.rows[1][2]) / number(proton.rows[1][1]), 1.0, 0.01);
}

TEST(IonCommand, AnIonTableOfADataFolderIsUsedForItsIonAndRefusedForAnother)
{
    const test::TempFolder folder;
    const std::filesystem::path file = writeIonWater(folder.path(), "C");
    const std::string data = "--data=" + folder.path().string();
    const std::vector<std::string> query = {"stopping", "water", "100MeV/u", "--format", "csv"};

    // The folder's table and the table computed on the spot are the same numbers.
    const CsvContent fromFile = csvOf(run(with(query, {data, "--ion", "C"})));
    const CsvContent computed = csvOf(run(with(query, {"--ion", "C"})));
    EXPECT_EQ(fromFile.rows, computed.rows);
    EXPECT_TRUE(std::find(fromFile.comments.begin(), fromFile.comments.end(),
                          "file: " + file.filename().string()) != fromFile.comments.end());
    // The table computed on the spot says from what, as any computed table does.
    EXPECT_TRUE(std::find(computed.comments.begin(), computed.comments.end(),
                          "computed from: H:0.111894,O:0.888106") != computed.comments.end());
    EXPECT_NE(run({"range", "water", "100MeV/u", "--ion", "C"})
                  .out.find("Water, Liquid, 1 g/cm3 (computed from H:0.111894,O:0.888106, I 75 eV "
                            "published)\n"),
              std::string::npos);

    // The proton's water is still the bundled table behind the folder of ion tables.
    EXPECT_EQ(run({"stopping", "water", "100", data}).out, run({"stopping", "water", "100"}).out);

    // With the proton's table beside it in the same folder, each projectile finds its own.
    std::filesystem::copy_file(std::filesystem::path(VORN_BUNDLED_DATA_DIR) / "Water, Liquid.kem",
                               folder.path() / "Water, Liquid.kem");
    EXPECT_EQ(csvOf(run(with(query, {data, "--ion", "C"}))).rows, computed.rows);
    const CalcOutcome proton = run({"stopping", "water", "100", data});
    EXPECT_EQ(proton.status, 0) << proton.err;
    EXPECT_NE(proton.out.find("(Water, Liquid.kem, given folder)"), std::string::npos);

    // Named by its file, the table is refused for another projectile, naming both.
    const std::string name = file.stem().string();
    for (const auto& [more, projectile] :
         {std::pair{std::vector<std::string>{"--ion", "He", "100MeV/u"}, "not for 4He"},
          std::pair{std::vector<std::string>{"100"}, "not for the proton"}}) {
        const CalcOutcome refused = run(with({"stopping", name, data}, more));
        EXPECT_EQ(refused.status, 1);
        EXPECT_EQ(refused.out, "");
        EXPECT_EQ(refused.err, "vorn-calc: " + file.filename().string() +
                                   ", line 1: a table for 12C (energies in MeV per nucleon), " +
                                   projectile +
                                   (more.size() > 1 ? " (energies in MeV per nucleon)\n" : "\n"));
    }
}

TEST(IonCommand, RefusalsNameWhatIsMissing)
{
    struct Case {
        std::vector<std::string> arguments;
        std::string input;
        int status;
        std::string message;  // a part of standard error
    };
    const Case cases[] = {
        {{"stopping", "water", "100", "--ion", "C"},
         "",
         2,
         "100: an ion's energy needs its unit: MeV/u (per nucleon, u = one nucleon of the mass "
         "number A) or MeV (total, A times it)"},
        {{"range", "water", "-", "--ion", "C"},
         "100 MeV/u\n50\n",
         2,
         "standard input, line 2: 50: an ion's energy needs its unit: MeV/u"},
        {{"slab", "150", "water:1cm", "--ion", "He"}, "", 2, "150: an ion's energy needs its unit"},
        {{"stopping", "water", "100 MeV/nucleon", "--ion", "C"},
         "",
         2,
         "unknown unit 'MeV/nucleon' for an ion's energy; known: MeV/u"},
        {{"range", "water", "1,5 MeV/u", "--ion", "C"},
         "",
         2,
         "1,5 MeV/u: a comma: the decimal point is a full stop"},
        {{"bragg", "water", "100MeV/u", "--ion", "C"}, "", 2, "no nuclear fragmentation model"},
        {{"let", "water", "100MeV/u", "--ion", "He"}, "", 2, "no nuclear fragmentation model"},
        {{"sobp", "water", "--from", "5cm", "--to", "8cm", "--ion", "O"},
         "",
         2,
         "no nuclear fragmentation model"},
        {{"stopping", "water", "100MeV/u", "--ion", "Xx"}, "", 2, "--ion: "},
        {{"materials", "--ion", "C"}, "", 2, "--ion applies to"},
        {{"stopping", "testium", "1MeV/u", "--ion", "He",
          "--data=" + (std::filesystem::path(VORN_FIXTURES_DIR) / "vorn-data").string()},
         "",
         1,
         "Testium.ke, line 1: a proton table whose composition is not known (line 1 does not "
         "state it), so the table for 4He cannot be computed from it"},
        {{"stopping", "water", "20000MeV/u", "--ion", "C"},
         "",
         1,
         "outside the table of Water, Liquid: 0.001 to 10000 MeV/u"},
    };
    for (const Case& c : cases) {
        const CalcOutcome outcome = run(c.arguments, c.input);
        EXPECT_EQ(outcome.status, c.status) << c.message << ": " << outcome.err;
        EXPECT_EQ(outcome.out, "") << c.message;
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
    }
}

#endif

}  // namespace
}  // namespace vorn
