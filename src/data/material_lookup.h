// Finding a material in the data folder by what a user types: a file name or a material name.
#pragma once

#include "data/material_library.h"

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

// One material file of the data folder.
struct MaterialCandidate {
    std::string fileName;  // as listed, extension included
    std::string name;      // line 2; empty when the header was not (or could not be) read
    std::filesystem::path path;
};

// The candidate that query means, letter case ignored (ASCII): an exact file name, with or
// without its extension, wins over an exact material name, which wins over a unique beginning
// of either. Two exact matches at the same level, several beginnings, or none are refused.
std::size_t matchMaterial(const std::vector<MaterialCandidate>& candidates, std::string_view query);

// The files of folder (element and compound tables) as candidates, without their names.
std::vector<MaterialCandidate> materialCandidates(const std::filesystem::path& folder);
// Fills in the names of the candidates whose headers can be read.
void readCandidateNames(std::vector<MaterialCandidate>& candidates);

// The path of the material query means in folder. Reads the files' headers only when query is
// not a file name; a file whose header cannot be read can still be named by its file name.
std::filesystem::path findMaterialFile(const std::filesystem::path& folder, std::string_view query);

}  // namespace vorn
