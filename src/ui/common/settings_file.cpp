// The settings file, read and written by Vorn in Qt's INI form.
#include "ui/common/settings_file.h"

#include "data/atomic_file.h"
#include "text/ini_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

namespace vorn {
namespace {

// The settings are a few lines; a larger file is not one Vorn wrote, and is not read whole.
constexpr qint64 kMaxSettingsBytes = 1 << 20;

// "folders/table" as section "folders" and key "table"; a key without "/" is in "General".
std::pair<std::string, std::string> sectionAndKey(const QString& key)
{
    const qsizetype slash = key.indexOf(QLatin1Char('/'));
    if (slash < 0) {
        return {"General", key.toStdString()};
    }
    QString rest = key.mid(slash + 1);
    rest.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return {key.left(slash).toStdString(), rest.toStdString()};
}

// The file's text; empty for a file that is not there. The reason where it is there but cannot
// be read.
std::optional<std::string> readSettingsText(const QString& path, QString& reason)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) {
        return std::string();
    }
    if (!info.isFile()) {
        reason = QStringLiteral("it is not a file");
        return std::nullopt;
    }
    if (info.size() > kMaxSettingsBytes) {
        reason = QStringLiteral("it is larger than %1 bytes").arg(kMaxSettingsBytes);
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        reason = file.errorString();
        return std::nullopt;
    }
    const QByteArray bytes = file.read(kMaxSettingsBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        reason = file.errorString();
        return std::nullopt;
    }
    return bytes.toStdString();
}

}  // namespace

QString settingsFilePath()
{
    // Asked of Qt, which knows XDG_CONFIG_HOME and QSettings::setPath; nothing is written.
    return QSettings(QStringLiteral("vorn"), QStringLiteral("vorn")).fileName();
}

QString readSetting(const QString& key)
{
    QString reason;
    const std::optional<std::string> text = readSettingsText(settingsFilePath(), reason);
    if (!text) {
        return {};
    }
    const auto [section, name] = sectionAndKey(key);
    const std::optional<std::string> found = ini::value(*text, section, name);
    return found ? QString::fromStdString(*found) : QString();
}

std::optional<QString> writeSetting(const QString& key, const QString& value)
{
    const QString path = settingsFilePath();
    const auto failure = [&path](const QString& reason) {
        return QStringLiteral("The settings file %1 was not written: %2.")
            .arg(QDir::toNativeSeparators(path), reason);
    };
    QString reason;
    const std::optional<std::string> text = readSettingsText(path, reason);
    if (!text) {
        return failure(reason);
    }
    const std::filesystem::path file(QFile::encodeName(path).toStdString());
    std::error_code made;
    std::filesystem::create_directories(file.parent_path(), made);
    if (made) {
        return failure(QString::fromStdString(made.message()));
    }
    const auto [section, name] = sectionAndKey(key);
    try {
        writeFileWhole(file, ini::withValue(*text, section, name, value.toStdString()));
    } catch (const FileWriteError& error) {
        return failure(QString::fromStdString(error.reason()));
    }
    return std::nullopt;
}

}  // namespace vorn
