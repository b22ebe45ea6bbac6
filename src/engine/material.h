// The materials of the engine's queries: what a user names (a material of the data folders, or
// a composition) and the loaded table with everything an output states about it.
#pragma once

#include "calc/path_length.h"
#include "calc/report.h"
#include "data/material_library.h"
#include "data/material_table.h"
#include "physics/projectile.h"
#include "tables/material_nuclei.h"
#include "tables/material_options.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

// A material as a user names it: a material of the search path by what a user types
// (MaterialLibrary::find), or one computed from its composition; a named material may take
// another density than its table's.
struct MaterialRef {
    std::string name;                               // empty for a composition
    std::optional<CompositionOptions> composition;  // --element, --formula, --mass-fractions
    std::optional<double> densityGPerCm3;           // of a named material: replaces its table's
    // The particle the table is for. For an ion a table of the data folders made for it is
    // taken as it is; else the ion's table is computed from the material's composition, as
    // `vorn-tables --ion` computes it.
    physics::Projectile projectile = physics::proton();

    // The material as the user wrote it, for messages and to load each material once.
    std::string text() const;
};

// A loaded table with what an output states about where its numbers come from.
struct Material {
    MaterialTable table;
    double densityGPerCm3 = 0;                  // the density lengths are converted with
    std::optional<double> tableDensityGPerCm3;  // the table's own, where another was given
    std::string fileName;                       // empty for a table computed on the spot
    std::string sha256;                         // of the file's bytes; empty for a computed table
    std::string source;                         // line 1 of the file: where its numbers come from
    std::optional<DataFolder> folder;           // the folder of the search path it was found in
    std::optional<ComputedOrigin> computed;     // set for a table computed on the spot
    // Z/A and A of a table computed on the spot; for a file see knownNuclei (queries.h).
    std::optional<MaterialNuclei> nuclei;
    // From computing it (mass fractions normalised), or a namesake in a later folder that the
    // one found hides.
    std::vector<std::string> warnings;
    // The range columns checked and made into a path-length table once, for a table that is
    // asked again and again (the main window's, at every Enter); empty, each query that needs
    // ranges checks and builds its own.
    std::shared_ptr<const PathLengthTable> ranges;
    // The particle of the table (MaterialTable::projectile, with its mass): an ion's energies
    // are per nucleon.
    physics::Projectile projectile = physics::proton();

    std::string name() const { return table.materialName(); }
    // The file's name, or the material's name where there is no file, for messages.
    std::string label() const { return fileName.empty() ? name() : fileName; }
    Provenance provenance() const;
};

// Where the materials are looked for: every --data folder given, in order, then the user's
// folder, then the first existing candidate folder (data/material_library.h).
struct MaterialSearch {
    std::vector<std::filesystem::path> dataFolders;  // --data, repeatable
    std::optional<std::filesystem::path> userFolder;
    std::vector<std::filesystem::path> candidates;  // where the bundled folder is looked for
    // Whether a file's SHA-256 is computed: an output that does not show it need not pay.
    bool withSha256 = true;
};

// The library over search. Throws InputError for a --data folder that is not a folder, a
// folder that cannot be listed, or no data folder at all (and no --data).
MaterialLibrary libraryOf(const MaterialSearch& search);

// What is wrong with a folder of the search path whose files cannot be listed ("the user's
// folder /x: the folder cannot be listed (Not a directory)"), or nothing; a user's or the
// bundled folder that does not exist is no fault. folderListingProblems: of every folder.
std::optional<std::string> folderListingProblem(const DataFolder& folder);
std::vector<std::string> folderListingProblems(const MaterialSearchPath& searchPath);

// The material ref names, loaded: the one place that turns what a user names into a table.
// Throws Error: data for an unknown or ambiguous name, a file that cannot be used (naming the
// file and line), or a composition that makes no material; input/output for a file that cannot
// be read.
Material resolveMaterial(const MaterialRef& ref, const MaterialSearch& search);

// The projectile of a table as its line 1 names it, with its mass: proton() for a table that
// names none.
physics::Projectile projectileOf(const MaterialTable& table);
// The projectile as a table names it (MaterialLibrary::find takes it).
TableProjectile tableProjectileOf(const physics::Projectile& projectile);

// "projectile: 12C (z 6, A 12, nucleus 11.996709 u); energies per nucleon E/A in MeV/u (u = one
// nucleon of the mass number A) and total E = 12 E/A in MeV": what every output of an ion's
// query says of it; nothing for the proton.
std::optional<std::string> projectileNote(const physics::Projectile& projectile);

// The file at path, loaded: its table, density, name, SHA-256 and line 1.
Material loadMaterialFile(const std::filesystem::path& path);

// Whether the table (as its line 1 names its projectile) is one for projectile: the same
// charge and mass number. A table that names none is a proton table.
bool isTableFor(const MaterialTable& table, const physics::Projectile& projectile);

// Refuses (MaterialFileError at line 1, naming fileName, the table's projectile and the one
// asked for) a table made for another projectile than projectile: its stopping powers are
// another particle's, and an ion's energies are per nucleon. Both the queries and the windows
// call it before they compute with a table of a file.
void requireProjectile(const MaterialTable& table, const physics::Projectile& projectile,
                       const std::string& fileName);

// requireProjectile(table, physics::proton(), fileName).
void requireProtonTable(const MaterialTable& table, const std::string& fileName);

// A table already loaded (a window's copy), with the provenance of the file it came from.
Material materialOfTable(const MaterialTable& table, const Provenance& provenance);

// Checks both range columns of material and keeps its path-length table (Material::ranges);
// throws as a range query would where a column cannot be used, leaving material as it was.
void prepareRanges(Material& material);

}  // namespace vorn
