// The program's settings file (vorn.conf, where Qt's settings of "vorn" live): read and written
// by Vorn itself in the INI form Qt's settings use, each write whole or not at all.
#pragma once

#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace vorn {

// Where the settings are kept: QSettings' file for organisation and application "vorn"
// (~/.config/vorn/vorn.conf, or under XDG_CONFIG_HOME, or where QSettings::setPath points).
QString settingsFilePath();

// The value of key ("folders/table": section "folders", key "table"; a key without "/" is in
// section "General") in the settings file; empty where the file, the key or a text value is
// not there, or the file cannot be read.
QString readSetting(const QString& key);

// Sets key to value in the settings file, keeping every other line of it as it was, through
// writeFileWhole: the folder is made where missing, and the file is replaced only once the
// new one is whole on the disc. The message for the user when that fails, naming the file and
// the system's reason ("No space left on device"); the file then stays as it was. A file that
// is there but cannot be read is not replaced either (its other settings would be lost).
std::optional<QString> writeSetting(const QString& key, const QString& value);

// The INI text itself, as Qt's settings read and write it (UTF-8).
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
