// The material library: the search path, names people type, namesakes in two folders, the one
// read of a file, and whether a new material's name is taken.
#include "data/material_library.h"

#include "data/material_fixture.h"
#include "data/material_names.h"
#include "data/sha256.h"
#include "data/test_files.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vorn {
namespace {

namespace fs = std::filesystem;

// A table file named fileName in folder whose line 2 is name, with density as line 3.
void writeMaterial(const fs::path& folder, const std::string& fileName, const std::string& name,
                   double densityGPerCm3 = 1.0)
{
    MaterialFileContent content = test::validContent();
    content.name = name;
    content.densityGPerCm3 = densityGPerCm3;
    fs::create_directories(folder);
    test::writeBytes(folder / fileName, materialFileText(content));
}

// Some of the bundled materials, named as the bundled files and their line 2 are.
const std::pair<const char*, const char*> kBundled[] = {
    {"Water, Liquid.kem", "Water, Liquid"},
    {"Water Vapor.kem", "Water Vapor"},
    {"Aluminum.ke", "Aluminum"},
    {"Aluminum Oxide.kem", "Aluminum Oxide"},
    {"Lead.ke", "Lead"},
    {"Air, Dry (near sea level).kem", "Air, Dry (near sea level)"},
    {"Bone, Compact (ICRU).kem", "Bone, Compact (ICRU)"},
    {"Bone, Cortical (ICRP).kem", "Bone, Cortical (ICRP)"},
    {"Carbon, Amorphous (density2.0g-cm3).ke", "Carbon, Amorphous (density2.0g/cm3)"},
    {"Graphite (density 1.7 g-cm3).ke", "Graphite (density 1.7 g/cm3)"},
    {"Carbon Dioxide.kem", "Carbon Dioxide"},
    {"Kapton Polyimide Film.kem", "Kapton Polyimide Film"},
    {"Muscle, Skeletal.kem", "Muscle, Skeletal"},
    {"Muscle, Striated.kem", "Muscle, Striated"},
    {"Muscle-Equivalent Liquid, with Sucrose.kem", "Muscle-Equivalent Liquid, with Sucrose"},
    {"Nylon, type 6 and type 6-6.kem", "Nylon, type 6 and type 6/6"},
    {"Polycarbonate (Makrolon, Lexan).kem", "Polycarbonate (Makrolon, Lexan)"},
    {"Polyethylene Terephthalate (Mylar).kem", "Polyethylene Terephthalate (Mylar)"},
    {"Polyethylene.kem", "Polyethylene"},
    {"Polymethyl Methacralate (Lucite, Perspex).kem", "Polymethyl Methacralate (Lucite, Perspex)"},
    {"Polystyrene.kem", "Polystyrene"},
    {"Polytetrafluoroethylene (Teflon).kem", "Polytetrafluoroethylene (Teflon)"},
};

class Library : public ::testing::Test {
protected:
    Library()
    {
        for (const auto& [fileName, name] : kBundled) {
            writeMaterial(bundled(), fileName, name);
        }
    }

    fs::path bundled() const { return m_root.path() / "share" / "vorn-data"; }
    fs::path user() const { return m_root.path() / "user" / "vorn-data"; }
    fs::path given() const { return m_root.path() / "given"; }

    MaterialLibrary library(std::vector<fs::path> givenFolders = {}) const
    {
        return MaterialLibrary(
            materialSearchPath(givenFolders, user(), {m_root.path() / "none", bundled()}));
    }

    std::string refusal(const MaterialLibrary& library, const std::string& query) const
    {
        try {
            const MaterialMatch match = library.find(query);
            return "accepted: " + match.fileName;
        } catch (const MaterialLookupError& error) {
            return error.what();
        }
    }

    test::TempFolder m_root;
};

TEST_F(Library, SearchPathIsGivenFoldersThenTheUsersThenTheFirstExistingDataFolder)
{
    const MaterialSearchPath path = materialSearchPath(
        {"/runs/a", "/runs/b"}, fs::path("/home/ada/.local/share/vorn/vorn-data"),
        {m_root.path() / "none", bundled(), m_root.path()});
    const std::vector<DataFolder> expected{
        {"/runs/a", FolderRole::Given},
        {"/runs/b", FolderRole::Given},
        {"/home/ada/.local/share/vorn/vorn-data", FolderRole::User},
        {bundled(), FolderRole::Bundled}};
    EXPECT_EQ(path.folders, expected);
    // --data naming the data folder: searched once, first, and still the bundled folder.
    EXPECT_EQ(materialSearchPath({bundled()}, std::nullopt, {bundled()}).folders,
              (std::vector<DataFolder>{{bundled(), FolderRole::Bundled}}));
    // No data folder and no user folder: only what was given.
    EXPECT_EQ(materialSearchPath({"/runs/a"}, std::nullopt, {m_root.path() / "none"}).folders,
              (std::vector<DataFolder>{{"/runs/a", FolderRole::Given}}));
}

TEST_F(Library, FindsTheMaterialsPeopleType)
{
    struct Case {
        const char* query;
        const char* fileName;
    };
    const Case cases[] = {
        {"pmma", "Polymethyl Methacralate (Lucite, Perspex).kem"},
        {"PMMA", "Polymethyl Methacralate (Lucite, Perspex).kem"},
        {"lucite", "Polymethyl Methacralate (Lucite, Perspex).kem"},
        {"Perspex", "Polymethyl Methacralate (Lucite, Perspex).kem"},
        {"polymethyl methacrylate", "Polymethyl Methacralate (Lucite, Perspex).kem"},
        {"aluminium", "Aluminum.ke"},
        {"Al", "Aluminum.ke"},
        {"Pb", "Lead.ke"},
        {"lead ", "Lead.ke"},
        {"  LEAD", "Lead.ke"},
        {"ptfe", "Polytetrafluoroethylene (Teflon).kem"},
        {"teflon", "Polytetrafluoroethylene (Teflon).kem"},
        {"mylar", "Polyethylene Terephthalate (Mylar).kem"},
        {"makrolon", "Polycarbonate (Makrolon, Lexan).kem"},
        {"kapton", "Kapton Polyimide Film.kem"},
        {"polyethylene", "Polyethylene.kem"},  // its own name, not the beginning of Mylar's
        {"PE", "Polyethylene.kem"},
        {"ps", "Polystyrene.kem"},
        {"water", "Water, Liquid.kem"},
        {"H2O", "Water, Liquid.kem"},
        {"water liquid", "Water, Liquid.kem"},        // punctuation ignored
        {"Water, Liquid.KEM", "Water, Liquid.kem"},   // file name, case ignored
        {"liquid water", "Water, Liquid.kem"},        // every word of one name
        {"water v", "Water Vapor.kem"},               // a unique beginning
        {"skeletal muscle", "Muscle, Skeletal.kem"},  // every word of one name
        {"air", "Air, Dry (near sea level).kem"},
        {"bone", "Bone, Cortical (ICRP).kem"},
        {"nylon 6/6", "Nylon, type 6 and type 6-6.kem"},
        {"graphite (density 1.7 g/cm3)", "Graphite (density 1.7 g-cm3).ke"},
        {"bundled:lead", "Lead.ke"},
    };
    const MaterialLibrary lib = library();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        try {
            const MaterialMatch match = lib.find(c.query);
            EXPECT_EQ(match.fileName, c.fileName);
            ASSERT_TRUE(match.folder.has_value());
            EXPECT_EQ(match.folder->role, FolderRole::Bundled);
            EXPECT_TRUE(match.shadows.empty());
        } catch (const std::exception& error) {
            ADD_FAILURE() << error.what();
        }
    }
}

TEST_F(Library, RefusesAmbiguousAndUnknownNamesWithAFewNearestCandidates)
{
    struct Case {
        const char* query;
        const char* message;
    };
    const Case cases[] = {
        {"carbon",
         "the material 'carbon' is ambiguous; it could be:\n  Carbon, Amorphous (density2.0g/cm3) "
         "(Carbon, Amorphous (density2.0g-cm3).ke)\n  Graphite (density 1.7 g/cm3) (Graphite "
         "(density 1.7 g-cm3).ke)"},
        {"liquid",
         "the material 'liquid' is ambiguous; it could be:\n  Muscle-Equivalent Liquid, with "
         "Sucrose (Muscle-Equivalent Liquid, with Sucrose.kem)\n  Water, Liquid (Water, "
         "Liquid.kem)"},
        {"alumnum",
         "no material is called 'alumnum'; did you mean:\n  Aluminum (Aluminum.ke)\n  Aluminum "
         "Oxide (Aluminum Oxide.kem)"},
        {"unobtainium",
         "no material is called 'unobtainium'; no material's name is close to it (22 materials in "
         "bundled folder BUNDLED)"},
        {"user:water",
         "no material is called 'user:water'; there are no material tables in user "
         "folder USER"},
        {"  ", "no material name is given"},
        {"--", "'--' names no material"},
    };
    const MaterialLibrary lib = library();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        std::string expected = c.message;
        for (const auto& [mark, folder] : {std::pair{"BUNDLED", bundled()}, {"USER", user()}}) {
            const std::size_t at = expected.find(mark);
            if (at != std::string::npos) {
                expected.replace(at, std::string(mark).size(), folder.string());
            }
        }
        EXPECT_EQ(refusal(lib, c.query), expected);
    }
}

TEST_F(Library, ListsAtMostTenCandidates)
{
    for (int i = 0; i < 30; ++i) {
        writeMaterial(bundled(), "Mix " + std::to_string(i) + ".kem", "Mix " + std::to_string(i));
    }
    const std::string message = refusal(library(), "mix");
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 11) << message;
    EXPECT_NE(message.find("\n  ... and 20 more"), std::string::npos) << message;
}

TEST_F(Library, NamesakesInTwoFoldersStayReachableAndAreToldApart)
{
    writeMaterial(user(), "Water, Liquid.kem", "Water, Liquid", 1.05);
    writeMaterial(user(), "My lead.ke", "LEAD");  // a bundled name under another file name
    writeMaterial(user(), "Own.kem", "Own");
    const MaterialLibrary lib = library();

    // The earlier folder wins, and says what it hides; a qualifier or the path reaches the other.
    for (const char* query : {"Water, Liquid", "water, liquid", "water"}) {
        SCOPED_TRACE(query);
        const MaterialMatch mine = lib.find(query);
        EXPECT_EQ(mine.path, user() / "Water, Liquid.kem");
        EXPECT_EQ(mine.folder, (DataFolder{user(), FolderRole::User}));
        EXPECT_EQ(mine.shadows, (std::vector<DataFolder>{{bundled(), FolderRole::Bundled}}));
    }
    EXPECT_EQ(lib.find("bundled: Water, Liquid").path, bundled() / "Water, Liquid.kem");
    const MaterialMatch byPath = lib.find((bundled() / "Water, Liquid.kem").string());
    EXPECT_EQ(byPath.path, bundled() / "Water, Liquid.kem");
    EXPECT_EQ(byPath.folder, (DataFolder{bundled(), FolderRole::Bundled}));
    EXPECT_EQ(lib.load("water").densityGPerCm3, 1.05);
    EXPECT_EQ(lib.load("bundled:water").densityGPerCm3, 1.0);

    // A material of the very name typed in the earlier folder beats a later folder's file name,
    // whatever its own file is called; a file name typed with its extension is that file.
    for (const char* query : {"lead", "Lead", "Pb"}) {
        SCOPED_TRACE(query);
        const MaterialMatch mine = lib.find(query);
        EXPECT_EQ(mine.path, user() / "My lead.ke");
        EXPECT_EQ(mine.shadows, (std::vector<DataFolder>{{bundled(), FolderRole::Bundled}}));
    }
    EXPECT_EQ(lib.find("Lead.ke").path, bundled() / "Lead.ke");
    // An ion's table of a bundled material's name is no namesake of the proton's.
    MaterialFileContent alpha = test::validContent();
    alpha.description = "Projectile 4He (z 2, A 4); energies in MeV/u";
    alpha.name = "Aluminum";
    test::writeBytes(user() / "Aluminum - 4He.ke", materialFileText(alpha));
    EXPECT_EQ(lib.find("aluminum").path, bundled() / "Aluminum.ke");
    const TableProjectile helium{"4He", 2, 4};
    EXPECT_EQ(lib.find("aluminum", &helium).path, user() / "Aluminum - 4He.ke");

    // In the lists only the user's namesakes carry a mark; the bundled entries keep their name.
    const auto texts = [&](std::string_view extension) {
        std::vector<std::string> result;
        for (const LibraryFile& file : lib.listFiles(extension)) {
            result.push_back(listEntryText(file));
        }
        return result;
    };
    const std::vector<std::string> compounds = texts(kCompoundExtension);
    EXPECT_EQ(std::count(compounds.begin(), compounds.end(), "Water, Liquid.kem [user]"), 1);
    EXPECT_EQ(std::count(compounds.begin(), compounds.end(), "Water, Liquid.kem"), 1);
    EXPECT_EQ(std::count(compounds.begin(), compounds.end(), "Own.kem"), 1);
    const std::vector<std::string> elements = texts(kElementExtension);
    EXPECT_EQ(std::count(elements.begin(), elements.end(), "My lead.ke [user]"), 1);
    EXPECT_EQ(std::count(elements.begin(), elements.end(), "Lead.ke"), 1);

    for (const LibraryFile& file : lib.listFiles(kCompoundExtension)) {
        const std::string tip = listEntryToolTip(file, lib.searchPath());
        if (file.fileName == "Water, Liquid.kem") {
            const DataFolder other = file.role == FolderRole::User
                                         ? DataFolder{bundled(), FolderRole::Bundled}
                                         : DataFolder{user(), FolderRole::User};
            EXPECT_NE(tip.find(describeFolder(other)), std::string::npos) << tip;
        } else {
            EXPECT_EQ(tip, "") << file.fileName;
        }
    }

    // In the earlier folder its file names come first, as in any folder: lead.ke, not the
    // table named LEAD, though "Lead" is found as the bundled file's name before either.
    writeMaterial(user(), "lead.ke", "Lead, mine");
    EXPECT_EQ(lib.find("Lead").path, user() / "lead.ke");
}

TEST_F(Library, GivenFoldersComeFirstAndMustExist)
{
    writeMaterial(given(), "Lead.ke", "Lead", 11.0);
    const MaterialLibrary lib = library({given()});
    const LoadedMaterialFile lead = lib.load("lead");
    EXPECT_EQ(lead.densityGPerCm3, 11.0);
    EXPECT_EQ(lead.folder, (DataFolder{given(), FolderRole::Given}));
    EXPECT_EQ(lead.shadows, (std::vector<DataFolder>{{bundled(), FolderRole::Bundled}}));
    // Materials of the later folders are still found.
    EXPECT_EQ(lib.find("water").folder->role, FolderRole::Bundled);
    EXPECT_THROW(library({m_root.path() / "missing"}).find("water"), InputError);
}

TEST_F(Library, AnExactFileNameIsFoundWithoutReadingAnyFile)
{
    for (int i = 0; i < 200; ++i) {
        writeMaterial(bundled(), "Filler " + std::to_string(i) + ".kem", "Filler");
    }
    const MaterialLibrary lib = library();
    const long long before = test::bytesReadSoFar();
    EXPECT_EQ(lib.find("Aluminum Oxide").fileName, "Aluminum Oxide.kem");
    EXPECT_EQ(lib.find("Lead.ke").fileName, "Lead.ke");
    // Reading /proc/self/io itself counts some hundred bytes; a table file is 20 kB.
    EXPECT_LT(test::bytesReadSoFar() - before, 1000);
}

// A link to a file that is gone, a loop of links or a folder, named by its path or by its
// file name, is refused with what it is; it costs no other material its place.
TEST_F(Library, AnEntryThatIsNoTableIsNamedWithItsProblem)
{
    fs::create_directories(given());
    fs::create_symlink("nowhere.ke", given() / "Gone.ke");
    fs::create_symlink("Loop2.ke", given() / "Loop1.ke");
    fs::create_symlink("Loop1.ke", given() / "Loop2.ke");
    fs::create_directory(given() / "Shelf.kem");
    fs::create_symlink("nowhere.kem", given() / "Lead.kem");
    const MaterialLibrary lib = library({given()});
    const std::pair<std::string, std::string> cases[] = {
        {"gone", "Gone.ke: the file cannot be opened (No such file or directory)"},
        {(given() / "Gone.ke").string(),
         "Gone.ke: the file cannot be opened (No such file or directory)"},
        {"Loop1", "Loop1.ke: the file cannot be opened (Too many levels of symbolic links)"},
        {"shelf.kem", "Shelf.kem: this is a folder, not a material table file"},
        {(given() / "Shelf.kem").string(),
         "Shelf.kem: this is a folder, not a material table file"},
    };
    for (const auto& [query, message] : cases) {
        SCOPED_TRACE(query);
        try {
            lib.find(query);
            ADD_FAILURE() << "found";
        } catch (const MaterialFileError& error) {
            EXPECT_EQ(std::string(error.what()), message);
        }
    }
    // A broken Lead.kem does not hide the bundled Lead.ke.
    EXPECT_EQ(lib.find("lead").fileName, "Lead.ke");
}

TEST_F(Library, ReadsAFileOnceForTableHashAndLineOne)
{
    const std::string bytes = test::validText();
    test::writeBytes(bundled() / "Testium.ke", bytes);
    const long long before = test::bytesReadSoFar();
    const LoadedMaterialFile file = library().load("testium");
    const long long read = test::bytesReadSoFar() - before;
    EXPECT_EQ(file.fileName, "Testium.ke");
    EXPECT_EQ(file.sha256, sha256Hex(bytes));
    EXPECT_EQ(file.source, test::lineOf(bytes, 1));
    EXPECT_EQ(file.densityGPerCm3, 2.699);
    EXPECT_EQ(file.table.materialName(), "TESTIUM");
    EXPECT_FALSE(file.table.rowText(kTableRows).empty());
    // The stem "testium" is not the file's spelling, so the folder is listed, but no header is
    // read: the file's bytes once (and reads that reach the end) are all.
    EXPECT_LT(read, static_cast<long long>(2 * bytes.size())) << read;
    // Without the hash (an output that does not show it) everything else is the same.
    const LoadedMaterialFile unhashed = library().load("testium", false);
    EXPECT_TRUE(unhashed.sha256.empty());
    EXPECT_EQ(unhashed.path, file.path);
    EXPECT_EQ(unhashed.source, file.source);
    EXPECT_EQ(unhashed.table.rowText(kTableRows), file.table.rowText(kTableRows));
    // Line 1 as outputs quote it leaves out a Windows editor's byte order mark.
    test::writeBytes(bundled() / "Marked.ke", "\xEF\xBB\xBF" + bytes);
    EXPECT_EQ(library().load("Marked.ke").source, file.source);

    // A file far too large is refused by its size, before it is read.
    {
        std::ofstream huge(bundled() / "Huge.ke", std::ios::binary);
        huge.seekp(static_cast<std::streamoff>(kMaxMaterialFileBytes) + 1);
        huge.put('\n');
    }
    const long long beforeHuge = test::bytesReadSoFar();
    EXPECT_THROW(readMaterialFile(bundled() / "Huge.ke"), MaterialFileError);
    EXPECT_LT(test::bytesReadSoFar() - beforeHuge, 4096);
}

TEST_F(Library, TellsWhichFoldersHaveAName)
{
    writeMaterial(user(), "Water, Liquid.kem", "Water, Liquid", 1.05);
    const MaterialLibrary lib = library();
    const std::vector<NameOwner> owners = lib.nameOwners("WATER LIQUID");
    ASSERT_EQ(owners.size(), 2u);
    EXPECT_EQ(owners[0].folder.role, FolderRole::User);
    EXPECT_EQ(owners[1].folder.role, FolderRole::Bundled);
    EXPECT_EQ(owners[1].materialName, "Water, Liquid");
    EXPECT_TRUE(lib.nameOwners("Nylon, type 6 and type 6/6").size() == 1);
    EXPECT_TRUE(lib.nameOwners("Water").empty());  // a synonym is no name
    EXPECT_TRUE(lib.nameOwners("My own PMMA").empty());
}

TEST(MaterialLookup, FileNamesComeBeforeNamesAndBrokenFilesAreFoundByName)
{
    test::TempFolder folder;
    writeMaterial(folder.path(), "Lead.ke", "Lead, Pure");
    writeMaterial(folder.path(), "Pb.ke", "Lead");  // another's file name as its name
    writeMaterial(folder.path(), "Aluminum.ke", "Aluminum");
    writeMaterial(folder.path(), "Aluminum Oxide.kem", "Aluminum Oxide");
    test::writeBytes(folder.path() / "Broken.kem", "only a line\r\n");
    // What a Mac leaves beside each file it copies: hidden, and no namesake of Lead.ke.
    test::writeBytes(folder.path() / "._Lead.ke", std::string("\0\5\26\7\0\2\0\0Mac OS X", 16));
    const MaterialLibrary lib(materialSearchPath({}, std::nullopt, {folder.path()}));
    struct Case {
        const char* query;
        const char* fileName;
    };
    const Case cases[] = {
        {"lead", "Lead.ke"},  // the file name beats the name "Lead"
        {"pb", "Pb.ke"},
        {"lead, pure", "Lead.ke"},
        {"aluminum", "Aluminum.ke"},  // exact beats the beginning of another
        {"aluminum ox", "Aluminum Oxide.kem"},
        {"broken", "Broken.kem"},  // so that loading it can say what is wrong
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(lib.find(c.query).fileName, c.fileName);
    }
    EXPECT_THROW(lib.load("broken"), MaterialFileError);

    const std::vector<fs::path> places = dataFolderCandidates("/home/user/runs", "/opt/vorn/bin");
    EXPECT_EQ(places, (std::vector<fs::path>{"/home/user/runs/vorn-data", "/opt/vorn/bin/vorn-data",
                                             "/opt/vorn/share/vorn/vorn-data"}));
}

TEST(MaterialNames, KeysWordsParenthesesAndSynonyms)
{
    EXPECT_EQ(materialNameKey(" Water, Liquid "), "waterliquid");
    EXPECT_EQ(materialNameKey("A-150 Tissue-Equivalent"), "a150tissueequivalent");
    EXPECT_EQ(materialNameWords("Muscle, Skeletal"),
              (std::vector<std::string>{"muscle", "skeletal"}));
    EXPECT_EQ(parenthesizedNames("Polycarbonate (Makrolon, Lexan)"),
              (std::vector<std::string>{"Makrolon", "Lexan"}));
    EXPECT_TRUE(parenthesizedNames("Lead").empty());

    // An element symbol stands for its element, unless the names list says otherwise.
    const std::vector<MaterialSynonym> synonyms =
        parseMaterialSynonyms("# comment\ntyped\tmaterial\nPMMA\tPolymethyl\nC\tGraphite\n",
                              "# comment\nZ\tsymbol\tname\n6\tC\tCarbon\n82\tPb\tLead\n");
    ASSERT_EQ(synonyms.size(), 3u);
    EXPECT_EQ(synonyms[1].materialName, "Graphite");
    EXPECT_EQ(synonyms[2].typed, "Pb");
    EXPECT_EQ(synonyms[2].materialName, "Lead");
}

}  // namespace
}  // namespace vorn
