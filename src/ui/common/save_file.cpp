// The save dialog and whole-file writing.
#include "ui/common/save_file.h"

#include "data/atomic_file.h"
#include "data/file_names.h"
#include "ui/common/caption.h"
#include "ui/common/settings_file.h"
#include "ui/common/widgets.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>

#include <filesystem>
#include <string_view>

namespace vorn {
namespace {

QString nameFilter(const FileType& type)
{
    return type.description + QStringLiteral(" (*") + type.extension + QLatin1Char(')');
}

}  // namespace

// askSaveTarget in a file dialog that ends with the function.
std::optional<SaveTarget> askInFileDialog(QWidget* parent, const QString& caption,
                                          const QString& settingsKey, const QString& materialName,
                                          const QVector<FileType>& types)
{
    // The folders are the program's only settings: ~/.config/vorn/vorn.conf.
    QString folder = readSetting(settingsKey);
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        folder = QDir::homePath();
    }
    QStringList filters;
    for (const FileType& type : types) {
        filters << nameFilter(type);
    }
    QFileDialog dialog(parent, caption, folder);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilters(filters);
    dialog.selectFile(QString::fromStdString(proposedFileName(
        materialName.toStdString(), types.first().extension.toStdString(), "vorn")));
    // A name that cannot be saved as asked, or a "No" to replacing a file, comes back to the
    // dialog with the name as typed.
    for (;;) {
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
            return std::nullopt;
        }
        const QString typed = dialog.selectedFiles().first();
        int type = std::max(0, static_cast<int>(filters.indexOf(dialog.selectedNameFilter())));
        // A typed extension of another offered type saves as that type.
        if (!typed.endsWith(types[type].extension, Qt::CaseInsensitive)) {
            for (int other = 0; other < types.size(); ++other) {
                if (typed.endsWith(types[other].extension, Qt::CaseInsensitive)) {
                    type = other;
                    break;
                }
            }
        }
        const QString path = QString::fromStdString(
            withExtension(typed.toStdString(), types[type].extension.toStdString()));
        dialog.selectFile(QFileInfo(typed).fileName());
        // An extension of none of the offered types ("pic.jpg" for a PNG image) would name
        // the file as what it is not.
        if (!path.endsWith(types[type].extension, Qt::CaseInsensitive)) {
            QStringList extensions;
            for (const FileType& offered : types) {
                if (!extensions.contains(offered.extension)) {
                    extensions << offered.extension;
                }
            }
            QMessageBox box(
                QMessageBox::Warning, kApplicationTitle,
                wrappableText(QStringLiteral("%1 is not saved under that name: Vorn writes a %2 "
                                             "here, whose name ends in %3.\nType a name ending "
                                             "in %4, or one without an extension.")
                                  .arg(QFileInfo(typed).fileName(), types[type].description,
                                       types[type].extension,
                                       extensions.join(QStringLiteral(" or ")))),
                QMessageBox::Ok, parent);
            box.exec();
            continue;
        }
        // Asked here rather than by the dialog, which would ask about the name as typed, not
        // the one with its extension added.
        if (QFileInfo::exists(path)) {
            const auto answer = QMessageBox::question(
                parent, kApplicationTitle,
                wrappableText(QStringLiteral("%1 already exists.\nDo you want to replace it?")
                                  .arg(QDir::toNativeSeparators(path))),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
            if (answer != QMessageBox::Yes) {
                continue;
            }
        }
        return SaveTarget{path, type};
    }
}

std::optional<SaveTarget> askSaveTarget(QWidget* parent, const QString& caption,
                                        const QString& settingsKey, const QString& materialName,
                                        const QVector<FileType>& types)
{
    // Qt's own file dialog keeps its history in a settings file of its own (QtProject.conf)
    // when it ends. Vorn's only settings are vorn.conf: a file that this dialog made goes
    // again; one that was there before (another program's) is left as it is.
    const QString qtSettings =
        QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName();
    const bool existed = QFileInfo::exists(qtSettings);
    std::optional<SaveTarget> target =
        askInFileDialog(parent, caption, settingsKey, materialName, types);
    if (!existed) {
        QFile::remove(qtSettings);
    }
    return target;
}

std::optional<QString> rememberSaveFolder(const QString& settingsKey, const QString& path)
{
    if (const std::optional<QString> failure =
            writeSetting(settingsKey, QFileInfo(path).absolutePath())) {
        return QStringLiteral(
                   "%1 was saved, but its folder is not remembered for the next save. "
                   "%2")
            .arg(QDir::toNativeSeparators(path), *failure);
    }
    return std::nullopt;
}

std::optional<QString> writeWholeFile(const QString& path,
                                      const std::function<bool(QIODevice&)>& write)
{
    const auto failure = [&path](const QString& reason) {
        return QStringLiteral("%1 was not saved: %2").arg(QDir::toNativeSeparators(path), reason);
    };
    // Made whole in memory first: an image or drawing that cannot be made leaves no file, and
    // the file gets its bytes in one checked write.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!write(buffer)) {
        return failure(QStringLiteral("its content could not be made"));
    }
    buffer.close();
    try {
        writeFileWhole(std::filesystem::path(QFile::encodeName(path).toStdString()),
                       std::string_view(bytes.constData(), std::size_t(bytes.size())));
    } catch (const FileWriteError& error) {
        return failure(QString::fromStdString(error.reason()));
    }
    return std::nullopt;
}

}  // namespace vorn
