// Loading one material file in one read: the table, its first line and its SHA-256 come from the
// same bytes, so they cannot disagree if the file changes meanwhile.
#include "cli/material_source.h"

#include "data/data_folder.h"
#include "data/material_lookup.h"
#include "data/sha256.h"
#include "physics/physics_model.h"
#include "tables/table_files.h"
#include "text/utf8_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <system_error>

namespace vorn {

namespace {

// A material file is about 10 kB; a file far larger is not one, and is not read into memory.
constexpr std::size_t kMaxFileBytes = std::size_t{64} << 20;

std::string tooLargeProblem()
{
    return "the file is larger than " + std::to_string(kMaxFileBytes >> 20) +
           " MiB; a material table file is about 10 kB";
}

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
                                "the file cannot be opened (" + systemMessage(errno) + ")");
    }
    // Refused by its size before reading where it has one; a pipe is cut off as it is read.
    struct stat status {};
    if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) &&
        static_cast<std::uintmax_t>(status.st_size) > kMaxFileBytes) {
        ::close(descriptor);
        throw MaterialFileError(label, 0, tooLargeProblem());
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
                throw MaterialFileError(label, 0, tooLargeProblem());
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
        throw MaterialFileError(label, 0, "the file cannot be read (" + systemMessage(error) + ")");
    }
    return bytes;
}

}  // namespace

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

LoadedMaterial loadMaterialFile(const std::filesystem::path& path)
{
    const std::string bytes = readWholeFile(path);
    LoadedMaterial material;
    material.fileName = fileLabel(path);
    material.densityGPerCm3 = loadTableValues(bytes, material.fileName, material.table);
    material.sha256 = sha256Hex(bytes);
    material.source = repairedUtf8(bytes.substr(0, bytes.find_first_of("\r\n")));
    return material;
}

LoadedMaterial resolveMaterial(const MaterialSource& source, std::string_view query)
{
    return loadMaterialFile(findMaterialFile(dataFolderOf(source), query));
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
