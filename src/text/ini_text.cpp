// The INI text of Qt's settings files, read and rewritten line by line without Qt.
#include "text/ini_text.h"

#include "text/utf8_text.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace vorn {
namespace ini {
namespace {

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int hexValue(char c)
{
    return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
}

std::string hexText(unsigned value)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    do {
        text += kDigits[value % 16];
        value /= 16;
    } while (value != 0);
    return {text.rbegin(), text.rend()};
}

std::string_view trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") + 1 - first);
}

// A UTF-8 byte order mark, which editors may put first and Qt's settings skip.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string_view withoutByteOrderMark(std::string_view text)
{
    return text.substr(0, kByteOrderMark.size()) == kByteOrderMark
               ? text.substr(kByteOrderMark.size())
               : text;
}

// One line of the file, its line end (LF, CR LF or none, at the end) kept apart.
struct Line {
    std::string text;
    std::string end;
};

std::vector<Line> linesOf(std::string_view text)
{
    std::vector<Line> lines;
    while (!text.empty()) {
        const std::size_t feed = text.find('\n');
        std::string_view line = text.substr(0, feed);
        std::string end = feed == std::string_view::npos ? "" : "\n";
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
            end.insert(end.begin(), '\r');
        }
        lines.push_back({std::string(line), end});
        text = feed == std::string_view::npos ? std::string_view() : text.substr(feed + 1);
    }
    return lines;
}

// The section a header line opens ("[folders]" opens "folders"), or nothing.
std::optional<std::string_view> sectionOf(std::string_view line)
{
    const std::string_view text = trimmed(line);
    if (text.size() < 2 || text.front() != '[' || text.back() != ']') {
        return std::nullopt;
    }
    return trimmed(text.substr(1, text.size() - 2));
}

// The key of a "key=value" line and what follows its "=", or nothing for another line.
std::optional<std::pair<std::string_view, std::string_view>> entryOf(std::string_view line)
{
    const std::string_view text = trimmed(line);
    if (text.empty() || text.front() == ';' || text.front() == '#') {
        return std::nullopt;
    }
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) {
        return std::nullopt;
    }
    return std::pair{trimmed(text.substr(0, equals)), text.substr(equals + 1)};
}

// Qt keeps the keys outside every section in "General" and reads a "[General]" section as them.
bool isSection(std::optional<std::string_view> current, std::string_view section)
{
    return current ? *current == section : section == "General";
}

}  // namespace

std::string escapedValue(std::string_view value)
{
    std::string text;
    // A text beginning with '@' would read as one of Qt's typed values ("@Variant(...)").
    if (!value.empty() && value.front() == '@') {
        text += '@';
    }
    bool needsQuotes = false;
    bool escapeNextIfHexDigit = false;  // after a \x escape, so that no digit joins it
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == ';' || c == ',' || c == '=') {
            needsQuotes = true;
        }
        if (escapeNextIfHexDigit && isHexDigit(c)) {
            text += "\\x";
            text += hexText(byte);
            continue;
        }
        escapeNextIfHexDigit = false;
        switch (c) {
            case '\0':
                text += "\\0";
                escapeNextIfHexDigit = true;
                break;
            case '\a':
                text += "\\a";
                break;
            case '\b':
                text += "\\b";
                break;
            case '\f':
                text += "\\f";
                break;
            case '\n':
                text += "\\n";
                break;
            case '\r':
                text += "\\r";
                break;
            case '\t':
                text += "\\t";
                break;
            case '\v':
                text += "\\v";
                break;
            case '"':
            case '\\':
                text += '\\';
                text += c;
                break;
            default:
                if (byte <= 0x1F) {
                    text += "\\x";
                    text += hexText(byte);
                    escapeNextIfHexDigit = true;
                } else {
                    text += c;  // UTF-8 as it is
                }
        }
    }
    if (needsQuotes || (!text.empty() && (text.front() == ' ' || text.back() == ' '))) {
        text.insert(text.begin(), '"');
        text += '"';
    }
    return text;
}

std::optional<std::string> unescapedValue(std::string_view written)
{
    std::string out;
    std::size_t kept = 0;  // out's length without the spaces that end it outside quotes
    bool quoted = false;
    std::size_t i = 0;
    while (i < written.size() && (written[i] == ' ' || written[i] == '\t')) {
        ++i;
    }
    for (; i < written.size(); ++i) {
        const char c = written[i];
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (!quoted && c == ',') {
            return std::nullopt;  // a list of texts
        }
        if (!quoted && c == ';') {
            break;  // a comment to the line's end
        }
        if (c != '\\') {
            out += c;
            if (quoted || (c != ' ' && c != '\t')) {
                kept = out.size();
            }
            continue;
        }
        if (++i == written.size()) {
            break;
        }
        const char e = written[i];
        switch (e) {
            case 'a':
                out += '\a';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'v':
                out += '\v';
                break;
            case 'x': {
                unsigned code = 0;
                while (i + 1 < written.size() && isHexDigit(written[i + 1]) && code < 0x110000) {
                    code = code * 16 + static_cast<unsigned>(hexValue(written[++i]));
                }
                appendUtf8(out, code);
                break;
            }
            default:
                if (e >= '0' && e <= '7') {
                    unsigned code = static_cast<unsigned>(e - '0');
                    while (i + 1 < written.size() && written[i + 1] >= '0' &&
                           written[i + 1] <= '7' && code < 0x110000) {
                        code = code * 8 + static_cast<unsigned>(written[++i] - '0');
                    }
                    appendUtf8(out, code);
                } else {
                    out += e;  // \" \' \\ \? and any other: the character itself
                }
        }
        kept = out.size();
    }
    out.resize(kept);
    if (out.size() >= 2 && out[0] == '@' && out[1] == '@') {
        out.erase(0, 1);
    } else if (!out.empty() && out.front() == '@' && out.back() == ')') {
        return std::nullopt;  // a typed value of Qt's, no text
    }
    return out;
}

std::optional<std::string> value(std::string_view text, std::string_view section,
                                 std::string_view key)
{
    std::optional<std::string_view> current;
    for (const Line& line : linesOf(withoutByteOrderMark(text))) {
        if (const std::optional<std::string_view> opened = sectionOf(line.text)) {
            current = opened;
            continue;
        }
        if (!isSection(current, section)) {
            continue;
        }
        if (const auto entry = entryOf(line.text); entry && entry->first == key) {
            return unescapedValue(entry->second);
        }
    }
    return std::nullopt;
}

std::string withValue(std::string_view text, std::string_view section, std::string_view key,
                      std::string_view value)
{
    const std::string_view unmarked = withoutByteOrderMark(text);
    std::vector<Line> lines = linesOf(unmarked);
    // The mark stays first, where it was.
    const std::string_view mark = text.substr(0, text.size() - unmarked.size());
    const auto joined = [&lines, mark] {
        std::string out(mark);
        for (const Line& line : lines) {
            out += line.text;
            out += line.end;
        }
        return out;
    };
    std::string entry(key);
    entry += '=';
    entry += escapedValue(value);
    std::optional<std::string_view> current;
    // After the section's last line that is not blank (for "General" the lines before the
    // first section count); nothing until the section is found.
    std::optional<std::size_t> insertAt;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (const std::optional<std::string_view> opened = sectionOf(lines[i].text)) {
            current = opened;
            if (isSection(current, section)) {
                insertAt = i + 1;
            }
            continue;
        }
        if (!isSection(current, section)) {
            continue;
        }
        if (const auto found = entryOf(lines[i].text); found && found->first == key) {
            lines[i].text = entry;
            return joined();
        }
        if (!trimmed(lines[i].text).empty()) {
            insertAt = i + 1;
        }
    }
    std::vector<Line> added;
    if (!insertAt) {
        if (!lines.empty()) {
            added.push_back({"", "\n"});
        }
        std::string header = "[";
        header += section;
        header += ']';
        added.push_back({std::move(header), "\n"});
        insertAt = lines.size();
    }
    added.push_back({entry, "\n"});
    // The file's last line may end in nothing or in a CR alone: the added lines must start a
    // line of their own, else they would read as the end of that line's value.
    if (*insertAt > 0 && lines[*insertAt - 1].end.find('\n') == std::string::npos) {
        lines[*insertAt - 1].end.push_back('\n');
    }
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*insertAt), added.begin(),
                 added.end());
    return joined();
}

}  // namespace ini
}  // namespace vorn
