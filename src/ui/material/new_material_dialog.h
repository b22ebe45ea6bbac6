// The New Material dialog: name, composition, density, phase and I of a material of the
// user's own, and the projectile its table is for, checked while typing.
#pragma once

#include "data/material_table.h"
#include "tables/new_material.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <utility>

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;

namespace vorn {

// A problem of the core's checks said in the dialog's words: its fields by their labels, not
// the command line's options ("type an I" for "give --I"), a space as a space and not as a
// byte.
std::string dialogProblemText(const std::string& problem);

// Shows, while the user types, the electrons per unit mass, the I that will be used and where
// it comes from, or the exact problem with the input; "Create" is enabled only for input that
// makes a material whose file can be written under its name.
class NewMaterialDialog : public QDialog {
    Q_OBJECT

public:
    // What "Create" does with the material: nothing on success (the dialog closes), an empty
    // text where the user chose not to go on, or the message for the user; in either of the
    // last two the dialog stays open with its fields as they are.
    using Creator = std::function<std::optional<QString>(const ComputedMaterial&)>;

    explicit NewMaterialDialog(QWidget* parent = nullptr);

    void setCreator(Creator creator) { m_creator = std::move(creator); }

    // The material of the fields as they are now; empty with a problem.
    const NewMaterialCheck& check() const { return m_check; }

    // Asked on "Create" with the material's name and the projectile its table is for: which
    // bundled table for that projectile already has that name (a description for the user),
    // or nothing. For such a name the dialog asks before it accepts, and stays open on "No" so
    // that the name can be changed.
    using NameOwnerCheck = std::function<std::optional<QString>(const std::string& name,
                                                                const TableProjectile& projectile)>;
    void setNameOwnerCheck(NameOwnerCheck check) { m_nameOwnerCheck = std::move(check); }

private:
    void update();
    void create();
    void warn(const QString& text);
    // fileName as the status text shows it: cut in its middle where it and around would not
    // fit on one of its lines, so that its beginning and its end (an ion's projectile and
    // the extension) stay in sight.
    QString shownFileName(const std::string& fileName, const QString& around) const;
    // text with each word wider than the status text's line cut in its middle to fit it.
    QString fittedWords(const QString& text) const;

    QLineEdit* m_name = nullptr;
    QComboBox* m_kind = nullptr;
    QLineEdit* m_composition = nullptr;
    QLineEdit* m_density = nullptr;
    QComboBox* m_phase = nullptr;
    QLineEdit* m_meanExcitation = nullptr;
    QComboBox* m_projectile = nullptr;
    QLabel* m_summary = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
    NewMaterialCheck m_check;
    TableProjectile m_checkedProjectile;  // the projectile m_check's table is for
    NameOwnerCheck m_nameOwnerCheck;
    Creator m_creator;
};

}  // namespace vorn
