// Choosing the data folder and listing its material table files without ever throwing.
#include "data/data_folder.h"

#include "text/utf8_text.h"

#include <dirent.h>
#include <sys/stat.h>
#include <algorithm>
#include <system_error>

namespace vorn {

namespace {

char foldAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string folded(std::string_view text)
{
    std::string result(text);
    for (char& c : result) {
        c = foldAscii(c);
    }
    return result;
}

bool endsWithFolded(std::string_view name, std::string_view extension)
{
    if (name.size() < extension.size()) {
        return false;
    }
    const std::string_view tail = name.substr(name.size() - extension.size());
    return std::equal(tail.begin(), tail.end(), extension.begin(), extension.end(),
                      [](char a, char b) { return foldAscii(a) == foldAscii(b); });
}

}  // namespace

std::vector<std::filesystem::path> dataFolderCandidates(
    const std::filesystem::path& workingDirectory, const std::filesystem::path& executableDirectory)
{
    const std::filesystem::path folder{kDataFolderName};
    return {
        workingDirectory / folder,
        executableDirectory / folder,
        (executableDirectory / ".." / "share" / "vorn" / folder).lexically_normal(),
    };
}

std::optional<std::filesystem::path> chooseDataFolder(
    const std::vector<std::filesystem::path>& candidates)
{
    for (const std::filesystem::path& candidate : candidates) {
        std::error_code error;
        if (!candidate.empty() && std::filesystem::is_directory(candidate, error)) {
            return candidate;
        }
    }
    return std::nullopt;
}

std::vector<MaterialFileEntry> listMaterialFileEntries(const std::filesystem::path& folder,
                                                       std::string_view extension)
{
    return listMaterialFileEntries(std::vector<std::filesystem::path>{folder}, extension);
}

std::vector<MaterialFileName> listMaterialFileNames(
    const std::vector<std::filesystem::path>& folders, std::string_view extension)
{
    // Each entry with its sort key, folded once: folding inside the comparison cost more than
    // reading the folder itself for a folder of thousands of files.
    struct Keyed {
        std::string key;
        MaterialFileName name;
    };
    std::vector<Keyed> keyed;
    for (std::size_t rank = 0; rank < folders.size(); ++rank) {
        // Read with readdir, not std::filesystem's iterator: that builds and parses a path for
        // every entry of the folder, which cost more than the rest of a one-lookup process.
        const std::string& folderText = folders[rank].native();
        DIR* files = folderText.empty() ? nullptr : ::opendir(folderText.c_str());
        if (files == nullptr) {
            continue;
        }
        const int folderDescriptor = ::dirfd(files);
        while (const dirent* item = ::readdir(files)) {
            const std::string_view rawName(item->d_name);
            // Hidden files are no tables of the folder: "*.ke" matches no name with a leading
            // dot, as in a shell, and the "._Water, Liquid.kem" that a Mac leaves beside every
            // file it copies would otherwise make each material's name ambiguous.
            if (!endsWithFolded(rawName, extension) || rawName.front() == '.') {
                continue;
            }
            // Follows symbolic links: a link to a file counts, a dangling link or a loop does
            // not. The entry's type comes with the listing, so only links cost a stat.
            bool regular = item->d_type == DT_REG;
            if (item->d_type == DT_LNK || item->d_type == DT_UNKNOWN) {
                struct stat status {};
                regular = ::fstatat(folderDescriptor, item->d_name, &status, 0) == 0 &&
                          S_ISREG(status.st_mode);
            }
            if (!regular) {
                continue;
            }
            std::string displayName = repairedUtf8(rawName);
            std::string key = folded(displayName);
            keyed.push_back({std::move(key), {std::string(rawName), std::move(displayName), rank}});
        }
        ::closedir(files);
    }
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.key != b.key) {
            return a.key < b.key;
        }
        return a.name.rawName != b.name.rawName ? a.name.rawName < b.name.rawName
                                                : a.name.folderIndex < b.name.folderIndex;
    });
    std::vector<MaterialFileName> names;
    names.reserve(keyed.size());
    for (Keyed& k : keyed) {
        names.push_back(std::move(k.name));
    }
    return names;
}

std::vector<MaterialFileEntry> listMaterialFileEntries(
    const std::vector<std::filesystem::path>& folders, std::string_view extension)
{
    std::vector<MaterialFileEntry> entries;
    for (MaterialFileName& name : listMaterialFileNames(folders, extension)) {
        std::filesystem::path path = folders[name.folderIndex] / name.rawName;
        entries.push_back({std::move(name.displayName), std::move(path), name.folderIndex});
    }
    return entries;
}

std::optional<std::filesystem::path> userDataFolder(const char* xdgDataHome, const char* home)
{
    // The XDG base directories: a relative XDG_DATA_HOME is to be ignored.
    std::filesystem::path base;
    if (xdgDataHome != nullptr && std::filesystem::path(xdgDataHome).is_absolute()) {
        base = xdgDataHome;
    } else if (home != nullptr && std::filesystem::path(home).is_absolute()) {
        base = std::filesystem::path(home) / ".local" / "share";
    } else {
        return std::nullopt;
    }
    return base / "vorn" / kDataFolderName;
}

}  // namespace vorn
