// Comma- and tab-separated text: the writer of every table Vorn exports, and a reader that reads
// back exactly what the writer wrote.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vorn {

// A field is quoted ("...", a quote inside doubled) when it holds the separator, a quote, a
// CR or LF, or begins with '#' (which would start a comment line); otherwise written as it is.
void appendCsvField(std::string& out, std::string_view field, char separator);
// The fields, separator between them, and "\n". A row of one empty field is written "\"\"", so
// that it is not a blank line.
void appendCsvRow(std::string& out, const std::vector<std::string>& fields, char separator);
// "# " and text as one comment line; a line end inside text becomes a space.
void appendCsvComment(std::string& out, std::string_view text);

// Text as written by the functions above: the comment lines (text after "#" and one space, in
// order) and the rows of fields. Lines may end in LF, CR LF or CR; blank lines are skipped.
struct CsvContent {
    std::vector<std::string> comments;
    std::vector<std::vector<std::string>> rows;
};
// Throws InputError naming label and the line of a quote that is not closed or of a quoted field
// with text after its closing quote.
CsvContent readCsv(std::string_view text, char separator, std::string_view label);

}  // namespace vorn
