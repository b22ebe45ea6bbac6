// Finding the data folder and listing the material table files in it.
#pragma once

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

// File names (no folder, UTF-8) of the regular files in folder whose names end in extension,
// letters compared regardless of case, sorted by case-folded name. A folder that cannot be
// read gives an empty list. Symbolic links count when they lead to a regular file. A name that
// is not valid UTF-8 is shown repaired (U+FFFD); materialFilePath or listMaterialFileEntries
// give the path that still opens such a file. Case folding covers the ASCII letters only.
std::vector<std::string> listMaterialFiles(const std::filesystem::path& folder,
                                           std::string_view extension);

// A listed file: the name to show (UTF-8, repaired where the file system's name is not valid
// UTF-8) and the path that opens the file itself. Open files by path, never by rebuilding it
// from the shown name: a repaired name no longer names the file.
struct MaterialFileEntry {
    std::string displayName;
    std::filesystem::path path;
};
// listMaterialFiles with the paths, in the same order.
std::vector<MaterialFileEntry> listMaterialFileEntries(const std::filesystem::path& folder,
                                                       std::string_view extension);

// The path of the file that listMaterialFiles shows as displayName in folder: folder /
// displayName, except for a repaired name (one holding U+FFFD) that names no file, which is
// looked up among the folder's files. Two names that repair alike give the first such file.
std::filesystem::path materialFilePath(const std::filesystem::path& folder,
                                       std::string_view displayName);

}  // namespace vorn
