// The typed names kept as data name bundled materials: a slip in data/material_names.tsv or a
// renamed table would otherwise leave a synonym that finds nothing.
#include "data/material_names.h"
#include "physics/data_set.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace vorn {
namespace {

TEST(MaterialNames, EverySynonymNamesOneBundledMaterial)
{
    std::multiset<std::string> bundled;
    for (const physics::Material& material : physics::icru49().bundledMaterials()) {
        bundled.insert(materialNameKey(material.facts.nistName));
    }
    for (const MaterialSynonym& synonym : parseMaterialSynonyms(embeddedMaterialNames(), "")) {
        EXPECT_EQ(bundled.count(materialNameKey(synonym.materialName)), 1u)
            << synonym.typed << " -> " << synonym.materialName;
    }
    // Element symbols: every element with a table; only those without an I have none.
    std::set<std::string> without;
    for (const MaterialSynonym& synonym : materialSynonyms()) {
        if (bundled.count(materialNameKey(synonym.materialName)) == 0) {
            without.insert(synonym.typed);
        }
    }
    EXPECT_EQ(without, (std::set<std::string>{"At", "Fr"}));
}

}  // namespace
}  // namespace vorn
