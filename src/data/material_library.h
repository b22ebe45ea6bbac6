// The one material library: the folders materials are looked for in, how a typed name finds a
// material there, which folders share a name, and reading a table file once.
#pragma once

#include "data/data_folder.h"
#include "data/material_table.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

// What a folder of the search path is: named on a command line (--data), the user's own
// materials, or the tables that come with the program.
enum class FolderRole { Given, User, Bundled };

// "given", "user", "bundled": how outputs name a role, and the qualifiers a query may start
// with ("user:Water, Liquid").
std::string_view folderRoleName(FolderRole role);

struct DataFolder {
    std::filesystem::path path;
    FolderRole role = FolderRole::Bundled;

    bool operator==(const DataFolder&) const = default;
};

// "user folder /home/ada/.local/share/vorn/vorn-data": a folder as messages and outputs name
// it (UTF-8, repaired).
std::string describeFolder(const DataFolder& folder);

// The folders in search order, and where the bundled folder was looked for (for the message
// when there is none).
struct MaterialSearchPath {
    std::vector<DataFolder> folders;
    std::vector<std::filesystem::path> bundledCandidates;
};

// The search path: every given folder (--data, repeatable) in the order given, then the user's
// folder, then the first of bundledCandidates that is an existing directory
// (chooseDataFolder). Given folders and the user's folder are kept whether they exist or not:
// a lookup refuses a given folder that is not one and skips a missing user folder.
MaterialSearchPath materialSearchPath(const std::vector<std::filesystem::path>& givenFolders,
                                      const std::optional<std::filesystem::path>& userFolder,
                                      const std::vector<std::filesystem::path>& bundledCandidates);

// The user's folder from this process's environment (XDG_DATA_HOME, HOME; see
// userDataFolder).
std::optional<std::filesystem::path> userDataFolderFromEnvironment();

// An unknown or ambiguous material; what() names the query and at most
// kMaxListedCandidates candidates, one a line.
class MaterialLookupError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr std::size_t kMaxListedCandidates = 10;

// A material table file of the search path, as the lists show it.
struct LibraryFile {
    std::string fileName;  // UTF-8 (repaired), extension included
    std::filesystem::path path;
    std::size_t folder = 0;  // index into MaterialSearchPath::folders
    FolderRole role = FolderRole::Bundled;
    // The other folders (indices) that hold a file of the same name (letter case, spaces and
    // punctuation ignored), or for a file outside the bundled folder a bundled table of the
    // same material name: where not empty, the entry must be told apart from theirs.
    std::vector<std::size_t> sameNameIn;
};

// Where a query led.
struct MaterialMatch {
    std::filesystem::path path;
    std::string fileName;  // UTF-8 (repaired)
    // The folder of the search path it was found in; nullopt for a file named by its path.
    std::optional<DataFolder> folder;
    // Later folders holding a file of the same name, which this one hides; a qualifier
    // ("bundled:NAME") or the file's path reaches them.
    std::vector<DataFolder> shadows;
};

// One material file read once: table, density, SHA-256 and line 1 all from the same bytes.
struct LoadedMaterialFile {
    MaterialTable table;  // values and row texts
    double densityGPerCm3 = 0;
    std::string fileName;  // UTF-8 (repaired)
    std::filesystem::path path;
    std::optional<DataFolder> folder;  // as MaterialMatch::folder
    std::vector<DataFolder> shadows;   // as MaterialMatch::shadows
    std::string sha256;                // of the file's bytes, hex
    std::string source;                // line 1: where the numbers come from
};

// A file larger than this is no material table (they are about 20 kB) and is refused before
// it is read.
inline constexpr std::size_t kMaxMaterialFileBytes = std::size_t{64} << 20;

// Reads the file at path once and loads everything from those bytes; the SHA-256 only where
// withSha256 (it is a tenth of a one-lookup process, and only some outputs show it). Throws
// MaterialFileError naming the file (and the line) it cannot use.
LoadedMaterialFile readMaterialFile(const std::filesystem::path& path, bool withSha256 = true);

// A table whose material has a given name.
struct NameOwner {
    DataFolder folder;
    std::string fileName;
    std::string materialName;  // line 2, or the file name's stem where the header is unreadable
};

class MaterialLibrary {
public:
    explicit MaterialLibrary(MaterialSearchPath searchPath);

    const MaterialSearchPath& searchPath() const { return m_searchPath; }
    const std::vector<DataFolder>& folders() const { return m_searchPath.folders; }
    // The bundled folder, where one was found.
    std::optional<DataFolder> bundledFolder() const;

    // The files of every folder whose names end in extension (kElementExtension or
    // kCompoundExtension, case ignored), sorted by case-folded name; of a name in two folders
    // the earlier folder's first. A folder that cannot be read adds nothing.
    std::vector<LibraryFile> listFiles(std::string_view extension) const;

    // The material that query means. Rules, first match wins, letter case, surrounding spaces
    // and punctuation ignored throughout:
    //  - "ROLE:rest" (given, user, bundled) looks in the folders of that role only;
    //  - a query holding '/' that is the path of an existing file is that file;
    //  - the exact file name, with or without its extension, tried folder by folder without
    //    listing any; then file names compared by key;
    //  - a material's name (line 2);
    //  - a synonym (data/material_names.tsv, element symbols) or a name inside a material's
    //    parentheses ("Lucite");
    //  - the unique beginning of a file name or material name;
    //  - every word of the query a word of one material's name.
    // Where two folders hold the same name, the earlier folder of the search path wins and
    // the match lists the others in shadows: a table of an earlier folder whose file name or
    // material name is the query (by key) comes before any later folder's match. With a projectile, of several tables at one step
    // (in one folder or several) those for that projectile count, else the proton's: an ion's
    // table shares its material's name with the proton's. Several materials at one step, or
    // none at all, throw MaterialLookupError listing at most kMaxListedCandidates (the nearest
    // ones for an unknown name). Throws InputError for a given folder that is not a folder.
    MaterialMatch find(std::string_view query, const TableProjectile* projectile = nullptr) const;

    // Throws InputError naming the first given folder that is not a folder.
    void checkGivenFolders() const;

    // find(query, projectile), then readMaterialFile.
    LoadedMaterialFile load(std::string_view query, bool withSha256 = true,
                            const TableProjectile* projectile = nullptr) const;

    // Every table of the search path whose material is called materialName (key compared:
    // letter case, spaces and punctuation ignored), in search order. A new material whose
    // name a bundled table has needs the user's consent.
    std::vector<NameOwner> nameOwners(std::string_view materialName) const;

private:
    MaterialSearchPath m_searchPath;
};

// The text of a file list's entry: the file name; for a file outside the bundled folder that
// shares its name with another folder's (sameNameIn), the file name and the folder's role in
// brackets ("Water, Liquid.kem [user]"), so the two entries differ.
std::string listEntryText(const LibraryFile& file);
// The entry's tooltip: empty for a file without namesakes; else which folder it is in and which
// other folders hold the same name.
std::string listEntryToolTip(const LibraryFile& file, const MaterialSearchPath& searchPath);

}  // namespace vorn
