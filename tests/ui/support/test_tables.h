// Material table files for the window tests: made-up smooth tables written with the core writer.
#pragma once

#include "data/material_writer.h"

#include <filesystem>
#include <string>

namespace vorn::test {

// 132 rows from 0.001 to 10000 MeV (1, 1.5, 2, ... 9 per decade, 100 MeV among them) with
// smooth made-up stopping powers (MeV cm2/g) that scale multiplies: not physical values.
MaterialFileContent testMaterial(const std::string& name, double densityGPerCm3,
                                 double scale = 1.0);

// The same rows with their energies moved log-linearly onto firstMeV .. lastMeV.
MaterialFileContent testMaterialSpanning(const std::string& name, double densityGPerCm3,
                                         double firstMeV, double lastMeV);

// Writes content as folder/fileName and returns that path.
std::filesystem::path writeTestTable(const std::filesystem::path& folder,
                                     const std::string& fileName,
                                     const MaterialFileContent& content);

// Row r (1 to 132) of the energies the test tables use, as written in the file (MeV).
double testEnergy(int row);

}  // namespace vorn::test
