// Writing material table files in the layout the reader takes.
#include "data/material_writer.h"

#include "text/number_text.h"

#include <cmath>
#include <stdexcept>

namespace vorn {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

void appendTextLine(std::string& text, std::string_view line, std::string_view what)
{
    // A line end inside would shift every later line of the file.
    if (line.find_first_of("\r\n") != std::string_view::npos) {
        throw std::invalid_argument("material file " + std::string(what) +
                                    " holds a line end: " + std::string(line));
    }
    text += line;
    text += kLineEnd;
}

void requireFinite(double value, std::string_view what)
{
    if (!std::isfinite(value)) {
        throw std::invalid_argument("material file " + std::string(what) +
                                    " is not a finite number");
    }
}

}  // namespace

std::string materialFileText(const MaterialFileContent& content)
{
    std::string text;
    text.reserve(256 + content.rows.size() * 72);
    appendTextLine(text, content.description, "description");
    appendTextLine(text, content.name, "name");
    requireFinite(content.densityGPerCm3, "density");
    text += plainNumberText(content.densityGPerCm3);
    text += kLineEnd;
    for (const std::string& heading : content.headings) {
        appendTextLine(text, heading, "heading");
    }
    for (const auto& row : content.rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            requireFinite(row[i], "row value");
            if (i > 0) {
                text += ' ';
            }
            text += formatScientific(row[i]);
        }
        text += kLineEnd;
    }
    return text;
}

bool writeMaterialFile(const std::filesystem::path& path, const MaterialFileContent& content,
                       ExistingFile existing)
{
    return writeFileWhole(path, materialFileText(content), existing);
}

}  // namespace vorn
