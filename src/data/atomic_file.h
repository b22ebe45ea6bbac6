// Writing a file whole or not at all: every file Vorn writes (tables, CSV, images) goes through
// here.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vorn {

// What to do where a file of the name is already there (or a symbolic link, a folder, ...).
enum class ExistingFile { Replace, Keep };

// A file that was not written, with the system's reason ("No space left on device"). What was at
// the path before is still there, unchanged.
class FileWriteError : public std::runtime_error {
public:
    FileWriteError(std::filesystem::path path, int errorNumber);
    const std::filesystem::path& path() const { return m_path; }
    // errno of the step that failed.
    int errorNumber() const { return m_errorNumber; }
    // The system's words for it, without the path.
    std::string reason() const;

private:
    std::filesystem::path m_path;
    int m_errorNumber;
};

// Names of the temporary files the writer may leave after being killed: hidden (a leading dot),
// never ending in a material table's extension. Where the file system has anonymous temporary
// files there are none.
inline constexpr std::string_view kTemporaryFilePrefix = ".vorn-write-";

// Writes bytes to path whole or not at all. The bytes go into a temporary file in path's folder
// that no one else can name beforehand (an anonymous file where the file system has them, else a
// random name created exclusively, never through a symbolic link); every write is checked, the
// data is synced to the disc, and only then the file takes path's place in one step and the
// folder is synced. Replace puts the new file in place of what is there (a symbolic link at path
// is replaced, never followed) and keeps the old file's permissions; Keep leaves anything at
// path as it is and returns false, the check and the write being one step. After a write,
// temporary files that killed writers left in the folder more than an hour ago are removed
// (these names, and the earlier table writer's "Zinc.ke.part-1234"). Throws FileWriteError when
// the file cannot be written; where only the final sync of the folder failed, the new file is
// in place but may not yet be on the disc.
bool writeFileWhole(const std::filesystem::path& path, std::string_view bytes,
                    ExistingFile existing = ExistingFile::Replace);

}  // namespace vorn
