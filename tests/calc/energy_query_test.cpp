// The energy field's answer: the ranges at the energy, and the values as one line.
#include "calc/energy_query.h"
#include "calc/interpolation.h"
#include "calc/units.h"
#include "data/material_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

namespace vorn {
namespace {

// The field reads what it always read, an energy unit after the number, and refuses with the
// accepted forms what it used to drop without a word.
TEST(EnergyQuery, TheFieldReadsUnitsAndRefusesWhatIsNoEnergy)
{
    using Outcome = EnergyQueryResult::Outcome;
    const MaterialTable table = test::validTable();
    struct Case {
        const char* text;
        Outcome outcome;
        double energyMeV;
    };
    const Case cases[] = {
        {"100", Outcome::Answered, 100},        {"100 MeV", Outcome::Answered, 100},
        {"1E3MeV", Outcome::Answered, 1000},    {"1E5MeV", Outcome::OutOfRange, 0},
        {"1 0 0", Outcome::Answered, 100},      {" 100\t", Outcome::Answered, 100},
        {"&H64", Outcome::Answered, 100},       {"&h64 keV", Outcome::Answered, 0.1},
        {"5.", Outcome::Answered, 5},           {"1.000E-03", Outcome::Answered, 0.001},
        {"150 keV", Outcome::Answered, 0.15},   {"150keV", Outcome::Answered, 0.15},
        {"1 GeV", Outcome::Answered, 1000},     {"10 GeV", Outcome::Answered, 10000},
        {"1000 eV", Outcome::Answered, 0.001},  {"150 KEV", Outcome::Answered, 0.15},
        {"", Outcome::OutOfRange, 0},           {"1e400", Outcome::OutOfRange, 0},
        {"999 eV", Outcome::OutOfRange, 0},     {"10.5 GeV", Outcome::OutOfRange, 0},
        {"&HFFFF", Outcome::OutOfRange, 0},     {"&H", Outcome::OutOfRange, 0},
        {"abc", Outcome::NotAnEnergy, 0},       {".", Outcome::NotAnEnergy, 0},
        {"inf", Outcome::NotAnEnergy, 0},       {"1,5", Outcome::NotAnEnergy, 0},
        {"1.2.3", Outcome::NotAnEnergy, 0},     {"1e", Outcome::NotAnEnergy, 0},
        {"0x10", Outcome::NotAnEnergy, 0},      {"100 mm", Outcome::NotAnEnergy, 0},
        {"100 MeV/u", Outcome::NotAnEnergy, 0}, {"100 MeV 5", Outcome::NotAnEnergy, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const EnergyQueryResult result = readEnergyQuery(table, c.text);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.answer.has_value(), c.outcome == Outcome::Answered);
        if (result.answer) {
            EXPECT_EQ(result.answer->energyMeV, c.energyMeV);
            EXPECT_EQ(result.answer->stoppingMeVCm2PerG, interpolateStopping(table, c.energyMeV));
        }
        EXPECT_EQ(result.message.empty(), c.outcome != Outcome::NotAnEnergy);
    }
}

// An ion's table lists energies per nucleon: a bare number and MeV/u are per nucleon, a total
// energy is divided by A; the limits hold for the energy per nucleon.
TEST(EnergyQuery, AnIonsTableReadsEnergiesPerNucleonAndTotalEnergiesByA)
{
    using Outcome = EnergyQueryResult::Outcome;
    MaterialTable table = test::validTable();
    table.setProjectile({"12C", 6, 12});
    struct Case {
        const char* text;
        Outcome outcome;
        double energyMeVPerU;
    };
    const Case cases[] = {
        {"100", Outcome::Answered, 100},         {"100 MeV/u", Outcome::Answered, 100},
        {"100mev/U", Outcome::Answered, 100},    {"100 keV/u", Outcome::Answered, 0.1},
        {"0.1 GeV/u", Outcome::Answered, 100},   {"1200 MeV", Outcome::Answered, 100},
        {"1.2 GeV", Outcome::Answered, 100},     {"6 MeV", Outcome::Answered, 0.5},
        {"10000 MeV/u", Outcome::Answered, 1e4}, {"12000 keV", Outcome::Answered, 1},
        {"130 GeV", Outcome::OutOfRange, 0},     {"11 keV", Outcome::OutOfRange, 0},
        {"100 MeV/n", Outcome::NotAnEnergy, 0},  {"100 /u", Outcome::NotAnEnergy, 0},
        {"100 mm/u", Outcome::NotAnEnergy, 0},   {"100 MeV/u/u", Outcome::NotAnEnergy, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const EnergyQueryResult result = readEnergyQuery(table, c.text);
        EXPECT_EQ(result.outcome, c.outcome);
        if (result.answer) {
            EXPECT_DOUBLE_EQ(result.answer->energyMeV, c.energyMeVPerU);
            EXPECT_EQ(result.answer->stoppingMeVCm2PerG,
                      interpolateStopping(table, result.answer->energyMeV));
        }
    }
    const std::string message = readEnergyQuery(table, "100 MeV/n").message;
    for (const char* said : {"a table for 12C", "per nucleon", "MeV/u where none is given",
                             "1800 MeV", "MeV in all"}) {
        EXPECT_NE(message.find(said), std::string::npos) << said << "\n" << message;
    }
}

TEST(EnergyQuery, ARefusalSaysWhatIsReadAndTheTablesSpan)
{
    MaterialTable table = test::validTable();
    const std::string comma = readEnergyQuery(table, "1,5").message;
    EXPECT_NE(comma.find("\"1,5\" is not an energy: the decimal point is a full stop (1.5, not "
                         "1,5)."),
              std::string::npos)
        << comma;
    EXPECT_NE(comma.find("eV, keV, MeV or GeV"), std::string::npos) << comma;
    const std::string span = "This table spans " + shortestNumberText(table.energy(1)) + " to " +
                             shortestNumberText(table.energy(kTableRows)) + " MeV.";
    EXPECT_NE(comma.find(span), std::string::npos) << comma;
    const std::string unit = readEnergyQuery(table, "12 furlongs").message;
    EXPECT_NE(unit.find("\"furlongs\" is not an energy unit"), std::string::npos) << unit;
    const std::string none = readEnergyQuery(table, "abc").message;
    EXPECT_NE(none.find("does not begin with a number"), std::string::npos) << none;
    // A long text is quoted by its first 40 characters, never by half of one.
    std::string accents;
    for (int i = 0; i < 60; ++i) {
        accents += "\u00e9";
    }
    const std::string quoted = readEnergyQuery(table, "1 x" + accents).message;
    EXPECT_NE(quoted.find("\"1 x" + accents.substr(0, 2 * 37) + "...\" is not an energy"),
              std::string::npos)
        << quoted;
    EXPECT_NE(quoted.find("\"x" + accents.substr(0, 2 * 39) + "\" is not an energy unit"),
              std::string::npos)
        << quoted;
}

TEST(EnergyQuery, RangesAtARowsEnergyAreTheRowsAndBetweenRowsLieBetween)
{
    const MaterialTable table = test::validTable();
    const PathLengthTable ranges = checkedRanges(table, "Testium.ke");
    const std::array<double, 2> atRow = rangesAtEnergy(ranges, table.energy(40));
    EXPECT_EQ(atRow[0], table.ranges(RangeKind::Csda, 40));
    EXPECT_EQ(atRow[1], table.ranges(RangeKind::Projected, 40));
    const double between = std::sqrt(table.energy(40) * table.energy(41));
    const std::array<double, 2> inside = rangesAtEnergy(ranges, between);
    EXPECT_GT(inside[0], table.ranges(RangeKind::Csda, 40));
    EXPECT_LT(inside[0], table.ranges(RangeKind::Csda, 41));
}

TEST(EnergyQuery, AColumnThatCannotBeLookedUpIsNamed)
{
    MaterialTable table = test::validTable();
    table.setRanges(RangeKind::Projected, 50, table.ranges(RangeKind::Projected, 49));
    try {
        checkedRanges(table, "Testium.ke");
        FAIL() << "no refusal";
    } catch (const InputError& error) {
        EXPECT_EQ(error.file(), "Testium.ke");
        EXPECT_EQ(error.line(), 56);  // row 50 of the file
    }
}

TEST(EnergyQuery, ValuesTextHasTheUnitsInItsHeadingAndNoRoundingNoise)
{
    // 0.1 + 0.2 and 0.0007725000000000001 are what interpolation leaves: 15 digits drop that.
    const EnergyAnswer answer{2, {1.0 / 3, 0.0007725000000000001, 43.940000000000005}};
    const std::string text = valuesText("Water, Liquid", answer, {0.1 + 0.2, 1e300});
    EXPECT_EQ(text,
              "material\tenergy [MeV]\telectronic [MeV cm2/g]\tnuclear [MeV cm2/g]\ttotal [MeV "
              "cm2/g]\tcsda_range [g/cm2]\tprojected_range [g/cm2]\n"
              "Water, Liquid\t2\t0.333333333333333\t0.0007725\t43.94\t0.3\t1E+300\n");
    EXPECT_EQ(valuesText("Water", answer, {1, 1}, "MeV/u").substr(0, 30),
              "material\tenergy [MeV/u]\telectr");
    // A name is one cell whatever it holds.
    EXPECT_EQ(valuesText("a\tb\nc", answer, {1, 1}).find("a b c\t2\t"), text.find("Water"));
}

}  // namespace
}  // namespace vorn
