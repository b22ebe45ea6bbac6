// Where vorn-calc's tables come from: the material a command line names, loaded whole.
#pragma once

#include "calc/report.h"
#include "data/material_library.h"
#include "data/material_table.h"
#include "tables/material_nuclei.h"
#include "tables/material_options.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

// A loaded table with what an output states about where its numbers come from.
struct LoadedMaterial {
    MaterialTable table;
    double densityGPerCm3 = 0;
    std::string fileName;                    // empty for a table computed on the spot
    std::string sha256;                      // of the file's bytes; empty for a computed table
    std::string source;                      // line 1 of the file: where its numbers come from
    std::optional<DataFolder> folder;        // the folder it was found in, where one
    std::optional<ComputedOrigin> computed;  // set for a table computed on the spot
    // Known from the composition of a computed table; otherwise see materialNuclei().
    std::optional<MaterialNuclei> nuclei;
    // From computing it (mass fractions normalised), or a namesake in a later folder that the
    // one found hides.
    std::vector<std::string> warnings;
};

// Where the materials are looked for: every --data DIR, the user's folder, then the first
// existing candidate folder (materialSearchPath).
struct MaterialSource {
    std::optional<std::filesystem::path> dataFolder;  // the last --data
    std::vector<std::filesystem::path> dataFolders;   // every --data, in order
    std::optional<std::filesystem::path> userFolder;
    std::vector<std::filesystem::path> candidates;  // where the bundled folder is looked for
};

// The search path of source (data/material_library.h).
MaterialSearchPath searchPathOf(const MaterialSource& source);

// The folder that "materials" lists: the last --data, else the data folder; throws InputError
// when --data is not a folder or no candidate exists.
std::filesystem::path dataFolderOf(const MaterialSource& source);

// The material that query names (MaterialLibrary::find), loaded from one read of its file.
// This is the one place that turns a command line's material into a table. Throws
// MaterialLookupError, or InputError (MaterialFileError) naming the file and line of a file it
// cannot use.
LoadedMaterial resolveMaterial(const MaterialSource& source, std::string_view query);

// The material of --element, --formula or --mass-fractions, its table computed in memory.
// Throws MaterialOptionError for a composition, density or I that cannot make a material.
LoadedMaterial resolveMaterial(const CompositionOptions& options);

// The file at path, loaded: its table, density, name, SHA-256 and line 1.
LoadedMaterial loadMaterialFile(const std::filesystem::path& path);

}  // namespace vorn
