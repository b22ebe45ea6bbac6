// The New Material dialog.
#include "ui/material/new_material_dialog.h"

#include "data/file_names.h"
#include "data/material_writer.h"
#include "physics/projectiles.h"
#include "ui/common/caption.h"
#include "ui/common/widgets.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cstdio>
#include <exception>
#include <utility>

namespace vorn {
namespace {

template <class Widget>
Widget* named(Widget* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Lines the status text has room for: the summary's four, an ion's projectile, and a warning
// or a long problem wrapped onto two more. Fixed, so that the fields above never move as the
// text changes.
constexpr int kSummaryLines = 7;

// The projectiles offered in the list; any other name vorn-tables --ion takes can be typed.
constexpr std::array<const char*, 8> kOfferedProjectiles{"proton", "alpha", "3He", "7Li",
                                                         "12C",    "14N",   "16O", "20Ne"};

void replaceAll(std::string& text, std::string_view from, std::string_view to)
{
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// Spaces typed around a field's text are no part of it.
std::string trimmedText(const QString& text)
{
    return text.trimmed().toStdString();
}

}  // namespace

std::string dialogProblemText(const std::string& problem)
{
    std::string text = problem;
    replaceAll(text, "give --I", "type its I in eV");
    replaceAll(text, "give --density", "type its density");
    replaceAll(text, "--density is needed for a compound", "the density is empty");
    replaceAll(text, "--name", "the name");
    replaceAll(text, "--I", "the I");
    replaceAll(text, "--density", "the density");
    replaceAll(text, "byte 0x20", "a space");
    replaceAll(text, "byte 0x09", "a tab");
    // Any other byte that is no character of a formula: a letter or sign beyond ASCII.
    for (std::size_t at = text.find("byte 0x"); at != std::string::npos;
         at = text.find("byte 0x")) {
        text.replace(at, 9, "a character other than a letter, digit or bracket");
    }
    return text;
}

NewMaterialDialog::NewMaterialDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("NewMaterialDialog"));
    setWindowTitle(QStringLiteral("New Material"));
    m_name = named(new QLineEdit(this), "nameEdit");
    m_kind = named(new QComboBox(this), "compositionKind");
    m_kind->addItems({QStringLiteral("Formula"), QStringLiteral("Mass fractions")});
    m_composition = named(new QLineEdit(this), "compositionEdit");
    m_density = named(new QLineEdit(this), "densityEdit");
    m_density->setPlaceholderText(QStringLiteral("g/cm3"));
    m_phase = named(new QComboBox(this), "phaseBox");
    m_phase->addItems({QStringLiteral("Gas below 0.01 g/cm3, else condensed"),
                       QStringLiteral("Condensed"), QStringLiteral("Gas")});
    m_meanExcitation = named(new QLineEdit(this), "meanExcitationEdit");
    m_meanExcitation->setPlaceholderText(QStringLiteral("eV; empty: from the constituents"));
    // The particle the table is for, read as vorn-tables --ion reads it; the proton unless
    // another is chosen or typed.
    m_projectile = named(new QComboBox(this), "projectileBox");
    m_projectile->setEditable(true);
    m_projectile->setInsertPolicy(QComboBox::NoInsert);
    for (const char* name : kOfferedProjectiles) {
        m_projectile->addItem(QString::fromLatin1(name));
    }
    m_projectile->setToolTip(QStringLiteral(
        "The particle the table is for: proton, alpha, an element (He, C, O, ...) for its most "
        "abundant isotope, or an isotope (3He, 12C, O-16). An ion's table lists energies per "
        "nucleon (MeV/u)."));
    m_summary = named(new QLabel(this), "summaryLabel");
    m_summary->setTextFormat(Qt::PlainText);
    m_summary->setWordWrap(true);
    m_summary->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_summary->setFixedHeight(m_summary->fontMetrics().lineSpacing() * kSummaryLines);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Create"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Name:"), m_name);
    form->addRow(QStringLiteral("Composition:"), m_kind);
    form->addRow(QString(), m_composition);
    form->addRow(QStringLiteral("Density (g/cm3):"), m_density);
    form->addRow(QStringLiteral("Phase:"), m_phase);
    form->addRow(QStringLiteral("I (eV, optional):"), m_meanExcitation);
    form->addRow(QStringLiteral("Projectile:"), m_projectile);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_summary);
    layout->addWidget(m_buttons);
    // The size the fields and the status lines need, kept whatever the text shown.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(480);
    m_summary->setFixedWidth(480 - layout->contentsMargins().left() -
                             layout->contentsMargins().right());

    // "Create" writes the file while the dialog stays open: a "No" or a failure comes back
    // to the fields as they were typed.
    connect(m_buttons, &QDialogButtonBox::accepted, this, &NewMaterialDialog::create);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    for (QLineEdit* edit : {m_name, m_composition, m_density, m_meanExcitation}) {
        connect(edit, &QLineEdit::textChanged, this, &NewMaterialDialog::update);
    }
    for (QComboBox* box : {m_kind, m_phase}) {
        connect(box, &QComboBox::currentIndexChanged, this, &NewMaterialDialog::update);
    }
    connect(m_projectile, &QComboBox::currentTextChanged, this, &NewMaterialDialog::update);
    update();
}

void NewMaterialDialog::update()
{
    const bool massFractions = m_kind->currentIndex() == 1;
    // Each mode offers only what it reads.
    m_composition->setPlaceholderText(massFractions ? QStringLiteral("H:0.111894,O:0.888106")
                                                    : QStringLiteral("H2O, C5H8O2, (CH2)2O"));
    NewMaterialFields fields;
    fields.name = trimmedText(m_name->text());
    fields.composition = trimmedText(m_composition->text());
    fields.massFractions = massFractions;
    fields.density = m_density->text().toStdString();
    if (m_phase->currentIndex() > 0) {
        fields.phase =
            m_phase->currentIndex() == 1 ? physics::Phase::Condensed : physics::Phase::Gas;
    }
    fields.meanExcitation = m_meanExcitation->text().toStdString();
    // The model vorn-tables builds for --ion: ICRU 49's facts with the projectile named.
    physics::PhysicsModel model = physics::protonModel();
    std::string projectileProblem;
    try {
        model.projectile = physics::parseProjectile(trimmedText(m_projectile->currentText()));
    } catch (const physics::ProjectileNameError& error) {
        projectileProblem = std::string("the projectile: ") + error.what();
    }
    m_checkedProjectile = {model.projectile.name, model.projectile.chargeNumber,
                           model.projectile.massNumber};
    if (!projectileProblem.empty()) {
        m_check = {std::nullopt, projectileProblem};
    } else {
        try {
            m_check = checkNewMaterial(fields, model, VORN_VERSION);
        } catch (const std::exception& error) {
            // Whatever the checks throw is one more problem with the input, never the end.
            m_check = {std::nullopt, error.what()};
        }
    }
    if (m_check.computed) {
        // Values the checks let through can still make a table with a number that is not
        // finite (an I far above the constituents'): found here, not when Create writes it.
        try {
            (void)materialFileText(m_check.computed->content);
        } catch (const std::exception& error) {
            m_check.problem = std::string("these values make a table that cannot be written (") +
                              error.what() + "): check the I and the density";
            m_check.computed.reset();
        }
    }
    QString shown;
    if (m_check.computed) {
        // The name must make a file that can be written and seen in the lists.
        const std::string& fileName = m_check.computed->fileName;
        const std::string problem = fileNameProblem(fileName);
        if (!problem.empty()) {
            m_check.problem = "the name makes the file name \"" + fileName + "\", which " + problem;
            // A name of one long word would be cut at the label's edge, with what is wrong.
            shown = QStringLiteral("the name makes the file name \"") +
                    shownFileName(fileName, QStringLiteral("\"\",")) +
                    QStringLiteral("\", which ") + QString::fromStdString(problem);
            m_check.computed.reset();
        }
    }
    if (m_check.computed) {
        std::string summary = newMaterialSummary(*m_check.computed);
        // The file line on one line: a long name wrapped over several would push the lines
        // after it out of the status text's room.
        const std::string fileLine = "file: " + m_check.computed->fileName;
        if (summary.ends_with(fileLine)) {
            summary.resize(summary.size() - fileLine.size());
            shown = QString::fromStdString(summary) + QStringLiteral("file: ") +
                    shownFileName(m_check.computed->fileName, QStringLiteral("file: "));
        } else {
            shown = QString::fromStdString(summary);
        }
        if (model.projectile.chargeNumber > 1) {
            shown += QStringLiteral("\nprojectile: ") +
                     QString::fromStdString(physics::projectileFactsText(model.projectile)) +
                     QStringLiteral(", energies per nucleon");
        }
        // What the core changed of the input (mass fractions scaled to 1), said here too.
        for (const std::string& warning : m_check.computed->warnings) {
            shown +=
                QStringLiteral("\nNote: ") + QString::fromStdString(dialogProblemText(warning));
        }
    } else if (shown.isEmpty()) {
        shown = QString::fromStdString(dialogProblemText(m_check.problem));
    }
    m_summary->setText(fittedWords(shown));
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(m_check.computed.has_value());
}

void NewMaterialDialog::create()
{
    if (!m_check.computed) {
        return;
    }
    if (m_nameOwnerCheck) {
        const std::string& name = m_check.computed->content.name;
        if (const std::optional<QString> owner = m_nameOwnerCheck(name, m_checkedProjectile)) {
            const auto answer = QMessageBox::question(
                this, kApplicationTitle,
                wrappableText(
                    QStringLiteral("A bundled material is already called \"%1\" (%2).\n"
                                   "Yours would be listed beside it, marked [user], and found "
                                   "first by that name.\nCreate it with this name anyway?")
                        .arg(QString::fromStdString(name), *owner)),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
            if (answer != QMessageBox::Yes) {
                m_name->setFocus(Qt::OtherFocusReason);
                return;
            }
        }
    }
    if (!m_creator) {
        accept();
        return;
    }
    std::optional<QString> failure;
    try {
        failure = m_creator(*m_check.computed);
    } catch (const std::exception& error) {
        // Nothing that goes wrong while the file is made ends the program.
        failure = QStringLiteral("The material \"%1\" cannot be created: %2.")
                      .arg(QString::fromStdString(m_check.computed->fileName),
                           QString::fromStdString(error.what()));
    }
    if (!failure) {
        accept();
        return;
    }
    if (!failure->isEmpty()) {
        warn(*failure);
    }
}

QString NewMaterialDialog::fittedWords(const QString& text) const
{
    return wordsFittedToWidth(text, QFontMetrics(m_summary->font()),
                              m_summary->contentsRect().width());
}

QString NewMaterialDialog::shownFileName(const std::string& fileName, const QString& around) const
{
    const QFontMetrics metrics(m_summary->font());
    const int room = m_summary->contentsRect().width() - metrics.horizontalAdvance(around);
    return metrics.elidedText(QString::fromStdString(fileName), Qt::ElideMiddle, std::max(0, room));
}

void NewMaterialDialog::warn(const QString& text)
{
    QMessageBox box(QMessageBox::Warning, kApplicationTitle, wrappableText(text), QMessageBox::Ok,
                    this);
    box.exec();
}

}  // namespace vorn
