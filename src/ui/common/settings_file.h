// The program's settings file (vorn.conf, where Qt's settings of "vorn" live): read and written
// by Vorn itself in the INI form Qt's settings use, each write whole or not at all.
#pragma once

#include <QString>

#include <optional>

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

}  // namespace vorn
