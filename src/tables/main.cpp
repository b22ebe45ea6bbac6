// vorn-tables: writes the bundled material tables, lists the materials, and compares the tables
// with published ones.
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>

#include "physics/material.h"
#include "tables/table_comparison.h"
#include "tables/table_files.h"

namespace {

constexpr std::string_view kUsage =
    "usage: vorn-tables --out DIR        write the bundled material tables into DIR\n"
    "       vorn-tables --list           list the bundled materials\n"
    "       vorn-tables --compare DIR [--detail]\n"
    "                                    compare our tables with the published tables in DIR\n"
    "       vorn-tables --help | --version\n";

int listMaterials()
{
    for (const vorn::physics::Material& material : vorn::physics::bundledMaterials()) {
        std::cout << vorn::tableFileName(material) << "\t" << material.facts.nistName << "\t"
                  << material.lowEnergyRule << "\n";
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string_view command = argc > 1 ? argv[1] : "";
    if ((command == "--help" || command == "-h") && argc == 2) {
        std::cout << kUsage;
        return 0;
    }
    if (command == "--version" && argc == 2) {
        std::cout << "vorn-tables " << VORN_VERSION << "\n";
        return 0;
    }
    try {
        if (command == "--out" && argc == 3) {
            const auto paths = vorn::writeBundledTables(argv[2], VORN_VERSION);
            std::cout << "wrote " << paths.size() << " tables into " << argv[2] << "\n";
            return 0;
        }
        if (command == "--list" && argc == 2) {
            return listMaterials();
        }
        if (command == "--compare" &&
            (argc == 3 || (argc == 4 && std::string_view(argv[3]) == "--detail"))) {
            if (!std::filesystem::is_directory(argv[2])) {
                std::cerr << "vorn-tables: " << argv[2] << " is not a folder\n";
                return 1;
            }
            const vorn::ComparisonReport report = vorn::compareWithPublished(argv[2]);
            std::cout << vorn::formatComparison(report, argc == 4);
            for (const std::string& refused : report.refused) {
                std::cerr << "vorn-tables: " << refused << "\n";
            }
            return report.refused.empty() ? 0 : 1;
        }
    } catch (const std::exception& error) {
        std::cerr << "vorn-tables: " << error.what() << "\n";
        return 1;
    }
    std::cerr << kUsage;
    return 2;
}
