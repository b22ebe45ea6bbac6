// The bundled material table files: their names, their content, and writing them all.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "data/material_writer.h"
#include "physics/material.h"
#include "physics/physics_model.h"

namespace vorn {

// The material's file name: its name with / \ : * ? " < > | and control characters replaced
// by '-', then ".ke" for an element material or ".kem" for a compound or mixture.
std::string tableFileName(const physics::Material& material);
// An ion's table names the ion after the material ("Water, Liquid - 12C.kem"); the proton's is
// the material's alone.
std::string tableFileName(const physics::Material& material, const physics::Projectile& projectile);

// The start of line 1 of an ion's table: the projectile, the energy convention (MeV/u, u one
// nucleon of the mass number A) and the method of each energy band; empty for the proton, whose
// tables say nothing of it.
std::string projectileDescription(const physics::Material& material,
                                  const physics::PhysicsModel& model);

// Where the material's I came from, as line 1 says it.
std::string excitationSourceText(physics::ExcitationSource source);

// Line 1 of the material's file. A material that the model's data set revises (ICRU 90 water,
// air, graphite) names the report and the I and densities it takes. A published material's says
// that Vorn computed it with the methods of the model's data set's report and that it is not NIST's
// table; any other's also gives the composition, Z/A, the phase, the I used and where it came from,
// and the density-effect method.
std::string tableDescription(const physics::Material& material, const physics::PhysicsModel& model,
                             const std::string& version);

// Everything the material's file holds, computed by our physics with the model; version is
// Vorn's.
MaterialFileContent tableFileContent(const physics::Material& material,
                                     const physics::PhysicsModel& model,
                                     const std::string& version);

// Whether a file that begins with start (its first lines at least) is the bundled table ours as
// some version of Vorn wrote it, so that writing ours over it regenerates it. Line 1 of a
// published material's or an ICRU 90 material's table ("Computed by Vorn 0.1.0 with the methods
// of ...", after an ion's "Projectile ...") marks it alone: no options make it. A table from a
// composition ("Computed by Vorn 0.1.0 from Li (Z/A ...") may be a user's own material of the
// name, so the rest of its line 1, its name and its density must be ours as well.
bool isBundledTableText(std::string_view start, const MaterialFileContent& ours);

// A file where writeBundledTables would put a table that is not a bundled table Vorn wrote, and
// why ("not a table Vorn wrote", "a symbolic link", "cannot be read: Permission denied").
struct FileInTheWay {
    std::filesystem::path path;
    std::string reason;
};

// Thrown by writeBundledTables before it writes anything when files are in the way; what() names
// the first few and the count and says that --force replaces them.
class FilesInTheWayError : public std::runtime_error {
public:
    FilesInTheWayError(const std::filesystem::path& folder, std::vector<FileInTheWay> files);
    const std::vector<FileInTheWay>& files() const { return m_files; }

private:
    std::vector<FileInTheWay> m_files;
};

// What writeBundledTables does with a file of a table's name that is not a bundled table Vorn
// wrote: refuse to write anything, or replace it with the rest.
enum class OtherFiles { Refuse, Replace };

// Writes the files of all bundled materials of the model's data set into folder (created if
// missing), and beside them those of the materials ICRU 90 revises (water, air, graphite) where
// the data set does not hold them already; returns their paths in the order of --list. Bundled
// tables already there are replaced (the folder regenerated); with OtherFiles::Refuse any other
// file of those names throws FilesInTheWayError before a file is written. Throws
// std::runtime_error when a file cannot be written, saying how many were written and the system's
// reason ("wrote 5 of 142 tables into out; stopped at Zinc.ke: No space left on device"); the files
// written before stay whole.
std::vector<std::filesystem::path> writeBundledTables(const std::filesystem::path& folder,
                                                      const physics::PhysicsModel& model,
                                                      const std::string& version,
                                                      OtherFiles others = OtherFiles::Refuse);

}  // namespace vorn
