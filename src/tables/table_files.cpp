// Assembles and writes the bundled material table files.
#include "tables/table_files.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

#include "physics/ion_stopping.h"
#include "physics/projectiles.h"
#include "physics/stopping_table.h"
#include "text/number_text.h"

namespace vorn {
namespace {

// Column headings: each nine characters wide and one space apart, so they stand over the
// "d.dddE+dd" numbers of the rows.
constexpr std::array<const char*, 3> kHeadings = {
    "   Energy Electron.   Nuclear     Total      CSDA Projected    Detour",
    "          stopping  stopping  stopping     range     range    factor",
    "      MeV MeV cm2/g MeV cm2/g MeV cm2/g     g/cm2     g/cm2          ",
};

// Line 1 after the version of Vorn that wrote it (" with the methods of ...", " from Li (..."),
// or nothing where line 1 is not Vorn's.
std::optional<std::string_view> afterVersion(std::string_view lineOne)
{
    constexpr std::string_view kStart = "Computed by Vorn ";
    std::size_t start = 0;
    if (!lineOne.starts_with(kStart)) {
        // An ion's table names the projectile first and ends that part with a full stop.
        const std::size_t found = lineOne.find(". Computed by Vorn ");
        if (!lineOne.starts_with("Projectile ") || found == std::string_view::npos) {
            return std::nullopt;
        }
        start = found + 2;
    }
    const std::size_t version = start + kStart.size();
    const std::size_t versionEnd = lineOne.find(' ', version);
    if (versionEnd == std::string_view::npos || versionEnd == version) {
        return std::nullopt;
    }
    return lineOne.substr(versionEnd);
}

// The first count lines of text, each without its line end (CR LF, LF or CR).
std::vector<std::string_view> firstLines(std::string_view text, std::size_t count)
{
    std::vector<std::string_view> lines;
    while (lines.size() < count && !text.empty()) {
        const std::size_t end = std::min(text.find_first_of("\r\n"), text.size());
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end);
        if (text.starts_with("\r\n")) {
            text.remove_prefix(2);
        } else if (!text.empty()) {
            text.remove_prefix(1);
        }
    }
    return lines;
}

// Why the file at path may not be replaced by the bundled table ours, or nothing where it may:
// it is missing or ours as some version of Vorn wrote it. A symbolic link is the user's doing
// (the write would put a file in its place, not through it), and anything not a regular file or
// that cannot be read cannot be shown to be ours.
std::optional<std::string> whyInTheWay(const std::filesystem::path& path,
                                       const MaterialFileContent& ours)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    if (status.type() == fs::file_type::not_found ||
        error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory) {
        return std::nullopt;  // a folder that is not one is refused when it is created
    }
    if (error) {
        return "cannot be looked at: " + error.message();
    }
    if (fs::is_symlink(status)) {
        return "a symbolic link";
    }
    if (!fs::is_regular_file(status)) {
        return "not a regular file";
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return "cannot be read: " + std::generic_category().message(errno);
    }
    // The first three lines of any table Vorn writes are far shorter than this.
    std::string start(16384, '\0');
    in.read(start.data(), static_cast<std::streamsize>(start.size()));
    if (in.bad()) {
        return "cannot be read: " + std::generic_category().message(errno);
    }
    start.resize(static_cast<std::size_t>(in.gcount()));
    if (isBundledTableText(start, ours)) {
        return std::nullopt;
    }
    if (const std::vector<std::string_view> lines = firstLines(start, 1);
        !lines.empty() && afterVersion(lines.front())) {
        return "a table Vorn computed for another material of the name";
    }
    return "not a table Vorn wrote";
}

}  // namespace

bool isBundledTableText(std::string_view start, const MaterialFileContent& ours)
{
    const std::vector<std::string_view> lines = firstLines(start, 3);
    const std::optional<std::string_view> provenance =
        lines.empty() ? std::nullopt : afterVersion(lines[0]);
    if (!provenance) {
        return false;
    }
    if (provenance->starts_with(" with the methods of ")) {
        return true;
    }
    MaterialFileContent header = ours;
    header.rows.clear();
    const std::string headerText = materialFileText(header);
    const std::vector<std::string_view> oursLines = firstLines(headerText, 3);
    return lines.size() == 3 && provenance == afterVersion(oursLines[0]) &&
           lines[1] == oursLines[1] && lines[2] == oursLines[2];
}

FilesInTheWayError::FilesInTheWayError(const std::filesystem::path& folder,
                                       std::vector<FileInTheWay> files)
    : std::runtime_error([&] {
          // Names in quotes: many hold commas ("Water, Liquid.kem").
          constexpr std::size_t kNamed = 5;
          std::string text = folder.string() + ": " + std::to_string(files.size()) +
                             (files.size() == 1 ? " file is" : " files are") +
                             " not a bundled table Vorn wrote and would be replaced: ";
          for (std::size_t i = 0; i < files.size() && i < kNamed; ++i) {
              text += (i > 0 ? ", \"" : "\"") + files[i].path.filename().string() + "\" (" +
                      files[i].reason + ")";
          }
          if (files.size() > kNamed) {
              text += " and " + std::to_string(files.size() - kNamed) + " more";
          }
          return text + "; nothing was written; --force replaces them";
      }()),
      m_files(std::move(files))
{
}

std::string tableFileName(const physics::Material& material)
{
    std::string name = material.facts.nistName;
    for (char& c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f ||
            std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos) {
            c = '-';
        }
    }
    return name + (material.facts.isElement ? ".ke" : ".kem");
}

std::string tableFileName(const physics::Material& material, const physics::Projectile& projectile)
{
    std::string name = tableFileName(material);
    if (projectile.chargeNumber == 1) {
        return name;
    }
    const std::size_t dot = name.rfind('.');
    return name.substr(0, dot) + " - " + projectile.name + name.substr(dot);
}

std::string projectileDescription(const physics::Material& material,
                                  const physics::PhysicsModel& model)
{
    const physics::Projectile& projectile = model.projectile;
    if (projectile.chargeNumber == 1) {
        return {};
    }
    const physics::IonElectronicStopping electronic(material, model);
    return "Projectile " + physics::projectileFactsText(projectile) +
           "; energies in MeV/u: kinetic energy per nucleon, u = one nucleon of the mass number "
           "A (as ICRU Report 73), total = A times it; " +
           electronic.methodText() +
           "; nuclear stopping: universal potential with the ion's charge and mass. ";
}

std::string excitationSourceText(physics::ExcitationSource source)
{
    switch (source) {
        case physics::ExcitationSource::Given:
            return "given";
        case physics::ExcitationSource::Published:
            return "published";
        case physics::ExcitationSource::Constituents:
            break;
    }
    return "from the constituents (ICRU 37)";
}

std::string tableDescription(const physics::Material& material, const physics::PhysicsModel& model,
                             const std::string& version)
{
    const physics::MaterialFacts& facts = material.facts;
    const std::string& methods = model.dataSet.methodsReport();
    if (model.dataSet.revises(material)) {
        // The report's values on ICRU 49's methods: the proton stopping of ICRU 90 is ICRU 49's
        // evaluation with the new I values and densities.
        char values[128];
        std::snprintf(values, sizeof values, "I %.4g eV, density %.6g g/cm3",
                      facts.meanExcitationEv, facts.densityGPerCm3);
        std::string text = values;
        if (facts.densityEffectDensityGPerCm3 > 0) {
            std::snprintf(values, sizeof values, ", density effect at %.6g g/cm3",
                          facts.densityEffectDensityGPerCm3);
            text += values;
        }
        return "Computed by Vorn " + version +
               " with the methods of ICRU Report 49 and the values of " + methods + " (" + text +
               "); not the report's published table";
    }
    if (facts.nistId > 0) {
        return "Computed by Vorn " + version + " with the methods of " + methods +
               "; not NIST's published table";
    }
    // A given I in every digit, so that the composition and the options typed back make this
    // table again; one from the constituents is made again from the composition.
    const std::string excitation = facts.excitationSource == physics::ExcitationSource::Given
                                       ? shortestNumberText(facts.meanExcitationEv)
                                       : significantText(facts.meanExcitationEv, 4);
    const std::string numbers =
        "Z/A " + decimalsText(material.zOverAMolPerG, 5) + " mol/g, I " + excitation + " eV ";
    return "Computed by Vorn " + version + " from " + facts.composition + " (" + numbers +
           excitationSourceText(facts.excitationSource) + ", " +
           (facts.phase == physics::Phase::Gas ? "gas" : "condensed") +
           ", density effect: " + material.densityEffectMethod + ") with the methods of " +
           methods + "; not a NIST table";
}

MaterialFileContent tableFileContent(const physics::Material& material,
                                     const physics::PhysicsModel& model, const std::string& version)
{
    MaterialFileContent content;
    content.description =
        projectileDescription(material, model) + tableDescription(material, model, version);
    const double nucleons = model.projectile.massNumber;
    content.name = material.facts.nistName;
    content.densityGPerCm3 = material.facts.densityGPerCm3;
    content.headings = {kHeadings[0], kHeadings[1], kHeadings[2]};
    if (model.projectile.chargeNumber > 1) {
        content.headings[2].replace(0, 9, "    MeV/u");  // the energy column is per nucleon
    }
    for (const physics::StoppingTableRow& row : physics::computeStoppingTable(material, model)) {
        content.rows.push_back({row.energyMeV / nucleons, row.electronicMeVCm2PerG,
                                row.nuclearMeVCm2PerG, row.totalMeVCm2PerG, row.csdaRangeGPerCm2,
                                row.projectedRangeGPerCm2, row.detourFactor});
    }
    return content;
}

std::vector<std::filesystem::path> writeBundledTables(const std::filesystem::path& folder,
                                                      const physics::PhysicsModel& model,
                                                      const std::string& version, OtherFiles others)
{
    // The model's data set's materials, and beside them those ICRU 90 revises, each with the
    // model's projectile in its own data set.
    const physics::PhysicsModel revisedModel{model.projectile, physics::icru90()};
    std::vector<std::pair<const physics::Material*, const physics::PhysicsModel*>> materials;
    for (const physics::Material& material : model.dataSet.bundledMaterials()) {
        materials.emplace_back(&material, &model);
    }
    for (const physics::Material* material : revisedModel.dataSet.revisedMaterials()) {
        if (model.dataSet.findBundledMaterial(material->facts.slug) == nullptr) {
            materials.emplace_back(material, &revisedModel);
        }
    }
    std::vector<std::filesystem::path> targets;
    std::vector<MaterialFileContent> contents;
    for (const auto& [material, materialModel] : materials) {
        targets.push_back(folder / tableFileName(*material, materialModel->projectile));
        contents.push_back(tableFileContent(*material, *materialModel, version));
    }
    // A folder of the user's own tables is left as it is unless told: all of them are looked at
    // before the first is written, so a refusal writes nothing.
    if (others == OtherFiles::Refuse) {
        std::vector<FileInTheWay> inTheWay;
        for (std::size_t i = 0; i < targets.size(); ++i) {
            const std::filesystem::path& path = targets[i];
            if (std::optional<std::string> reason = whyInTheWay(path, contents[i])) {
                inTheWay.push_back({path, std::move(*reason)});
            }
        }
        if (!inTheWay.empty()) {
            throw FilesInTheWayError(folder, std::move(inTheWay));
        }
    }
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        throw std::runtime_error(folder.string() +
                                 ": cannot create the folder: " + error.message());
    }
    std::vector<std::filesystem::path> paths;
    for (std::size_t i = 0; i < materials.size(); ++i) {
        const std::filesystem::path& path = targets[i];
        try {
            writeMaterialFile(path, contents[i]);
        } catch (const FileWriteError& failure) {
            // How far it got, so that a part-written folder is not taken for a whole one.
            throw std::runtime_error("wrote " + std::to_string(paths.size()) + " of " +
                                     std::to_string(materials.size()) + " tables into " +
                                     folder.string() + "; stopped at " + path.filename().string() +
                                     ": " + failure.reason());
        }
        paths.push_back(path);
    }
    return paths;
}

}  // namespace vorn
