// The modes of vorn-tables: all bundled tables, the list, the comparison, one computed table.
#include "cli/tables_command.h"

#include "cli/option_reader.h"
#include "data/file_names.h"
#include "physics/physics_model.h"
#include "physics/projectiles.h"
#include "tables/material_options.h"
#include "tables/table_comparison.h"
#include "tables/table_files.h"
#include "text/input_error.h"

#include <array>
#include <exception>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

namespace vorn {

namespace {

constexpr std::string_view kUsage =
    "usage: vorn-tables --out DIR [--force]\n"
    "                                    write the bundled material tables into DIR (ICRU 49,\n"
    "                                    and ICRU 90's water, air and graphite), replacing\n"
    "                                    bundled tables Vorn wrote there; other files of their\n"
    "                                    names stop it before anything is written, unless\n"
    "                                    --force replaces them too\n"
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
    "                   3He, ... Z = 2-92; p or H is the proton), energies in MeV/u (kinetic\n"
    "                   energy per nucleon, u = one nucleon of the mass number A)\n"
    "       vorn-tables --help | --version\n"
    "Options may stand in any order, as --option VALUE or --option=VALUE.\n"
    "Exit status: 0 success; 1 refused data or a file or stream that cannot be read or\n"
    "written; 2 usage error.\n";

constexpr std::array<OptionEntry, 19> kOptions{{
    {"--ion"},
    {"--help", false},
    {"-h", false},
    {"--version", false},
    {"--out"},
    {"--list", false},
    {"--compare"},
    {"--detail", false},
    {"--generic", false},
    {"--constituent-I", false},
    {"--force", false},
    {"--show", false},
    {"--element"},
    {"--formula"},
    {"--mass-fractions"},
    {"--density"},
    {"--phase"},
    {"--I"},
    {"--name"},
}};

constexpr std::array<std::string_view, 7> kCompositionOptions{
    "--element", "--formula", "--mass-fractions", "--density", "--phase", "--I", "--name"};

[[noreturn]] void refuse(const std::string& message)
{
    throw Error(ErrorKind::Usage, message);
}

// Refuses every option given that the mode does not take.
void onlyThese(const ReadCommandLine& read, std::string_view mode,
               std::initializer_list<std::string_view> allowed)
{
    for (const std::string& name : read.given()) {
        bool ok = name == mode;
        for (const std::string_view a : allowed) {
            ok = ok || name == a;
        }
        if (!ok) {
            refuse(name + " does not go with " + std::string(mode));
        }
    }
}

void writeComputed(const ReadCommandLine& read, const CompositionOptions& options,
                   const physics::PhysicsModel& model, const ReportWriter& out, std::string& err)
{
    ComputedMaterial computed;
    try {
        computed = computeMaterial(options, model, VORN_VERSION);
    } catch (const MaterialOptionError& error) {
        throw Error(ErrorKind::Data, error.what());
    }
    for (const std::string& warning : computed.warnings) {
        err += "vorn-tables: warning: " + warning + "\n";
    }
    if (read.has("--show")) {
        if (model.projectile.chargeNumber > 1) {
            out("projectile: " + physics::projectileFactsText(model.projectile) +
                ", energies in MeV/u (per nucleon)\n");
        }
        out(materialFactsText(computed, model.dataSet));
        return;
    }
    // A file that no list shows (a hidden name) or that cannot be made is refused before
    // anything is written, as the New Material dialog refuses it.
    if (const std::string problem = fileNameProblem(computed.fileName); !problem.empty()) {
        refuse("the file name " + computed.fileName + " (from --name) " + problem);
    }
    const std::filesystem::path folder = read.value("--out").value_or(".");
    if (!std::filesystem::is_directory(folder)) {
        throw Error(ErrorKind::Data, folder.string() + " is not a folder");
    }
    const std::filesystem::path path = folder / computed.fileName;
    if (!writeMaterialFile(path, computed.content,
                           read.has("--force") ? ExistingFile::Replace : ExistingFile::Keep)) {
        throw Error(ErrorKind::Data, path.string() + " exists; --force replaces it");
    }
    out("wrote " + path.string() + "\n");
}

int compare(const ReadCommandLine& read, const physics::PhysicsModel& model,
            const ReportWriter& out, std::string& err)
{
    onlyThese(read, "--compare", {"--detail", "--generic", "--constituent-I"});
    const bool generic = read.has("--generic");
    if (read.has("--constituent-I") && !generic) {
        refuse("--constituent-I goes with --generic");
    }
    const std::string folder = *read.value("--compare");
    // A folder that cannot even be looked at (a loop of symbolic links) says why.
    std::error_code status;
    if (!std::filesystem::is_directory(folder, status)) {
        if (status && status != std::errc::no_such_file_or_directory &&
            status != std::errc::not_a_directory) {
            throw Error(ErrorKind::InputOutput,
                        folder + ": the folder cannot be listed (" + status.message() + ")");
        }
        throw Error(ErrorKind::Data, folder + " is not a folder");
    }
    // A folder that cannot be listed is refused, not compared as an empty one.
    std::error_code listing;
    std::filesystem::directory_iterator files(folder, listing);
    if (listing) {
        throw Error(ErrorKind::InputOutput,
                    folder + ": the folder cannot be listed (" + listing.message() + ")");
    }
    const ComparedPath path = !generic                      ? ComparedPath::Bundled
                              : read.has("--constituent-I") ? ComparedPath::GenericConstituentI
                                                            : ComparedPath::GenericPublishedI;
    const ComparisonReport report = compareWithPublished(folder, model, path);
    out(formatComparison(report, read.has("--detail")));
    for (const std::string& refused : report.refused) {
        err += "vorn-tables: " + refused + "\n";
    }
    return report.refused.empty() ? 0 : 1;
}

int runMode(const ReadCommandLine& read, const ReportWriter& out, std::string& err)
{
    // The one place of vorn-tables that chooses the physics: the proton in ICRU 49 with our
    // facts, or the ion --ion names.
    physics::PhysicsModel model = physics::protonModel();
    const std::vector<std::string> ions = read.values("--ion");
    if (ions.size() > 1) {
        refuse("--ion is given twice");
    }
    if (!ions.empty()) {
        try {
            model.projectile = physics::parseProjectile(ions.front());
        } catch (const physics::ProjectileNameError& error) {
            refuse(std::string("--ion: ") + error.what());
        }
    }
    if (!read.positional.empty()) {
        refuse("'" + read.positional.front() + "' is not an option");
    }
    std::vector<std::string> words;
    for (const std::string_view name : kCompositionOptions) {
        for (const std::string& value : read.values(name)) {
            words.push_back(std::string(name) + "=" + value);
        }
    }
    std::optional<CompositionOptions> composition;
    try {
        composition = takeCompositionOptions(words);
    } catch (const MaterialOptionError& error) {
        refuse(error.what());
    }
    if (composition) {
        for (const std::string_view other :
             {"--list", "--compare", "--detail", "--generic", "--constituent-I"}) {
            if (read.has(other)) {
                refuse(std::string(other) + " does not go with a computed material");
            }
        }
        writeComputed(read, *composition, model, out, err);
        return 0;
    }
    if (read.has("--compare")) {
        return compare(read, model, out, err);
    }
    if (read.has("--list")) {
        onlyThese(read, "--list", {});
        std::string list;
        const auto add = [&list](const physics::Material& material) {
            list += tableFileName(material) + "\t" + material.facts.nistName + "\t" +
                    material.lowEnergyRule + "\n";
        };
        for (const physics::Material& material : model.dataSet.bundledMaterials()) {
            add(material);
        }
        for (const physics::Material* material : physics::icru90().revisedMaterials()) {
            add(*material);
        }
        out(list);
        return 0;
    }
    if (const std::optional<std::string> folder = read.value("--out")) {
        onlyThese(read, "--out", {"--ion", "--force"});
        // ICRU 49's tables, and beside them ICRU 90's water, air and graphite. Vorn's own
        // tables there are regenerated; any other file of their names stops it unless --force.
        const auto paths =
            writeBundledTables(*folder, model, VORN_VERSION,
                               read.has("--force") ? OtherFiles::Replace : OtherFiles::Refuse);
        out("wrote " + std::to_string(paths.size()) + " tables into " + *folder + "\n");
        return 0;
    }
    if (!read.given().empty()) {
        const std::string first = read.given().front();
        if (first == "--detail" || first == "--generic" || first == "--constituent-I") {
            refuse(first + " goes with --compare DIR");
        }
        if (first == "--ion") {
            refuse("--ion goes with --out DIR or with --element, --formula or --mass-fractions");
        }
        refuse(first + " needs --element, --formula or --mass-fractions");
    }
    refuse("nothing to do");
}

}  // namespace

int runTables(const std::vector<std::string>& arguments, const ReportWriter& out, std::string& err)
{
    try {
        ReadCommandLine read;
        try {
            read = readCommandLine(arguments, kOptions);
        } catch (const Error&) {
            bool asked = false;
            for (const std::string& argument : arguments) {
                asked =
                    asked || argument == "--help" || argument == "-h" || argument == "--version";
            }
            if (!asked) {
                throw;
            }
            read.options["--help"];
        }
        if (read.has("--help") || read.has("-h")) {
            out(kUsage);
            return 0;
        }
        if (read.has("--version")) {
            out("vorn-tables " VORN_VERSION "\n");
            return 0;
        }
        return runMode(read, out, err);
    } catch (const Error& error) {
        err += "vorn-tables: " + std::string(error.what()) + "\n";
        if (error.kind() == ErrorKind::Usage) {
            err += "Try 'vorn-tables --help'.\n";
        }
        return exitStatus(error.kind());
    } catch (const std::exception& error) {
        err += "vorn-tables: " + std::string(error.what()) + "\n";
        return 1;
    }
}

}  // namespace vorn
