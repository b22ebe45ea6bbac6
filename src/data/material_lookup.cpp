// The material lookup rules: file names first, then names, then unique beginnings.
#include "data/material_lookup.h"

#include "data/data_folder.h"
#include "data/material_table.h"

#include <algorithm>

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

bool beginsFolded(std::string_view text, std::string_view start)
{
    return text.size() >= start.size() && equalFolded(text.substr(0, start.size()), start);
}

std::string_view stem(std::string_view fileName)
{
    const std::size_t dot = fileName.rfind('.');
    return dot == std::string_view::npos || dot == 0 ? fileName : fileName.substr(0, dot);
}

std::string describe(const MaterialCandidate& candidate)
{
    return candidate.name.empty() ? candidate.fileName
                                  : candidate.name + " (" + candidate.fileName + ")";
}

[[noreturn]] void refuse(std::string message, const std::vector<MaterialCandidate>& candidates,
                         const std::vector<std::size_t>& listed)
{
    for (const std::size_t i : listed) {
        message += "\n  " + describe(candidates[i]);
    }
    throw MaterialLookupError(message);
}

// The one match among indices, a refusal for several, nothing for none.
bool single(const std::vector<std::size_t>& matches, std::string_view query,
            const std::vector<MaterialCandidate>& candidates, std::size_t& result)
{
    if (matches.size() > 1) {
        refuse("the material '" + std::string(query) + "' is ambiguous; it could be:", candidates,
               matches);
    }
    if (matches.size() == 1) {
        result = matches.front();
        return true;
    }
    return false;
}

template <typename Predicate>
std::vector<std::size_t> matching(const std::vector<MaterialCandidate>& candidates,
                                  Predicate predicate)
{
    std::vector<std::size_t> matches;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (predicate(candidates[i])) {
            matches.push_back(i);
        }
    }
    return matches;
}

// Exact file names: with the extension first (Water.kem beats a Water.ke for "water.kem").
bool matchFileName(const std::vector<MaterialCandidate>& candidates, std::string_view query,
                   std::size_t& result)
{
    return single(
               matching(candidates,
                        [&](const MaterialCandidate& c) { return equalFolded(c.fileName, query); }),
               query, candidates, result) ||
           single(matching(candidates,
                           [&](const MaterialCandidate& c) {
                               return equalFolded(stem(c.fileName), query);
                           }),
                  query, candidates, result);
}

}  // namespace

std::size_t matchMaterial(const std::vector<MaterialCandidate>& candidates, std::string_view query)
{
    std::size_t result = 0;
    if (!query.empty()) {
        if (matchFileName(candidates, query, result) ||
            single(matching(candidates,
                            [&](const MaterialCandidate& c) {
                                return !c.name.empty() && equalFolded(c.name, query);
                            }),
                   query, candidates, result) ||
            single(matching(candidates,
                            [&](const MaterialCandidate& c) {
                                return beginsFolded(c.fileName, query) ||
                                       (!c.name.empty() && beginsFolded(c.name, query));
                            }),
                   query, candidates, result)) {
            return result;
        }
    }
    // The candidates: those whose file name or name holds query somewhere, or else all.
    const auto holds = [&](std::string_view text) {
        for (std::size_t i = 0; !query.empty() && i + query.size() <= text.size(); ++i) {
            if (equalFolded(text.substr(i, query.size()), query)) {
                return true;
            }
        }
        return false;
    };
    std::vector<std::size_t> listed = matching(
        candidates, [&](const MaterialCandidate& c) { return holds(c.fileName) || holds(c.name); });
    std::string message = "no material is called '" + std::string(query) + "'";
    if (candidates.empty()) {
        message += "; the data folder holds none";
    } else if (listed.empty()) {
        message += "; the materials are:";
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            listed.push_back(i);
        }
    } else {
        message += "; materials whose names hold it:";
    }
    refuse(std::move(message), candidates, listed);
}

std::vector<MaterialCandidate> materialCandidates(const std::filesystem::path& folder)
{
    std::vector<MaterialCandidate> candidates;
    for (const std::string_view extension : {kElementExtension, kCompoundExtension}) {
        for (MaterialFileEntry& entry : listMaterialFileEntries(folder, extension)) {
            candidates.push_back({std::move(entry.displayName), {}, std::move(entry.path)});
        }
    }
    return candidates;
}

void readCandidateNames(std::vector<MaterialCandidate>& candidates)
{
    for (MaterialCandidate& candidate : candidates) {
        try {
            candidate.name = readMaterialHeader(candidate.path).name;
        } catch (const MaterialFileError&) {
            candidate.name.clear();  // still found by its file name
        }
    }
}

std::filesystem::path findMaterialFile(const std::filesystem::path& folder, std::string_view query)
{
    std::vector<MaterialCandidate> candidates = materialCandidates(folder);
    std::size_t result = 0;
    if (!matchFileName(candidates, query, result)) {
        readCandidateNames(candidates);
        result = matchMaterial(candidates, query);
    }
    return candidates[result].path;
}

}  // namespace vorn
