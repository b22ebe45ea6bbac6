// Saving files from the windows: the save dialog that remembers its folder and proposes a
// name, and writing a file whole or not at all.
#pragma once

#include <QString>
#include <QVector>

#include <functional>
#include <optional>

class QIODevice;
class QWidget;

namespace vorn {

// A type of file a save dialog offers: "PNG image" and ".png".
struct FileType {
    QString description;
    QString extension;  // with its dot
};

// Where the user chose to save, and as which of the offered types (an index into them).
struct SaveTarget {
    QString path;
    int type;
};

// Asks for a file to save: the dialog opens in the folder last saved to under settingsKey
// (the home folder at first) with a name made from materialName and the first type's
// extension. A name typed without an extension gets the chosen type's; a typed extension of
// another offered type chooses that type; one of no offered type is refused. A file that
// exists is replaced only when the user says so. A refused name or a "No" opens the dialog
// again with the name as typed. Empty when the user cancels. The folder is remembered only
// by rememberSaveFolder, once the file has been saved.
std::optional<SaveTarget> askSaveTarget(QWidget* parent, const QString& caption,
                                        const QString& settingsKey, const QString& materialName,
                                        const QVector<FileType>& types);

// Remembers the folder of path, a file just saved, as the one to open next under settingsKey,
// in the settings file (writeSetting). The message for the user where the settings cannot be
// written: the file was saved all the same, and the message says so before the reason.
std::optional<QString> rememberSaveFolder(const QString& settingsKey, const QString& path);

// Writes path through write, whole or not at all: write makes the content in memory, and the
// file is replaced only when write returned true and every byte reached the disc
// (writeFileWhole). Gives the message for the user, naming the file and the system's reason
// ("No space left on device"), when it fails; a file that was there stays as it was then.
std::optional<QString> writeWholeFile(const QString& path,
                                      const std::function<bool(QIODevice&)>& write);

}  // namespace vorn
