// Name keys, parenthesised names and the built-in synonyms of the material lookup.
#include "data/material_names.h"

#include <algorithm>

namespace vorn {

namespace {

bool isNameByte(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80;
}

char lowered(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string_view trimmed(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// The tab-separated fields of one line.
std::vector<std::string_view> fields(std::string_view line)
{
    std::vector<std::string_view> result;
    for (;;) {
        const std::size_t tab = line.find('\t');
        result.push_back(trimmed(line.substr(0, tab)));
        if (tab == std::string_view::npos) {
            return result;
        }
        line.remove_prefix(tab + 1);
    }
}

// Calls row(fields) for each data line of a tab-separated text whose header names the columns;
// the fields are given in the order of columns, a missing column as empty.
template <typename Row>
void forEachRow(std::string_view tsv, const std::vector<std::string_view>& columns, Row row)
{
    std::vector<std::size_t> positions;
    bool header = true;
    while (!tsv.empty()) {
        const std::size_t end = tsv.find('\n');
        const std::string_view line = tsv.substr(0, end);
        tsv.remove_prefix(end == std::string_view::npos ? tsv.size() : end + 1);
        if (trimmed(line).empty() || line.front() == '#') {
            continue;
        }
        const std::vector<std::string_view> cells = fields(line);
        if (header) {
            header = false;
            for (const std::string_view column : columns) {
                const auto at = std::find(cells.begin(), cells.end(), column);
                positions.push_back(static_cast<std::size_t>(at - cells.begin()));
            }
            continue;
        }
        std::vector<std::string_view> picked;
        for (const std::size_t position : positions) {
            picked.push_back(position < cells.size() ? cells[position] : std::string_view());
        }
        row(picked);
    }
}

}  // namespace

std::string materialNameKey(std::string_view name)
{
    std::string key;
    key.reserve(name.size());
    for (const char c : name) {
        if (isNameByte(static_cast<unsigned char>(c))) {
            key.push_back(lowered(c));
        }
    }
    return key;
}

std::vector<std::string> materialNameWords(std::string_view name)
{
    std::vector<std::string> words;
    std::string word;
    for (const char c : name) {
        if (isNameByte(static_cast<unsigned char>(c))) {
            word.push_back(lowered(c));
        } else if (!word.empty()) {
            words.push_back(std::move(word));
            word.clear();
        }
    }
    if (!word.empty()) {
        words.push_back(std::move(word));
    }
    return words;
}

std::vector<std::string> parenthesizedNames(std::string_view name)
{
    std::vector<std::string> names;
    std::size_t open = name.find('(');
    while (open != std::string_view::npos) {
        const std::size_t close = name.find(')', open);
        if (close == std::string_view::npos) {
            break;
        }
        std::string_view inside = name.substr(open + 1, close - open - 1);
        for (;;) {
            const std::size_t comma = inside.find(',');
            const std::string_view item = trimmed(inside.substr(0, comma));
            if (!item.empty()) {
                names.emplace_back(item);
            }
            if (comma == std::string_view::npos) {
                break;
            }
            inside.remove_prefix(comma + 1);
        }
        open = name.find('(', close);
    }
    return names;
}

std::vector<MaterialSynonym> parseMaterialSynonyms(std::string_view namesTsv,
                                                   std::string_view elementsTsv)
{
    std::vector<MaterialSynonym> synonyms;
    forEachRow(namesTsv, {"typed", "material"}, [&](const std::vector<std::string_view>& row) {
        if (!row[0].empty() && !row[1].empty()) {
            synonyms.push_back({std::string(row[0]), std::string(row[1])});
        }
    });
    const std::size_t own = synonyms.size();
    forEachRow(elementsTsv, {"symbol", "name"}, [&](const std::vector<std::string_view>& row) {
        if (row[0].empty() || row[1].empty()) {
            return;
        }
        const std::string key = materialNameKey(row[0]);
        const bool listed =
            std::any_of(synonyms.begin(), synonyms.begin() + static_cast<std::ptrdiff_t>(own),
                        [&](const MaterialSynonym& s) { return materialNameKey(s.typed) == key; });
        if (!listed) {
            synonyms.push_back({std::string(row[0]), std::string(row[1])});
        }
    });
    return synonyms;
}

const std::vector<MaterialSynonym>& materialSynonyms()
{
    static const std::vector<MaterialSynonym> synonyms =
        parseMaterialSynonyms(embeddedMaterialNames(), embeddedElementSymbols());
    return synonyms;
}

}  // namespace vorn
