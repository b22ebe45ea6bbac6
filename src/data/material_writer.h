// Writing material table files: the format the reader takes, with CR LF line ends.
#pragma once

#include "data/atomic_file.h"

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace vorn {

// Everything a material table file holds. Rows are written in order, normally 132 of them.
struct MaterialFileContent {
    std::string description;                // line 1
    std::string name;                       // line 2
    double densityGPerCm3 = 0;              // line 3, in the plain number text (no digit lost)
    std::array<std::string, 3> headings{};  // lines 4 to 6
    // energy MeV; electronic, nuclear, total stopping MeV cm2/g; CSDA, projected range g/cm2;
    // a seventh number (the detour factor in the bundled tables)
    std::vector<std::array<double, 7>> rows;
};

// The file's text: each row as seven numbers in the "d.dddE+dd" form, one space apart.
std::string materialFileText(const MaterialFileContent& content);

// Writes the text whole or not at all (writeFileWhole): replacing a file at path or, with
// ExistingFile::Keep, leaving it and returning false. Throws FileWriteError (a
// std::runtime_error) with the system's reason when the file cannot be written; what was at path
// stays then.
bool writeMaterialFile(const std::filesystem::path& path, const MaterialFileContent& content,
                       ExistingFile existing = ExistingFile::Replace);

}  // namespace vorn
