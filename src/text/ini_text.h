// The INI text of Qt's settings files (vorn.conf), as Qt's settings read and write it (UTF-8):
// a value's escaped form, and one key's value read or set with every other line kept.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vorn {
namespace ini {

// value in an INI line's form: quoted where it holds ';', ',' or '=' or begins or ends with a
// space, '"' and '\' escaped with '\', control characters as \n, \t, \xHH, a leading '@'
// doubled.
std::string escapedValue(std::string_view value);

// The text value written after "key=" (up to the line's end): unquoted, unescaped. Nothing for
// what is no single text (a list: commas outside quotes; Qt's "@Variant(...)" and the like).
std::optional<std::string> unescapedValue(std::string_view written);

// The value of key in section of text; nothing where there is none.
std::optional<std::string> value(std::string_view text, std::string_view section,
                                 std::string_view key);

// text with key in section set to value: its line replaced where there is one, else added at
// the end of the section, else a new section at the end; every other line as it was.
std::string withValue(std::string_view text, std::string_view section, std::string_view key,
                      std::string_view value);

}  // namespace ini
}  // namespace vorn
