// The main window: the material lists, the table list and the value fields.
#pragma once

#include "calc/energy_query.h"
#include "calc/report.h"
#include "data/material_library.h"
#include "engine/material.h"
#include "tables/material_options.h"
#include "ui/chart/form2.h"
#include "ui/common/module1.h"
#include "ui/main/form1_layout.h"
#include "ui/reference/form3.h"

#include <QAction>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

class ListBox;

// Owns the shared state and the lifetimes of the chart and reference windows. Destroyed when
// closed (its close box or "Exit"), taking every other window with it.
class Form1 : public QWidget {
    Q_OBJECT

public:
    // dataFolderCandidates: where Load looks for the data folder; the first existing one serves.
    explicit Form1(std::vector<std::filesystem::path> dataFolderCandidates,
                   QWidget* parent = nullptr);
    ~Form1() override;

    // Handlers, each named after window, control and event.
    void Form1_Load();
    void Form1_Unload();
    void Command1_Click();
    void Command3_Click();
    void File1_Click(int position);
    void File2_Click(int position);
    void Command2_Click();
    void Text3_KeyPress(int keyAscii);
    void List1_Click(int position);
    void Text3_Click();
    void Command4_Click();

    // Puts the keyboard focus on the first control of the focus order (File1).
    void focusFirstControl();

    // The table list's selected rows as tab-separated text: a line "# material: NAME", a
    // heading line of column names and units, the rows; empty when no table is loaded or no
    // row selected. "Copy Rows" puts it on the clipboard.
    QString copyRowsText() const;
    // All rows of the loaded table as CSV under "#" lines saying where its numbers come from
    // (as vorn-calc writes a table); empty when no table is loaded. "Copy Table" copies it.
    QString tableCsvText() const;
    // Writes tableCsvText() to path, whole or not at all; the message for the user when it
    // fails (nothing loaded, or the file could not be written).
    std::optional<QString> saveTableCsv(const QString& path) const;
    // "Save Table As…": asks where (over parent, this window by default), then saves.
    void saveTableAs();
    void saveTableAsOver(QWidget* parent);
    // The values of the energy query answered last (Enter in the energy field) as a heading
    // line with the units and a line with the material, the energy, three stopping powers and
    // the CSDA and projected range (calc/energy_query.h's valuesText). Empty when the fields
    // show no such answer. "Copy Values" copies it.
    QString copyValuesText() const;
    // "Show Chart": the chart window of the loaded table, drawn anew where it was closed.
    void showChart();
    // "New Material…": the dialog, then the new material's file in the user's own folder,
    // picked in its list.
    void newMaterial();
    // Writes computed's file into the user's own folder (made where missing), asking before
    // it replaces a file (over askOver, or this window), then refreshes both lists and picks
    // it. The message for the user when it fails; an empty message when the user chose not
    // to replace a file.
    std::optional<QString> saveNewMaterial(const ComputedMaterial& computed,
                                           QWidget* askOver = nullptr);
    // "Show in Folder": the folder of the file picked last (the data folder before a pick) in
    // the desktop's file manager.
    void showInFolder();

    const Module1& module1() const { return m_module; }
    // The chart and reference windows, or null where they do not exist.
    Form2* chartWindow() const { return m_form2; }
    Form3* referenceWindow() const { return m_form3; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What an answered energy query shows beyond the value fields.
    struct AnswerExtras {
        QString rangeLines;  // the ranges at the energy, or why there are none, for the tooltips
        QString valuesText;  // what "Copy Values" copies; empty without ranges
    };

    // What "OK" changes before its load succeeds, to put back when it fails.
    struct ShownState {
        QStringList listTexts;
        int listPosition;
        QStringList valueTexts;  // Text3, Text4, Text5, Text6
        bool valuesEnabled;
        std::optional<AnswerExtras> extras;
    };

    void connectHandlers();
    // The table list's entries enabled only with a table loaded (Copy Rows: and rows selected).
    void updateTableActions();
    // The context menus' entries and their shortcuts.
    void setUpActions();
    // One table command: the load of the file picked last into the store, list and chart.
    void runTableCommand();
    ShownState shownState() const;
    void restore(const ShownState& state);
    // Lets pending repaints run, and nothing else.
    void pause();
    // A pick in either list; the clicked list keeps its pick, the other is refreshed.
    void pickFile(ListBox* clicked, ListBox* other, std::string_view otherExtension, int position);
    void fillFileList(ListBox* list, std::string_view extension);
    // The folder of the search path that holds file, where one does.
    std::optional<DataFolder> folderOf(const std::filesystem::path& file) const;
    void setValueFieldsEnabled(bool enabled);
    // The value fields' tooltips with the answer's ranges, and "Copy Values", or neither.
    void showAnswerExtras(std::optional<AnswerExtras> extras);
    // The ranges and Copy Values' text at an answered energy, its stopping powers replaced by
    // the engine's; throws Error where the engine refuses the energy.
    std::optional<AnswerExtras> answerExtras(EnergyAnswer& answer) const;
    // The chart window, created hidden where it does not exist.
    Form2& chart();
    void warn(const QString& text);
    // Closes every window and leaves the event loop; the first call wins.
    void endProgram();

    Module1 m_module;
    std::vector<std::filesystem::path> m_dataFolderCandidates;
    bool m_dataFolderFound = false;
    // The user's own material folder, listed before the data folder; it need not exist.
    std::optional<std::filesystem::path> m_userFolder;
    // The user's folder and the data folder, as the lists show them.
    MaterialSearchPath m_searchPath;
    // Where the table loaded last comes from (file, density, line 1); empty until a load
    // succeeds.
    std::optional<Provenance> m_loaded;
    // The loaded table as the engine's queries take it, with its ranges prepared once per load.
    std::optional<Material> m_material;
    // Its range columns prepared for the energy field, or why they cannot be looked up.
    std::optional<AnswerExtras> m_answerExtras;
    QStringList m_valueToolTips;  // Text3, Text4, Text5, Text6 as the layout gives them
    // What the four add for the loaded table's projectile: empty for a proton's table.
    QStringList m_projectileTips;
    QAction* m_copyValues = nullptr;
    QList<QAction*> m_tableActions;  // the table list's menu, Copy Rows first
    QPointer<Form2> m_form2;
    QPointer<Form3> m_form3;

    bool m_tableCommandRunning = false;
    bool m_tableCommandQueued = false;
    bool m_ended = false;
    int m_nesting = 0;  // pauses and modal boxes running inside this window's handlers

    Form1Layout m_ui;
};

}  // namespace vorn
