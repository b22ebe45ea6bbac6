// Which material a typed name means: file names over names over beginnings, case ignored.
#include "data/material_lookup.h"

#include "data/data_folder.h"
#include "data/material_fixture.h"
#include "data/test_files.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

std::vector<MaterialCandidate> candidates()
{
    return {
        {"Water, Liquid.kem", "Water, Liquid", "a"},
        {"Water Vapor.kem", "Water Vapor", "b"},
        {"Aluminum.ke", "Aluminum", "c"},
        {"Aluminum Oxide.kem", "Aluminum Oxide", "d"},
        // A file name that is another material's name: the file name wins.
        {"Lead.ke", "Lead, Pure", "e"},
        {"Pb.ke", "Lead", "f"},
        {"Graphite (density 1.7 g-cm3).ke", "Graphite (density 1.7 g/cm3)", "g"},
        {"Broken.kem", "", "h"},  // header unreadable: found by its file name only
    };
}

TEST(MaterialLookup, FindsTheMaterialATextMeans)
{
    struct Case {
        const char* query;
        const char* fileName;
    };
    const Case cases[] = {
        {"water, liquid", "Water, Liquid.kem"},      // name, case ignored
        {"WATER, LIQUID.KEM", "Water, Liquid.kem"},  // file name with extension
        {"aluminum", "Aluminum.ke"},                 // exact beats the beginning of another
        {"aluminum ox", "Aluminum Oxide.kem"},       // unique beginning
        {"water v", "Water Vapor.kem"},              // unique beginning
        {"lead", "Lead.ke"},                         // file name beats the name "Lead"
        {"pb", "Pb.ke"},                             // file name without extension
        {"graphite (density 1.7 g/", "Graphite (density 1.7 g-cm3).ke"},  // beginning of name
        {"broken", "Broken.kem"},
    };
    const std::vector<MaterialCandidate> all = candidates();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(all[matchMaterial(all, c.query)].fileName, c.fileName);
    }
}

TEST(MaterialLookup, RefusesUnknownAndAmbiguousTextsWithTheCandidates)
{
    struct Case {
        const char* query;
        const char* message;
    };
    const Case cases[] = {
        {"water",
         "the material 'water' is ambiguous; it could be:\n  Water, Liquid (Water, Liquid.kem)\n"
         "  Water Vapor (Water Vapor.kem)"},
        {"vapour",
         "no material is called 'vapour'; the materials are:\n  Water, Liquid (Water, Liquid.kem)"
         "\n  Water Vapor (Water Vapor.kem)\n  Aluminum (Aluminum.ke)\n  Aluminum Oxide "
         "(Aluminum Oxide.kem)\n  Lead, Pure (Lead.ke)\n  Lead (Pb.ke)\n  Graphite (density 1.7 "
         "g/cm3) (Graphite (density 1.7 g-cm3).ke)\n  Broken.kem"},
        {"oxide",
         "no material is called 'oxide'; materials whose names hold it:\n  Aluminum Oxide "
         "(Aluminum Oxide.kem)"},
        {"",
         "no material is called ''; the materials are:\n  Water, Liquid (Water, Liquid.kem)"
         "\n  Water Vapor (Water Vapor.kem)\n  Aluminum (Aluminum.ke)\n  Aluminum Oxide "
         "(Aluminum Oxide.kem)\n  Lead, Pure (Lead.ke)\n  Lead (Pb.ke)\n  Graphite (density "
         "1.7 g/cm3) (Graphite (density 1.7 g-cm3).ke)\n  Broken.kem"},
    };
    const std::vector<MaterialCandidate> all = candidates();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        try {
            matchMaterial(all, c.query);
            ADD_FAILURE() << "accepted";
        } catch (const MaterialLookupError& error) {
            EXPECT_EQ(error.what(), std::string(c.message));
        }
    }
    EXPECT_THROW(matchMaterial({}, "water"), MaterialLookupError);
}

TEST(MaterialLookup, FindsFilesInAFolderAndNamesTheCandidatesPlaces)
{
    test::TempFolder folder;
    test::writeBytes(folder.path() / "Testium.ke", test::validText());
    test::writeBytes(folder.path() / "Short.kem", "only a line\r\n");
    EXPECT_EQ(findMaterialFile(folder.path(), "testium"), folder.path() / "Testium.ke");
    EXPECT_EQ(findMaterialFile(folder.path(), "TEST"), folder.path() / "Testium.ke");
    // The broken file is still found by name, so that loading it can say what is wrong.
    EXPECT_EQ(findMaterialFile(folder.path(), "short.kem"), folder.path() / "Short.kem");

    const std::vector<std::filesystem::path> places =
        dataFolderCandidates("/home/user/runs", "/opt/vorn/bin");
    EXPECT_EQ(places, (std::vector<std::filesystem::path>{"/home/user/runs/vorn-data",
                                                          "/opt/vorn/bin/vorn-data",
                                                          "/opt/vorn/share/vorn/vorn-data"}));
}

}  // namespace
}  // namespace vorn
