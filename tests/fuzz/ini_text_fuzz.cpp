// The settings file's INI text on arbitrary bytes: no crash; every value reads back as written;
// setting a key makes it read as the value set, leaves every other key reading as it did and
// is done once for all (setting it again changes nothing); a leading UTF-8 byte order mark
// changes no reading and stays where it is.
//
// The input is parts split at the byte 0xFF: the file's text, a section, a key and values.
// 0xFF is in no UTF-8 text, and the INI code passes every byte above 0x7F through alike, so a
// value loses nothing by never holding it.
#include "text/ini_text.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// Every other key checked after a write: the first of the file, enough for any settings file.
constexpr std::size_t kMaxKeysChecked = 64;
// The values written into one file, each on its own (the rest of the parts are read back only).
constexpr std::size_t kMaxValuesWritten = 4;

void require(bool holds)
{
    if (!holds) {
        std::abort();
    }
}

std::vector<std::string_view> partsOf(std::string_view input)
{
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t cut = input.find('\xFF');
        parts.push_back(input.substr(0, cut));
        if (cut == std::string_view::npos) {
            return parts;
        }
        input.remove_prefix(cut + 1);
    }
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool hasControl(std::string_view text)
{
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == '\x7F') {
            return true;
        }
    }
    return false;
}

// A section name as Vorn writes one: one line, no blanks at its ends (they are not kept).
bool isSectionName(std::string_view section)
{
    return !hasControl(section) &&
           (section.empty() || (!isBlank(section.front()) && !isBlank(section.back())));
}

// A key as Vorn writes one: one line with no '=', no blanks at its ends, not read as a comment
// or a section's header.
bool isKeyName(std::string_view key)
{
    return !key.empty() && !hasControl(key) && key.find('=') == std::string_view::npos &&
           !isBlank(key.front()) && !isBlank(key.back()) && key.front() != ';' &&
           key.front() != '#' && key.front() != '[';
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// The (section, key) pairs the lines of text name, roughly: the candidates whose readings a
// write must keep. Those not really keys read as nothing before and after alike.
std::set<std::pair<std::string, std::string>> keysNamed(std::string_view text)
{
    std::set<std::pair<std::string, std::string>> keys;
    std::string section = "General";
    while (!text.empty() && keys.size() < kMaxKeysChecked) {
        const std::size_t feed = text.find('\n');
        std::string_view line = trimmed(text.substr(0, feed));
        text = feed == std::string_view::npos ? std::string_view() : text.substr(feed + 1);
        if (!line.empty() && line.back() == '\r') {
            line = trimmed(line.substr(0, line.size() - 1));
        }
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            section = trimmed(line.substr(1, line.size() - 2));
        } else if (const std::size_t equals = line.find('='); equals != std::string_view::npos) {
            const std::string key(trimmed(line.substr(0, equals)));
            keys.emplace(section, key);
            keys.emplace("General", key);
        }
    }
    return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vorn;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string_view> parts = partsOf(input);

    // Any text, written as a value, reads back as itself.
    require(ini::unescapedValue(ini::escapedValue(input)) == std::string(input));
    for (const std::string_view part : parts) {
        require(ini::unescapedValue(ini::escapedValue(part)) == std::string(part));
        (void)ini::unescapedValue(part);
    }

    const std::string_view text = parts[0];
    const std::string_view section = parts.size() > 1 ? parts[1] : "General";
    const std::string_view key = parts.size() > 2 ? parts[2] : "table";
    if (!isSectionName(section) || !isKeyName(key)) {
        (void)ini::value(text, section, key);
        return 0;
    }
    // What every other key read before the writes (those of the key written are not kept).
    std::vector<std::tuple<std::string, std::string, std::optional<std::string>>> before;
    for (const auto& [otherSection, otherKey] : keysNamed(text)) {
        if (otherSection != section || otherKey != key) {
            before.emplace_back(otherSection, otherKey, ini::value(text, otherSection, otherKey));
        }
    }
    // The same file after a byte order mark (as editors save one) reads as without it, and is
    // written with the mark still first.
    const bool bom = text.substr(0, kBom.size()) == kBom;
    std::string marked(kBom);
    marked += text;
    require(bom || ini::value(marked, section, key) == ini::value(text, section, key));
    const std::size_t valuesEnd =
        std::min<std::size_t>(std::max<std::size_t>(parts.size(), 4), 3 + kMaxValuesWritten);
    for (std::size_t i = 3; i < valuesEnd; ++i) {
        const std::string_view value = i < parts.size() ? parts[i] : "/home/ada/tables";
        const std::string written = ini::withValue(text, section, key, value);
        require(ini::value(written, section, key) == std::string(value));
        for (const auto& [otherSection, otherKey, read] : before) {
            require(ini::value(written, otherSection, otherKey) == read);
        }
        require(ini::withValue(written, section, key, value) == written);
        if (!bom) {
            const std::string markedWritten = ini::withValue(marked, section, key, value);
            require(markedWritten.substr(0, kBom.size()) == kBom &&
                    markedWritten.substr(kBom.size()) == written);
        }
    }
    return 0;
}
