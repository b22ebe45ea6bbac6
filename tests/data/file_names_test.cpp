// Proposed file names and extensions added where none was typed.
#include "data/file_names.h"

#include <gtest/gtest.h>

#include <string>

namespace vorn {
namespace {

TEST(FileNames, ProposedFromTheMaterialsName)
{
    struct Case {
        const char* name;
        std::string material;
        std::string expected;
    };
    const Case cases[] = {
        {"plain", "Water, Liquid", "Water, Liquid.png"},
        {"separators and refused characters", "A/B\\C:D*E?F\"G<H>I|J", "A_B_C_D_E_F_G_H_I_J.png"},
        {"control characters and NUL", std::string("Tab\there\x01", 10), "Tab_here__.png"},
        {"spaces and dots at the ends", "  .Air, Dry. ", "Air, Dry.png"},
        {"nothing left", " . ", "chart.png"},
        {"empty", "", "chart.png"},
        {"UTF-8 kept", "Kapton®", "Kapton®.png"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(proposedFileName(c.material, ".png", "chart"), c.expected) << c.name;
    }
}

TEST(FileNames, LongNamesAreCutBetweenWholeCharacters)
{
    // 199 letters, then a two-byte character across the 200-byte limit.
    const std::string name = std::string(199, 'a') + "é" + std::string(50, 'b');
    EXPECT_EQ(proposedFileName(name, ".csv", "table"), std::string(199, 'a') + ".csv");
    EXPECT_EQ(proposedFileName(std::string(5000, 'x'), ".csv", "table"),
              std::string(200, 'x') + ".csv");
}

TEST(FileNames, ExtensionAddedOnlyWhereNoneWasTyped)
{
    struct Case {
        const char* typed;
        const char* expected;
    };
    const Case cases[] = {
        {"/home/u/water", "/home/u/water.csv"},
        {"/home/u/water.csv", "/home/u/water.csv"},
        {"/home/u/water.txt", "/home/u/water.txt"},
        {"/home/u/water.", "/home/u/water..csv"},
        {"/home/u/.hidden", "/home/u/.hidden.csv"},
        {"/home/u.d/water", "/home/u.d/water.csv"},
        {"water", "water.csv"},
        {"/home/u/water.tar.gz", "/home/u/water.tar.gz"},
        // A dot inside a name, with no extension after it: a number, a bracket, a space.
        {"/home/u/water 1.5", "/home/u/water 1.5.csv"},
        {"/home/u/Carbon, Amorphous (density2.0g_cm3)",
         "/home/u/Carbon, Amorphous (density2.0g_cm3).csv"},
        {"/home/u/run 2.final version", "/home/u/run 2.final version.csv"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(withExtension(c.typed, ".csv"), c.expected) << c.typed;
    }
}

}  // namespace
}  // namespace vorn
