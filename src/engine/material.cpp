// Resolving what a user names into a loaded table. A file is loaded in one read: the table, its
// first line and its SHA-256 come from the same bytes, so they cannot disagree if the file
// changes meanwhile.
#include "engine/material.h"

#include "data/data_folder.h"
#include "data/material_lookup.h"
#include "data/sha256.h"
#include "tables/table_files.h"
#include "text/input_error.h"
#include "text/number_text.h"
#include "text/utf8_text.h"

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <system_error>

namespace vorn {

namespace {

// A material file is about 10 kB; a file far larger is not one, and is not read into memory.
constexpr std::size_t kMaxFileBytes = std::size_t{64} << 20;

std::string fileLabel(const std::filesystem::path& path)
{
    return repairedUtf8(path.filename().string());
}

std::string systemMessage(int error)
{
    return std::generic_category().message(error);
}

std::string readWholeFile(const std::filesystem::path& path)
{
    const std::string label = fileLabel(path);
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        throw MaterialFileError(label, 0,
                                "the file cannot be opened (" + systemMessage(errno) + ")",
                                ErrorKind::InputOutput);
    }
    std::string bytes;
    char block[65536];
    int error = 0;
    for (;;) {
        const ssize_t count = ::read(descriptor, block, sizeof block);
        if (count > 0) {
            bytes.append(block, static_cast<std::size_t>(count));
            if (bytes.size() > kMaxFileBytes) {
                ::close(descriptor);
                throw MaterialFileError(label, 0,
                                        "the file is larger than " +
                                            std::to_string(kMaxFileBytes >> 20) +
                                            " MiB; a material table file is about 10 kB");
            }
            continue;
        }
        if (count < 0 && errno == EINTR) {
            continue;
        }
        error = count < 0 ? errno : 0;
        break;
    }
    ::close(descriptor);
    if (error == EISDIR) {
        throw MaterialFileError(label, 0, "this is a folder, not a material table file");
    }
    if (error != 0) {
        throw MaterialFileError(label, 0, "the file cannot be read (" + systemMessage(error) + ")",
                                ErrorKind::InputOutput);
    }
    return bytes;
}

}  // namespace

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

Provenance Material::provenance() const
{
    return {table.materialName(), densityGPerCm3, fileName, sha256, source, computed,
            tableDensityGPerCm3};
}

namespace {

// A folder whose files cannot be listed is refused, not taken for an empty one.
void checkListable(const std::filesystem::path& folder)
{
    std::error_code error;
    std::filesystem::directory_iterator files(folder, error);
    if (error) {
        throw InputError(folder.string(), 0,
                         "the folder cannot be listed (" + error.message() + ")",
                         ErrorKind::InputOutput);
    }
}

}  // namespace

std::vector<std::filesystem::path> searchFolders(const MaterialSearch& search)
{
    std::error_code error;
    if (!search.dataFolders.empty()) {
        for (const std::filesystem::path& folder : search.dataFolders) {
            if (!std::filesystem::is_directory(folder, error)) {
                throw InputError(folder.string(), 0, "no such folder");
            }
            checkListable(folder);
        }
        // --data adds to the data folder: a layer of one's own still finds water.
        std::vector<std::filesystem::path> folders = search.dataFolders;
        if (const auto folder = chooseDataFolder(search.candidates)) {
            checkListable(*folder);
            folders.push_back(*folder);
        }
        return folders;
    }
    if (const auto folder = chooseDataFolder(search.candidates)) {
        checkListable(*folder);
        return {*folder};
    }
    std::string places;
    for (const std::filesystem::path& candidate : search.candidates) {
        places += places.empty() ? "" : ", ";
        places += candidate.string();
    }
    throw InputError(std::string(kDataFolderName), 0,
                     "no data folder; looked for " + places + " (--data DIR names one)");
}

Material loadMaterialFile(const std::filesystem::path& path)
{
    const std::string bytes = readWholeFile(path);
    Material material;
    material.fileName = fileLabel(path);
    material.densityGPerCm3 = loadTableValues(bytes, material.fileName, material.table);
    material.sha256 = sha256Hex(bytes);
    material.source = repairedUtf8(bytes.substr(0, bytes.find_first_of("\r\n")));
    return material;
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
    return material;
}

namespace {

Material computedMaterial(const CompositionOptions& options)
{
    ComputedMaterial computed;
    try {
        computed = computeMaterial(options, VORN_VERSION);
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

// The file that query names in the folders (data/material_lookup.h). The folders' files are
// one list, an earlier folder's first; a file of a name an earlier folder has is not listed
// again. (The material library will tell such duplicates apart instead.)
std::filesystem::path namedFile(const std::vector<std::filesystem::path>& folders,
                                std::string_view query)
{
    std::vector<MaterialCandidate> candidates;
    for (const std::filesystem::path& folder : folders) {
        for (MaterialCandidate& candidate : materialCandidates(folder)) {
            const bool shadowed = std::any_of(
                candidates.begin(), candidates.end(),
                [&](const MaterialCandidate& c) { return c.fileName == candidate.fileName; });
            if (!shadowed) {
                candidates.push_back(std::move(candidate));
            }
        }
    }
    try {
        // An exact file name needs no header read: most lookups end here.
        const auto foldedEqual = [](std::string_view a, std::string_view b) {
            return a.size() == b.size() &&
                   std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                       return std::tolower(static_cast<unsigned char>(x)) ==
                              std::tolower(static_cast<unsigned char>(y));
                   });
        };
        try {
            const MaterialCandidate& c = candidates[matchMaterial(candidates, query)];
            const std::string_view file = c.fileName;
            if (foldedEqual(file, query) || foldedEqual(file.substr(0, file.rfind('.')), query)) {
                return c.path;
            }
        } catch (const MaterialLookupError&) {
            // Told apart, or refused, by the names below.
        }
        readCandidateNames(candidates);
        return candidates[matchMaterial(candidates, query)].path;
    } catch (const MaterialLookupError& error) {
        throw Error(ErrorKind::Data, error.what());
    }
}

}  // namespace

Material resolveMaterial(const MaterialRef& ref, const MaterialSearch& search)
{
    if (ref.composition) {
        return computedMaterial(*ref.composition);
    }
    Material material = loadMaterialFile(namedFile(searchFolders(search), ref.name));
    if (ref.densityGPerCm3) {
        material.tableDensityGPerCm3 = material.densityGPerCm3;
        material.densityGPerCm3 = *ref.densityGPerCm3;
    }
    return material;
}

}  // namespace vorn
