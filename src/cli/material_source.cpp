// Loading one material file in one read: the table, its first line and its SHA-256 come from the
// same bytes, so they cannot disagree if the file changes meanwhile.
#include "cli/material_source.h"

#include "data/data_folder.h"
#include "data/material_library.h"
#include "physics/physics_model.h"
#include "tables/table_files.h"

#include <system_error>
#include <utility>

namespace vorn {

std::filesystem::path dataFolderOf(const MaterialSource& source)
{
    std::error_code error;
    if (source.dataFolder) {
        if (!std::filesystem::is_directory(*source.dataFolder, error)) {
            throw InputError(source.dataFolder->string(), 0, "no such folder");
        }
        return *source.dataFolder;
    }
    if (const auto folder = chooseDataFolder(source.candidates)) {
        return *folder;
    }
    std::string places;
    for (const std::filesystem::path& candidate : source.candidates) {
        places += places.empty() ? "" : ", ";
        places += candidate.string();
    }
    throw InputError(std::string(kDataFolderName), 0,
                     "no data folder; looked for " + places + " (--data DIR names one)");
}

namespace {

LoadedMaterial loaded(LoadedMaterialFile file)
{
    LoadedMaterial material;
    material.table = std::move(file.table);
    material.densityGPerCm3 = file.densityGPerCm3;
    material.fileName = std::move(file.fileName);
    material.sha256 = std::move(file.sha256);
    material.source = std::move(file.source);
    material.folder = std::move(file.folder);
    return material;
}

}  // namespace

MaterialSearchPath searchPathOf(const MaterialSource& source)
{
    std::vector<std::filesystem::path> given = source.dataFolders;
    if (given.empty() && source.dataFolder) {
        given.push_back(*source.dataFolder);
    }
    return materialSearchPath(given, source.userFolder, source.candidates);
}

LoadedMaterial loadMaterialFile(const std::filesystem::path& path)
{
    return loaded(readMaterialFile(path));
}

LoadedMaterial resolveMaterial(const MaterialSource& source, std::string_view query)
{
    const MaterialLibrary library(searchPathOf(source));
    if (!library.bundledFolder() && source.dataFolders.empty() && !source.dataFolder) {
        dataFolderOf(source);  // refuses with where the data folder was looked for
    }
    LoadedMaterialFile file = library.load(query);
    // A namesake hidden by an earlier folder is said, with how to reach it.
    std::vector<std::string> hidden;
    for (const DataFolder& other : file.shadows) {
        hidden.push_back(file.fileName + " of the " +
                         std::string(folderRoleName(file.folder->role)) + " folder is used for '" +
                         std::string(query) + "'; the " + describeFolder(other) +
                         " has one too ('" + std::string(folderRoleName(other.role)) + ":" +
                         std::string(query) + "' names it)");
    }
    LoadedMaterial material = loaded(std::move(file));
    material.warnings = std::move(hidden);
    return material;
}

LoadedMaterial resolveMaterial(const CompositionOptions& options)
{
    const ComputedMaterial computed =
        computeMaterial(options, physics::protonModel(), VORN_VERSION);
    const physics::MaterialFacts& facts = computed.material.facts;
    LoadedMaterial material;
    material.table = materialTable(computed);
    material.densityGPerCm3 = computed.content.densityGPerCm3;
    material.source = computed.content.description;
    material.computed = ComputedOrigin{facts.composition, facts.meanExcitationEv,
                                       excitationSourceText(facts.excitationSource)};
    // Z/A as the physics computed it; the nuclei's A from the same mass fractions.
    material.nuclei = nucleiOf(facts.massFractions);
    material.nuclei->zOverAMolPerG = computed.zOverAMolPerG;
    material.warnings = computed.warnings;
    return material;
}

}  // namespace vorn
