// Resolving what a user names into a loaded table, through the material library
// (data/material_library.h): its search path, its rules for typed names, one read of a file.
#include "engine/material.h"

#include "calc/range_table.h"

#include "data/data_folder.h"
#include "physics/physics_model.h"
#include "tables/table_files.h"
#include "text/input_error.h"
#include "text/number_text.h"

#include <dirent.h>

#include <cerrno>
#include <system_error>
#include <utility>

namespace vorn {

std::string MaterialRef::text() const
{
    std::string text;
    if (composition) {
        switch (composition->kind) {
            case CompositionOptions::Kind::Element:
                text = "--element ";
                break;
            case CompositionOptions::Kind::Formula:
                text = "--formula ";
                break;
            case CompositionOptions::Kind::MassFractions:
                text = "--mass-fractions ";
                break;
        }
        text += composition->composition;
        if (composition->densityGPerCm3) {
            text += " --density " + shortestNumberText(*composition->densityGPerCm3);
        }
        if (composition->phase) {
            text +=
                composition->phase == physics::Phase::Gas ? " --phase gas" : " --phase condensed";
        }
        if (composition->meanExcitationEv) {
            text += " --I " + shortestNumberText(*composition->meanExcitationEv);
        }
        if (composition->name) {
            text += " --name " + *composition->name;
        }
        return text;
    }
    text = name;
    if (densityGPerCm3) {
        text += " --density " + shortestNumberText(*densityGPerCm3);
    }
    return text;
}

namespace {

// Why the folder's files cannot be listed (errno), or nothing. A user's folder that does not
// exist (yet) is no fault; one that cannot even be looked at (a loop of symbolic links) is.
std::optional<int> listingError(const DataFolder& folder)
{
    std::error_code error;
    if (folder.role != FolderRole::Given && !std::filesystem::exists(folder.path, error) &&
        !error) {
        return std::nullopt;
    }
    // Opened, not read: what a listing would refuse, without reading a folder of many files.
    DIR* files = ::opendir(folder.path.c_str());
    if (files == nullptr) {
        return errno;
    }
    ::closedir(files);
    return std::nullopt;
}

std::string cannotBeListed(int error)
{
    return "the folder cannot be listed (" + std::generic_category().message(error) + ")";
}

}  // namespace

std::optional<std::string> folderListingProblem(const DataFolder& folder)
{
    if (const std::optional<int> error = listingError(folder)) {
        return describeFolder(folder) + ": " + cannotBeListed(*error);
    }
    return std::nullopt;
}

std::vector<std::string> folderListingProblems(const MaterialSearchPath& searchPath)
{
    std::vector<std::string> problems;
    for (const DataFolder& folder : searchPath.folders) {
        if (std::optional<std::string> problem = folderListingProblem(folder)) {
            problems.push_back(std::move(*problem));
        }
    }
    return problems;
}

namespace {

Material materialOfFile(LoadedMaterialFile file)
{
    requireProtonTable(file.table, file.fileName);
    Material material;
    material.table = std::move(file.table);
    material.densityGPerCm3 = file.densityGPerCm3;
    material.fileName = std::move(file.fileName);
    material.sha256 = std::move(file.sha256);
    material.source = std::move(file.source);
    material.folder = std::move(file.folder);
    return material;
}

Material computedMaterial(const CompositionOptions& options)
{
    ComputedMaterial computed;
    try {
        // The proton in ICRU 49 with our facts: the physics every query answers with.
        computed = computeMaterial(options, physics::protonModel(), VORN_VERSION);
    } catch (const MaterialOptionError& error) {
        throw Error(ErrorKind::Data, error.what());
    }
    const physics::MaterialFacts& facts = computed.material.facts;
    Material material;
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

}  // namespace

MaterialLibrary libraryOf(const MaterialSearch& search)
{
    MaterialLibrary library(
        materialSearchPath(search.dataFolders, search.userFolder, search.candidates));
    library.checkGivenFolders();
    if (!library.bundledFolder() && search.dataFolders.empty()) {
        std::string places;
        for (const std::filesystem::path& candidate : search.candidates) {
            places += places.empty() ? "" : ", ";
            places += candidate.string();
        }
        throw InputError(std::string(kDataFolderName), 0,
                         "no data folder; looked for " + places + " (--data DIR names one)");
    }
    // A folder whose files cannot be listed is refused, not taken for an empty one.
    for (const DataFolder& folder : library.folders()) {
        if (const std::optional<int> error = listingError(folder)) {
            throw InputError(describeFolder(folder), 0, cannotBeListed(*error),
                             ErrorKind::InputOutput);
        }
    }
    return library;
}

Provenance Material::provenance() const
{
    Provenance p{table.materialName(), densityGPerCm3, fileName, sha256, source, computed};
    p.folder = folder;
    p.tableDensityGPerCm3 = tableDensityGPerCm3;
    return p;
}

void requireProtonTable(const MaterialTable& table, const std::string& fileName)
{
    const TableProjectile& projectile = table.projectile();
    if (projectile.chargeNumber == 1 && projectile.massNumber == 1) {
        return;
    }
    throw MaterialFileError(fileName, 1,
                            "a table for " + projectile.name +
                                " (energies in MeV per nucleon); only proton tables are "
                                "computed with here so far");
}

Material loadMaterialFile(const std::filesystem::path& path)
{
    return materialOfFile(readMaterialFile(path));
}

Material materialOfTable(const MaterialTable& table, const Provenance& provenance)
{
    Material material;
    material.table = table;
    material.densityGPerCm3 = provenance.densityGPerCm3;
    material.tableDensityGPerCm3 = provenance.tableDensityGPerCm3;
    material.fileName = provenance.fileName;
    material.sha256 = provenance.sha256;
    material.source = provenance.source;
    material.computed = provenance.computed;
    material.folder = provenance.folder;
    return material;
}

Material resolveMaterial(const MaterialRef& ref, const MaterialSearch& search)
{
    if (ref.composition) {
        return computedMaterial(*ref.composition);
    }
    LoadedMaterialFile file;
    try {
        file = libraryOf(search).load(ref.name, search.withSha256);
    } catch (const MaterialLookupError& error) {
        throw Error(ErrorKind::Data, error.what());
    }
    // A namesake hidden by an earlier folder is said, with how to reach it.
    std::vector<std::string> hidden;
    for (const DataFolder& other : file.shadows) {
        hidden.push_back(file.fileName + " of the " +
                         std::string(folderRoleName(file.folder->role)) + " folder is used for '" +
                         ref.name + "'; the " + describeFolder(other) + " has one too ('" +
                         std::string(folderRoleName(other.role)) + ":" + ref.name + "' names it)");
    }
    Material material = materialOfFile(std::move(file));
    material.warnings = std::move(hidden);
    if (ref.densityGPerCm3) {
        material.tableDensityGPerCm3 = material.densityGPerCm3;
        material.densityGPerCm3 = *ref.densityGPerCm3;
    }
    return material;
}

void prepareRanges(Material& material)
{
    checkRangeColumn(material.table, RangeKind::Csda, material.label());
    checkRangeColumn(material.table, RangeKind::Projected, material.label());
    material.ranges = std::make_shared<const PathLengthTable>(material.table);
}

}  // namespace vorn
