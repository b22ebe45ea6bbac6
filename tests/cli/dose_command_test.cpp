// vorn-calc wet, straggling, bragg and slab --energy-spread: the core's numbers in every digit,
// the model stated with them, and refusals that write nothing.
#include "cli/calc_command.h"
#include "cli/calc_in_process.h"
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
#include <cmath>
#include <filesystem>

namespace vorn {
namespace {

const std::filesystem::path kFixtures = VORN_FIXTURES_DIR;

using test::csvOf;
using test::number;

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
        return test::runCalcIn(VORN_BUNDLED_DATA_DIR, std::move(arguments), std::move(input));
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
        // What the curve is of: a broad field, not the axis of a pencil beam.
        EXPECT_TRUE(hasLine(csv.comments, "dose per unit fluence of a broad beam"));
    }

    // Beyond the nuclear interaction length the output says the model is rough there; where
    // the dose is highest at the entrance it says there is no peak, and the query tells the
    // windows both.
    struct Case {
        const char* energy;
        const char* lossNote;     // the start of the fluence-loss warning, or nullptr
        const char* peakWarning;  // where the highest dose is the entrance's, or nullptr
    };
    const Case cases[] = {
        {"150", nullptr, nullptr},
        {"450", "beta R0 = 1.191E+00: most protons are lost to nuclear interactions", nullptr},
        {"1000", "beta R0 = 3.905E+00: most protons are lost to nuclear interactions",
         "the dose is highest near the entrance; the Bragg peak at 3.22"},
        {"0.0011", nullptr, "no Bragg peak: the dose is highest near the entrance"},
    };
    const Material material =
        loadMaterialFile(std::filesystem::path(VORN_BUNDLED_DATA_DIR) / "Water, Liquid.kem");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.energy);
        const CalcOutcome out = run({"bragg", "Water, Liquid", c.energy, "--step", "1 mm"});
        EXPECT_EQ(out.out.find(c.lossNote ? c.lossNote : "beta R0") != std::string::npos,
                  c.lossNote != nullptr)
            << out.out;
        EXPECT_EQ(out.out.find("highest near the entrance") != std::string::npos,
                  c.peakWarning != nullptr)
            << out.out;
        QueryOptions options;
        options.depthStep = parseQuantity("1 mm", Quantity::Range);
        const BraggAnswer answer =
            braggQuery(material, {parseQuantity(c.energy, Quantity::Energy), 0}, options);
        EXPECT_EQ(answer.hasPeak, c.peakWarning == nullptr);
        ASSERT_EQ(answer.warnings.size(), (c.lossNote ? 1u : 0u) + (c.peakWarning ? 1u : 0u));
        if (c.lossNote) {
            EXPECT_EQ(answer.warnings.front(),
                      std::string(c.lossNote) + " before the end of range");
        }
        if (c.peakWarning) {
            EXPECT_EQ(answer.warnings.back().rfind(c.peakWarning, 0), 0u) << answer.warnings.back();
            EXPECT_TRUE(hasLine(answer.report.notes, c.peakWarning));
        }
    }
    // At 1000 MeV the Bragg peak lies a few sigma before the end of range, below the entrance.
    const BraggAnswer high = braggQuery(material, {parseQuantity("1000", Quantity::Energy), 0}, {});
    ASSERT_TRUE(high.lowerPeakDepth.has_value());
    EXPECT_NEAR(high.lowerPeakDepth->value, 322, 2);
    EXPECT_EQ(high.lowerPeakDepth->unit, "cm");
    EXPECT_GT(high.lowerPeakToEntrance, 0.5);
    EXPECT_LT(high.lowerPeakToEntrance, 0.8);

    // A beam at the table's first energy has no curve; the refusal says why and the span.
    const CalcOutcome first = run({"bragg", "Water, Liquid", "0.001"});
    EXPECT_EQ(first.status, 1);
    EXPECT_NE(first.err.find("0.001 MeV: a depth-dose curve needs a beam above the table's first "
                             "energy; the table of Water, Liquid runs from 0.001 to 10000 MeV"),
              std::string::npos)
        << first.err;

    // Lead loses protons to nuclear interactions more slowly per g/cm2 than water.
    const CsvContent lead = csvOf(run({"bragg", "Lead", "100", "--format=csv"}));
    EXPECT_TRUE(
        hasLine(lead.comments, "primary fluence falling linearly with depth: beta = 0.004"));
}

// The default 0.1 mm would write a 5 MeV curve in water (0.36 mm long) in five rows that miss
// its peak, and the depth-dose window draws those rows: a short curve takes a finer step, says
// which, and its rows show the peak the figures give.
TEST_F(BundledCommand, TheDefaultStepShowsTheCurveOfAShortRange)
{
    struct Case {
        const char* energy;
        const char* stepNote;  // the step taken instead of 0.1 mm, or nullptr
    };
    const Case cases[] = {{"1", "depth step 5e-05 mm instead of 0.1 mm"},
                          {"5", "depth step 5e-04 mm instead of 0.1 mm"},
                          {"60", "depth step 0.05 mm instead of 0.1 mm"},
                          {"150", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.energy);
        const CsvContent csv = csvOf(run({"bragg", "water", c.energy, "--format", "csv"}));
        ASSERT_GE(csv.rows.size(), 401u);
        EXPECT_EQ(hasLine(csv.comments, c.stepNote ? c.stepNote : "depth step"),
                  c.stepNote != nullptr);
        std::size_t top = 1;
        for (std::size_t i = 1; i < csv.rows.size(); ++i) {
            if (number(csv.rows[i][3]) > number(csv.rows[top][3])) {
                top = i;
            }
        }
        const double step = number(csv.rows[2][0]) - number(csv.rows[1][0]);
        EXPECT_NEAR(number(csv.rows[top][0]), figure(csv, "peak_depth [cm]"), step);
        EXPECT_GT(number(csv.rows[top][3]), 0.99);
    }
    // A step that is given is kept, however coarse.
    const CsvContent given = csvOf(run({"bragg", "water", "5", "--step", "0.1mm", "--format=csv"}));
    EXPECT_EQ(given.rows.size(), 6u);
    EXPECT_FALSE(hasLine(given.comments, "depth step"));
}

// --z-over-a is for a table of unknown composition; given for water, whose Z/A is known, it is
// not used, and the output says so rather than look as if it followed it.
TEST_F(BundledCommand, ZOverAGivenForAKnownCompositionIsSaidToBeUnused)
{
    const CalcOutcome plain = run({"straggling", "water", "150", "--format", "csv"});
    const CalcOutcome given =
        run({"straggling", "water", "150", "--z-over-a", "0.5", "--format", "csv"});
    ASSERT_EQ(given.status, 0) << given.err;
    EXPECT_EQ(csvOf(given).rows, csvOf(plain).rows);
    EXPECT_TRUE(hasLine(csvOf(given).comments,
                        "Z/A of Water, Liquid: 0.5550822128834176 mol/g (from its composition; "
                        "--z-over-a 0.5 is for materials whose composition is not known, and is "
                        "not used for it)"));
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
// let writes computeLet's numbers with the end-of-track treatment; bragg --let the same
// columns beside the dose.
TEST_F(BundledCommand, LetGivesTheCoresLetAlongTheCurve)
{
    double rho = 0;
    const MaterialTable water = table("Water, Liquid.kem", rho);
    const PathLengthTable ranges(water);
    const StragglingTable straggling(water, waterNuclei().zOverAMolPerG);
    const DepthDoseCurve curve = computeDepthDose(ranges, straggling, 150, 0.1);
    const LetCurve let = computeLet(water, ranges, curve, rho);

    const CsvContent alone = csvOf(run({"let", "water", "150", "--step", "1mm", "--format=csv"}));
    const CsvContent beside =
        csvOf(run({"bragg", "water", "150", "--step", "1mm", "--let", "--format=csv"}));
    ASSERT_EQ(alone.rows.size(), curve.depthGPerCm2.size() + 1);
    ASSERT_EQ(beside.rows.size(), curve.depthGPerCm2.size() + 1);
    EXPECT_EQ(alone.rows[0], (std::vector<std::string>{"depth [cm]", "let_t [keV/µm]",
                                                       "let_d [keV/µm]", "relative_dose"}));
    EXPECT_EQ(beside.rows[0][5], "let_d [keV/µm]");
    for (const std::size_t i : {std::size_t{0}, std::size_t{100}, std::size_t{156}}) {
        EXPECT_EQ(number(alone.rows[i + 1][1]), let.trackAveragedKeVPerUm[i]);
        EXPECT_EQ(number(alone.rows[i + 1][2]), let.doseAveragedKeVPerUm[i]);
        EXPECT_EQ(number(beside.rows[i + 1][4]), let.trackAveragedKeVPerUm[i]);
        EXPECT_EQ(number(beside.rows[i + 1][1]), curve.doseMeVCm2PerG[i]);
    }
    for (const CsvContent* csv : {&alone, &beside}) {
        EXPECT_TRUE(hasLine(csv->comments, "LET of the primary protons: LET_t = integral"));
        EXPECT_GT(figure(*csv, "let_d_at_peak [keV/µm]"), figure(*csv, "let_t_at_peak [keV/µm]"));
    }
}

// bragg --r80 (--r90) finds the energy whose curve has that distal depth, --falloff the
// spread; --through gives the curve of the beam that leaves the stack, which it states.
TEST_F(BundledCommand, BraggFindsTheBeamAndTakesAStack)
{
    const CsvContent r80 =
        csvOf(run({"bragg", "water", "--r80", "12.5cm", "--step", "1cm", "--format=csv"}));
    EXPECT_NEAR(figure(r80, "r80 [cm]"), 12.5, 1e-5);
    EXPECT_TRUE(hasLine(r80.comments, "energy found for R80 = 12.5 cm: "));
    const CsvContent both = csvOf(run(
        {"bragg", "water", "--r90", "20cm", "--falloff", "3mm", "--step", "1cm", "--format=csv"}));
    EXPECT_NEAR(figure(both, "r90 [cm]"), 20, 1e-5);
    EXPECT_NEAR(figure(both, "distal_falloff_80_20 [cm]"), 0.3, 1e-5);
    EXPECT_GT(figure(both, "energy_spread [MeV]"), 0);

    double rhoWater = 0, rhoPmma = 0;
    const MaterialTable water = table("Water, Liquid.kem", rhoWater);
    const MaterialTable pmma = table("Polymethyl Methacralate (Lucite, Perspex).kem", rhoPmma);
    const PathLengthTable pw(water), pp(pmma);
    const std::vector<LayerPassage> slab = passLayers(150, {{&pp, 4 * rhoPmma}});
    const CsvContent through = csvOf(
        run({"bragg", "water", "150", "--through", "PMMA:4cm", "--step", "1cm", "--format=csv"}));
    EXPECT_EQ(figure(through, "energy_into_phantom [MeV]"), slab.back().energyOutMeV);
    EXPECT_EQ(figure(through, "energy [MeV]"), slab.back().energyOutMeV);
    EXPECT_TRUE(
        hasLine(through.comments, "before the phantom, a stack of 1 layer: 1. PMMA:4cm 150 -> "));
    EXPECT_EQ(number(through.rows[1][0]), 0);  // depths in the phantom
}

// sobp: flat within +-2 % over 10-15 cm of water with at most 30 peaks, the weights adding
// up to 1; --curve the summed curve.
TEST_F(BundledCommand, SobpIsFlatOverThePlateau)
{
    const CsvContent peaks =
        csvOf(run({"sobp", "water", "--from", "10cm", "--to", "15cm", "--format=csv"}));
    EXPECT_LE(figure(peaks, "flatness"), 0.02);
    ASSERT_GE(peaks.rows.size(), 6u);
    ASSERT_LE(peaks.rows.size(), 31u);
    double total = 0;
    for (std::size_t i = 1; i < peaks.rows.size(); ++i) {
        total += number(peaks.rows[i][5]);
    }
    EXPECT_NEAR(total, 1, 1e-12);
    const CsvContent curve = csvOf(run({"sobp", "water", "--from", "10cm", "--to", "15cm",
                                        "--curve", "--step", "1cm", "--format=csv"}));
    EXPECT_EQ(curve.rows[0][0], "depth [cm]");
    EXPECT_EQ(number(curve.rows[12][3]),
              number(curve.rows[12][1]) / figure(curve, "plateau_dose [MeV cm2/g]"));
}

// What the new forms cannot take is refused with the reason, and nothing is written.
TEST_F(BundledCommand, BeamFormsTheyCannotTakeAreRefused)
{
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string message;
    };
    const Case cases[] = {
        {{"bragg", "water", "150", "--r80", "15cm"}, 2, "bragg takes an energy or --r80 DEPTH"},
        {{"bragg", "water", "--r80", "15cm", "--r90", "15cm"}, 2, "--r80 and --r90"},
        {{"bragg", "water", "150", "PMMA:1cm"}, 2, "layers before the material follow --through"},
        {{"bragg", "water", "150", "--through"}, 2, "--through takes the layers"},
        {{"bragg", "water", "--r80", "15cm", "--falloff", "3mm", "--energy-spread", "1%"},
         2,
         "--falloff finds the energy spread"},
        {{"bragg", "water", "--r80", "15cm", "--through", "PMMA:1cm"}, 2, "--through takes"},
        {{"bragg", "water", "--r80", "0cm"}, 2, "--r80 '0cm' must be above zero"},
        {{"bragg", "water", "--r80", "1e6cm"}, 1, "is beyond what beams of"},
        {{"bragg", "water", "150", "--falloff", "0.1mm"}, 1, "narrower than range straggling"},
        {{"bragg", "water", "150", "--through", "PMMA:20cm"}, 1, "the beam stops in layer 1"},
        {{"sobp", "water", "--from", "10cm"}, 2, "sobp takes the plateau as --from Z1 --to Z2"},
        {{"sobp", "water", "--from", "15cm", "--to", "10cm"}, 2, "the plateau must run"},
        {{"let", "water", "150", "--let"}, 2, "--let applies to bragg only"},
        // A percentage beyond the model's bound, said as given (not of some energy a search
        // or the deepest peak reached: "0.2 MeV ... 1 MeV", "39 MeV ... 195 MeV").
        {{"bragg", "water", "--r80", "15cm", "--energy-spread", "20%"},
         1,
         "an energy spread of 20 % of the beam's energy is more than the 10 % the model takes"},
        {{"sobp", "water", "--from", "10cm", "--to", "15cm", "--energy-spread", "20%"},
         1,
         "an energy spread of 20 % of the beam's energy is more than the 10 % the model takes"},
        // Lengths the searches cannot meet, led by the length typed: in lead 200 cm is
        // 2270 g/cm2, the unit the searches work in.
        {{"sobp", "lead", "--from", "1cm", "--to", "200cm"},
         1,
         "--from 1 cm --to 200 cm: a plateau ending at 2270 g/cm2 is beyond"},
        {{"bragg", "lead", "--r80", "1e-7cm"},
         1,
         "--r80 1e-07 cm: an R80 of 1.135E-06 g/cm2 is shallower than any beam of Lead's table "
         "reaches"},
        {{"sobp", "water", "--from", "0", "--to", "1e-9cm"}, 1, "is shallower than any beam of"},
        {{"bragg", "lead", "150", "--falloff", "0.1mm"},
         1,
         "--falloff 0.1 mm: a distal fall-off of 0.1135 g/cm2 is narrower"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const CalcOutcome outcome = run(c.arguments);
        EXPECT_EQ(outcome.status, c.status) << outcome.err;
        EXPECT_TRUE(outcome.out.empty());
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
    }
}

#endif

// The fixture's TESTIUM has no known composition: given Z/A, what needs it answers, with
// water's fluence loss (its refusals without Z/A are among CalcCommand's).
TEST(DoseCommand, ZOverAGivenForAnUnknownComposition)
{
    const CalcOutcome given =
        test::runCalcIn(kFixtures / "vorn-data", {"bragg", "testium", "100", "--z-over-a", "0.5"});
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
