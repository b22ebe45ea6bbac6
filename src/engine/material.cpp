// Resolving what a user names into a loaded table, through the material library
// (data/material_library.h): its search path, its rules for typed names, one read of a file.
#include "engine/material.h"

#include "calc/range_table.h"

#include "data/data_folder.h"
#include "physics/physics_model.h"
#include "physics/projectiles.h"
#include "tables/material_nuclei.h"
#include "tables/table_files.h"
#include "text/decimal_text.h"
#include "text/input_error.h"
#include "text/number_text.h"

#include <dirent.h>

#include <cctype>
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

Material materialOfFile(LoadedMaterialFile file,
                        const physics::Projectile& projectile = physics::proton())
{
    requireProjectile(file.table, projectile, file.fileName);
    Material material;
    material.projectile = projectile;
    material.table = std::move(file.table);
    material.densityGPerCm3 = file.densityGPerCm3;
    material.fileName = std::move(file.fileName);
    material.sha256 = std::move(file.sha256);
    material.source = std::move(file.source);
    material.folder = std::move(file.folder);
    return material;
}

// ICRU 49 with our facts and the projectile: the physics every query answers with.
physics::PhysicsModel modelFor(const physics::Projectile& projectile)
{
    physics::PhysicsModel model = physics::protonModel();
    model.projectile = projectile;
    return model;
}

Material computedMaterial(const CompositionOptions& options,
                          const physics::Projectile& projectile = physics::proton())
{
    ComputedMaterial computed;
    try {
        computed = computeMaterial(options, modelFor(projectile), VORN_VERSION);
    } catch (const MaterialOptionError& error) {
        throw Error(ErrorKind::Data, error.what());
    }
    const physics::MaterialFacts& facts = computed.material.facts;
    Material material;
    material.projectile = projectile;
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

bool isTableFor(const MaterialTable& table, const physics::Projectile& projectile)
{
    const TableProjectile& own = table.projectile();
    return own.chargeNumber == projectile.chargeNumber && own.massNumber == projectile.massNumber;
}

namespace {

// "the proton", "12C (energies in MeV per nucleon)": a projectile as a refusal names it.
std::string projectileInMessage(const std::string& name, int chargeNumber)
{
    return chargeNumber == 1 ? "the " + name : name + " (energies in MeV per nucleon)";
}

}  // namespace

void requireProjectile(const MaterialTable& table, const physics::Projectile& projectile,
                       const std::string& fileName)
{
    if (isTableFor(table, projectile)) {
        return;
    }
    const TableProjectile& own = table.projectile();
    throw MaterialFileError(fileName, 1,
                            "a table for " + projectileInMessage(own.name, own.chargeNumber) +
                                ", not for " +
                                projectileInMessage(projectile.name, projectile.chargeNumber));
}

void requireProtonTable(const MaterialTable& table, const std::string& fileName)
{
    requireProjectile(table, physics::proton(), fileName);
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
    material.projectile = projectileOf(table);
    return material;
}

namespace {

// Line 1 without the version of Vorn that wrote it ("Computed by Vorn 0.1.0 with ..."), so that
// a table of an earlier build is known by what it says of its numbers.
std::string withoutVersion(std::string_view firstLine)
{
    constexpr std::string_view kStart = "Computed by Vorn ";
    if (firstLine.substr(0, kStart.size()) != kStart) {
        return std::string(firstLine);
    }
    const std::size_t end = firstLine.find(' ', kStart.size());
    return std::string(kStart) +
           std::string(end == std::string_view::npos ? "" : firstLine.substr(end));
}

// The bundled material (of ICRU 49, or one ICRU 90 revises) that a proton table is the table
// of: its name and line 1 are the ones vorn-tables writes for it. Its data set in dataSet.
const physics::Material* bundledOrigin(const LoadedMaterialFile& file,
                                       const physics::DataSet*& dataSet)
{
    const std::string source = withoutVersion(file.source);
    const std::string& name = file.table.materialName();
    for (const physics::DataSet* set : {&physics::icru49(), &physics::icru90()}) {
        const physics::PhysicsModel model{physics::proton(), *set};
        for (const physics::Material& material : set->bundledMaterials()) {
            if (material.facts.nistName == name &&
                withoutVersion(tableDescription(material, model, VORN_VERSION)) == source) {
                dataSet = set;
                return &material;
            }
        }
    }
    return nullptr;
}

// The options that make again a proton table Vorn computed from a composition, as its line 1
// states it ("Computed by Vorn 0.1.0 from C8H8 (Z/A 0.53768 mol/g, I 68.7 eV from the
// constituents (ICRU 37), condensed, density effect: ...)"), with its name and density.
std::optional<CompositionOptions> statedOptions(const LoadedMaterialFile& file)
{
    const std::string_view line = file.source;
    const std::optional<std::string_view> composition = statedCompositionText(line);
    constexpr std::string_view kExcitation = " mol/g, I ";
    // "... (Z/A 0.55508 mol/g, I 75 eV ...": the numbers follow the composition.
    const std::size_t excitation =
        composition
            ? line.find(kExcitation, static_cast<std::size_t>(composition->data() - line.data()) +
                                         composition->size())
            : std::string_view::npos;
    if (excitation == std::string_view::npos) {
        return std::nullopt;
    }
    CompositionOptions options;
    options.composition = *composition;
    const bool symbol = !options.composition.empty() && options.composition.size() <= 2 &&
                        std::isupper(static_cast<unsigned char>(options.composition[0])) &&
                        (options.composition.size() == 1 ||
                         std::islower(static_cast<unsigned char>(options.composition[1])));
    options.kind =
        options.composition.find(':') != std::string::npos
            ? CompositionOptions::Kind::MassFractions
            : (symbol ? CompositionOptions::Kind::Element : CompositionOptions::Kind::Formula);
    // "I 75 eV given, ": a given I in every digit; one from the constituents or published is
    // found again from the composition.
    const std::string_view rest = line.substr(excitation + kExcitation.size());
    const std::size_t eV = rest.find(" eV given, ");
    if (eV != std::string_view::npos) {
        double value = 0;
        if (readDecimal(rest.substr(0, eV), value) != DecimalRead::Number) {
            return std::nullopt;
        }
        options.meanExcitationEv = value;
    }
    if (rest.find(", gas, density effect: ") != std::string_view::npos) {
        options.phase = physics::Phase::Gas;
    } else if (rest.find(", condensed, density effect: ") != std::string_view::npos) {
        options.phase = physics::Phase::Condensed;
    } else {
        return std::nullopt;
    }
    options.densityGPerCm3 = file.densityGPerCm3;
    options.name = file.table.materialName();
    return options;
}

// The table of the ion file names for projectile beside it in a folder of the search path, as
// `vorn-tables --ion X --out` names it ("Water, Liquid - 12C.kem"), or nothing.
std::optional<std::filesystem::path> ionTableBeside(const LoadedMaterialFile& file,
                                                    const MaterialLibrary& library,
                                                    const physics::Projectile& projectile)
{
    const std::filesystem::path own(file.fileName);
    const std::string name =
        own.stem().string() + " - " + projectile.name + own.extension().string();
    for (const DataFolder& folder : library.folders()) {
        std::error_code error;
        const std::filesystem::path path = folder.path / name;
        if (std::filesystem::is_regular_file(path, error)) {
            return path;
        }
    }
    return std::nullopt;
}

// The ion's table of the material a proton table file is the table of: a bundled material's, or
// one Vorn computed from the composition its line 1 states, computed as vorn-tables --ion does.
Material ionMaterialOf(const LoadedMaterialFile& file, const physics::Projectile& projectile)
{
    const physics::DataSet* dataSet = nullptr;
    if (const physics::Material* bundled = bundledOrigin(file, dataSet)) {
        const physics::PhysicsModel model{projectile, *dataSet};
        ComputedMaterial computed;
        computed.material = *bundled;
        computed.content = tableFileContent(*bundled, model, VORN_VERSION);
        Material material;
        material.projectile = projectile;
        material.table = materialTable(computed);
        material.densityGPerCm3 = file.densityGPerCm3;
        material.source = computed.content.description;
        material.folder = file.folder;
        material.nuclei = materialNuclei(bundled->facts.nistName, {});
        // Computed here, not read from the file: the output says from what, as for any table
        // computed on the spot (the proton file's name would claim numbers it does not hold).
        const physics::MaterialFacts& facts = bundled->facts;
        std::string composition;
        for (const physics::ElementShare& share : facts.massFractions) {
            composition += (composition.empty() ? "" : ",") +
                           dataSet->facts().element(share.z).symbol + ":" +
                           shortestNumberText(share.massFraction);
        }
        material.computed = ComputedOrigin{composition, facts.meanExcitationEv,
                                           excitationSourceText(facts.excitationSource)};
        return material;
    }
    if (const std::optional<CompositionOptions> options = statedOptions(file)) {
        Material material = computedMaterial(*options, projectile);
        material.folder = file.folder;
        return material;
    }
    throw MaterialFileError(
        file.fileName, 1,
        "a proton table whose composition is not known (line 1 does not state it), so the table "
        "for " +
            projectile.name +
            " cannot be computed from it; give the material by its composition (--formula or "
            "--mass-fractions with --density), or put a table for " +
            projectile.name + " (vorn-tables --ion) in a data folder");
}

}  // namespace

physics::Projectile projectileOf(const MaterialTable& table)
{
    const TableProjectile& own = table.projectile();
    if (own.chargeNumber == 1 && own.massNumber == 1) {
        return physics::proton();
    }
    return physics::parseProjectile(own.name);
}

TableProjectile tableProjectileOf(const physics::Projectile& projectile)
{
    TableProjectile own;
    own.name = projectile.name;
    own.chargeNumber = projectile.chargeNumber;
    own.massNumber = projectile.massNumber;
    return own;
}

std::optional<std::string> projectileNote(const physics::Projectile& projectile)
{
    if (projectile.chargeNumber == 1 && projectile.massNumber == 1) {
        return std::nullopt;
    }
    const std::string a = std::to_string(projectile.massNumber);
    return "projectile: " + physics::projectileFactsText(projectile) +
           "; energies per nucleon E/A in MeV/u (u = one nucleon of the mass number A = " + a +
           ") and total E = " + a + " E/A in MeV";
}

Material resolveMaterial(const MaterialRef& ref, const MaterialSearch& search)
{
    const physics::Projectile& projectile = ref.projectile;
    if (ref.composition) {
        return computedMaterial(*ref.composition, projectile);
    }
    const MaterialLibrary library = libraryOf(search);
    // Where the proton's table and an ion's share the material's name, the one for the
    // projectile is found (data/material_library.h).
    const TableProjectile asked = tableProjectileOf(projectile);
    LoadedMaterialFile file;
    try {
        file = library.load(ref.name, search.withSha256, &asked);
    } catch (const MaterialLookupError& error) {
        throw Error(ErrorKind::Data, error.what());
    }
    const auto isProtonTable = [](const MaterialTable& table) {
        return isTableFor(table, physics::proton());
    };
    // An ion asked of a proton table: the ion's own table beside it, or the ion's table
    // computed from the material's composition. A table for another particle is refused below.
    std::optional<Material> ion;
    const bool usesOwnTable = isTableFor(file.table, projectile);
    if (projectile.chargeNumber > 1 && isProtonTable(file.table)) {
        if (const auto beside = ionTableBeside(file, library, projectile)) {
            LoadedMaterialFile own = readMaterialFile(*beside, search.withSha256);
            own.folder = file.folder;
            for (const DataFolder& folder : library.folders()) {
                if (beside->parent_path() == folder.path) {
                    own.folder = folder;
                }
            }
            file = std::move(own);
        } else {
            ion = ionMaterialOf(file, projectile);
        }
    }
    // A namesake hidden by an earlier folder is said, with how to reach it.
    std::vector<std::string> hidden;
    // (Beside an ion's own table the namesakes are the proton's tables: no choice for the ion.)
    for (const DataFolder& other :
         projectile.chargeNumber > 1 && usesOwnTable ? std::vector<DataFolder>{} : file.shadows) {
        hidden.push_back(file.fileName + " of the " +
                         std::string(folderRoleName(file.folder->role)) + " folder is used for '" +
                         ref.name + "'; the " + describeFolder(other) + " has one too ('" +
                         std::string(folderRoleName(other.role)) + ":" + ref.name + "' names it)");
    }
    Material material = ion ? std::move(*ion) : materialOfFile(std::move(file), projectile);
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
