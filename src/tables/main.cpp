// vorn-tables: writes the bundled material tables or one computed from a composition, lists the
// materials, and compares the tables with published ones.
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "physics/physics_model.h"
#include "physics/projectiles.h"
#include "tables/material_options.h"
#include "tables/table_comparison.h"
#include "tables/table_files.h"

namespace {

constexpr std::string_view kUsage =
    "usage: vorn-tables --out DIR        write the bundled material tables into DIR (ICRU 49,\n"
    "                                    and ICRU 90's water, air and graphite)\n"
    "       vorn-tables --list           list the bundled materials\n"
    "       vorn-tables --compare DIR [--detail] [--generic [--constituent-I]]\n"
    "                                    compare our tables with the published tables in DIR;\n"
    "                                    --generic: from composition, density and phase only\n"
    "       vorn-tables --element SYMBOL|Z [--density D] [--phase gas|condensed] [--I EV]\n"
    "                   [--name N] [--out DIR] [--force] [--show]\n"
    "       vorn-tables --formula F --density D [--name N] [--phase gas|condensed] [--I EV]\n"
    "                   [--out DIR] [--force] [--show]\n"
    "       vorn-tables --mass-fractions SYMBOL:W,... --density D [same options]\n"
    "                                    write one computed table into DIR (default: here),\n"
    "                                    or with --show print its facts without writing\n"
    "       --ion X with --out or a composition: the tables of an ion (He, alpha, C, 12C, O-16,\n"
    "                   3He, ... Z = 2-92; H or p is the proton), energies in MeV/u (kinetic\n"
    "                   energy per nucleon, u = one nucleon of the mass number A)\n"
    "       vorn-tables --help | --version\n";

int listMaterials(const vorn::physics::PhysicsModel& model)
{
    const auto print = [](const vorn::physics::Material& material) {
        std::cout << vorn::tableFileName(material) << "\t" << material.facts.nistName << "\t"
                  << material.lowEnergyRule << "\n";
    };
    for (const vorn::physics::Material& material : model.dataSet.bundledMaterials()) {
        print(material);
    }
    for (const vorn::physics::Material* material : vorn::physics::icru90().revisedMaterials()) {
        print(*material);
    }
    return 0;
}

// Takes a flag out of the arguments; true if it was there.
bool takeFlag(std::vector<std::string>& arguments, std::string_view flag)
{
    for (auto it = arguments.begin(); it != arguments.end(); ++it) {
        if (*it == flag) {
            arguments.erase(it);
            return true;
        }
    }
    return false;
}

// Takes "--option VALUE" out of the arguments.
std::optional<std::string> takeValue(std::vector<std::string>& arguments, std::string_view option)
{
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == option) {
            std::string value = arguments[i + 1];
            arguments.erase(arguments.begin() + static_cast<std::ptrdiff_t>(i),
                            arguments.begin() + static_cast<std::ptrdiff_t>(i + 2));
            return value;
        }
    }
    return std::nullopt;
}

// Takes "--ion X" or "--ion=X" out of the arguments; refuses it given twice or without a value.
std::optional<std::string> takeIon(std::vector<std::string>& arguments)
{
    std::optional<std::string> ion;
    for (std::size_t i = 0; i < arguments.size();) {
        std::optional<std::string> value;
        std::size_t taken = 1;
        if (arguments[i] == "--ion") {
            if (i + 1 >= arguments.size()) {
                throw vorn::MaterialOptionError("--ion needs a projectile");
            }
            value = arguments[i + 1];
            taken = 2;
        } else if (arguments[i].rfind("--ion=", 0) == 0) {
            value = arguments[i].substr(6);
        } else {
            ++i;
            continue;
        }
        if (ion) {
            throw vorn::MaterialOptionError("--ion is given twice");
        }
        ion = value;
        arguments.erase(arguments.begin() + static_cast<std::ptrdiff_t>(i),
                        arguments.begin() + static_cast<std::ptrdiff_t>(i + taken));
    }
    return ion;
}

int writeComputed(const vorn::CompositionOptions& options, const vorn::physics::PhysicsModel& model,
                  std::vector<std::string>& arguments)
{
    const bool show = takeFlag(arguments, "--show");
    const bool force = takeFlag(arguments, "--force");
    const std::filesystem::path folder = takeValue(arguments, "--out").value_or(".");
    if (!arguments.empty()) {
        std::cerr << "vorn-tables: " << arguments.front() << " is not an option here\n" << kUsage;
        return 2;
    }
    const vorn::ComputedMaterial computed = vorn::computeMaterial(options, model, VORN_VERSION);
    for (const std::string& warning : computed.warnings) {
        std::cerr << "vorn-tables: warning: " << warning << "\n";
    }
    if (show) {
        if (model.projectile.chargeNumber > 1) {
            std::cout << "projectile: " << vorn::physics::projectileFactsText(model.projectile)
                      << ", energies in MeV/u (per nucleon)\n";
        }
        std::cout << vorn::materialFactsText(computed, model.dataSet);
        return 0;
    }
    if (!std::filesystem::is_directory(folder)) {
        std::cerr << "vorn-tables: " << folder.string() << " is not a folder\n";
        return 1;
    }
    const std::filesystem::path path = folder / computed.fileName;
    if (!vorn::writeMaterialFile(path, computed.content,
                                 force ? vorn::ExistingFile::Replace : vorn::ExistingFile::Keep)) {
        std::cerr << "vorn-tables: " << path.string() << " exists; --force replaces it\n";
        return 1;
    }
    std::cout << "wrote " << path.string() << "\n";
    return 0;
}

int compare(const vorn::physics::PhysicsModel& model, std::vector<std::string>& arguments)
{
    const bool detail = takeFlag(arguments, "--detail");
    const bool generic = takeFlag(arguments, "--generic");
    const bool constituentI = takeFlag(arguments, "--constituent-I");
    const std::optional<std::string> folder = takeValue(arguments, "--compare");
    if (!folder || !arguments.empty() || (constituentI && !generic)) {
        std::cerr << kUsage;
        return 2;
    }
    if (!std::filesystem::is_directory(*folder)) {
        std::cerr << "vorn-tables: " << *folder << " is not a folder\n";
        return 1;
    }
    const vorn::ComparedPath path = !generic       ? vorn::ComparedPath::Bundled
                                    : constituentI ? vorn::ComparedPath::GenericConstituentI
                                                   : vorn::ComparedPath::GenericPublishedI;
    const vorn::ComparisonReport report = vorn::compareWithPublished(*folder, model, path);
    std::cout << vorn::formatComparison(report, detail);
    for (const std::string& refused : report.refused) {
        std::cerr << "vorn-tables: " << refused << "\n";
    }
    return report.refused.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
        std::cout << kUsage;
        return 0;
    }
    if (arguments.size() == 1 && arguments[0] == "--version") {
        std::cout << "vorn-tables " << VORN_VERSION << "\n";
        return 0;
    }
    try {
        // The one place that chooses the physics: the proton in ICRU 49 with our facts, or the
        // ion --ion names.
        vorn::physics::PhysicsModel model = vorn::physics::protonModel();
        const std::optional<std::string> ion = takeIon(arguments);
        if (ion) {
            model.projectile = vorn::physics::parseProjectile(*ion);
        }
        if (ion && (arguments.empty() || arguments.front() == "--list" ||
                    arguments.front() == "--compare")) {
            std::cerr << "vorn-tables: --ion goes with --out or a composition\n" << kUsage;
            return 2;
        }
        if (const auto options = vorn::takeCompositionOptions(arguments)) {
            return writeComputed(*options, model, arguments);
        }
        const std::string command = arguments.empty() ? std::string() : arguments.front();
        if (command == "--out" && arguments.size() == 2) {
            // ICRU 49's tables, and beside them ICRU 90's water, air and graphite.
            const auto paths = vorn::writeBundledTables(arguments[1], model, VORN_VERSION);
            std::cout << "wrote " << paths.size() << " tables into " << arguments[1] << "\n";
            return 0;
        }
        if (command == "--list" && arguments.size() == 1) {
            return listMaterials(model);
        }
        if (command == "--compare") {
            return compare(model, arguments);
        }
    } catch (const vorn::physics::ProjectileNameError& error) {
        std::cerr << "vorn-tables: --ion: " << error.what() << "\n";
        return 2;
    } catch (const vorn::MaterialOptionError& error) {
        std::cerr << "vorn-tables: " << error.what() << "\n";
        return 2;
    } catch (const std::exception& error) {
        std::cerr << "vorn-tables: " << error.what() << "\n";
        return 1;
    }
    std::cerr << kUsage;
    return 2;
}
