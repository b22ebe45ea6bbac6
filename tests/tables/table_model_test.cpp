// The table maker takes its physics from the model it is handed: line 1 cites the data set's
// report, for published and computed materials alike.
#include <string>

#include <gtest/gtest.h>

#include "physics/physics_model.h"
#include "tables/material_options.h"
#include "tables/table_files.h"

namespace vorn {
namespace {

TEST(TableModelTest, LineOneCitesTheDataSetsReport)
{
    const physics::PhysicsModel icru49 = physics::protonModel();
    const physics::PhysicsModel other{
        physics::proton(),
        physics::DataSet("other", "Other Report 1", physics::readEmbeddedPhysicsData())};
    const physics::Material& water = *other.dataSet.findBundledMaterial("water_liquid");
    EXPECT_NE(tableDescription(water, other, "1.0").find("with the methods of Other Report 1;"),
              std::string::npos);
    EXPECT_NE(tableDescription(water, icru49, "1.0").find("with the methods of ICRU Report 49;"),
              std::string::npos);

    std::vector<std::string> arguments = {"--formula", "H2O", "--density", "1"};
    const CompositionOptions options = *takeCompositionOptions(arguments);
    const ComputedMaterial computed = computeMaterial(options, other, "1.0");
    EXPECT_NE(computed.content.description.find("with the methods of Other Report 1;"),
              std::string::npos)
        << computed.content.description;
    // The same facts under another name give the same numbers.
    const ComputedMaterial same = computeMaterial(options, icru49, "1.0");
    EXPECT_EQ(materialFileText(computed.content).substr(computed.content.description.size()),
              materialFileText(same.content).substr(same.content.description.size()));
}

}  // namespace
}  // namespace vorn
