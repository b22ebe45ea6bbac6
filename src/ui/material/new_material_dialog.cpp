// The New Material dialog.
#include "ui/material/new_material_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorn {
namespace {

template <class Widget>
Widget* named(Widget* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

}  // namespace

NewMaterialDialog::NewMaterialDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("NewMaterialDialog"));
    setWindowTitle(QStringLiteral("New Material"));
    m_name = named(new QLineEdit(this), "nameEdit");
    m_kind = named(new QComboBox(this), "compositionKind");
    m_kind->addItems({QStringLiteral("Formula"), QStringLiteral("Mass fractions")});
    m_composition = named(new QLineEdit(this), "compositionEdit");
    m_composition->setPlaceholderText(QStringLiteral("H2O, or H:0.111894,O:0.888106"));
    m_density = named(new QLineEdit(this), "densityEdit");
    m_density->setPlaceholderText(QStringLiteral("g/cm3"));
    m_phase = named(new QComboBox(this), "phaseBox");
    m_phase->addItems({QStringLiteral("Gas below 0.01 g/cm3, else condensed"),
                       QStringLiteral("Condensed"), QStringLiteral("Gas")});
    m_meanExcitation = named(new QLineEdit(this), "meanExcitationEdit");
    m_meanExcitation->setPlaceholderText(QStringLiteral("eV; empty: from the constituents"));
    m_summary = named(new QLabel(this), "summaryLabel");
    m_summary->setTextFormat(Qt::PlainText);
    m_summary->setWordWrap(true);
    m_summary->setMinimumHeight(m_summary->fontMetrics().lineSpacing() * 4);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Create"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Name:"), m_name);
    form->addRow(QStringLiteral("Composition:"), m_kind);
    form->addRow(QString(), m_composition);
    form->addRow(QStringLiteral("Density (g/cm3):"), m_density);
    form->addRow(QStringLiteral("Phase:"), m_phase);
    form->addRow(QStringLiteral("I (eV, optional):"), m_meanExcitation);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_summary);
    layout->addWidget(m_buttons);
    setMinimumWidth(480);

    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    for (QLineEdit* edit : {m_name, m_composition, m_density, m_meanExcitation}) {
        connect(edit, &QLineEdit::textChanged, this, &NewMaterialDialog::update);
    }
    for (QComboBox* box : {m_kind, m_phase}) {
        connect(box, &QComboBox::currentIndexChanged, this, &NewMaterialDialog::update);
    }
    update();
}

void NewMaterialDialog::update()
{
    NewMaterialFields fields;
    fields.name = m_name->text().toStdString();
    fields.composition = m_composition->text().toStdString();
    fields.massFractions = m_kind->currentIndex() == 1;
    fields.density = m_density->text().toStdString();
    if (m_phase->currentIndex() > 0) {
        fields.phase =
            m_phase->currentIndex() == 1 ? physics::Phase::Condensed : physics::Phase::Gas;
    }
    fields.meanExcitation = m_meanExcitation->text().toStdString();
    m_check = checkNewMaterial(fields, physics::protonModel(), VORN_VERSION);
    m_summary->setText(QString::fromStdString(
        m_check.computed ? newMaterialSummary(*m_check.computed) : m_check.problem));
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(m_check.computed.has_value());
}

}  // namespace vorn
