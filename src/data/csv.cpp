// Writing and reading separated values with quoting where a field needs it.
#include "data/csv.h"

#include "text/input_error.h"

namespace vorn {

namespace {

bool needsQuotes(std::string_view field, char separator)
{
    if (!field.empty() && field.front() == '#') {
        return true;
    }
    for (const char c : field) {
        if (c == separator || c == '"' || c == '\r' || c == '\n') {
            return true;
        }
    }
    return false;
}

}  // namespace

void appendCsvField(std::string& out, std::string_view field, char separator)
{
    if (!needsQuotes(field, separator)) {
        out += field;
        return;
    }
    out += '"';
    for (const char c : field) {
        if (c == '"') {
            out += '"';
        }
        out += c;
    }
    out += '"';
}

void appendCsvRow(std::string& out, const std::vector<std::string>& fields, char separator)
{
    if (fields.size() == 1 && fields.front().empty()) {
        out += "\"\"\n";
        return;
    }
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            out += separator;
        }
        appendCsvField(out, fields[i], separator);
    }
    out += '\n';
}

void appendCsvComment(std::string& out, std::string_view text)
{
    out += "# ";
    for (const char c : text) {
        out += c == '\r' || c == '\n' ? ' ' : c;
    }
    out += '\n';
}

CsvContent readCsv(std::string_view text, char separator, std::string_view label)
{
    CsvContent content;
    std::size_t i = 0;
    int line = 1;
    const std::size_t n = text.size();
    // Moves past one line end at i (CR LF, CR or LF).
    const auto skipLineEnd = [&] {
        i += text.compare(i, 2, "\r\n") == 0 ? 2 : 1;
        ++line;
    };
    while (i < n) {
        if (text[i] == '\r' || text[i] == '\n') {
            skipLineEnd();
            continue;
        }
        if (text[i] == '#') {
            std::size_t end = i + 1;
            while (end < n && text[end] != '\r' && text[end] != '\n') {
                ++end;
            }
            std::string_view comment = text.substr(i + 1, end - i - 1);
            if (!comment.empty() && comment.front() == ' ') {
                comment.remove_prefix(1);
            }
            content.comments.emplace_back(comment);
            i = end;
            continue;
        }
        std::vector<std::string> row;
        for (;;) {
            std::string field;
            if (i < n && text[i] == '"') {
                const int openedOn = line;
                ++i;
                for (;;) {
                    if (i >= n) {
                        throw InputError(std::string(label), openedOn,
                                         "a quoted field is not closed");
                    }
                    if (text[i] == '"') {
                        if (i + 1 < n && text[i + 1] == '"') {
                            field += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    if (text[i] == '\n' || (text[i] == '\r' && text.compare(i, 2, "\r\n") != 0)) {
                        ++line;
                    }
                    field += text[i++];
                }
                if (i < n && text[i] != separator && text[i] != '\r' && text[i] != '\n') {
                    throw InputError(std::string(label), line,
                                     "text after the closing quote of a field");
                }
            } else {
                while (i < n && text[i] != separator && text[i] != '\r' && text[i] != '\n') {
                    if (text[i] == '"') {
                        throw InputError(std::string(label), line,
                                         "a quote inside a field that does not begin with one");
                    }
                    field += text[i++];
                }
            }
            row.push_back(std::move(field));
            if (i < n && text[i] == separator) {
                ++i;
                continue;
            }
            break;
        }
        content.rows.push_back(std::move(row));
        if (i < n) {
            skipLineEnd();
        }
    }
    return content;
}

}  // namespace vorn
