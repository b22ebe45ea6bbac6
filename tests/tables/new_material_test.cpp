// The New Material form's fields: each problem said exactly, and the material they make.
#include "tables/new_material.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

NewMaterialFields water()
{
    return {"My Water", "H2O", false, "1", std::nullopt, ""};
}

TEST(NewMaterial, EachFieldsProblemIsSaid)
{
    struct Case {
        NewMaterialFields fields;
        std::string problem;  // the start of the message
    };
    const std::optional<physics::Phase> any;
    const Case cases[] = {
        {{"  ", "H2O", false, "1", any, ""}, "the name is empty"},
        {{"W", "H2O", false, "", any, ""}, "the density is empty"},
        {{"W", "H2O", false, "1 g", any, ""}, "the density '1 g' is not a number"},
        {{"W", "H2O", false, "0", any, ""}, "the density 0 is not above zero"},
        {{"W", "H2O", false, "1", any, "-75"}, "the I -75 is not above zero"},
        {{"W", "H2O", false, "1", any, "inf"}, "the I 'inf' is not a number"},
        {{"W", "", false, "1", any, ""}, "the formula is empty"},
        {{"W", "H2Ox", false, "1", any, ""}, "H2Ox: "},
        {{"W", "H:0.1,Xq:0.9", true, "1", any, ""}, "Xq is not an element"},
        // Bounds of the physics, refused as typed so that Create stays disabled; I 4000 eV
        // used to pass here and end the program at Create with an uncaught exception.
        {{"W", "C5H8O2", false, "1.19", any, "4000"},
         "I 4000 eV is above 2000 eV: it must lie from 10 to 2000 eV, as the stopping formula"},
        {{"W", "U", false, "19", any, "5000"}, "I 5000 eV is above 2000 eV"},
        {{"W", "H2O", false, "1", any, "0.001"}, "I 0.001 eV is below 10 eV"},
        {{"W", "H2O", false, "1e9", any, ""},
         "the density 1e+09 g/cm3 is above 30 g/cm3: it must lie from 1e-12 to 30 g/cm3"},
        {{"W", "H2O", false, "1e-320", any, ""}, "the density 1e-320 g/cm3 is below 1e-12 g/cm3"},
    };
    for (const Case& c : cases) {
        const NewMaterialCheck check = checkNewMaterial(c.fields, physics::protonModel(), "1.0");
        EXPECT_FALSE(check.computed.has_value()) << c.problem;
        EXPECT_EQ(check.problem.rfind(c.problem, 0), 0U) << c.problem << ": " << check.problem;
    }
}

TEST(NewMaterial, FieldsMakeTheMaterialAndItsSummary)
{
    const NewMaterialCheck check = checkNewMaterial(water(), physics::protonModel(), "1.0");
    ASSERT_TRUE(check.computed.has_value()) << check.problem;
    EXPECT_EQ(check.problem, "");
    EXPECT_EQ(check.computed->fileName, "My Water.kem");
    EXPECT_EQ(check.computed->content.name, "My Water");
    // Water's electrons per gram, 2 x 1 + 8 over 18.015 g/mol.
    EXPECT_NEAR(check.computed->zOverAMolPerG, 10 / 18.0153, 1e-4);
    const std::string summary = newMaterialSummary(*check.computed);
    EXPECT_NE(summary.find("from the constituents"), std::string::npos) << summary;
    EXPECT_NE(summary.find("file: My Water.kem"), std::string::npos) << summary;

    NewMaterialFields given = water();
    given.meanExcitation = " 78 ";
    given.phase = physics::Phase::Gas;
    const NewMaterialCheck withI = checkNewMaterial(given, physics::protonModel(), "1.0");
    ASSERT_TRUE(withI.computed.has_value()) << withI.problem;
    const std::string givenSummary = newMaterialSummary(*withI.computed);
    EXPECT_NE(givenSummary.find("I = 78 eV, given"), std::string::npos) << givenSummary;
    EXPECT_NE(givenSummary.find("gas"), std::string::npos) << givenSummary;
}

}  // namespace
}  // namespace vorn
