// The material library: the search path, the lookup of a typed name, namesakes across folders,
// and the one read of a table file.
#include "data/material_library.h"

#include "data/material_names.h"
#include "data/sha256.h"
#include "text/utf8_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <system_error>
#include <utility>

namespace vorn {

namespace {

char foldAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalFolded(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return foldAscii(x) == foldAscii(y); });
}

bool endsWithFolded(std::string_view text, std::string_view tail)
{
    return text.size() >= tail.size() && equalFolded(text.substr(text.size() - tail.size()), tail);
}

std::string_view trimmed(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::string_view stem(std::string_view fileName)
{
    const std::size_t dot = fileName.rfind('.');
    return dot == std::string_view::npos || dot == 0 ? fileName : fileName.substr(0, dot);
}

bool isRegularFile(const std::filesystem::path& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

// Why the entry at path, which is there but is not a regular file nor a link to one, cannot be
// read as a table; nothing when there is no entry or it is a usable file.
std::optional<std::string> unusableEntryProblem(const std::filesystem::path& path)
{
    struct stat entry {};
    if (::lstat(path.c_str(), &entry) != 0) {
        return std::nullopt;
    }
    struct stat target {};
    if (::stat(path.c_str(), &target) != 0) {
        // A link to a file that is gone, or a loop of links.
        return "the file cannot be opened (" + std::generic_category().message(errno) + ")";
    }
    if (S_ISREG(target.st_mode)) {
        return std::nullopt;
    }
    if (S_ISDIR(target.st_mode)) {
        return std::string("this is a folder, not a material table file");
    }
    return std::string("this is a device, a pipe or a socket, not a material table file");
}

bool sameFolder(const std::filesystem::path& a, const std::filesystem::path& b)
{
    if (a.lexically_normal() == b.lexically_normal()) {
        return true;
    }
    std::error_code error;
    return std::filesystem::equivalent(a, b, error) && !error;
}

// A folder named on a command line that is not one is a mistyped name, not an empty folder.
void requireGivenFolder(const DataFolder& folder)
{
    std::error_code error;
    if (folder.role == FolderRole::Given && !std::filesystem::is_directory(folder.path, error)) {
        // A file given for a folder is said to be one: "no such folder" would send the user
        // looking for a typing slip.
        std::error_code kind;
        const bool exists = std::filesystem::exists(folder.path, kind);
        throw InputError(repairedUtf8(folder.path.string()), 0,
                         exists ? "not a folder" : "no such folder");
    }
}

std::string systemMessage(int error)
{
    return std::generic_category().message(error);
}

std::string fileLabel(const std::filesystem::path& path)
{
    return repairedUtf8(path.filename().string());
}

std::string readWholeFile(const std::filesystem::path& path)
{
    const std::string label = fileLabel(path);
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        throw MaterialFileError(label, 0,
                                "the file cannot be opened (" + systemMessage(errno) + ")");
    }
    const auto tooLarge = [&] {
        ::close(descriptor);
        return MaterialFileError(label, 0,
                                 "the file is larger than " +
                                     std::to_string(kMaxMaterialFileBytes >> 20) +
                                     " MiB; a material table file is about 20 kB");
    };
    struct stat status {};
    if (::fstat(descriptor, &status) == 0) {
        if (S_ISDIR(status.st_mode)) {
            ::close(descriptor);
            throw MaterialFileError(label, 0, "this is a folder, not a material table file");
        }
        // A size known beforehand is checked before anything is read.
        if (S_ISREG(status.st_mode) &&
            static_cast<unsigned long long>(status.st_size) > kMaxMaterialFileBytes) {
            throw tooLarge();
        }
    }
    std::string bytes;
    if (S_ISREG(status.st_mode) && status.st_size > 0) {
        bytes.reserve(static_cast<std::size_t>(status.st_size));
    }
    char block[65536];
    int error = 0;
    for (;;) {
        const ssize_t count = ::read(descriptor, block, sizeof block);
        if (count > 0) {
            bytes.append(block, static_cast<std::size_t>(count));
            if (bytes.size() > kMaxMaterialFileBytes) {
                throw tooLarge();
            }
            continue;
        }
        if (count < 0 && errno == EINTR) {
            continue;
        }
        error = count < 0 ? errno : 0;
        break;
    }
    ::close(descriptor);
    if (error == EISDIR) {
        throw MaterialFileError(label, 0, "this is a folder, not a material table file");
    }
    if (error != 0) {
        throw MaterialFileError(label, 0, "the file cannot be read (" + systemMessage(error) + ")");
    }
    return bytes;
}

// One file of the folders being searched, with the keys the rules compare.
struct Candidate {
    LibraryFile file;  // its path is made on first need (candidatePath)
    const std::filesystem::path* folderPath = nullptr;
    std::string rawName;  // the folder entry's bytes
    std::string fileKey;  // the whole file name
    std::string stemKey;  // without the extension
    bool headerRead = false;
    std::string name;  // line 2; empty until read or where unreadable
    std::string nameKey;
    TableProjectile projectile;  // line 1's; the proton until read or where unreadable
};

// The name a candidate goes by: line 2, or the file name's stem where that cannot be read.
std::string_view shownName(const Candidate& c)
{
    return c.name.empty() ? stem(c.file.fileName) : std::string_view(c.name);
}

std::string_view nameKeyOf(const Candidate& c)
{
    return c.nameKey.empty() ? std::string_view(c.stemKey) : std::string_view(c.nameKey);
}

const std::filesystem::path& candidatePath(Candidate& c)
{
    if (c.file.path.empty()) {
        c.file.path = *c.folderPath / c.rawName;
    }
    return c.file.path;
}

void readHeader(Candidate& c)
{
    if (c.headerRead) {
        return;
    }
    c.headerRead = true;
    try {
        MaterialHeader header = readMaterialHeader(candidatePath(c));
        c.name = std::move(header.name);
        c.nameKey = materialNameKey(c.name);
        c.projectile = std::move(header.projectile);
    } catch (const MaterialFileError&) {
        // Still found by its file name, so that loading it can say what is wrong.
        c.name.clear();
        c.nameKey.clear();
    }
}

std::string describe(const Candidate& c)
{
    std::string text = c.name.empty() ? c.file.fileName : c.name + " (" + c.file.fileName + ")";
    if (c.file.role != FolderRole::Bundled) {
        text += " in the " + std::string(folderRoleName(c.file.role)) + " folder";
    }
    return text;
}

std::vector<Candidate> candidatesOf(const MaterialSearchPath& searchPath,
                                    const std::vector<std::size_t>& folderIndices)
{
    std::vector<std::filesystem::path> folders;
    for (const std::size_t index : folderIndices) {
        folders.push_back(searchPath.folders[index].path);
    }
    std::vector<Candidate> candidates;
    for (const std::string_view extension : {kElementExtension, kCompoundExtension}) {
        for (MaterialFileName& entry : listMaterialFileNames(folders, extension)) {
            const std::size_t folder = folderIndices[entry.folderIndex];
            Candidate c;
            c.file = {
                std::move(entry.displayName), {}, folder, searchPath.folders[folder].role, {}};
            c.folderPath = &searchPath.folders[folder].path;
            c.rawName = std::move(entry.rawName);
            c.fileKey = materialNameKey(c.file.fileName);
            c.stemKey = materialNameKey(stem(c.file.fileName));
            candidates.push_back(std::move(c));
        }
    }
    return candidates;
}

// The matches of one rule with namesakes in later folders dropped: of the candidates sharing a
// key, those of the earliest folder stay.
std::vector<std::size_t> withoutShadowed(const std::vector<Candidate>& candidates,
                                         std::vector<std::size_t> matches,
                                         std::string_view (*key)(const Candidate&))
{
    std::map<std::string, std::size_t, std::less<>> firstFolder;
    for (const std::size_t i : matches) {
        const std::string k(key(candidates[i]));
        const auto [at, inserted] = firstFolder.emplace(k, candidates[i].file.folder);
        if (!inserted) {
            at->second = std::min(at->second, candidates[i].file.folder);
        }
    }
    std::vector<std::size_t> kept;
    for (const std::size_t i : matches) {
        if (firstFolder.find(key(candidates[i]))->second == candidates[i].file.folder) {
            kept.push_back(i);
        }
    }
    return kept;
}

std::string_view fileKeyOf(const Candidate& c)
{
    return c.stemKey;
}

std::string listed(const std::vector<Candidate>& candidates, const std::vector<std::size_t>& which)
{
    std::string text;
    const std::size_t shown = std::min(which.size(), kMaxListedCandidates);
    for (std::size_t k = 0; k < shown; ++k) {
        text += "\n  " + describe(candidates[which[k]]);
    }
    if (which.size() > shown) {
        text += "\n  ... and " + std::to_string(which.size() - shown) + " more";
    }
    return text;
}

// Optimal string alignment distance (edits, a swap of neighbours counting as one), or more
// than limit where it is more: a folder of many thousand tables is compared with each name.
std::size_t editDistance(std::string_view a, std::string_view b, std::size_t limit)
{
    const std::size_t n = a.size();
    const std::size_t m = b.size();
    if ((n > m ? n - m : m - n) > limit) {
        return limit + 1;
    }
    // Three rows of the table: two back for the swap, one back, and the one being filled.
    std::vector<std::size_t> before(m + 1), previous(m + 1), row(m + 1);
    for (std::size_t j = 0; j <= m; ++j) {
        previous[j] = j;
    }
    for (std::size_t i = 1; i <= n; ++i) {
        row[0] = i;
        std::size_t smallest = row[0];
        for (std::size_t j = 1; j <= m; ++j) {
            const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            row[j] = std::min({previous[j] + 1, row[j - 1] + 1, previous[j - 1] + cost});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                row[j] = std::min(row[j], before[j - 2] + 1);
            }
            smallest = std::min(smallest, row[j]);
        }
        if (smallest > limit) {
            return limit + 1;
        }
        std::swap(before, previous);
        std::swap(previous, row);
    }
    return previous[m];
}

// The keys a candidate answers to beyond its name: its parentheses' names.
std::vector<std::string> parenthesisKeys(const Candidate& c)
{
    std::vector<std::string> keys;
    for (const std::string& other : parenthesizedNames(shownName(c))) {
        keys.push_back(materialNameKey(other));
    }
    return keys;
}

bool startsWith(std::string_view text, std::string_view start)
{
    return text.size() >= start.size() && text.substr(0, start.size()) == start;
}

// The name keys of a bundled folder's tables, file names' and line 2's. The windows ask on every
// refresh of a list; the folder's files are read again only when the folder changed.
std::shared_ptr<const std::set<std::string, std::less<>>> bundledNameKeys(
    const std::filesystem::path& folder)
{
    struct Cached {
        std::filesystem::path folder;
        std::filesystem::file_time_type modified;
        std::shared_ptr<const std::set<std::string, std::less<>>> keys;
    };
    static std::mutex mutex;
    static Cached cached;
    std::error_code error;
    const std::filesystem::file_time_type modified =
        std::filesystem::last_write_time(folder, error);
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (!error && cached.keys && cached.folder == folder && cached.modified == modified) {
            return cached.keys;
        }
    }
    auto keys = std::make_shared<std::set<std::string, std::less<>>>();
    for (const std::string_view ext : {kElementExtension, kCompoundExtension}) {
        for (const MaterialFileEntry& entry : listMaterialFileEntries(folder, ext)) {
            keys->insert(materialNameKey(stem(entry.displayName)));
            try {
                keys->insert(materialNameKey(readMaterialHeader(entry.path).name));
            } catch (const MaterialFileError&) {
                // known by its file name only
            }
        }
    }
    if (!error) {
        const std::lock_guard<std::mutex> lock(mutex);
        cached = {folder, modified, keys};
    }
    return keys;
}

class Lookup {
public:
    Lookup(const MaterialSearchPath& searchPath, std::string query,
           const TableProjectile* projectile = nullptr)
        : m_searchPath(searchPath), m_query(std::move(query))
    {
        if (projectile != nullptr) {
            m_projectile = *projectile;
        }
    }

    MaterialMatch run()
    {
        std::string_view text = trimmed(m_query);
        for (std::size_t i = 0; i < m_searchPath.folders.size(); ++i) {
            m_folders.push_back(i);
        }
        restrictToQualifiedRole(text);
        m_text = std::string(text);
        if (m_text.empty()) {
            throw MaterialLookupError("no material name is given");
        }
        if (auto byPath = fileByPath()) {
            return *byPath;
        }
        checkGivenFolders();
        if (auto exact = exactFileName()) {
            return earlierFolderFirst(std::move(*exact));
        }
        return earlierFolderFirst(byRules());
    }

private:
    void restrictToQualifiedRole(std::string_view& text)
    {
        const std::size_t colon = text.find(':');
        if (colon == std::string_view::npos) {
            return;
        }
        const std::string_view word = trimmed(text.substr(0, colon));
        for (const FolderRole role : {FolderRole::Given, FolderRole::User, FolderRole::Bundled}) {
            if (equalFolded(word, folderRoleName(role))) {
                std::vector<std::size_t> kept;
                for (const std::size_t i : m_folders) {
                    if (m_searchPath.folders[i].role == role) {
                        kept.push_back(i);
                    }
                }
                m_folders = std::move(kept);
                m_qualifier = std::string(folderRoleName(role));
                text = trimmed(text.substr(colon + 1));
                return;
            }
        }
    }

    std::optional<MaterialMatch> fileByPath() const
    {
        if (m_text.find('/') == std::string::npos) {
            return std::nullopt;
        }
        const std::filesystem::path path(m_text);
        if (!isRegularFile(path)) {
            // A path that leads to something other than a table is the user's mistake to be
            // told, not a name to look for ("no material is called 'tables/water.kem'").
            if (const std::optional<std::string> problem = unusableEntryProblem(path)) {
                throw MaterialFileError(fileLabel(path), 0, *problem);
            }
            return std::nullopt;
        }
        MaterialMatch match;
        match.path = path;
        match.fileName = fileLabel(path);
        // A path into a folder of the search path still says which folder it is.
        std::error_code error;
        for (const DataFolder& folder : m_searchPath.folders) {
            if (std::filesystem::equivalent(folder.path, path.parent_path(), error)) {
                match.folder = folder;
                break;
            }
        }
        return match;
    }

    void checkGivenFolders() const
    {
        for (const std::size_t i : m_folders) {
            requireGivenFolder(m_searchPath.folders[i]);
        }
    }

    // The file names the query would be as typed, tried in each folder without listing it: the
    // common case of a program that is handed a file name costs a few stats.
    std::optional<MaterialMatch> exactFileName()
    {
        if (m_text.find('/') != std::string::npos || m_text == "." || m_text == "..") {
            return std::nullopt;
        }
        std::vector<std::string> names;
        if (endsWithFolded(m_text, kElementExtension) ||
            endsWithFolded(m_text, kCompoundExtension)) {
            names.push_back(m_text);
        } else {
            names.push_back(m_text + std::string(kElementExtension));
            names.push_back(m_text + std::string(kCompoundExtension));
        }
        for (std::size_t k = 0; k < m_folders.size(); ++k) {
            const DataFolder& folder = m_searchPath.folders[m_folders[k]];
            std::vector<std::string> found;
            for (const std::string& name : names) {
                if (isRegularFile(folder.path / name)) {
                    found.push_back(name);
                } else if (!m_unusable) {
                    if (std::optional<std::string> problem =
                            unusableEntryProblem(folder.path / name)) {
                        m_unusable = MaterialFileError(repairedUtf8(name), 0, std::move(*problem));
                    }
                }
            }
            if (found.size() > 1) {
                return std::nullopt;  // Water.ke and Water.kem: the rules say which is meant
            }
            if (found.size() == 1) {
                MaterialMatch match;
                match.path = folder.path / found.front();
                match.fileName = repairedUtf8(found.front());
                match.folder = folder;
                for (std::size_t later = k + 1; later < m_folders.size(); ++later) {
                    const DataFolder& other = m_searchPath.folders[m_folders[later]];
                    if (isRegularFile(other.path / found.front())) {
                        match.shadows.push_back(other);
                    }
                }
                return match;
            }
        }
        return std::nullopt;
    }

    MaterialMatch byRules()
    {
        if (!m_folders.empty()) {
            m_candidates = candidatesOf(m_searchPath, m_folders);
        }
        const std::string key = materialNameKey(m_text);
        if (key.empty()) {
            throw MaterialLookupError("'" + m_text + "' names no material");
        }
        // File names: with the extension first (Water.kem beats a Water.ke for "water.kem").
        if (auto m =
                decide(matching([&](const Candidate& c) { return c.fileKey == key; }), fileKeyOf)) {
            return *m;
        }
        if (auto m =
                decide(matching([&](const Candidate& c) { return c.stemKey == key; }), fileKeyOf)) {
            return *m;
        }
        for (Candidate& c : m_candidates) {
            readHeader(c);
        }
        if (auto m = decide(matching([&](const Candidate& c) {
                                return !c.nameKey.empty() && c.nameKey == key;
                            }),
                            nameKeyOf)) {
            return *m;
        }
        std::set<std::string, std::less<>> synonymKeys;
        for (const MaterialSynonym& synonym : materialSynonyms()) {
            if (materialNameKey(synonym.typed) == key) {
                synonymKeys.insert(materialNameKey(synonym.materialName));
            }
        }
        if (auto m = decide(matching([&](const Candidate& c) {
                                if (synonymKeys.count(nameKeyOf(c)) > 0) {
                                    return true;
                                }
                                const std::vector<std::string> others = parenthesisKeys(c);
                                return std::find(others.begin(), others.end(), key) != others.end();
                            }),
                            nameKeyOf)) {
            return *m;
        }
        if (auto m = decide(matching([&](const Candidate& c) {
                                return startsWith(nameKeyOf(c), key) || startsWith(c.stemKey, key);
                            }),
                            nameKeyOf)) {
            return *m;
        }
        const std::vector<std::string> words = materialNameWords(m_text);
        if (auto m = decide(
                matching([&](const Candidate& c) {
                    const std::vector<std::string> own = materialNameWords(shownName(c));
                    return std::all_of(words.begin(), words.end(), [&](const std::string& w) {
                        return std::find(own.begin(), own.end(), w) != own.end();
                    });
                }),
                nameKeyOf)) {
            return *m;
        }
        refuseUnknown(key);
    }

    // A table of an earlier folder that has the very name typed, as its file name or its
    // material's, comes before the match of a later folder: a table called "Aluminum" in a folder
    // given with --data or in the user's folder is the one "aluminum" means, whatever its file
    // is called, and the later folder's is named as hidden by it. Tables for another projectile
    // than the one asked do not count. Costs a listing and header reads of the earlier folders
    // only where the match is not in the first folder searched.
    MaterialMatch earlierFolderFirst(MaterialMatch match)
    {
        if (!match.folder) {
            return match;
        }
        std::size_t hitFolder = 0;
        while (hitFolder < m_searchPath.folders.size() &&
               m_searchPath.folders[hitFolder] != *match.folder) {
            ++hitFolder;
        }
        std::vector<std::size_t> earlier;
        for (const std::size_t i : m_folders) {
            if (i < hitFolder) {
                earlier.push_back(i);
            }
        }
        if (earlier.empty()) {
            return match;
        }
        if (m_candidates.empty()) {
            m_candidates = candidatesOf(m_searchPath, earlier);
        }
        const std::string key = materialNameKey(m_text);
        const TableProjectile asked = m_projectile.value_or(TableProjectile{});
        // Folder by folder, and in a folder the rules' order: its file names, then its names.
        std::optional<MaterialMatch> earlierMatch;
        for (std::size_t k = 0; k < earlier.size() && !earlierMatch; ++k) {
            std::vector<std::size_t> byFile;
            std::vector<std::size_t> byName;
            for (std::size_t i = 0; i < m_candidates.size(); ++i) {
                Candidate& c = m_candidates[i];
                if (c.file.folder != earlier[k]) {
                    continue;
                }
                readHeader(c);
                if (c.projectile.chargeNumber != asked.chargeNumber ||
                    c.projectile.massNumber != asked.massNumber) {
                    continue;
                }
                if (c.stemKey == key) {
                    byFile.push_back(i);
                } else if (!c.nameKey.empty() && c.nameKey == key) {
                    byName.push_back(i);
                }
            }
            earlierMatch = !byFile.empty() ? decide(byFile, fileKeyOf) : decide(byName, nameKeyOf);
        }
        if (!earlierMatch) {
            return match;
        }
        match.shadows.insert(match.shadows.begin(), *match.folder);
        for (const DataFolder& folder : match.shadows) {
            if (std::find(earlierMatch->shadows.begin(), earlierMatch->shadows.end(), folder) ==
                earlierMatch->shadows.end()) {
                earlierMatch->shadows.push_back(folder);
            }
        }
        return *earlierMatch;
    }

    template <typename Predicate>
    std::vector<std::size_t> matching(Predicate predicate) const
    {
        std::vector<std::size_t> matches;
        for (std::size_t i = 0; i < m_candidates.size(); ++i) {
            if (predicate(m_candidates[i])) {
                matches.push_back(i);
            }
        }
        return matches;
    }

    // The one match of a rule, a refusal for several, nothing for none.
    // Of several matches, the tables for the projectile asked for, else the proton's (an ion's
    // table is computed from the material of a proton's), else all: an ion's table and the
    // proton's of one material share its name, in one folder or in two.
    std::vector<std::size_t> forProjectile(const std::vector<std::size_t>& matches)
    {
        if (!m_projectile || matches.size() < 2) {
            return matches;
        }
        std::vector<std::size_t> own;
        std::vector<std::size_t> protons;
        for (const std::size_t i : matches) {
            readHeader(m_candidates[i]);
            const TableProjectile& p = m_candidates[i].projectile;
            if (p.chargeNumber == m_projectile->chargeNumber &&
                p.massNumber == m_projectile->massNumber) {
                own.push_back(i);
            } else if (p.chargeNumber == 1 && p.massNumber == 1) {
                protons.push_back(i);
            }
        }
        return !own.empty() ? own : (!protons.empty() ? protons : matches);
    }

    std::optional<MaterialMatch> decide(const std::vector<std::size_t>& allMatches,
                                        std::string_view (*key)(const Candidate&))
    {
        if (allMatches.empty()) {
            return std::nullopt;
        }
        const std::vector<std::size_t> matches = forProjectile(allMatches);
        const std::vector<std::size_t> kept = withoutShadowed(m_candidates, matches, key);
        if (kept.size() > 1) {
            for (const std::size_t i : kept) {
                readHeader(m_candidates[i]);
            }
            throw MaterialLookupError("the material '" + queryText() +
                                      "' is ambiguous; it could be:" + listed(m_candidates, kept));
        }
        Candidate& chosen = m_candidates[kept.front()];
        MaterialMatch match;
        match.path = candidatePath(chosen);
        match.fileName = chosen.file.fileName;
        match.folder = m_searchPath.folders[chosen.file.folder];
        for (const std::size_t i : matches) {
            const Candidate& other = m_candidates[i];
            if (other.file.folder != chosen.file.folder && key(other) == key(chosen)) {
                match.shadows.push_back(m_searchPath.folders[other.file.folder]);
            }
        }
        return match;
    }

    [[noreturn]] void refuseUnknown(const std::string& key)
    {
        // The file of the very name typed is there but cannot be read (a link to a file that
        // is gone, a folder): that, not a list of other names, is the answer.
        if (!m_unusable) {
            m_unusable = unusableNamesake(key);
        }
        if (m_unusable) {
            throw *m_unusable;
        }
        std::string message = "no material is called '" + queryText() + "'";
        if (m_candidates.empty()) {
            throw MaterialLookupError(message + "; " + noMaterialsReason());
        }
        // The nearest names: a typing slip, or a beginning with a slip in it.
        const std::size_t allowed = std::max<std::size_t>(2, key.size() / 3);
        std::vector<std::pair<std::size_t, std::size_t>> near;  // distance, candidate
        for (std::size_t i = 0; i < m_candidates.size(); ++i) {
            const Candidate& c = m_candidates[i];
            std::vector<std::string> keys = parenthesisKeys(c);
            keys.emplace_back(nameKeyOf(c));
            keys.push_back(c.stemKey);
            for (const std::string& word : materialNameWords(shownName(c))) {
                if (word.size() >= 4) {
                    keys.push_back(word);
                }
            }
            std::size_t best = allowed + 1;
            for (const std::string& k : keys) {
                best = std::min(best, editDistance(key, k, allowed));
                if (k.size() > key.size()) {
                    best = std::min(
                        best,
                        editDistance(key, std::string_view(k).substr(0, key.size()), allowed) + 1);
                }
            }
            if (best <= allowed) {
                near.emplace_back(best, i);
            }
        }
        std::stable_sort(near.begin(), near.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        constexpr std::size_t kNearest = 5;
        if (near.size() > kNearest) {
            near.resize(kNearest);
        }
        if (near.empty()) {
            message += "; no material's name is close to it (" +
                       std::to_string(m_candidates.size()) + " materials in " + foldersText() + ")";
            throw MaterialLookupError(message);
        }
        std::vector<std::size_t> which;
        for (const auto& [distance, i] : near) {
            which.push_back(i);
        }
        throw MaterialLookupError(message + "; did you mean:" + listed(m_candidates, which));
    }

    // The first entry of the folders whose file name has the key but which the listing left out
    // as no table file. Read only when nothing matched, so a lookup that succeeds never pays.
    std::optional<MaterialFileError> unusableNamesake(const std::string& key) const
    {
        for (const std::size_t i : m_folders) {
            std::error_code error;
            for (std::filesystem::directory_iterator entry(m_searchPath.folders[i].path, error),
                 end;
                 !error && entry != end; entry.increment(error)) {
                const std::string name = repairedUtf8(entry->path().filename().string());
                if (name.front() == '.' || (!endsWithFolded(name, kElementExtension) &&
                                            !endsWithFolded(name, kCompoundExtension))) {
                    continue;
                }
                if (materialNameKey(name) != key && materialNameKey(stem(name)) != key) {
                    continue;
                }
                if (std::optional<std::string> problem = unusableEntryProblem(entry->path())) {
                    return MaterialFileError(name, 0, std::move(*problem));
                }
            }
        }
        return std::nullopt;
    }

    std::string queryText() const
    {
        return quotedInput(m_qualifier.empty() ? m_text : m_qualifier + ":" + m_text);
    }

    std::string foldersText() const
    {
        // The folders that exist: a user who never made a material has no folder of their own.
        std::string text;
        for (const std::size_t i : m_folders) {
            std::error_code error;
            if (m_folders.size() > 1 &&
                !std::filesystem::is_directory(m_searchPath.folders[i].path, error)) {
                continue;
            }
            text += text.empty() ? "" : ", ";
            text += describeFolder(m_searchPath.folders[i]);
        }
        return text;
    }

    std::string noMaterialsReason() const
    {
        if (!m_qualifier.empty() && m_folders.empty()) {
            return "there is no " + m_qualifier + " folder";
        }
        bool bundled = false;
        for (const DataFolder& folder : m_searchPath.folders) {
            bundled = bundled || folder.role == FolderRole::Bundled;
        }
        if (bundled || !m_qualifier.empty()) {
            return "there are no material tables in " + foldersText();
        }
        std::string places;
        for (const std::filesystem::path& candidate : m_searchPath.bundledCandidates) {
            places += places.empty() ? "" : ", ";
            places += repairedUtf8(candidate.string());
        }
        return "there is no data folder" + (places.empty() ? "" : "; looked for " + places);
    }

    const MaterialSearchPath& m_searchPath;
    std::string m_query;
    std::string m_text;
    std::string m_qualifier;
    std::vector<std::size_t> m_folders;
    std::vector<Candidate> m_candidates;
    std::optional<TableProjectile> m_projectile;
    // The first entry of a name tried by exactFileName that is there but is not a table file.
    std::optional<MaterialFileError> m_unusable;
};

}  // namespace

std::string_view folderRoleName(FolderRole role)
{
    switch (role) {
        case FolderRole::Given:
            return "given";
        case FolderRole::User:
            return "user";
        case FolderRole::Bundled:
            return "bundled";
    }
    return "bundled";
}

std::string describeFolder(const DataFolder& folder)
{
    return std::string(folderRoleName(folder.role)) + " folder " +
           repairedUtf8(folder.path.string());
}

MaterialSearchPath materialSearchPath(const std::vector<std::filesystem::path>& givenFolders,
                                      const std::optional<std::filesystem::path>& userFolder,
                                      const std::vector<std::filesystem::path>& bundledCandidates)
{
    MaterialSearchPath searchPath;
    searchPath.bundledCandidates = bundledCandidates;
    // A folder named twice (--data naming the data folder) is searched once, where it comes
    // first, and keeps the role that says most about it: bundled over user over given.
    const auto add = [&](const std::filesystem::path& path, FolderRole role) {
        for (DataFolder& folder : searchPath.folders) {
            if (sameFolder(folder.path, path)) {
                folder.role = std::max(folder.role, role);
                return;
            }
        }
        searchPath.folders.push_back({path, role});
    };
    for (const std::filesystem::path& folder : givenFolders) {
        add(folder, FolderRole::Given);
    }
    if (userFolder && !userFolder->empty()) {
        add(*userFolder, FolderRole::User);
    }
    if (const std::optional<std::filesystem::path> bundled = chooseDataFolder(bundledCandidates)) {
        add(*bundled, FolderRole::Bundled);
    }
    return searchPath;
}

std::optional<std::filesystem::path> userDataFolderFromEnvironment()
{
    return userDataFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

LoadedMaterialFile readMaterialFile(const std::filesystem::path& path, bool withSha256)
{
    const std::string bytes = readWholeFile(path);
    LoadedMaterialFile material;
    material.path = path;
    material.fileName = fileLabel(path);
    material.densityGPerCm3 = loadTableValues(bytes, material.fileName, material.table);
    loadRowTexts(bytes, material.fileName, material.table);
    if (withSha256) {
        material.sha256 = sha256Hex(bytes);
    }
    std::string_view lineOne = std::string_view(bytes).substr(0, bytes.find_first_of("\r\n"));
    if (lineOne.substr(0, kUtf8ByteOrderMark.size()) == kUtf8ByteOrderMark) {
        lineOne.remove_prefix(kUtf8ByteOrderMark.size());
    }
    material.source = tableLineText(lineOne);
    return material;
}

MaterialLibrary::MaterialLibrary(MaterialSearchPath searchPath)
    : m_searchPath(std::move(searchPath))
{
}

std::optional<DataFolder> MaterialLibrary::bundledFolder() const
{
    for (const DataFolder& folder : m_searchPath.folders) {
        if (folder.role == FolderRole::Bundled) {
            return folder;
        }
    }
    return std::nullopt;
}

std::vector<LibraryFile> MaterialLibrary::listFiles(std::string_view extension) const
{
    std::vector<std::filesystem::path> paths;
    for (const DataFolder& folder : m_searchPath.folders) {
        paths.push_back(folder.path);
    }
    std::vector<LibraryFile> files;
    for (MaterialFileEntry& entry : listMaterialFileEntries(paths, extension)) {
        const std::size_t folder = entry.folderIndex;
        files.push_back({std::move(entry.displayName),
                         std::move(entry.path),
                         folder,
                         m_searchPath.folders[folder].role,
                         {}});
    }
    // Namesakes by file name: the same key in two folders.
    std::map<std::string, std::vector<std::size_t>> byKey;
    for (std::size_t i = 0; i < files.size(); ++i) {
        byKey[materialNameKey(stem(files[i].fileName))].push_back(i);
    }
    for (const auto& [key, group] : byKey) {
        for (const std::size_t i : group) {
            for (const std::size_t j : group) {
                if (files[j].folder != files[i].folder &&
                    std::find(files[i].sameNameIn.begin(), files[i].sameNameIn.end(),
                              files[j].folder) == files[i].sameNameIn.end()) {
                    files[i].sameNameIn.push_back(files[j].folder);
                }
            }
        }
    }
    // Namesakes by material name: a file outside the bundled folder whose line 2 is the name of
    // a bundled table (of either kind), whatever its own file is called.
    const std::optional<DataFolder> bundled = bundledFolder();
    std::size_t bundledIndex = 0;
    while (bundled && m_searchPath.folders[bundledIndex] != *bundled) {
        ++bundledIndex;
    }
    std::shared_ptr<const std::set<std::string, std::less<>>> bundledKeys;
    for (LibraryFile& file : files) {
        if (!bundled || file.role == FolderRole::Bundled ||
            std::find(file.sameNameIn.begin(), file.sameNameIn.end(), bundledIndex) !=
                file.sameNameIn.end()) {
            continue;
        }
        if (!bundledKeys) {
            bundledKeys = bundledNameKeys(bundled->path);
        }
        std::string key = materialNameKey(stem(file.fileName));
        if (bundledKeys->count(key) == 0) {
            try {
                key = materialNameKey(readMaterialHeader(file.path).name);
            } catch (const MaterialFileError&) {
                continue;  // the name is unknown; picking the file says what is wrong
            }
        }
        if (bundledKeys->count(key) > 0) {
            file.sameNameIn.push_back(bundledIndex);
        }
    }
    return files;
}

void MaterialLibrary::checkGivenFolders() const
{
    for (const DataFolder& folder : m_searchPath.folders) {
        requireGivenFolder(folder);
    }
}

MaterialMatch MaterialLibrary::find(std::string_view query, const TableProjectile* projectile) const
{
    return Lookup(m_searchPath, std::string(query), projectile).run();
}

LoadedMaterialFile MaterialLibrary::load(std::string_view query, bool withSha256,
                                         const TableProjectile* projectile) const
{
    MaterialMatch match = find(query, projectile);
    LoadedMaterialFile material = readMaterialFile(match.path, withSha256);
    material.folder = std::move(match.folder);
    material.shadows = std::move(match.shadows);
    return material;
}

std::vector<NameOwner> MaterialLibrary::nameOwners(std::string_view materialName) const
{
    const std::string key = materialNameKey(materialName);
    std::vector<NameOwner> owners;
    if (key.empty()) {
        return owners;
    }
    std::vector<std::size_t> all;
    for (std::size_t i = 0; i < m_searchPath.folders.size(); ++i) {
        all.push_back(i);
    }
    if (all.empty()) {
        return owners;
    }
    std::vector<Candidate> candidates = candidatesOf(m_searchPath, all);
    std::stable_sort(
        candidates.begin(), candidates.end(),
        [](const Candidate& a, const Candidate& b) { return a.file.folder < b.file.folder; });
    for (Candidate& c : candidates) {
        readHeader(c);
        if (nameKeyOf(c) == key || c.stemKey == key) {
            owners.push_back(
                {m_searchPath.folders[c.file.folder], c.file.fileName, std::string(shownName(c))});
        }
    }
    return owners;
}

std::string listEntryText(const LibraryFile& file)
{
    if (file.sameNameIn.empty() || file.role == FolderRole::Bundled) {
        return file.fileName;
    }
    return file.fileName + " [" + std::string(folderRoleName(file.role)) + "]";
}

std::string listEntryToolTip(const LibraryFile& file, const MaterialSearchPath& searchPath)
{
    if (file.sameNameIn.empty() || file.folder >= searchPath.folders.size()) {
        return {};
    }
    std::string text = "From the " + describeFolder(searchPath.folders[file.folder]) +
                       "; a material of the same name is also in the ";
    for (std::size_t k = 0; k < file.sameNameIn.size(); ++k) {
        if (file.sameNameIn[k] < searchPath.folders.size()) {
            text += k == 0 ? "" : " and the ";
            text += describeFolder(searchPath.folders[file.sameNameIn[k]]);
        }
    }
    return text;
}

}  // namespace vorn
