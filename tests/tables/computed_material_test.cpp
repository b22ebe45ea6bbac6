// Materials given by their composition: the shared option reader, the table in memory, and the
// vorn-tables commands that write one table or show its facts.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "calc/interpolation.h"
#include "data/test_files.h"
#include "physics/physics_model.h"
#include "tables/material_options.h"
#include "tables/table_files.h"
#include "tables/tables_program.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;

CompositionOptions options(std::vector<std::string> arguments)
{
    const auto taken = takeCompositionOptions(arguments);
    if (!taken) {
        throw std::runtime_error("no composition");
    }
    return *taken;
}

// run must throw MaterialOptionError whose message holds message.
template <typename Run>
void expectRefusal(Run run, const char* message)
{
    SCOPED_TRACE(message);
    try {
        run();
        ADD_FAILURE() << "accepted";
    } catch (const MaterialOptionError& error) {
        EXPECT_NE(std::string(error.what()).find(message), std::string::npos) << error.what();
    }
}

TEST(CompositionOptionsTest, TakesItsOptionsAnywhereAndLeavesTheRest)
{
    std::vector<std::string> arguments = {"range", "--formula=H2O", "100", "--density",
                                          "1.0",   "--phase",       "gas", "--I=75"};
    const auto taken = takeCompositionOptions(arguments);
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(taken->kind, CompositionOptions::Kind::Formula);
    EXPECT_EQ(taken->composition, "H2O");
    EXPECT_EQ(taken->densityGPerCm3, 1.0);
    EXPECT_EQ(taken->phase, physics::Phase::Gas);
    EXPECT_EQ(taken->meanExcitationEv, 75.0);
    EXPECT_EQ(arguments, (std::vector<std::string>{"range", "100"}));

    std::vector<std::string> none = {"stopping", "Water", "10"};
    EXPECT_FALSE(takeCompositionOptions(none).has_value());
    EXPECT_EQ(none.size(), 3u);
}

TEST(CompositionOptionsTest, RefusalsNameTheOptionAndTheProblem)
{
    struct Case {
        std::vector<std::string> arguments;
        const char* message;
    };
    const Case cases[] = {
        {{"--formula", "H2O", "--density", "-1"}, "density -1: must be above zero"},
        {{"--formula", "H2O", "--density", "abc"}, "density abc: not a number"},
        {{"--formula", "H2O", "--density", "inf"}, "density inf: not a number"},
        {{"--formula", "H2O", "--I", "0"}, "I 0: must be above zero"},
        {{"--formula", "H2O", "--phase", "plasma"}, "phase plasma: must be gas or condensed"},
        {{"--formula"}, "--formula needs a value"},
        {{"--element", "Zn", "--formula", "H2O"}, "not two"},
        {{"--element", "Zn", "--element", "Cu"}, "--element is given twice"},
        {{"--density", "1"}, "--density needs --element, --formula or --mass-fractions"},
        // Outside what the physics can use: the bounds and why. A density of 1e20 made a table
        // that was written and then refused by its own reader.
        {{"--formula", "H2O", "--density", "1e20"},
         "the density 1e+20 g/cm3 is above 30 g/cm3: it must lie from 1e-12 to 30 g/cm3, as "},
        {{"--formula", "H2O", "--density", "1e-320"}, "the density 1e-320 g/cm3 is below"},
        {{"--element", "U", "--I", "5000"},
         "I 5000 eV is above 2000 eV: it must lie from 10 to 2000 eV, as the stopping formula "
         "from 2.5 MeV up needs I well below 5.45 keV"},
        {{"--formula", "C5H8O2", "--density", "1.19", "--I", "4000"}, "I 4000 eV is above"},
        {{"--formula", "H2O", "--density", "1", "--I", "1"}, "I 1 eV is below 10 eV"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        expectRefusal([&] { takeCompositionOptions(arguments); }, c.message);
    }
}

TEST(ComputedMaterialTest, RefusesWhatCannotMakeAMaterial)
{
    struct Case {
        std::vector<std::string> arguments;
        const char* message;
    };
    const Case cases[] = {
        {{"--formula", "C12H18O7x", "--density", "1.3"},
         "C12H18O7x: 'x' at position 9 is not an element symbol"},
        {{"--element", "Xx"}, "Xx is not an element"},
        {{"--formula", "H2O"}, "--density is needed for a compound"},
        {{"--mass-fractions", "H:0.1,Xx:0.9", "--density", "1"}, "Xx is not an element"},
        {{"--element", "At"}, "At has no known mean excitation energy: give --I"},
        {{"--element", "Fr", "--I", "800"}, "Fr has no known density: give --density"},
        {{"--formula", "AtH", "--density", "5"}, "At has no known mean excitation energy"},
    };
    for (const Case& c : cases) {
        expectRefusal(
            [&] { computeMaterial(options(c.arguments), physics::protonModel(), "test"); },
            c.message);
    }
}

// A custom material all the way to an interpolated stopping power, as vorn-calc asks for it:
// water typed as a formula takes liquid water's own fit and the oscillators of its atoms, and
// so lands close to the bundled water (whose I is 75 eV, not the rule's 77.3 eV).
TEST(ComputedMaterialTest, FormulaGivesATableThatTheCalculatorCanQuery)
{
    const ComputedMaterial water = computeMaterial(options({"--formula", "H2O", "--density", "1"}),
                                                   physics::protonModel(), "test");
    EXPECT_EQ(water.fileName, "H2O.kem");
    EXPECT_NEAR(water.zOverAMolPerG, 10 / 18.01528, 1e-4);
    EXPECT_EQ(water.material.lowEnergyRule, "molecular fit H2O (condensed)");
    const std::string& line1 = water.content.description;
    for (const char* part :
         {"Computed by Vorn test", "from H2O", "Z/A 0.55508 mol/g",
          "I 77.26 eV from the constituents", "condensed",
          "density effect: Sternheimer's oscillators from the constituent", "not a NIST table"}) {
        EXPECT_NE(line1.find(part), std::string::npos) << part << " in " << line1;
    }

    const MaterialTable table = materialTable(water);
    EXPECT_EQ(table.materialName(), "H2O");
    EXPECT_EQ(table.rowText(1).size(), static_cast<std::size_t>(kRowTextLength));
    const physics::Material* bundled = physics::icru49().findBundledMaterial("water_liquid");
    ASSERT_NE(bundled, nullptr);
    MaterialTable bundledTable;
    const std::string bundledText =
        materialFileText(tableFileContent(*bundled, physics::protonModel(), "test"));
    loadTableValues(bundledText, "Water, Liquid.kem", bundledTable);
    for (double energyMeV : {0.01, 1.0, 100.0}) {
        SCOPED_TRACE(energyMeV);
        const double ours = interpolateStopping(table, energyMeV)[2];
        const double reference = interpolateStopping(bundledTable, energyMeV)[2];
        // Only the I differs: at most ln(77.26/75) / L, under 2 % where L is above 1.5.
        EXPECT_NEAR(ours / reference, 1, 0.02);
        EXPECT_LE(ours, reference * (1 + 1e-6));
    }
}

// Line 1 of a computed table, typed back, makes the same table: the composition and a given I
// are written in every digit, and a share that normalising makes zero is gone.
TEST(ComputedMaterialTest, LineOneTypedBackMakesTheSameTable)
{
    struct Case {
        std::vector<std::string> arguments;
        const char* composition;  // as line 1 gives it
    };
    const Case cases[] = {
        // Found by the fuzzer: "He:1,B:0" with an I of 47.2 eV, where He alone has 41.8 eV.
        {{"--mass-fractions", "2:1e3,5:1e-322", "--density", "1"}, "He:1"},
        {{"--mass-fractions", "H:2,O:16", "--density", "1"},
         "H:0.1111111111111111,O:0.8888888888888888"},
        {{"--mass-fractions", "H:0.111894,O:0.888106", "--density", "1"}, "H:0.111894,O:0.888106"},
        {{"--formula", "C5H8O2", "--density", "1.19", "--I", "74.123456789"}, "C5H8O2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.composition);
        const ComputedMaterial first =
            computeMaterial(options(c.arguments), physics::protonModel(), "test");
        const std::string& line1 = first.content.description;
        const std::string from = "from ";
        const std::size_t start = line1.find(from) + from.size();
        const std::string composition = line1.substr(start, line1.find(" (Z/A") - start);
        EXPECT_EQ(composition, c.composition);
        std::vector<std::string> again = c.arguments;
        again[1] = composition;
        if (first.material.facts.excitationSource == physics::ExcitationSource::Given) {
            const std::size_t i = line1.find(", I ") + 4;
            again.back() = line1.substr(i, line1.find(" eV", i) - i);
            EXPECT_EQ(again.back(), "74.123456789");
        }
        const ComputedMaterial second =
            computeMaterial(options(again), physics::protonModel(), "test");
        EXPECT_EQ(second.material.facts.meanExcitationEv, first.material.facts.meanExcitationEv);
        EXPECT_EQ(materialFileText(second.content), materialFileText(first.content));
    }
    const ComputedMaterial helium =
        computeMaterial(options({"--mass-fractions", "2:1e3,5:1e-322", "--density", "1"}),
                        physics::protonModel(), "test");
    EXPECT_EQ(helium.material.facts.massFractions.size(), 1u);
    EXPECT_EQ(helium.fileName, "Mixture He.ke");
}

TEST(ComputedMaterialTest, FractionsAndPhaseRules)
{
    // Off by 2e-4: normalised with a warning. Below 0.01 g/cm3 the default phase is gas.
    const ComputedMaterial air = computeMaterial(
        options({"--mass-fractions", "N:0.7553,O:0.2318,Ar:0.0131", "--density", "0.0012"}),
        physics::protonModel(), "test");
    EXPECT_EQ(air.material.facts.phase, physics::Phase::Gas);
    EXPECT_EQ(air.warnings.size(), 1u);
    EXPECT_EQ(air.fileName, "Mixture N O Ar.kem");
    const ComputedMaterial named =
        computeMaterial(options({"--mass-fractions", "N:0.755,O:0.232,Ar:0.013", "--density",
                                 "0.0012", "--phase", "condensed", "--name", "My air"}),
                        physics::protonModel(), "test");
    EXPECT_EQ(named.material.facts.phase, physics::Phase::Condensed);
    EXPECT_TRUE(named.warnings.empty());
    EXPECT_EQ(named.fileName, "My air.kem");
}

// The published element materials come out of --element exactly as the bundled files; every
// other element with a known I is bundled under its English name.
TEST(ComputedMaterialTest, ElementsAreTheBundledMaterials)
{
    int published = 0;
    for (const physics::Material& material : physics::icru49().bundledMaterials()) {
        if (!material.facts.isElement || material.facts.slug == "graphite") {
            continue;
        }
        SCOPED_TRACE(material.facts.nistName);
        const std::string z = std::to_string(material.facts.massFractions.front().z);
        const ComputedMaterial element =
            computeMaterial(options({"--element", z}), physics::protonModel(), "test");
        EXPECT_EQ(element.fileName, tableFileName(material));
        EXPECT_EQ(materialFileText(element.content),
                  materialFileText(tableFileContent(material, physics::protonModel(), "test")));
        published += material.facts.nistId > 0 ? 1 : 0;
    }
    EXPECT_EQ(published, 25);
    const ComputedMaterial zinc =
        computeMaterial(options({"--element", "zinc"}), physics::protonModel(), "test");
    EXPECT_EQ(zinc.fileName, "Zinc.ke");
    EXPECT_NE(zinc.content.description.find("from Zn (Z/A 0.45886 mol/g, I 330 eV published"),
              std::string::npos)
        << zinc.content.description;
    // Another density is another material: Sternheimer's row for the element no longer holds.
    const ComputedMaterial dense = computeMaterial(options({"--element", "Zn", "--density", "8"}),
                                                   physics::protonModel(), "test");
    EXPECT_NE(dense.material.densityEffectMethod.find("from the constituent atoms"),
              std::string::npos);
    // Astatine with a given I and density.
    const ComputedMaterial astatine =
        computeMaterial(options({"--element", "At", "--I", "800", "--density", "6.4"}),
                        physics::protonModel(), "test");
    EXPECT_NE(astatine.content.description.find("I 800 eV given"), std::string::npos);
}

TEST(ComputedTablesCommandTest, WritesOnceShowsAndRefuses)
{
    const fs::path folder = test::freshFolder("command");
    const std::string zinc = "--element Zn --out out";
    fs::create_directories(folder / "out");
    ASSERT_EQ(test::runTables(folder, zinc), 0) << test::readBytes(folder / "log.txt");
    const std::string written = test::readBytes(folder / "out" / "Zinc.ke");
    EXPECT_NE(written.find("\r\nZinc\r\n"), std::string::npos);

    // An existing file stays unless --force is given.
    std::ofstream(folder / "out" / "Zinc.ke", std::ios::trunc) << "mine";
    EXPECT_EQ(test::runTables(folder, zinc), 1);
    EXPECT_NE(test::readBytes(folder / "log.txt").find("Zinc.ke exists; --force replaces it"),
              std::string::npos);
    EXPECT_EQ(test::readBytes(folder / "out" / "Zinc.ke"), "mine");
    EXPECT_EQ(test::runTables(folder, "--force " + zinc), 0);
    EXPECT_EQ(test::readBytes(folder / "out" / "Zinc.ke"), written);

    // Without --out the table goes into the working folder; --show writes nothing.
    ASSERT_EQ(test::runTables(folder, "--formula 'Ca10(PO4)6(OH)2' --density 3.16"), 0);
    EXPECT_TRUE(fs::exists(folder / "Ca10(PO4)6(OH)2.kem"));
    ASSERT_EQ(test::runTables(folder, "--show --formula LiF --density 2.635"), 0);
    const std::string shown = test::readBytes(folder / "log.txt");
    EXPECT_NE(shown.find("Z/A: 0.462"), std::string::npos) << shown;
    EXPECT_FALSE(fs::exists(folder / "LiF.kem"));

    EXPECT_EQ(test::runTables(folder, "--formula H2O"), 2);
    EXPECT_NE(test::readBytes(folder / "log.txt").find("--density is needed for a compound"),
              std::string::npos);
    EXPECT_EQ(test::runTables(folder, "--element Zn --out missing"), 1);
    // An option of another mode alone names the mode it belongs to.
    for (const auto& [arguments, message] :
         {std::pair{"--generic", "--generic goes with --compare DIR"},
          std::pair{"--ion C", "--ion goes with --out DIR or with --element"}}) {
        EXPECT_EQ(test::runTables(folder, arguments), 2);
        EXPECT_NE(test::readBytes(folder / "log.txt").find(message), std::string::npos)
            << arguments;
    }

    // A --name that makes a hidden file, which no list would show, or no file at all, writes
    // nothing.
    for (const std::string& name :
         {std::string(".."), std::string(".hidden"), std::string(300, 'x')}) {
        EXPECT_EQ(
            test::runTables(folder, "--formula H2O --density 1 --out out --name '" + name + "'"), 2)
            << name;
        EXPECT_NE(test::readBytes(folder / "log.txt").find("(from --name)"), std::string::npos);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "out"), fs::directory_iterator()), 1);
    fs::remove_all(folder);
}

}  // namespace
}  // namespace vorn
