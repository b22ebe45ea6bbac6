// The New Material dialog: name, composition, density, phase and I of a material of the
// user's own, checked while typing.
#pragma once

#include "tables/new_material.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <string>
#include <utility>

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;

namespace vorn {

// Shows, while the user types, the electrons per unit mass, the I that will be used and where
// it comes from, or the exact problem with the input; "Create" is enabled only for input that
// makes a material. The caller writes the file.
class NewMaterialDialog : public QDialog {
    Q_OBJECT

public:
    explicit NewMaterialDialog(QWidget* parent = nullptr);

    // The material of the fields as they are now; empty with a problem.
    const NewMaterialCheck& check() const { return m_check; }

    // Asked on "Create" with the material's name: which bundled table already has that name
    // (a description for the user), or nothing. For such a name the dialog asks before it
    // accepts, and stays open on "No" so that the name can be changed.
    using NameOwnerCheck = std::function<std::optional<QString>(const std::string& name)>;
    void setNameOwnerCheck(NameOwnerCheck check) { m_nameOwnerCheck = std::move(check); }

private:
    void update();
    void create();

    QLineEdit* m_name = nullptr;
    QComboBox* m_kind = nullptr;
    QLineEdit* m_composition = nullptr;
    QLineEdit* m_density = nullptr;
    QComboBox* m_phase = nullptr;
    QLineEdit* m_meanExcitation = nullptr;
    QLabel* m_summary = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
    NewMaterialCheck m_check;
    NameOwnerCheck m_nameOwnerCheck;
};

}  // namespace vorn
