// vorn-calc in-process: each subcommand's numbers are the core's, every refusal has its exit
// status and message, and a refused run writes nothing.
#include "cli/calc_command.h"
#include "cli/calc_in_process.h"

#include "calc/interpolation.h"
#include "calc/path_length.h"
#include "calc/units.h"
#include "data/csv.h"
#include "data/material_table.h"
#include "data/test_files.h"
#include "tables/material_options.h"
#include "text/number_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace vorn {
namespace {

const std::filesystem::path kFixtures = VORN_FIXTURES_DIR;
const std::filesystem::path kData = kFixtures / "vorn-data";
// sha256sum of tests/fixtures/vorn-data/Testium.ke.
constexpr const char* kTestiumSha256 =
    "68d4cdaa1f88ea0a2c60def548f6df520cd70464f9ed851349a1c0627158a4c5";

CalcOutcome run(std::vector<std::string> arguments, std::string input = {})
{
    return test::runCalcIn(kData, std::move(arguments), std::move(input));
}

MaterialTable testium()
{
    MaterialTable table;
    loadTableValues(kData / "Testium.ke", table);
    return table;
}

using test::number;

TEST(CalcCommand, CsvStatesTheProvenanceAndEveryDigitOfTheCoresNumbers)
{
    const CalcOutcome outcome = run({"range", "testium", "1", "150 MeV", "--format", "csv"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    const CsvContent csv = readCsv(outcome.out, ',', "out");
    EXPECT_EQ(csv.comments,
              (std::vector<std::string>{
                  "vorn-calc " VORN_VERSION_TEXT, "material: TESTIUM", "density: 2.699 g/cm3",
                  "file: Testium.ke", "folder: bundled folder " + kData.string(),
                  std::string("sha256: ") + kTestiumSha256, "source: Test material for the reader",
                  "between table rows: stopping powers log-log linear; ranges through the rows' "
                  "ranges, shaped by the integral of 1/S"}));
    ASSERT_EQ(csv.rows.size(), 3u);
    EXPECT_EQ(csv.rows[0], (std::vector<std::string>{"energy [MeV]", "csda_range [g/cm2]",
                                                     "projected_range [g/cm2]"}));
    const PathLengthTable ranges(testium());
    for (const auto& [row, energy] : {std::pair{1, 1.0}, std::pair{2, 150.0}}) {
        const auto& cells = csv.rows[static_cast<std::size_t>(row)];
        EXPECT_EQ(number(cells[0]), energy);
        EXPECT_EQ(number(cells[1]), ranges.rangeGPerCm2(RangeKind::Csda, energy));
        EXPECT_EQ(number(cells[2]), ranges.rangeGPerCm2(RangeKind::Projected, energy));
    }
}

TEST(CalcCommand, EachSubcommandGivesTheCoresValuesInTheAskedUnit)
{
    const MaterialTable table = testium();
    const PathLengthTable ranges(table);
    const double density = 2.699;
    const auto cells = [](const CalcOutcome& outcome) {
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        const CsvContent csv = readCsv(outcome.out, ',', "out");
        return csv.rows;
    };
    {
        SCOPED_TRACE("stopping in keV/µm");
        const auto rows =
            cells(run({"stopping", "testium", "2.5", "--unit", "keV/um", "--format=csv"}));
        EXPECT_EQ(rows[0][3], "total [keV/µm]");
        const auto s = interpolateStopping(table, 2.5);
        for (std::size_t k = 0; k < 3; ++k) {
            EXPECT_DOUBLE_EQ(number(rows[1][k + 1]), s[k] * density * 0.1);
        }
    }
    {
        SCOPED_TRACE("range in mm");
        const auto rows = cells(run({"range", "testium", "10", "--unit", "mm", "--format=csv"}));
        EXPECT_EQ(rows[0][1], "csda_range [mm]");
        EXPECT_DOUBLE_EQ(number(rows[1][1]),
                         ranges.rangeGPerCm2(RangeKind::Csda, 10) / density * 10);
    }
    {
        SCOPED_TRACE("energy from a CSDA range in cm and a projected range in µm");
        const auto csda = cells(run({"energy", "testium", "2 cm", "--format=csv"}));
        EXPECT_EQ(csda[0], (std::vector<std::string>{"csda_range [g/cm2]", "energy [MeV]"}));
        EXPECT_DOUBLE_EQ(number(csda[1][0]), 2 * density);
        EXPECT_EQ(number(csda[1][1]), ranges.energyMeV(RangeKind::Csda, 2 * density));
        const auto projected =
            cells(run({"energy", "--projected", "testium", "300um", "--format=csv"}));
        EXPECT_EQ(projected[0][0], "projected_range [g/cm2]");
        EXPECT_EQ(number(projected[1][1]),
                  ranges.energyMeV(RangeKind::Projected, 300e-4 * density));
    }
    {
        SCOPED_TRACE("table, all seven columns");
        const auto rows = cells(run({"table", "Testium.ke", "--format", "csv"}));
        ASSERT_EQ(rows.size(), 1u + kTableRows);
        EXPECT_EQ(rows[0].back(), "detour_factor");
        for (const int row : {1, 66, 132}) {
            const auto& r = rows[static_cast<std::size_t>(row)];
            EXPECT_EQ(number(r[0]), table.energy(row));
            EXPECT_EQ(number(r[3]), table.stopping(StoppingKind::Total, row));
            EXPECT_EQ(number(r[5]), table.ranges(RangeKind::Projected, row));
            EXPECT_EQ(number(r[6]), table.detourFactor(row));
        }
    }
    {
        SCOPED_TRACE("materials");
        const auto rows = cells(run({"materials", "--format", "csv"}));
        EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{
                            {"file", "name", "density [g/cm3]"},
                            {"Testium.ke", "TESTIUM", "2.699"},
                            {"Testmix.kem", "TEST MIXTURE", "0.00120479"}}));
    }
}

TEST(CalcCommand, SlabSaysWhereTheProtonStopsAndThatItIsTheCsda)
{
    const PathLengthTable ranges(testium());
    const double range10 = ranges.rangeGPerCm2(RangeKind::Csda, 10);
    // The first layer takes a third of the range, the second stops the proton, the third is
    // not reached.
    const std::string first = shortestNumberText(range10 / 3);
    const CalcOutcome outcome =
        run({"slab", "10", "testium:" + first, "TESTIUM:1cm", "testmix:1mm", "--format", "csv"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const CsvContent csv = readCsv(outcome.out, ',', "out");
    EXPECT_EQ(csv.rows[0], (std::vector<std::string>{"layer", "material", "thickness [g/cm2]",
                                                     "energy_in [MeV]", "energy_out [MeV]",
                                                     "deposited [MeV]", "stop_depth [g/cm2]"}));
    ASSERT_EQ(csv.rows.size(), 4u);
    const double out1 = ranges.energyMeV(RangeKind::Csda, range10 - number(first));
    EXPECT_EQ(csv.rows[1],
              (std::vector<std::string>{"1", "TESTIUM", first, "10", shortestNumberText(out1),
                                        shortestNumberText(10 - out1), ""}));
    EXPECT_EQ(csv.rows[2][4], "0");
    EXPECT_NEAR(number(csv.rows[2][6]), range10 - number(first), 1e-12);
    EXPECT_EQ(csv.rows[3],
              (std::vector<std::string>{
                  "3", "TEST MIXTURE", shortestNumberText(1.0 / 10 * 0.00120479), "", "", "", ""}));
    const std::vector<std::string>& c = csv.comments;
    EXPECT_NE(std::find(c.begin(), c.end(),
                        "continuous-slowing-down approximation (CSDA): mean energies, no "
                        "straggling"),
              c.end());
    // Each material's provenance once, though two layers use TESTIUM.
    EXPECT_EQ(std::count(c.begin(), c.end(), "material: TESTIUM"), 1);
    EXPECT_EQ(std::count(c.begin(), c.end(), "material: TEST MIXTURE"), 1);
    EXPECT_EQ(c.back(), "the proton stops in layer 2 (TESTIUM) at a depth of " +
                            formatScientific(range10 - number(first)) + " g/cm2");
}

TEST(CalcCommand, ACopyOfATableInTwoFoldersIsOneMaterialOfASlabInEveryFormat)
{
    // The text format shows no hash, yet the slab still tells a copy from a different table by
    // its bytes: the copy is one material, a changed file two.
    test::TempFolder user;
    std::filesystem::copy_file(kData / "Testium.ke", user.path() / "Testium.ke");
    CalcEnvironment environment;
    environment.dataFolderCandidates = {kData};
    environment.userFolder = user.path();
    const auto materialLines = [&](const std::string& format) {
        const CalcOutcome outcome =
            runCalc({"slab", "10", "user:testium:1mm", "bundled:testium:1mm", "--format", format},
                    environment);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        const std::string& out = outcome.out;
        std::size_t count = 0;
        const std::string marker = format == "text" ? "TESTIUM, " : "material: TESTIUM";
        for (std::size_t at = out.find(marker); at != std::string::npos;
             at = out.find(marker, at + 1)) {
            ++count;
        }
        return count;
    };
    EXPECT_EQ(materialLines("text"), 1u);
    EXPECT_EQ(materialLines("csv"), 1u);
    std::ofstream(user.path() / "Testium.ke", std::ios::app) << "\n";
    EXPECT_EQ(materialLines("text"), 2u);
    EXPECT_EQ(materialLines("csv"), 2u);
}

TEST(CalcCommand, TextIsAlignedWithFourDigitsAndJsonHoldsTheSameProvenance)
{
    const PathLengthTable ranges(testium());
    const CalcOutcome text = run({"range", "testium", "1", "10"});
    ASSERT_EQ(text.status, 0) << text.err;
    const auto r = [&](double e, RangeKind k) {
        return formatScientific(ranges.rangeGPerCm2(k, e));
    };
    EXPECT_EQ(text.out,
              "TESTIUM, 2.699 g/cm3 (Testium.ke)\n"
              "energy [MeV]  csda_range [g/cm2]  projected_range [g/cm2]\n"
              "   1.000E+00           " +
                  r(1, RangeKind::Csda) + "                " + r(1, RangeKind::Projected) +
                  "\n   1.000E+01           " + r(10, RangeKind::Csda) + "                " +
                  r(10, RangeKind::Projected) + "\n");

    const CalcOutcome json = run({"energy", "testium", "1", "--format", "json"});
    ASSERT_EQ(json.status, 0) << json.err;
    for (const std::string& part :
         {std::string("\"vorn_version\": \"" VORN_VERSION_TEXT "\""),
          std::string("{\"name\": \"TESTIUM\", \"density_g_per_cm3\": 2.699, \"file\": "
                      "\"Testium.ke\", \"sha256\": \"") +
              kTestiumSha256 + "\", \"folder\": \"bundled\", \"folder_path\": \"" + kData.string() +
              "\", \"source\": \"Test material for the reader\"}",
          std::string("\"interpolation\": \"between table rows: stopping powers log-log linear; "
                      "ranges through the rows' ranges, shaped by the integral of 1/S\""),
          std::string("\"columns\": [{\"name\": \"csda_range\", \"unit\": \"g/cm2\"}, "
                      "{\"name\": \"energy\", \"unit\": \"MeV\"}]"),
          "\"rows\": [\n    [1, " + shortestNumberText(ranges.energyMeV(RangeKind::Csda, 1)) +
              "]\n  ]\n}\n"}) {
        EXPECT_NE(json.out.find(part), std::string::npos) << part << "\nin\n" << json.out;
    }
}

// A material typed as its composition: vorn-calc computes in memory the very table that
// vorn-tables writes for it, needs no data folder, and states how the table was made.
TEST(CalcCommand, AComputedMaterialIsTheTableVornTablesWritesForIt)
{
    const std::vector<std::string> material = {"--formula", "Ca10(PO4)6(OH)2", "--density=3.16",
                                               "--name", "Hydroxyapatite"};
    test::TempFolder folder;
    const std::string command = std::string("'") + VORN_TABLES_PROGRAM +
                                "' --formula 'Ca10(PO4)6(OH)2' --density 3.16 --name "
                                "Hydroxyapatite --out '" +
                                folder.path().string() + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::filesystem::path file = folder.path() / "Hydroxyapatite.kem";
    MaterialTable written;
    loadTableValues(file, written);
    std::string firstLine;
    std::getline(std::ifstream(file), firstLine);
    firstLine.erase(firstLine.find_last_not_of('\r') + 1);

    std::vector<std::string> arguments = {"table", "--data", "/nonexistent/vorn", "--format",
                                          "csv"};
    arguments.insert(arguments.begin() + 1, material.begin(), material.end());
    const CalcOutcome outcome = run(arguments);
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    const CsvContent csv = readCsv(outcome.out, ',', "out");
    ASSERT_EQ(csv.rows.size(), 1u + kTableRows);
    for (int row = 1; row <= kTableRows; ++row) {
        SCOPED_TRACE(row);
        const auto& r = csv.rows[static_cast<std::size_t>(row)];
        EXPECT_EQ(number(r[0]), written.energy(row));
        EXPECT_EQ(number(r[1]), written.stopping(StoppingKind::Electronic, row));
        EXPECT_EQ(number(r[2]), written.stopping(StoppingKind::Nuclear, row));
        EXPECT_EQ(number(r[3]), written.stopping(StoppingKind::Total, row));
        EXPECT_EQ(number(r[4]), written.ranges(RangeKind::Csda, row));
        EXPECT_EQ(number(r[5]), written.ranges(RangeKind::Projected, row));
        EXPECT_EQ(number(r[6]), written.detourFactor(row));
    }
    std::vector<std::string> taken = material;
    const ComputedMaterial computed =
        computeMaterial(*takeCompositionOptions(taken), physics::protonModel(), "test");
    EXPECT_EQ(csv.comments, (std::vector<std::string>{
                                "vorn-calc " VORN_VERSION_TEXT, "material: Hydroxyapatite",
                                "density: 3.16 g/cm3", "computed from: Ca10(PO4)6(OH)2",
                                "mean excitation energy: " +
                                    shortestNumberText(computed.material.facts.meanExcitationEv) +
                                    " eV, from the constituents (ICRU 37)",
                                "source: " + firstLine}));

    // Straggling takes Z/A from the typed composition, not from a bundled material whose
    // name the computed one borrows.
    const CalcOutcome straggling = run(
        {"straggling", "--formula", "C8H8", "--density", "1.06", "--name", "Water, Liquid", "150"});
    ASSERT_EQ(straggling.status, 0) << straggling.err;
    std::vector<std::string> styrene = {"--formula", "C8H8", "--density", "1.06"};
    const double zOverA =
        computeMaterial(*takeCompositionOptions(styrene), physics::protonModel(), "test")
            .zOverAMolPerG;
    EXPECT_NE(straggling.out.find("Z/A of Water, Liquid: " + shortestNumberText(zOverA) +
                                  " mol/g (from its composition)"),
              std::string::npos)
        << straggling.out;

    // Mass fractions that are normalised say so on standard error; the run succeeds.
    const CalcOutcome mixture =
        run({"range", "--mass-fractions", "H:0.1,O:0.8", "--density", "1", "10", "--format=json"});
    ASSERT_EQ(mixture.status, 0) << mixture.err;
    EXPECT_EQ(mixture.err,
              "vorn-calc: warning: the mass fractions add up to 0.9; they are normalised to 1\n");
    // The normalised fractions in every digit, so that typed back they make the same table.
    EXPECT_NE(mixture.out.find("\"computed_from\": \"H:0.11111111111111112,O:0.888888888888889\""),
              std::string::npos)
        << mixture.out;
    EXPECT_EQ(mixture.out.find("\"file\""), std::string::npos);
}

TEST(CalcCommand, OptionsStandAnywhereAndDoubleDashEndsThem)
{
    const CalcOutcome reference = run({"range", "testium", "150", "--format", "tsv"});
    ASSERT_EQ(reference.status, 0);
    EXPECT_NE(reference.out.find("energy [MeV]\tcsda_range [g/cm2]"), std::string::npos);
    const std::vector<std::vector<std::string>> orders = {
        {"--format", "tsv", "range", "testium", "150"},
        {"range", "--format=tsv", "testium", "150"},
        {"range", "testium", "--data", kData.string(), "150", "--format", "tsv"},
        {"range", "testium", "--", "150"},  // (tsv below)
    };
    for (std::vector<std::string> arguments : orders) {
        if (arguments.back() == "150" && arguments[2] == "--") {
            arguments.insert(arguments.begin(), {"--format", "tsv"});
        }
        SCOPED_TRACE(testing::PrintToString(arguments));
        const CalcOutcome outcome = run(arguments);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(outcome.out, reference.out);
    }
    // After "--" a value may begin with '-': a negative energy is then the table's refusal.
    const CalcOutcome negative = run({"range", "testium", "--", "-5"});
    EXPECT_EQ(negative.status, 1);
    EXPECT_EQ(negative.err,
              "vorn-calc: -5 MeV is outside the table of TESTIUM: 0.001 to 10000 MeV\n");
}

TEST(CalcCommand, ReadsBatchesFromStandardInput)
{
    const CalcOutcome outcome =
        run({"range", "testium", "-", "--format", "csv"}, "1\r\n# comment\n\n  10 keV\n2 GeV\n");
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const CsvContent csv = readCsv(outcome.out, ',', "out");
    ASSERT_EQ(csv.rows.size(), 4u);
    EXPECT_EQ(csv.rows[1][0], "1");
    EXPECT_EQ(csv.rows[2][0], "0.01");
    EXPECT_EQ(csv.rows[3][0], "2000");

    // Values from the command line and the batch, in order.
    const CalcOutcome mixed = run({"energy", "testium", "1", "-", "3", "--format", "csv"}, "2\n");
    ASSERT_EQ(mixed.status, 0) << mixed.err;
    const CsvContent rows = readCsv(mixed.out, ',', "out");
    ASSERT_EQ(rows.rows.size(), 4u);
    EXPECT_EQ(rows.rows[2][0], "2");
}

TEST(CalcCommand, RefusalsWriteNothingAndSayWhy)
{
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string input;
        int status;
        std::string message;  // the start of standard error
    };
    const std::string broken = (kFixtures / "broken").string();
    const Case cases[] = {
        {"bad line in a batch",
         {"range", "testium", "-"},
         "1\n2\n\n12 furlongs\n5\n",
         2,
         "vorn-calc: standard input, line 4: 12 furlongs: unknown unit 'furlongs'; known: MeV"},
        {"batch line outside the table",
         {"stopping", "testium", "-"},
         "1\n20000\n",
         1,
         "vorn-calc: standard input, line 2: 20000 MeV is outside the table of TESTIUM: 0.001 "
         "to 10000 MeV\n"},
        {"energy outside the table",
         {"range", "testium", "10", "20 GeV"},
         "",
         1,
         "vorn-calc: 20 GeV is outside the table of TESTIUM: 0.001 to 10000 MeV\n"},
        {"range outside the table, in its own unit",
         {"energy", "testium", "2000 m"},
         "",
         1,
         "vorn-calc: 2000 m is outside the CSDA ranges of TESTIUM: " +
             plainNumberText(testium().ranges(RangeKind::Csda, 1) / 2.699 * 0.01) + " to " +
             plainNumberText(testium().ranges(RangeKind::Csda, kTableRows) / 2.699 * 0.01) +
             " m\n"},
        {"slab energy outside the table",
         {"slab", "0.0001", "testium:1"},
         "",
         1,
         "vorn-calc: 0.0001 MeV is outside the table of TESTIUM"},
        {"unknown material",
         {"range", "lead", "10"},
         "",
         1,
         "vorn-calc: no material is called 'lead'; no material's name is close to it (2 "
         "materials in bundled folder "},
        {"ambiguous material",
         {"table", "test"},
         "",
         1,
         "vorn-calc: the material 'test' is ambiguous; it could be:\n  TESTIUM (Testium.ke)\n  "
         "TEST MIXTURE (Testmix.kem)\n"},
        {"broken file",
         {"--data", broken, "table", "sixnumbers"},
         "",
         1,
         "vorn-calc: SixNumbers.ke, line 57: 6 numbers where 7 are expected\n"},
        {"no such data folder",
         {"--data", "/nonexistent/vorn", "materials"},
         "",
         1,
         "vorn-calc: /nonexistent/vorn: no such folder\n"},
        {"a file for a data folder",
         {"--data", (kFixtures / "vorn-data" / "Testium.ke").string(), "materials"},
         "",
         1,
         "vorn-calc: " + (kFixtures / "vorn-data" / "Testium.ke").string() + ": not a folder\n"},
        {"unknown unit in a value",
         {"range", "testium", "12 furlongs"},
         "",
         2,
         "vorn-calc: 12 furlongs: unknown unit 'furlongs'; known: MeV, eV, keV, GeV\nTry "
         "'vorn-calc --help'.\n"},
        {"negative value without --: a value, refused by the table",
         {"range", "testium", "-5"},
         "",
         1,
         "vorn-calc: -5 MeV is outside the table of TESTIUM"},
        {"mistyped option: the nearest known one",
         {"range", "--formula", "H2O", "--densty", "1", "10"},
         "",
         2,
         "vorn-calc: --densty: unknown option; did you mean --density?\n"},
        {"letter option", {"range", "testium", "-x"}, "", 2, "vorn-calc: -x: unknown option"},
        {"option given twice",
         {"range", "testium", "5", "--unit", "mm", "--unit=cm"},
         "",
         2,
         "vorn-calc: --unit is given twice"},
        {"unknown subcommand",
         {"ranges", "testium", "5"},
         "",
         2,
         "vorn-calc: unknown subcommand 'ranges'; known: materials, stopping, range, energy, "
         "slab, table"},
        {"no subcommand", {"--format", "csv"}, "", 2, "vorn-calc: no subcommand"},
        {"missing values",
         {"range", "testium"},
         "",
         2,
         "vorn-calc: range takes a material and one or more energies"},
        {"too many values",
         {"table", "testium", "testmix"},
         "",
         2,
         "vorn-calc: table takes one material"},
        {"stopping unit for a range",
         {"range", "testium", "5", "--unit", "keV/um"},
         "",
         2,
         "vorn-calc: unknown unit 'keV/um' for range; known: g/cm2, mg/cm2, cm, mm, µm, nm, m"},
        {"unit for materials",
         {"materials", "--unit", "mm"},
         "",
         2,
         "vorn-calc: --unit does not apply to materials"},
        {"projected for range",
         {"range", "testium", "5", "--projected"},
         "",
         2,
         "vorn-calc: --projected applies to energy only"},
        {"unknown format",
         {"range", "testium", "5", "--format", "xml"},
         "",
         2,
         "vorn-calc: unknown format 'xml'; known: text, csv, tsv, json"},
        {"option without its value",
         {"range", "testium", "5", "--unit"},
         "",
         2,
         "vorn-calc: the option --unit needs a value"},
        {"standard input twice",
         {"range", "testium", "-", "-"},
         "",
         2,
         "vorn-calc: standard input ('-') can be read only once"},
        {"layer without thickness",
         {"slab", "10", "testium"},
         "",
         2,
         "vorn-calc: the layer 'testium' is not MATERIAL:THICKNESS"},
        {"negative thickness",
         {"slab", "10", "testium:-1mm"},
         "",
         2,
         "vorn-calc: the layer 'testium:-1mm' has a thickness below zero"},
        {"bad thickness",
         {"slab", "10", "testium:1 furlong"},
         "",
         2,
         "vorn-calc: the layer 'testium:1 furlong': 1 furlong: unknown unit 'furlong'"},
        // Straggling, energy spreads and depth-dose curves.
        {"straggling without a composition",
         {"straggling", "testium", "100"},
         "",
         1,
         "vorn-calc: Testium.ke: the composition of TESTIUM is not known, so neither is its Z/A; "
         "give it with --z-over-a"},
        {"energy spread without a composition",
         {"slab", "100", "testium:1", "--energy-spread", "1%"},
         "",
         1,
         "vorn-calc: Testium.ke: the composition of TESTIUM is not known"},
        {"Z/A not a number",
         {"straggling", "testium", "100", "--z-over-a", "half"},
         "",
         2,
         "vorn-calc: --z-over-a 'half': electrons per unit mass in mol/g"},
        {"Z/A above one",
         {"bragg", "testium", "100", "--z-over-a", "1.2"},
         "",
         2,
         "vorn-calc: --z-over-a '1.2'"},
        {"option of another subcommand",
         {"range", "testium", "100", "--water", "testium"},
         "",
         2,
         "vorn-calc: --water applies to wet only"},
        {"step of nothing",
         {"bragg", "testium", "100", "--z-over-a", "0.5", "--step", "0"},
         "",
         2,
         "vorn-calc: --step '0' must be above zero"},
        {"step too fine for the curve",
         {"bragg", "testium", "100", "--z-over-a", "0.5", "--step", "1 nm"},
         "",
         2,
         "vorn-calc: --step 1 nm would give "},
        {"energy spread of no energy",
         {"bragg", "testium", "100", "--z-over-a", "0.5", "--energy-spread", "2 furlongs"},
         "",
         2,
         "vorn-calc: --energy-spread: 2 furlongs: unknown unit 'furlongs'"},
        {"energy spread above what the model can use",
         {"bragg", "testium", "10", "--z-over-a", "0.5", "--energy-spread", "12%"},
         "",
         1,
         "vorn-calc: an energy spread of 1.2 MeV is more than 10 % of the beam's energy, 10 MeV: "
         "the model widens the curve by the spread to first order"},
        {"two energies for one curve",
         {"bragg", "testium", "-", "--z-over-a", "0.5"},
         "10\n20\n",
         2,
         "vorn-calc: bragg takes one energy; standard input gave 2"},
        // Materials computed from their composition.
        {"formula with a letter that is no element",
         {"range", "--formula", "C12H18O7x", "--density", "1.3", "10"},
         "",
         1,
         "vorn-calc: C12H18O7x: 'x' at position 9 is not an element symbol\n"},
        {"unknown element",
         {"range", "--element", "Xx", "10"},
         "",
         1,
         "vorn-calc: Xx is not an element\n"},
        {"element without a known I",
         {"table", "--element", "At"},
         "",
         1,
         "vorn-calc: At has no known mean excitation energy: give --I\n"},
        {"compound without a density",
         {"range", "--formula", "H2O", "10"},
         "",
         2,
         "vorn-calc: --density is needed for a compound\nTry 'vorn-calc --help'.\n"},
        {"density below zero",
         {"range", "--formula", "H2O", "--density", "-1", "10"},
         "",
         2,
         "vorn-calc: density -1: must be above zero\n"},
        {"I without a composition",
         {"range", "testium", "10", "--I", "70"},
         "",
         2,
         "vorn-calc: --I needs --element, --formula or --mass-fractions\n"},
        {"density of a named material below zero",
         {"range", "testium", "10", "--density=-2"},
         "",
         2,
         "vorn-calc: density -2: must be above zero\n"},
        {"computed material and a MATERIAL",
         {"table", "--element", "Zn", "testium"},
         "",
         2,
         "vorn-calc: table takes no values (its material is the one --element gives)\n"},
        {"computed material for layers",
         {"slab", "10", "testium:1mm", "--formula", "H2O", "--density", "1"},
         "",
         2,
         "vorn-calc: --formula gives the material of stopping, range, energy, table, "
         "straggling, bragg, let, sobp only; a layer takes it in brackets: \"[--formula H2O "
         "--density "
         "1]:THICKNESS\""},
        {"bracketed layer with a name and a composition",
         {"slab", "10", "[testium --element Zn]:1mm"},
         "",
         2,
         "vorn-calc: the layer [testium --element Zn] names a material and gives one"},
        {"bracketed layer with a mistyped option",
         {"slab", "10", "[--formula H2O --densty 1]:1mm"},
         "",
         2,
         "vorn-calc: --densty: unknown option; did you mean --density?"},
        // A value and its unit split by the shell, where either alone would be refused for
        // another reason (a count of values, a number without an ion's unit).
        {"a unit apart from its energy",
         {"bragg", "testium", "150", "MeV"},
         "",
         2,
         "vorn-calc: '150' 'MeV': a value and its unit are one argument: 150MeV or, quoted, "
         "\"150 MeV\"\n"},
        {"a unit apart from an option's value",
         {"range", "testium", "10", "--unit", "cm", "--data", ".", "--step", "1", "mm"},
         "",
         2,
         "vorn-calc: '1' 'mm': a value and its unit"},
        {"a unit apart from an ion's energy",
         {"range", "testium", "290", "MeV/u", "--ion", "C"},
         "",
         2,
         "vorn-calc: '290' 'MeV/u': a value and its unit"},
        {"layer whose bracket is not closed",
         {"slab", "10", "[--formula H2O --density 1:1mm"},
         "",
         2,
         "vorn-calc: the material '[--formula H2O --density 1' opens a bracket '[' that no ']' "
         "closes\n"},
        {"reference whose bracket is not closed",
         {"wet", "10", "testium:1mm", "--water", "[--element Pb"},
         "",
         2,
         "vorn-calc: the material '[--element Pb' opens a bracket '[' that no ']' closes\n"},
        {"wet above the reference's table",
         {"wet", "20000", "testium:1", "--water", "testmix"},
         "",
         1,
         "vorn-calc: 20000 MeV is outside the table of TESTIUM: 0.001 to 10000 MeV"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CalcOutcome outcome = run(c.arguments, c.input);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err.substr(0, c.message.size()), c.message) << outcome.err;
    }
}

TEST(CalcCommand, HelpAndVersion)
{
    const CalcOutcome help = run({"range", "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: vorn-calc", 0), 0u);
    EXPECT_NE(help.out.find("vorn-calc slab ENERGY MATERIAL:THICKNESS..."), std::string::npos);
    const CalcOutcome version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "vorn-calc " VORN_VERSION_TEXT "\n");
}

}  // namespace
}  // namespace vorn
