// Assembles and writes the bundled material table files.
#include "tables/table_files.h"

#include <stdexcept>
#include <string>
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

}  // namespace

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
                                                      const std::string& version)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        throw std::runtime_error(folder.string() +
                                 ": cannot create the folder: " + error.message());
    }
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
    std::vector<std::filesystem::path> paths;
    for (const auto& [material, materialModel] : materials) {
        const std::filesystem::path path =
            folder / tableFileName(*material, materialModel->projectile);
        try {
            writeMaterialFile(path, tableFileContent(*material, *materialModel, version));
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
