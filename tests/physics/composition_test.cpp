// The composition readers (formulas, mass fractions, element names) and ICRU 37's rule for I.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "physics/composition.h"
#include "physics/data_set.h"
#include "physics/material.h"

namespace vorn::physics {
namespace {

std::string countsText(const std::vector<ElementCount>& counts)
{
    std::string text;
    for (const ElementCount& c : counts) {
        text += icru49().facts().element(c.z).symbol + "=" + std::to_string(c.count) + " ";
    }
    return text;
}

// read must throw CompositionError whose message holds message.
template <typename Read>
void expectRefusal(Read read, const char* text, const char* message)
{
    SCOPED_TRACE(text);
    try {
        read();
        ADD_FAILURE() << "accepted";
    } catch (const CompositionError& error) {
        EXPECT_NE(std::string(error.what()).find(message), std::string::npos) << error.what();
    }
}

TEST(FormulaTest, CountsDecimalsAndGroups)
{
    struct Case {
        const char* formula;
        std::vector<ElementCount> expected;
    };
    const Case cases[] = {
        {"H2O", {{1, 2}, {8, 1}}},
        {"C12H18O7", {{6, 12}, {1, 18}, {8, 7}}},
        {"LiF", {{3, 1}, {9, 1}}},
        {"SiO2", {{14, 1}, {8, 2}}},
        // Nested counts multiply; an element in several places adds up, first place first.
        {"Ca10(PO4)6(OH)2", {{20, 10}, {15, 6}, {8, 26}, {1, 2}}},
        {"[Co(NH3)6]Cl3", {{27, 1}, {7, 6}, {1, 18}, {17, 3}}},
        {"CH3CH2OH", {{6, 2}, {1, 6}, {8, 1}}},
        // Two letters are one symbol where the second is lower case: Co is cobalt, CO is not.
        {"CO", {{6, 1}, {8, 1}}},
        {"Co", {{27, 1}}},
        {"Ca0.5(H2.5O)2", {{20, 0.5}, {1, 5}, {8, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        const std::vector<ElementCount> counts = parseFormula(c.formula, icru49().facts());
        ASSERT_EQ(counts.size(), c.expected.size()) << countsText(counts);
        for (std::size_t i = 0; i < counts.size(); ++i) {
            EXPECT_EQ(counts[i].z, c.expected[i].z) << countsText(counts);
            EXPECT_DOUBLE_EQ(counts[i].count, c.expected[i].count) << countsText(counts);
        }
    }
}

TEST(FormulaTest, EveryRefusalSaysWhatAndWhere)
{
    struct Case {
        const char* formula;
        const char* message;
    };
    const Case cases[] = {
        {"C12H18O7x", "C12H18O7x: 'x' at position 9 is not an element symbol"},
        {"Xx2O", "Xx2O: Xx at position 1 is not an element"},
        {"", "the formula is empty"},
        {"H2 O", "H2 O: byte 0x20 at position 3 is not an element symbol"},
        {"Ca(OH", "Ca(OH: '(' at position 3 is not closed by ')'"},
        {"Ca(OH]2", "Ca(OH]2: '(' at position 3 is not closed by ')'"},
        {"CaOH)2", "CaOH)2: ')' at position 5 closes no group"},
        {"Ca()2", "Ca()2: the group at position 3 is empty"},
        {"H0O", "H0O: the count 0 at position 2 is not between 0.000001 and 1000000"},
        {"H2000000O", "H2000000O: the count 2000000 at position 2 is not between"},
        {"H2.O", "H2.O: '.' at position 3 is not an element symbol"},
        // Counts multiplied through a group keep to the same bounds as written ones.
        {"(H1000)2000", "(H1000)2000: the count of H is not between 0.000001 and 1000000"},
        {"2H2O", "2H2O: '2' at position 1 is not an element symbol"},
        {"((((((((((((((((((H))))))))))))))))))", "groups nested deeper than 16"},
    };
    for (const Case& c : cases) {
        expectRefusal([&] { parseFormula(c.formula, icru49().facts()); }, c.formula, c.message);
    }
}

TEST(FormulaTest, WrittenBackItReadsAsTheSameCounts)
{
    for (const char* formula : {"Ca10(PO4)6(OH)2", "C0.333H0.1(O3)0.7", "U", "H1000000"}) {
        SCOPED_TRACE(formula);
        const auto counts = parseFormula(formula, icru49().facts());
        const auto again = parseFormula(formulaText(counts, icru49().facts()), icru49().facts());
        ASSERT_EQ(again.size(), counts.size());
        for (std::size_t i = 0; i < counts.size(); ++i) {
            EXPECT_EQ(again[i].z, counts[i].z);
            EXPECT_EQ(again[i].count, counts[i].count);
        }
    }
    EXPECT_EQ(formulaText(parseFormula("(OH)2Ca", icru49().facts()), icru49().facts()), "O2H2Ca");
}

TEST(MassFractionsTest, ReadsElementsBySymbolOrNumberAndNormalises)
{
    const MassFractionList water = parseMassFractions("H:0.111894, O:0.888106", icru49().facts());
    ASSERT_EQ(water.shares.size(), 2u);
    EXPECT_EQ(water.shares[0].z, 1);
    EXPECT_EQ(water.shares[1].z, 8);
    EXPECT_NEAR(water.shares[0].massFraction, 0.111894, 1e-12);
    EXPECT_TRUE(water.warnings.empty());

    // Off by more than 1e-4: normalised, with a warning; a zero fraction is left out.
    const MassFractionList off = parseMassFractions("1:0.2,6:0.6,Ar:0", icru49().facts());
    ASSERT_EQ(off.shares.size(), 2u);
    EXPECT_DOUBLE_EQ(off.shares[0].massFraction, 0.25);
    EXPECT_DOUBLE_EQ(off.shares[1].massFraction, 0.75);
    ASSERT_EQ(off.warnings.size(), 1u);
    EXPECT_NE(off.warnings[0].find("add up to 0.8"), std::string::npos) << off.warnings[0];
}

TEST(MassFractionsTest, EveryRefusal)
{
    struct Case {
        const char* list;
        const char* message;
    };
    const Case cases[] = {
        {"", "the mass-fraction list is empty"},
        {"H:0.5,,O:0.5", "empty entry"},
        {"H:0.5,", "empty entry"},
        {"H0.5", "'H0.5' is not element:fraction"},
        {"Xx:1", "Xx is not an element"},
        {"93:1", "93 is not an element: Z runs from 1 to 92"},
        {"H:-0.1,O:1.1", "'H:-0.1': a mass fraction cannot be negative"},
        {"H:abc", "'H:abc': abc is not a number"},
        {"H:inf", "inf is not a number"},
        {"H:0.5,h:0.5", "H is given twice"},
        {"H:0,O:0", "the mass fractions add up to 0"},
        {":1", "':1': no element before ':'"},
    };
    for (const Case& c : cases) {
        expectRefusal([&] { parseMassFractions(c.list, icru49().facts()); }, c.list, c.message);
    }
}

TEST(CompositionRefusalTest, ALongInputIsQuotedByItsBeginningOnly)
{
    // A refused 120 kB formula used to be repeated whole in its message.
    const std::string deep = std::string(60000, '(') + "H" + std::string(60000, ')');
    const std::string longName = std::string(5000, 'H') + "x";
    for (const std::string& formula : {deep, longName}) {
        try {
            parseFormula(formula, icru49().facts());
            ADD_FAILURE() << "accepted";
        } catch (const CompositionError& error) {
            const std::string message = error.what();
            EXPECT_LT(message.size(), 200u) << message.substr(0, 200);
            EXPECT_EQ(message.substr(0, 83), formula.substr(0, 80) + "...");
        }
    }
}

TEST(ElementNumberTest, SymbolNumberOrNameInAnyLetterCase)
{
    const std::pair<const char*, int> cases[] = {{"Zn", 30},   {"zn", 30}, {"30", 30}, {"Zinc", 30},
                                                 {"ZINC", 30}, {"U", 92},  {"1", 1}};
    for (const auto& [text, z] : cases) {
        EXPECT_EQ(elementNumber(text, icru49().facts()), z) << text;
    }
    for (const char* text : {"Xx", "0", "93", "", "Zn2"}) {
        EXPECT_THROW(elementNumber(text, icru49().facts()), CompositionError) << text;
    }
}

// ICRU 37's rule worked by hand with the constituent values of elements.tsv. Each element
// weighs by its electrons per formula unit (w Z / A = n Z / M). Water, condensed (H 21.8 eV,
// O 106 eV; 2 and 8 electrons): ln I = 0.2 ln 21.8 + 0.8 ln 106 = 0.616382 + 3.730751, I =
// 77.26 eV; as a gas (H 19.2, O 95): 0.590982 + 3.643102, I = 69.00 eV. C2N2B, condensed (C 81,
// N 82, and boron, which has no constituent value of its own, at 1.13 x 76 = 85.88; 12, 14 and
// 5 electrons): ln I = (52.73339 + 61.69407 + 22.26475) / 31 = 4.409426, I = 82.22 eV; as a gas
// (C 70, N 82, B 76 unscaled): (50.98194 + 61.69407 + 21.65367) / 31 = 4.333215, I = 76.19 eV.
TEST(ConstituentRuleTest, MatchesAHandComputation)
{
    const PhysicsData& data = icru49().facts();
    struct Case {
        const char* formula;
        Phase phase;
        double expectedEv;
    };
    const Case cases[] = {
        {"H2O", Phase::Condensed, 77.26},
        {"C2N2B", Phase::Condensed, 82.22},
        {"H2O", Phase::Gas, 69.00},
        {"C2N2B", Phase::Gas, 76.19},
        // A single element keeps its own I whatever the phase.
        {"O2", Phase::Condensed, 95.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        const auto fractions = massFractionsOf(parseFormula(c.formula, data), data);
        EXPECT_NEAR(constituentMeanExcitationEv(fractions, c.phase, data), c.expectedEv, 0.01);
    }
    // Astatine has no known I, as a constituent either.
    EXPECT_THROW(constituentMeanExcitationEv({{85, 1.0}}, Phase::Condensed, data),
                 std::invalid_argument);
}

TEST(ConstituentRuleTest, AFormulaFindsTheMoleculeWithItsOwnFit)
{
    const PhysicsData& data = icru49().facts();
    const auto molecule = [&](const char* formula, Phase phase) {
        return moleculeWithFormula(parseFormula(formula, data), phase, data);
    };
    EXPECT_EQ(molecule("H2O", Phase::Condensed), "H2O");
    EXPECT_EQ(molecule("H2O", Phase::Gas), "H2O");
    EXPECT_EQ(molecule("C3H8", Phase::Gas), "propane");
    EXPECT_EQ(molecule("C2H4", Phase::Condensed), "polyethylene");
    EXPECT_EQ(molecule("C3H6", Phase::Condensed), "polypropylene");
    // Only the molecule's own counts: twice water is not water's fit, ethylene gas has none.
    EXPECT_EQ(molecule("H4O2", Phase::Condensed), "");
    EXPECT_EQ(molecule("C2H4", Phase::Gas), "");
}

}  // namespace
}  // namespace vorn::physics
