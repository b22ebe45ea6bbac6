// vorn-calc wet, straggling, bragg and slab --energy-spread: the core's numbers in every digit,
// the model stated with them, and refusals that write nothing.
#include "cli/calc_command.h"
#include "engine/queries.h"

#include "calc/depth_dose.h"
#include "calc/layer_stack.h"
#include "calc/path_length.h"
#include "calc/range_table.h"
#include "calc/straggling.h"
#include "calc/water_equivalent.h"
#include "data/csv.h"
#include "data/material_table.h"
#include "tables/material_nuclei.h"
#include "text/number_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>

namespace vorn {
namespace {

const std::filesystem::path kFixtures = VORN_FIXTURES_DIR;

CalcOutcome runIn(const std::filesystem::path& folder, std::vector<std::string> arguments,
                  std::string input = {})
{
    CalcEnvironment environment;
    environment.dataFolderCandidates = {folder};
    environment.readStandardInput = textReader(input);
    return runCalc(arguments, environment);
}

double number(const std::string& text)
{
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    EXPECT_EQ(result.ptr, text.data() + text.size()) << text;
    return value;
}

bool hasLine(const std::vector<std::string>& lines, const std::string& start)
{
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.rfind(start, 0) == 0; });
}

// The comment line "name [unit]: value" of a csv output, as a number.
double figure(const CsvContent& csv, const std::string& name)
{
    for (const std::string& line : csv.comments) {
        if (line.rfind(name + ": ", 0) == 0) {
            return number(line.substr(name.size() + 2));
        }
    }
    ADD_FAILURE() << "no figure " << name;
    return 0;
}

#ifdef VORN_BUNDLED_DATA_DIR
class BundledCommand : public testing::Test {
protected:
    CalcOutcome run(std::vector<std::string> arguments, std::string input = {})
    {
        return runIn(VORN_BUNDLED_DATA_DIR, std::move(arguments), std::move(input));
    }
    CsvContent csvOf(const CalcOutcome& outcome)
    {
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        return readCsv(outcome.out, ',', "out");
    }
    MaterialTable table(const std::string& file, double& density)
    {
        MaterialTable t;
        density = loadTableValues(std::filesystem::path(VORN_BUNDLED_DATA_DIR) / file, t);
        return t;
    }
};

TEST_F(BundledCommand, WetGivesTheCoresLayersAndTheirSumInCentimetresOfWater)
{
    const CsvContent csv = csvOf(run({"wet", "150", "Lead:1cm", "Aluminum:5mm", "--format=csv"}));
    double rhoLead = 0, rhoAl = 0, rhoWater = 0;
    const MaterialTable lead = table("Lead.ke", rhoLead);
    const MaterialTable aluminium = table("Aluminum.ke", rhoAl);
    const MaterialTable water = table("Water, Liquid.kem", rhoWater);
    const PathLengthTable pl(lead), pa(aluminium), pw(water);
    const WetMaterial ml{&pl, rhoLead}, ma{&pa, rhoAl}, mw{&pw, rhoWater};
    const WaterEquivalentPath path =
        waterEquivalent(150, {{&ml, 1 * rhoLead}, {&ma, 0.5 * rhoAl}}, mw);

    ASSERT_EQ(csv.rows.size(), 4u);
    EXPECT_EQ(csv.rows[0],
              (std::vector<std::string>{"layer", "material", "thickness [cm]", "energy_in [MeV]",
                                        "energy_out [MeV]", "wet [cm]", "thin_layer_wet [cm]",
                                        "relative_stopping_power"}));
    for (std::size_t i = 0; i < 2; ++i) {
        const std::vector<std::string>& cells = csv.rows[i + 1];
        EXPECT_EQ(number(cells[4]), path.layers[i].passage.energyOutMeV);
        EXPECT_EQ(number(cells[5]), path.layers[i].wetCm);
        EXPECT_EQ(number(cells[6]), path.layers[i].thinLayerWetCm);
    }
    EXPECT_EQ(csv.rows[3][1], "WEPL (sum)");
    EXPECT_EQ(number(csv.rows[3][2]), 1.5);
    EXPECT_EQ(number(csv.rows[3][5]), path.weplCm);
    EXPECT_TRUE(hasLine(csv.comments, "material: Water, Liquid"));
    EXPECT_TRUE(hasLine(csv.comments, "water-equivalent thickness in Water, Liquid"));

    // Another reference material, and another unit: lengths of that material.
    const CsvContent pmma = csvOf(
        run({"wet", "150", "Lead:1cm", "--water", "Polymethyl", "--unit", "mm", "--format=csv"}));
    EXPECT_EQ(pmma.rows[0][5], "wet [mm]");
    EXPECT_TRUE(hasLine(pmma.comments, "water-equivalent thickness in Polymethyl Methacralate"));
    EXPECT_LT(number(pmma.rows[1][5]), 10 * path.layers[0].wetCm);
}

// The same layer, the same exit energy, in every command that follows the proton through it
// (once 84.94 MeV in slab and 84.95 in wet for 10 cm of water at 150 MeV), and energy of the
// range less the thickness.
TEST_F(BundledCommand, SlabWetAndEnergyGiveOneExitEnergy)
{
    struct Case {
        const char* energy;
        const char* layer;
        const char* material;
    };
    for (const Case& c : {Case{"150", "Water, Liquid:10cm", "Water, Liquid"},
                          Case{"200", "Polymethyl:5cm", "Polymethyl"}}) {
        SCOPED_TRACE(c.layer);
        const CsvContent slab = csvOf(run({"slab", c.energy, c.layer, "--format=csv"}));
        const CsvContent wet = csvOf(run({"wet", c.energy, c.layer, "--format=csv"}));
        ASSERT_GE(slab.rows.size(), 2u);
        ASSERT_GE(wet.rows.size(), 2u);
        EXPECT_EQ(slab.rows[1][4], wet.rows[1][4]);
        const double range =
            number(csvOf(run({"range", c.material, c.energy, "--format=csv"})).rows[1][1]);
        const std::string left = shortestNumberText(range - number(slab.rows[1][2]));  // g/cm2
        const CsvContent energy = csvOf(run({"energy", c.material, left, "--format=csv"}));
        EXPECT_EQ(number(energy.rows[1][1]), number(slab.rows[1][4]));
    }
}

TEST_F(BundledCommand, StragglingAndSlabSpreadAreTheCores)
{
    double rho = 0;
    const MaterialTable water = table("Water, Liquid.kem", rho);
    const StragglingTable straggling(water, waterNuclei().zOverAMolPerG);

    const CsvContent csv = csvOf(run({"straggling", "Water, Liquid", "150", "70", "--format=csv"}));
    ASSERT_EQ(csv.rows.size(), 3u);
    EXPECT_EQ(csv.rows[0][2], "sigma_r [g/cm2]");
    EXPECT_EQ(number(csv.rows[1][2]), std::sqrt(straggling.rangeVariance(150)));
    EXPECT_EQ(number(csv.rows[2][2]), std::sqrt(straggling.rangeVariance(70)));
    EXPECT_TRUE(hasLine(csv.comments, "range straggling: Bohr's rate"));
    EXPECT_TRUE(hasLine(csv.comments, "Z/A of Water, Liquid: 0.555"));

    const CsvContent slab = csvOf(run({"slab", "150", "Water, Liquid:10cm", "Water, Liquid:5cm",
                                       "--energy-spread", "1%", "--format=csv"}));
    const PathLengthTable ranges(water);
    const std::vector<LayerPassage> passages = passLayers(150, {{&ranges, 10}, {&ranges, 5}});
    const std::vector<double> spreads =
        energySpreadsAfterLayers(passages, {&straggling, &straggling}, 1.5);
    EXPECT_EQ(slab.rows[0].back(), "energy_spread [MeV]");
    EXPECT_EQ(number(slab.rows[1].back()), spreads[0]);
    EXPECT_EQ(number(slab.rows[2].back()), spreads[1]);
}

TEST_F(BundledCommand, BraggWritesTheCurveItsFiguresAndTheModel)
{
    double rho = 0;
    const MaterialTable water = table("Water, Liquid.kem", rho);
    const PathLengthTable ranges(water);
    const StragglingTable straggling(water, waterNuclei().zOverAMolPerG);
    DepthDoseModel model;
    model.energySpreadMeV = 1.5;
    const DepthDoseCurve curve = computeDepthDose(ranges, straggling, 150, 0.05, model);

    // 1 % of 150 MeV is 1.5 MeV; 0.5 mm of water is 0.05 g/cm2.
    for (const char* spread : {"1%", "1.5 MeV"}) {
        SCOPED_TRACE(spread);
        const CsvContent csv = csvOf(run({"bragg", "Water, Liquid", "150", "--step", "0.5 mm",
                                          "--energy-spread", spread, "--format", "csv"}));
        ASSERT_EQ(csv.rows.size(), curve.depthGPerCm2.size() + 1);
        EXPECT_EQ(csv.rows[0],
                  (std::vector<std::string>{"depth [cm]", "dose [MeV cm2/g]",
                                            "dose_per_proton [Gy cm2]", "relative_dose"}));
        const std::size_t i = 200;
        EXPECT_EQ(number(csv.rows[i + 1][0]), curve.depthGPerCm2[i] / rho);
        EXPECT_EQ(number(csv.rows[i + 1][1]), curve.doseMeVCm2PerG[i]);
        EXPECT_EQ(number(csv.rows[i + 1][2]), curve.doseMeVCm2PerG[i] * 1.602176634e-10);
        EXPECT_EQ(figure(csv, "r80 [cm]"), curve.figures.r80 / rho);
        EXPECT_EQ(figure(csv, "peak_depth [cm]"), curve.figures.peakDepth / rho);
        EXPECT_EQ(figure(csv, "distal_falloff_80_20 [cm]"), curve.figures.distalFalloff() / rho);
        EXPECT_TRUE(hasLine(csv.comments, "depth-dose model: Bortfeld, Med. Phys. 24 (1997) 2024"));
        EXPECT_TRUE(hasLine(csv.comments,
                            "primary fluence falling linearly with depth: beta = "
                            "0.012 cm2/g (water's); gamma = 0.6"));
        EXPECT_TRUE(hasLine(csv.comments,
                            "Gaussian: sigma^2 = sigma_R^2 + (dR/dE sigma_E0)^2, "
                            "sigma_E0 = 1.5 MeV"));
    }

    // Beyond the nuclear interaction length the output says the model is rough there.
    const CalcOutcome high = run({"bragg", "Water, Liquid", "1000", "--step", "1 cm"});
    EXPECT_NE(high.out.find("beta R0 = 3.9"), std::string::npos) << high.out;
    EXPECT_EQ(run({"bragg", "Water, Liquid", "150"}).out.find("beta R0"), std::string::npos);

    // Lead loses protons to nuclear interactions more slowly per g/cm2 than water.
    const CsvContent lead = csvOf(run({"bragg", "Lead", "100", "--format=csv"}));
    EXPECT_TRUE(
        hasLine(lead.comments, "primary fluence falling linearly with depth: beta = 0.004"));
}

// A material given by its composition works in the layers of slab and wet, and a bundled
// material takes another density, which every length and the provenance use.
TEST_F(BundledCommand, LayersTakeComputedMaterialsAndNamedOnesAnotherDensity)
{
    double rho = 0;
    const MaterialTable pmma = table("Polymethyl Methacralate (Lucite, Perspex).kem", rho);
    const PathLengthTable ranges(pmma);
    // The same table at 1.18 g/cm3: 1 cm is 1.18 g/cm2.
    const CsvContent slab =
        csvOf(run({"slab", "150", "[polymethyl --density 1.18]:1cm", "--format=csv"}));
    ASSERT_EQ(slab.rows.size(), 2u);
    EXPECT_EQ(number(slab.rows[1][4]), passLayers(150, {{&ranges, 1.18}})[0].energyOutMeV);
    EXPECT_TRUE(hasLine(slab.comments, "density: 1.18 g/cm3 (given; the table's: 1.19 g/cm3)"))
        << testing::PrintToString(slab.comments);
    const CalcOutcome text =
        run({"range", "polymethyl", "--density", "1.18", "150", "--unit", "cm"});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(text.out.rfind("Polymethyl Methacralate (Lucite, Perspex), 1.18 g/cm3 (density "
                             "given; the table's is 1.19 g/cm3)",
                             0),
              0u)
        << text.out;
    EXPECT_NE(text.out.find(formatScientific(ranges.rangeGPerCm2(RangeKind::Csda, 150) / 1.18)),
              std::string::npos)
        << text.out;

    // Polystyrene by its formula in a layer: the table vorn-calc computes for --formula.
    const CsvContent computed = csvOf(
        run({"wet", "150", "[--formula C8H8 --density 1.05 --name Styrene]:2cm", "--format=csv"}));
    const CsvContent direct =
        csvOf(run({"range", "--formula", "C8H8", "--density", "1.05", "150", "--format=csv"}));
    EXPECT_EQ(computed.rows[1][1], "Styrene");
    EXPECT_TRUE(hasLine(computed.comments, "computed from: C8H8"));
    EXPECT_TRUE(hasLine(computed.comments, "material: Water, Liquid"));
    EXPECT_TRUE(hasLine(direct.comments, "computed from: C8H8"));
    const CsvContent mixed =
        csvOf(run({"slab", "100", "[--mass-fractions H:0.111894,O:0.888106 --density 1]:1cm",
                   "--format=csv"}));
    const CsvContent water = csvOf(run({"slab", "100", "Water,:1cm", "--format=csv"}));
    // Water by its mass fractions loses about what the bundled water does (its I and its
    // low-energy rule differ).
    EXPECT_NEAR(number(mixed.rows[1][5]) / number(water.rows[1][5]), 1, 0.01);
}

// --data adds folders before the data folder: a layer of one's own still finds water.
TEST_F(BundledCommand, DataFoldersAddToTheDataFolder)
{
    const CalcOutcome outcome = run({"wet", "150", "testium:1mm", "--data",
                                     (kFixtures / "vorn-data").string(), "--format=csv"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const CsvContent csv = readCsv(outcome.out, ',', "out");
    EXPECT_TRUE(hasLine(csv.comments, "material: TESTIUM"));
    EXPECT_TRUE(hasLine(csv.comments, "material: Water, Liquid"));
}

// A result that is not a finite number is refused with the value that gave it, in every
// format; nothing is written.
TEST_F(BundledCommand, ANonFiniteResultIsRefusedNamingTheValue)
{
    for (const char* format : {"text", "csv", "json"}) {
        SCOPED_TRACE(format);
        const CalcOutcome outcome = run({"range", "--formula", "H2O", "--density", "1e-320", "150",
                                         "--unit", "cm", "--format", format});
        EXPECT_NE(outcome.status, 0);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err.rfind("vorn-calc: ", 0), 0u);
        EXPECT_NE(outcome.err.find("1e-320"), std::string::npos) << outcome.err;
    }
    // The options refuse such a density where it enters; the query refuses what still comes out
    // of range, naming the line of standard input.
    double rho = 0;
    Provenance provenance;
    provenance.materialName = "Water, Liquid";
    provenance.densityGPerCm3 = 1e-320;
    const Material thin = materialOfTable(table("Water, Liquid.kem", rho), provenance);
    QuantityLineReader lines(textReader("# two values\n10\n150\n"), Quantity::Energy,
                             "standard input");
    ValueBatch batch;
    batch.addStream(lines);
    QueryOptions options;
    options.unit = findUnit(Quantity::Range, "cm");
    try {
        rangeQuery(thin, batch, options);
        ADD_FAILURE() << "an infinite range written";
    } catch (const InputError& error) {
        EXPECT_EQ(error.kind(), ErrorKind::Data);
        EXPECT_EQ(std::string(error.what())
                      .rfind("standard input, line 2: 10 MeV: csda_range [cm] is not a finite "
                             "number",
                             0),
                  0u)
            << error.what();
    }
}
#endif

// The fixture's TESTIUM has no known composition: given Z/A, what needs it answers, with
// water's fluence loss (its refusals without Z/A are among CalcCommand's).
TEST(DoseCommand, ZOverAGivenForAnUnknownComposition)
{
    const CalcOutcome given =
        runIn(kFixtures / "vorn-data", {"bragg", "testium", "100", "--z-over-a", "0.5"});
    EXPECT_EQ(given.status, 0) << given.err;
    EXPECT_NE(given.out.find("beta = 0.012 cm2/g (water's: the composition is not known)"),
              std::string::npos);
    EXPECT_NE(given.out.find("Z/A of TESTIUM: 0.5 mol/g (given with --z-over-a)"),
              std::string::npos);
}

// A table's composition: a bundled material's by its name, else what line 1 of a table Vorn
// computed says it was computed from; hand values from the atomic weights 1.008 (H),
// 15.999 (O) and 65.38 (Zn).
TEST(MaterialNuclei, FromTheNameOrTheCompositionOnLineOne)
{
    const double waterZOverA = (2 * 1 + 8) / (2 * 1.008 + 15.999);
    struct Case {
        const char* name;
        const char* firstLine;
        bool known;
        double zOverA;
        double meanInverseCubeRootA;
    };
    const double waterMean =
        (2 * 1.008 / std::cbrt(1.008) + 15.999 / std::cbrt(15.999)) / (2 * 1.008 + 15.999);
    const Case cases[] = {
        {"Water, Liquid", "anything", true, waterZOverA, waterMean},
        {"Water, Liquid (ICRU 90)", "anything", true, waterZOverA, waterMean},
        {"My water", "Computed by Vorn 0.1.0 from H2O (Z/A 0.55508 mol/g, I 78 eV given)", true,
         waterZOverA, waterMean},
        {"My water", "Computed by Vorn 0.1.0 from H:0.111894,O:0.888106 (Z/A 0.55508 mol/g)", true,
         waterZOverA, waterMean},
        {"Zinc", "Computed by Vorn 0.1.0 from Zn (Z/A 0.45886 mol/g)", true, 30 / 65.38,
         1 / std::cbrt(65.38)},
        {"Mine", "Measured at our lab", false, 0, 0},
        {"Mine", "Computed by Vorn 0.1.0 from Qq2 (Z/A 0.5 mol/g)", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstLine);
        const std::optional<MaterialNuclei> nuclei = materialNuclei(c.name, c.firstLine);
        ASSERT_EQ(nuclei.has_value(), c.known);
        if (c.known) {
            EXPECT_NEAR(nuclei->zOverAMolPerG / c.zOverA, 1, 2e-4);
            EXPECT_NEAR(nuclei->meanInverseCubeRootA / c.meanInverseCubeRootA, 1, 2e-4);
        }
    }
}

}  // namespace
}  // namespace vorn
