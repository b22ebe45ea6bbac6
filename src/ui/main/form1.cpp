// The main window's handlers: start-up state, the end of the program, the picks, the table
// command and the value fields.
#include "ui/main/form1.h"

#include "calc/chart_coordinates.h"
#include "calc/energy_query.h"
#include "calc/units.h"
#include "data/data_folder.h"
#include "data/material_library.h"
#include "data/material_writer.h"
#include "engine/material.h"
#include "engine/queries.h"
#include "text/input_error.h"
#include "text/number_text.h"
#include "ui/chart/form2.h"
#include "ui/chart/line_shape.h"
#include "ui/common/caption.h"
#include "ui/common/fonts.h"
#include "ui/common/nested_loop.h"
#include "ui/common/placement.h"
#include "ui/common/save_file.h"
#include "ui/common/twips.h"
#include "ui/common/widgets.h"
#include "ui/main/list_box.h"
#include "ui/material/new_material_dialog.h"
#include "ui/reference/form3.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>

namespace vorn {
namespace {

// The character code of Return and keypad Enter.
constexpr int kEnterKeyAscii = 13;

// "projectile: 12C (z 6, A 12); energies are kinetic energies per nucleon ...": the note of an
// ion's exports.
std::string projectileNoteText(const TableProjectile& projectile)
{
    const std::string nucleons = std::to_string(projectile.massNumber);
    return "projectile: " + projectile.name + " (z " + std::to_string(projectile.chargeNumber) +
           ", A " + nucleons +
           "); energies are kinetic energies per nucleon in MeV/u (u = one nucleon of the mass "
           "number A), the ion's whole kinetic energy being " +
           nucleons + " times the energy per nucleon; stopping powers are the whole ion's";
}

// An ion's table lists kinetic energies per nucleon: what is copied or saved of it says so, in
// the energy column's unit and in a note naming the projectile.
void describeProjectile(Report& report, const TableProjectile& projectile)
{
    if (!projectile.energyPerNucleon()) {
        return;
    }
    for (ReportColumn& column : report.columns) {
        if (column.name == "energy" && column.unit == "MeV") {
            column.unit = "MeV/u";
        }
    }
    const bool said = std::any_of(
        report.notes.begin(), report.notes.end(),
        [](const std::string& note) { return note.find("per nucleon") != std::string::npos; });
    if (!said) {
        report.notes.push_back(projectileNoteText(projectile));
    }
}

// The tooltips' lines of the CSDA and projected range at an answered energy.
QString rangeToolTipLines(const std::array<double, 2>& rangesGPerCm2)
{
    return QStringLiteral("CSDA range: %1 g/cm2\nProjected range: %2 g/cm2")
        .arg(QString::fromStdString(formatScientific(rangesGPerCm2[0])),
             QString::fromStdString(formatScientific(rangesGPerCm2[1])));
}

// What the value fields' tooltips add for an ion's table (Text3, Text4, Text5, Text6): the
// projectile, and that its energies are per nucleon; nothing for a proton's.
QStringList projectileToolTips(const TableProjectile& projectile)
{
    if (!projectile.energyPerNucleon()) {
        return {};
    }
    const QString name = QString::fromStdString(projectile.name);
    const QString nucleons = QString::number(projectile.massNumber);
    const QString stopping =
        QStringLiteral("%1 ions: the whole ion's stopping power, at an energy per nucleon (MeV/u)")
            .arg(name);
    return {QStringLiteral("%1 ions: kinetic energy per nucleon, MeV/u (u = one nucleon of the "
                           "mass number A = %2).\nType 100 or 100 MeV/u; with MeV, keV or GeV "
                           "alone it is the ion's whole energy, divided by %2: %3 MeV is "
                           "100 MeV/u.")
                .arg(name, nucleons, QString::number(100 * projectile.massNumber)),
            stopping, stopping, stopping};
}

// The name a saved table is proposed under: the material's, and an ion's after it ("Water -
// 12C"), as vorn-tables names the ion's table file.
QString exportName(const MaterialTable& table)
{
    QString name = QString::fromStdString(table.materialName());
    if (table.projectile().energyPerNucleon()) {
        name += QStringLiteral(" - ") + QString::fromStdString(table.projectile().name);
    }
    return name;
}

// Whether the table file at path is for projectile: a lookup of a material's name for one
// projectile passes over another's tables. A file whose header cannot be read counts as one.
bool sameProjectile(const std::filesystem::path& path, const TableProjectile& projectile)
{
    try {
        const TableProjectile own = readMaterialHeader(path).projectile;
        return own.chargeNumber == projectile.chargeNumber &&
               own.massNumber == projectile.massNumber;
    } catch (const MaterialFileError&) {
        return true;
    }
}

// A file name as its list entry shows it: a control character (a line feed or a tab, which a
// file name may hold) as its visible sign, U+2400 and on, so that one entry never reads as
// two lines or as two words with a gap between them.
QString shownEntryText(const std::string& text)
{
    QString shown = QString::fromStdString(text);
    for (QChar& c : shown) {
        if (c.unicode() < 0x20) {
            c = QChar(static_cast<char16_t>(0x2400 + c.unicode()));
        } else if (c.unicode() == 0x7F) {
            c = QChar(0x2421);
        }
    }
    return shown;
}

// The cells of a report's rows, in order.
std::vector<double> reportCells(const Report& report)
{
    std::vector<double> cells;
    report.cells.forEachBlock([&cells](std::span<const double> block) {
        cells.insert(cells.end(), block.begin(), block.end());
    });
    return cells;
}

}  // namespace

Form1::Form1(std::vector<std::filesystem::path> dataFolderCandidates, QWidget* parent)
    : QWidget(parent), m_dataFolderCandidates(std::move(dataFolderCandidates))
{
    registerFontSubstitutes();
    setupForm1Layout(*this, m_ui);
    connectHandlers();
    setUpActions();
}

Form1::~Form1()
{
    if (m_form2 != nullptr) {
        m_form2->discard();
    }
    delete m_form3;
}

void Form1::connectHandlers()
{
    connect(m_ui.Command1, &QPushButton::clicked, this, &Form1::Command1_Click);
    connect(m_ui.Command2, &QPushButton::clicked, this, &Form1::Command2_Click);
    connect(m_ui.Command3, &QPushButton::clicked, this, &Form1::Command3_Click);
    connect(m_ui.Command4, &QPushButton::clicked, this, &Form1::Command4_Click);
    connect(m_ui.File1, &ListBox::picked, this, &Form1::File1_Click);
    connect(m_ui.File2, &ListBox::picked, this, &Form1::File2_Click);
    connect(m_ui.List1, &ListBox::picked, this, &Form1::List1_Click);
    m_ui.Text3->installEventFilter(this);
}

void Form1::setUpActions()
{
    // Actions belong to this window. Ctrl+C copies rows while the table list has the focus.
    QAction* copyRows =
        addMenuAction(this, {m_ui.List1}, "actionCopyRows", QStringLiteral("Copy Rows"), [this] {
            const QString text = copyRowsText();
            if (!text.isEmpty()) {
                QGuiApplication::clipboard()->setText(text);
            }
        });
    copyRows->setShortcut(QKeySequence::Copy);
    copyRows->setShortcutContext(Qt::WidgetShortcut);
    m_tableActions << copyRows;
    m_tableActions << addMenuAction(this, {m_ui.List1}, "actionCopyTable",
                                    QStringLiteral("Copy Table"), [this] {
                                        const QString text = tableCsvText();
                                        if (!text.isEmpty()) {
                                            QGuiApplication::clipboard()->setText(text);
                                        }
                                    });
    m_tableActions << addMenuAction(this, {m_ui.List1}, "actionSaveTable",
                                    QStringLiteral("Save Table As…"), &Form1::saveTableAs);
    m_tableActions << addMenuAction(this, {m_ui.List1}, "actionShowChart",
                                    QStringLiteral("Show Chart"), &Form1::showChart);
    // The table's entries wait for a table, Copy Rows for a row selected as well.
    connect(m_ui.List1, &QListWidget::itemSelectionChanged, this, &Form1::updateTableActions);
    updateTableActions();
    addMenuAction(this, {m_ui.File1, m_ui.File2}, "actionNewMaterial",
                  QStringLiteral("New Material…"), &Form1::newMaterial);
    addMenuAction(this, {m_ui.File1, m_ui.File2}, "actionShowInFolder",
                  QStringLiteral("Show in Folder"), &Form1::showInFolder);

    // The value fields keep their own menu (undo, copy, paste) and add "Copy Values".
    m_copyValues =
        addMenuAction(this, {}, "actionCopyValues", QStringLiteral("Copy Values"), [this] {
            const QString text = copyValuesText();
            if (!text.isEmpty()) {
                QGuiApplication::clipboard()->setText(text);
            }
        });
    m_copyValues->setEnabled(false);
    for (QLineEdit* field : {m_ui.Text3, m_ui.Text4, m_ui.Text5, m_ui.Text6}) {
        m_valueToolTips << field->toolTip();
        field->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(field, &QWidget::customContextMenuRequested, this, [this, field](QPoint at) {
            QMenu* menu = field->createStandardContextMenu();
            menu->addSeparator();
            menu->addAction(m_copyValues);
            popUpMenu(field, menu, at);
        });
    }
    // An edited energy no longer is the one answered.
    connect(m_ui.Text3, &QLineEdit::textEdited, this, [this] { showAnswerExtras(std::nullopt); });
}

void Form1::updateTableActions()
{
    for (QAction* action : m_tableActions) {
        action->setEnabled(m_loaded.has_value());
    }
    m_tableActions.first()->setEnabled(m_loaded && !m_ui.List1->selectedItems().isEmpty());
}

QString Form1::copyValuesText() const
{
    return m_answerExtras ? m_answerExtras->valuesText : QString();
}

void Form1::showAnswerExtras(std::optional<AnswerExtras> extras)
{
    m_answerExtras = std::move(extras);
    const QList<QLineEdit*> fields{m_ui.Text3, m_ui.Text4, m_ui.Text5, m_ui.Text6};
    for (qsizetype i = 0; i < fields.size(); ++i) {
        QString tip = m_valueToolTips[i];
        if (!m_projectileTips.isEmpty()) {
            tip += QLatin1Char('\n') + m_projectileTips[i];
        }
        if (m_answerExtras) {
            tip += QLatin1Char('\n') + m_answerExtras->rangeLines;
        }
        fields[i]->setToolTip(tip);
    }
    m_copyValues->setEnabled(!copyValuesText().isEmpty());
}

std::optional<Form1::AnswerExtras> Form1::answerExtras(EnergyAnswer& answer) const
{
    if (!m_loaded || !m_material) {
        return std::nullopt;
    }
    const Material& material = *m_material;
    // The engine's stopping and range queries answer, as they answer vorn-calc: the fields,
    // the tooltips and Copy Values show the numbers vorn-calc gives for this table and energy.
    // An ion's table is read on its own axis, energies per nucleon, and its rows then carry
    // the total energy as a second column.
    const bool perNucleon = material.table.projectile().energyPerNucleon();
    const std::size_t first = perNucleon ? 2 : 1;
    const QueryOptions options;
    const auto batchAt = [&answer, perNucleon] {
        ValueBatch batch;
        batch.add({answer.energyMeV, perNucleon ? &perNucleonEnergyUnits().front()
                                                : findUnit(Quantity::Energy, "MeV")});
        return batch;
    };
    ValueBatch energies = batchAt();
    const std::vector<double> stopping = reportCells(stoppingQuery(material, energies, options));
    answer.stoppingMeVCm2PerG = {stopping.at(first), stopping.at(first + 1),
                                 stopping.at(first + 2)};
    std::vector<double> ranges;
    try {
        ValueBatch again = batchAt();
        ranges = reportCells(rangeQuery(material, again, options));
    } catch (const Error& error) {
        return AnswerExtras{QStringLiteral("No ranges: ") + QString::fromStdString(error.what()),
                            QString()};
    }
    const std::array<double, 2> rangesGPerCm2{ranges.at(first), ranges.at(first + 1)};
    return AnswerExtras{
        rangeToolTipLines(rangesGPerCm2),
        QString::fromStdString(valuesText(m_module.table.materialName(), answer, rangesGPerCm2,
                                          perNucleon ? "MeV/u" : "MeV"))};
}

void Form1::focusFirstControl()
{
    m_ui.File1->setFocus(Qt::OtherFocusReason);
}

bool Form1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_ui.Text3) {
        if (event->type() == QEvent::KeyPress) {
            // The key goes on to the field afterwards, Enter included.
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                Text3_KeyPress(kEnterKeyAscii);
            } else if (!key->text().isEmpty()) {
                Text3_KeyPress(key->text().at(0).unicode());
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton &&
                m_ui.Text3->rect().contains(mouse->position().toPoint())) {
                Text3_Click();
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Start-up and end ----

void Form1::Form1_Load()
{
    m_module.selectedFilePath.clear();
    for (QLineEdit* field :
         {m_ui.Text1, m_ui.Text2, m_ui.Text3, m_ui.Text4, m_ui.Text5, m_ui.Text6}) {
        field->setText(QString());
    }
    setValueFieldsEnabled(false);

    m_userFolder = userDataFolderFromEnvironment();
    m_searchPath = materialSearchPath({}, m_userFolder, m_dataFolderCandidates);
    m_module.searchFolders = m_searchPath.folders;
    const std::optional<DataFolder> folder = MaterialLibrary(m_searchPath).bundledFolder();
    m_dataFolderFound = folder.has_value();
    m_module.dataFolder = folder ? folder->path : std::filesystem::path();
    fillFileList(m_ui.File1, kElementExtension);
    fillFileList(m_ui.File2, kCompoundExtension);
    // A folder that cannot be listed is said, not shown as a folder without materials.
    QStringList unlisted;
    for (const std::string& problem : folderListingProblems(m_searchPath)) {
        unlisted << QString::fromStdString(problem);
    }
    if (!unlisted.isEmpty()) {
        const QString text = QStringLiteral("Not every material can be listed:\n") +
                             unlisted.join(QLatin1Char('\n'));
        QTimer::singleShot(0, this, [this, text] {
            if (!m_ended) {
                warn(text);
            }
        });
    }
    if (!m_dataFolderFound) {
        QString text =
            QStringLiteral("The data folder \"%1\" was not found. Vorn looked for it at:")
                .arg(QString::fromUtf8(kDataFolderName.data(),
                                       static_cast<qsizetype>(kDataFolderName.size())));
        for (const std::filesystem::path& candidate : m_dataFolderCandidates) {
            text += QLatin1Char('\n') + QString::fromStdString(candidate.string());
        }
        // Shown once the window is up, so that start-up never blocks.
        QTimer::singleShot(0, this, [this, text] {
            if (!m_ended) {
                warn(text);
            }
        });
    }
}

void Form1::closeEvent(QCloseEvent* event)
{
    if (!m_ended) {
        Form1_Unload();
    }
    event->accept();
}

void Form1::Form1_Unload()
{
    endProgram();
}

void Form1::Command1_Click()
{
    endProgram();
}

void Form1::endProgram()
{
    if (m_ended) {
        return;
    }
    m_ended = true;
    if (m_form2 != nullptr) {
        m_form2->discard();
    }
    delete m_form3;
    hide();
    // Leaves the running event loop at once. With none running (a test driving the window
    // directly) there is nothing to leave, and exit() would make every later loop, modal
    // boxes included, return at once until the next QCoreApplication::exec().
    if (QThread::currentThread()->loopLevel() > 0) {
        QCoreApplication::exit(0);
    }
    if (m_nesting == 0) {
        deleteLater();
    }
}

void Form1::Command3_Click()
{
    if (m_form3 == nullptr) {
        m_form3 = new Form3();
    }
    m_form3->show();
    m_form3->raise();
    m_form3->activateWindow();
}

// ---- Material selection and table command ----

void Form1::fillFileList(ListBox* list, std::string_view extension)
{
    // A refresh is not a pick.
    const QSignalBlocker blocker(list);
    list->clear();
    // The user's folder, then the data folder. An entry whose name both have is told apart by
    // its text (the user's gets a mark) and its tooltip; every other entry is its file name.
    const std::vector<LibraryFile> entries = MaterialLibrary(m_searchPath).listFiles(extension);
    QStringList names;
    names.reserve(static_cast<qsizetype>(entries.size()));
    for (const LibraryFile& entry : entries) {
        names.append(shownEntryText(listEntryText(entry)));
    }
    // All rows in one insertion: one by one, each new row is announced to the view.
    list->addItems(names);
    // The path's own bytes, so that the file is opened by exactly what is on disc: the shown
    // name is repaired where the file's is not valid UTF-8, and names no file then; and two
    // entries of one name come from two folders. The view shows no such data, so it need not
    // hear of it.
    const QSignalBlocker modelBlocker(list->model());
    for (int row = 0; row < list->count(); ++row) {
        const std::string& path = entries[static_cast<std::size_t>(row)].path.native();
        list->item(row)->setData(Qt::UserRole,
                                 QByteArray(path.data(), static_cast<qsizetype>(path.size())));
        const std::string tip =
            listEntryToolTip(entries[static_cast<std::size_t>(row)], m_searchPath);
        if (!tip.empty()) {
            list->item(row)->setToolTip(QString::fromStdString(tip));
        }
    }
}

void Form1::File1_Click(int position)
{
    pickFile(m_ui.File1, m_ui.File2, kCompoundExtension, position);
}

void Form1::File2_Click(int position)
{
    pickFile(m_ui.File2, m_ui.File1, kElementExtension, position);
}

void Form1::pickFile(ListBox* clicked, ListBox* other, std::string_view otherExtension,
                     int position)
{
    if (position < 0 || m_ended) {
        return;  // the pick was cleared, not made
    }
    const QByteArray path = clicked->item(position)->data(Qt::UserRole).toByteArray();
    m_module.selectedFilePath =
        std::filesystem::path(std::string(path.constData(), static_cast<std::size_t>(path.size())));

    MaterialHeader header;
    try {
        header = readMaterialHeader(m_module.selectedFilePath);
    } catch (const MaterialFileError& error) {
        // The pick stands, but the fields never show a material that is not the one picked.
        fillFileList(other, otherExtension);
        m_ui.Text1->setText(QString());
        m_ui.Text1->setToolTip(QString());
        m_ui.Text2->setText(QString());
        warn(QString::fromStdString(error.what()));
        return;
    }
    fillFileList(other, otherExtension);
    m_ui.Text1->setText(QString::fromStdString(header.name));
    // An ion's table has its material's name: the field's tooltip says whose table it is.
    m_ui.Text1->setToolTip(header.projectile.energyPerNucleon()
                               ? QStringLiteral("A table for %1 ions: energies per nucleon (MeV/u)")
                                     .arg(QString::fromStdString(header.projectile.name))
                               : QString());
    m_ui.Text2->setText(QStringLiteral("ρ= ") +
                        QString::fromStdString(plainNumberText(header.density)) +
                        QStringLiteral(" g/cm3"));
    // A text wider than its field shows its beginning.
    m_ui.Text1->setCursorPosition(0);
    m_ui.Text2->setCursorPosition(0);
}

void Form1::setValueFieldsEnabled(bool enabled)
{
    for (QWidget* control : std::initializer_list<QWidget*>{m_ui.Text3, m_ui.Text4, m_ui.Text5,
                                                            m_ui.Text6, m_ui.Command4}) {
        control->setEnabled(enabled);
    }
}

void Form1::Command2_Click()
{
    // A command that arrives during a pause of the running one (a timer can fire there) runs
    // after it, so that two files or two loads never mix.
    if (m_tableCommandRunning) {
        m_tableCommandQueued = true;
        return;
    }
    m_tableCommandRunning = true;
    do {
        m_tableCommandQueued = false;
        runTableCommand();
    } while (m_tableCommandQueued && !m_ended);
    m_tableCommandRunning = false;
}

Form1::ShownState Form1::shownState() const
{
    return {m_ui.List1->texts(),
            m_ui.List1->selectedPosition(),
            {m_ui.Text3->text(), m_ui.Text4->text(), m_ui.Text5->text(), m_ui.Text6->text()},
            m_ui.Text3->isEnabled(),
            m_answerExtras};
}

void Form1::restore(const ShownState& state)
{
    {
        // Putting the selection back is no new row selection: the fields get their own texts.
        const QSignalBlocker blocker(m_ui.List1);
        m_ui.List1->clear();
        m_ui.List1->addItems(state.listTexts);
        if (state.listPosition >= 0) {
            m_ui.List1->setCurrentRow(state.listPosition);
        }
    }
    const QList<QLineEdit*> fields{m_ui.Text3, m_ui.Text4, m_ui.Text5, m_ui.Text6};
    for (qsizetype i = 0; i < fields.size(); ++i) {
        fields[i]->setText(state.valueTexts.value(i));
    }
    setValueFieldsEnabled(state.valuesEnabled);
    showAnswerExtras(state.extras);
}

void Form1::pause()
{
    // Only repaints: a click or key waiting now would act on a half-loaded window.
    const NestedLoop nesting(*this, m_nesting, m_ended);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void Form1::runTableCommand()
{
    if (m_module.selectedFilePath.empty()) {
        warn(QStringLiteral("Select material"));
        return;
    }
    // Taken once: a pick during a pause does not change the file being loaded.
    const std::filesystem::path path = m_module.selectedFilePath;
    const ShownState before = shownState();

    for (QLineEdit* field : {m_ui.Text3, m_ui.Text4, m_ui.Text5, m_ui.Text6}) {
        field->setText(QString());
    }
    showAnswerExtras(std::nullopt);
    setValueFieldsEnabled(true);
    m_ui.List1->clear();

    // Both passes go into a scratch table; only a complete load replaces the store.
    MaterialTable scratch;
    double density = 0;
    Provenance provenance;
    QString failure;
    try {
        density = loadTableValues(path, scratch);
        pause();
        if (m_ended) {
            return;
        }
        // An ion's table loads as a proton's does: its energies are per nucleon, which the
        // value fields, the chart and the exports say.
        loadCheckedRowTexts(path, scratch);
        provenance = fileProvenance(path, scratch, density);
        provenance.folder = folderOf(path);
    } catch (const MaterialFileError& error) {
        failure = QString::fromStdString(error.what());
    } catch (const std::exception& error) {
        failure = QString::fromStdString(path.string()) + QStringLiteral(": ") +
                  QString::fromStdString(error.what());
    }
    if (!failure.isEmpty()) {
        restore(before);
        updateTableActions();
        warn(failure);
        return;
    }
    m_module.table = std::move(scratch);
    m_module.loadedFilePath = path;
    m_module.loadedProvenance = provenance;
    m_loaded = provenance;
    m_projectileTips = projectileToolTips(m_module.table.projectile());
    showAnswerExtras(std::nullopt);
    m_material = materialOfTable(m_module.table, provenance);
    try {
        prepareRanges(*m_material);
    } catch (const std::exception&) {
        // A table whose range columns cannot be used still answers stopping powers; the range
        // query then says why there are no ranges.
    }
    updateTableActions();
    QStringList entries;
    entries.reserve(kTableRows);
    for (int row = 1; row <= kTableRows; ++row) {
        entries.append(QLatin1Char(' ') + QString::fromStdString(m_module.table.rowText(row)));
    }
    m_ui.List1->addItems(entries);
    pause();
    if (m_ended) {
        return;
    }
    Form2& form2 = chart();
    form2.renderChart(m_module.table, density);
    // The chart shows without taking the keyboard: an energy typed next goes to this window.
    const bool active = isActiveWindow();
    form2.setAttribute(Qt::WA_ShowWithoutActivating);
    form2.show();
    if (active) {
        activateWindow();
    }
}

void Form1::showChart()
{
    if (!m_loaded || m_ended) {
        return;
    }
    Form2& form2 = chart();
    if (!form2.isRendered()) {
        form2.renderChart(m_module.table, m_loaded->densityGPerCm3);
    }
    form2.show();
    form2.raise();
    form2.activateWindow();
}

std::optional<DataFolder> Form1::folderOf(const std::filesystem::path& file) const
{
    for (const DataFolder& folder : m_searchPath.folders) {
        if (file.parent_path() == folder.path) {
            return folder;
        }
    }
    return std::nullopt;
}

void Form1::newMaterial()
{
    if (m_ended) {
        return;
    }
    NewMaterialDialog dialog(this);
    // A bundled name is taken only when the user says so: the dialog asks.
    dialog.setNameOwnerCheck([this](const std::string& name,
                                    const TableProjectile& projectile) -> std::optional<QString> {
        for (const NameOwner& owner : MaterialLibrary(m_searchPath).nameOwners(name)) {
            if (owner.folder.role == FolderRole::Bundled &&
                sameProjectile(owner.folder.path / owner.fileName, projectile)) {
                return QString::fromStdString(owner.fileName + " in the " +
                                              describeFolder(owner.folder));
            }
        }
        return std::nullopt;
    });
    // Create writes the file while the dialog is open: a "No" to replacing a file, or a file
    // that cannot be written, returns to the fields as typed.
    dialog.setCreator([this, &dialog](const ComputedMaterial& computed) -> std::optional<QString> {
        if (m_ended) {
            return std::nullopt;
        }
        return saveNewMaterial(computed, &dialog);
    });
    const NestedLoop nesting(*this, m_nesting, m_ended);
    dialog.exec();
}

std::optional<QString> Form1::saveNewMaterial(const ComputedMaterial& computed, QWidget* askOver)
{
    if (!m_userFolder) {
        return QStringLiteral(
            "There is no folder for your own materials: neither XDG_DATA_HOME "
            "nor HOME names one.");
    }
    const QString folder = QString::fromStdString(m_userFolder->string());
    std::error_code made;
    std::filesystem::create_directories(*m_userFolder, made);
    if (made || !std::filesystem::is_directory(*m_userFolder)) {
        const std::string reason = made ? made.message() : std::string("it is not a folder");
        return QStringLiteral("Your materials' folder %1 cannot be made: %2.")
            .arg(QDir::toNativeSeparators(folder), QString::fromStdString(reason));
    }
    const std::filesystem::path path = *m_userFolder / computed.fileName;
    const QString pathText = QString::fromStdString(path.string());
    if (QFileInfo::exists(pathText)) {
        const NestedLoop nesting(*this, m_nesting, m_ended);
        const auto answer = QMessageBox::question(
            askOver != nullptr ? askOver : this, kApplicationTitle,
            wrappableText(QStringLiteral("%1 already exists.\nDo you want to replace it?")
                              .arg(QDir::toNativeSeparators(pathText))),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes || m_ended) {
            return QString();
        }
    }
    const std::string text = materialFileText(computed.content);
    if (std::optional<QString> failure = writeWholeFile(pathText, [&text](QIODevice& file) {
            return file.write(text.data(), qint64(text.size())) == qint64(text.size());
        })) {
        return failure;
    }
    // Both lists anew, and the new file picked in its own.
    const bool element = path.extension() == kElementExtension;
    ListBox* own = element ? m_ui.File1 : m_ui.File2;
    fillFileList(m_ui.File1, kElementExtension);
    fillFileList(m_ui.File2, kCompoundExtension);
    const QByteArray native(path.native().data(), qsizetype(path.native().size()));
    for (int row = 0; row < own->count(); ++row) {
        if (own->item(row)->data(Qt::UserRole).toByteArray() == native) {
            own->setCurrentRow(row);
            own->scrollToItem(own->item(row));
            break;
        }
    }
    return std::nullopt;
}

void Form1::showInFolder()
{
    const std::filesystem::path folder = !m_module.selectedFilePath.empty()
                                             ? m_module.selectedFilePath.parent_path()
                                             : m_module.dataFolder;
    if (folder.empty() || m_ended) {
        return;
    }
    const QString path = QString::fromStdString(folder.string());
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
        // No file manager is registered with the desktop: say where the folder is instead.
        warn(QStringLiteral("No file manager could be opened for the folder %1.")
                 .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())));
    }
}

QString Form1::copyRowsText() const
{
    std::vector<int> rows;
    for (const int position : m_ui.List1->selectedPositions()) {
        rows.push_back(position + 1);
    }
    if (!m_loaded || rows.empty()) {
        return {};
    }
    // The material named as the CSV of the whole table names it, then the rows.
    Report report = tableQuery(materialOfTable(m_module.table, *m_loaded), {}, rows);
    const TableProjectile& projectile = m_module.table.projectile();
    describeProjectile(report, projectile);
    QString text = QStringLiteral("# material: ") + QString::fromStdString(m_loaded->materialName) +
                   QLatin1Char('\n');
    if (projectile.energyPerNucleon()) {
        text += QStringLiteral("# ") + QString::fromStdString(projectileNoteText(projectile)) +
                QLatin1Char('\n');
    }
    return text + QString::fromStdString(formatRows(report, '\t'));
}

QString Form1::tableCsvText() const
{
    if (!m_loaded) {
        return {};
    }
    Report report = tableQuery(materialOfTable(m_module.table, *m_loaded), {});
    report.program = "vorn";
    describeProjectile(report, m_module.table.projectile());
    return QString::fromStdString(formatReport(report, OutputFormat::Csv, VORN_VERSION));
}

std::optional<QString> Form1::saveTableCsv(const QString& path) const
{
    if (!m_loaded) {
        return QStringLiteral("No table is loaded: pick a material and press \"OK\" first.");
    }
    const QByteArray csv = tableCsvText().toUtf8();
    return writeWholeFile(path, [&csv](QIODevice& file) { return file.write(csv) == csv.size(); });
}

void Form1::saveTableAs()
{
    saveTableAsOver(this);
}

void Form1::saveTableAsOver(QWidget* parent)
{
    if (!m_loaded || m_ended) {
        return;
    }
    std::optional<SaveTarget> target;
    {
        const NestedLoop nesting(*this, m_nesting, m_ended);
        target = askSaveTarget(parent, QStringLiteral("Save Table As"),
                               QStringLiteral("folders/table"), exportName(m_module.table),
                               {{QStringLiteral("CSV table"), QStringLiteral(".csv")}});
    }
    if (!target || m_ended) {
        return;
    }
    std::optional<QString> failure = saveTableCsv(target->path);
    if (!failure) {
        failure = rememberSaveFolder(QStringLiteral("folders/table"), target->path);
    }
    if (failure) {
        warn(*failure);
    }
}

Form2& Form1::chart()
{
    if (m_form2 == nullptr) {
        m_form2 = new Form2(m_module, m_ui.List1);
        // Right of this window at the same height, as far as the screen has room.
        placeBeside(*m_form2, *this, QPoint(twipsToPixels(13950 - 150), 0));
        // Asked over the chart window, whose menu it came from.
        connect(m_form2, &Form2::saveTableRequested, this, [this] {
            saveTableAsOver(m_form2 != nullptr ? static_cast<QWidget*>(m_form2) : this);
        });
    }
    return *m_form2;
}

void Form1::warn(const QString& text)
{
    const NestedLoop nesting(*this, m_nesting, m_ended);
    QMessageBox box(QMessageBox::Warning, kApplicationTitle, wrappableText(text), QMessageBox::Ok,
                    this);
    box.exec();
}

// ---- Value fields and row selection ----

void Form1::Text3_KeyPress(int keyAscii)
{
    if (keyAscii != kEnterKeyAscii) {
        return;
    }
    const EnergyQueryResult result =
        readEnergyQuery(m_module.table, m_ui.Text3->text().toStdString());
    std::optional<EnergyAnswer> answer = result.answer;
    std::optional<AnswerExtras> extras;
    QString refusal;
    if (answer) {
        try {
            extras = answerExtras(*answer);
        } catch (const std::exception& error) {
            refusal = QString::fromStdString(error.what());
            answer.reset();
        }
    }
    if (!answer) {
        showAnswerExtras(std::nullopt);
        warn(!refusal.isEmpty() ? refusal
             : result.outcome == EnergyQueryResult::Outcome::NotAnEnergy
                 ? QString::fromStdString(result.message)
                 : QStringLiteral("This value is out of range."));
        if (m_ended) {
            return;
        }
        for (QLineEdit* field : {m_ui.Text3, m_ui.Text4, m_ui.Text5, m_ui.Text6}) {
            field->setText(QString());
        }
        return;
    }
    const std::array<double, 3>& stopping = answer->stoppingMeVCm2PerG;
    m_ui.Text5->setText(QString::fromStdString(formatScientific(stopping[0])));
    m_ui.Text6->setText(QString::fromStdString(formatScientific(stopping[1])));
    m_ui.Text4->setText(QString::fromStdString(formatScientific(stopping[2])));
    showAnswerExtras(std::move(extras));

    Form2& form2 = chart();
    form2.line1()->setX(static_cast<float>(markerX(answer->energyMeV)));
    form2.line2()->setY(static_cast<float>(markerY(stopping[2], form2.stoppingDecadeShift())));
    form2.line1()->setVisible(true);
    form2.line2()->setVisible(true);
}

void Form1::List1_Click(int position)
{
    if (position < 0 || position >= kTableRows || m_ended) {
        return;  // no row selected: nothing to show
    }
    const int row = position + 1;
    const MaterialTable& table = m_module.table;
    showAnswerExtras(std::nullopt);
    const double energy = table.energy(row);
    m_ui.Text3->setText(QString::fromStdString(formatScientific(energy)));
    m_ui.Text5->setText(
        QString::fromStdString(formatScientific(table.stopping(StoppingKind::Electronic, row))));
    m_ui.Text6->setText(
        QString::fromStdString(formatScientific(table.stopping(StoppingKind::Nuclear, row))));
    m_ui.Text4->setText(
        QString::fromStdString(formatScientific(table.stopping(StoppingKind::Total, row))));
    if (energy <= kRowMarkerMaxEnergy) {
        LineShape* line1 = chart().line1();
        line1->setX(static_cast<float>(markerX(energy)));
        line1->setVisible(true);
    }
}

void Form1::Text3_Click()
{
    for (QLineEdit* field : {m_ui.Text3, m_ui.Text5, m_ui.Text6, m_ui.Text4}) {
        field->setText(QString());
    }
    showAnswerExtras(std::nullopt);
}

void Form1::Command4_Click()
{
    Text3_Click();
    m_ui.Text3->setFocus(Qt::OtherFocusReason);
}

}  // namespace vorn
