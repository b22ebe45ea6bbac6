// Finding the data folder and listing the material table files in it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

inline constexpr std::string_view kDataFolderName = "vorn-data";
inline constexpr std::string_view kElementExtension = ".ke";
inline constexpr std::string_view kCompoundExtension = ".kem";

// Where the data folder is looked for, in this order: vorn-data in workingDirectory, vorn-data in
// executableDirectory, and ../share/vorn/vorn-data relative to executableDirectory (where an
// installation puts it, wherever its prefix is).
std::vector<std::filesystem::path> dataFolderCandidates(
    const std::filesystem::path& workingDirectory,
    const std::filesystem::path& executableDirectory);

// The first candidate that is an existing directory (an empty one included), if any.
// Candidates are, in order: vorn-data in the working directory, beside the executable, and
// ../share/vorn/vorn-data relative to the executable.
std::optional<std::filesystem::path> chooseDataFolder(
    const std::vector<std::filesystem::path>& candidates);

// A listed file: the name to show (UTF-8, repaired where the file system's name is not valid
// UTF-8) and the path that opens the file itself. Open files by path, never by rebuilding it
// from the shown name: a repaired name no longer names the file.
struct MaterialFileEntry {
    std::string displayName;
    std::filesystem::path path;
    std::size_t folderIndex = 0;  // which of the folders listed holds it
};
// The regular files in folder whose names end in extension, letters compared regardless of
// case, and do not begin with a dot (hidden files), sorted by case-folded name (ASCII letters
// only). A folder that cannot be read gives an
// empty list. Symbolic links count when they lead to a regular file.
std::vector<MaterialFileEntry> listMaterialFileEntries(const std::filesystem::path& folder,
                                                       std::string_view extension);
// The same over several folders as one list: where two folders hold a file of the same name,
// both are listed, the one of the earlier folder first. A missing folder adds nothing.
std::vector<MaterialFileEntry> listMaterialFileEntries(
    const std::vector<std::filesystem::path>& folders, std::string_view extension);
// The same list without the paths, for a lookup that needs the path of the one it picks only.
struct MaterialFileName {
    std::string rawName;  // the bytes of the folder entry
    std::string displayName;
    std::size_t folderIndex = 0;
};
std::vector<MaterialFileName> listMaterialFileNames(
    const std::vector<std::filesystem::path>& folders, std::string_view extension);

// The user's own material folder: vorn/vorn-data under XDG_DATA_HOME when that is an absolute
// path, else under HOME/.local/share; nothing when neither is usable. The arguments are the
// two environment variables' values (null when unset).
std::optional<std::filesystem::path> userDataFolder(const char* xdgDataHome, const char* home);

}  // namespace vorn
