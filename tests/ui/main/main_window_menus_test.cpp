// The main window's context menus and shortcuts: copying rows, showing the chart again, the
// user's own folder in the file lists and showing it.
#include "data/csv.h"
#include "data/material_table.h"
#include "data/sha256.h"
#include "data/test_files.h"
#include "text/number_text.h"
#include "ui/chart/chart_surface.h"
#include "ui/chart/depth_dose_window.h"
#include "ui/chart/form2.h"
#include "ui/main/form1.h"
#include "ui/support/context_menu.h"
#include "ui/support/main_window_driver.h"
#include "ui/support/modal_box.h"
#include "ui/support/modal_dialog.h"
#include "ui/support/test_tables.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <fstream>
#include <functional>

using namespace vorn;
using namespace vorn::test;

namespace {

// The seven numbers of a row as the copies write them.
std::array<double, 7> rowNumbers(const MaterialTable& table, int row)
{
    return {table.energy(row),
            table.stopping(StoppingKind::Electronic, row),
            table.stopping(StoppingKind::Nuclear, row),
            table.stopping(StoppingKind::Total, row),
            table.ranges(RangeKind::Csda, row),
            table.ranges(RangeKind::Projected, row),
            table.detourFactor(row)};
}

const QStringList kHeading{"energy [MeV]",      "electronic [MeV cm2/g]", "nuclear [MeV cm2/g]",
                           "total [MeV cm2/g]", "csda_range [g/cm2]",     "projected_range [g/cm2]",
                           "detour_factor"};

// The rows (1 to 132) whose numbers lines hold, exactly; 0 for a line that is no row.
QList<int> rowsOf(const QList<QStringList>& lines, const MaterialTable& table)
{
    QList<int> rows;
    for (const QStringList& fields : lines) {
        int found = 0;
        for (int row = 1; row <= kTableRows && fields.size() == 7; ++row) {
            const std::array<double, 7> numbers = rowNumbers(table, row);
            bool same = true;
            for (int column = 0; column < 7; ++column) {
                same = same && fields[column].toDouble() == numbers[std::size_t(column)];
            }
            found = same ? row : found;
        }
        rows << found;
    }
    return rows;
}

// The rows that copied rows hold, after their heading line.
QList<int> copiedRows(const QString& text, const MaterialTable& table)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    // The material is named first.
    if (lines.isEmpty() ||
        lines.takeFirst() != "# material: " + QString::fromStdString(table.materialName())) {
        qWarning("copied rows without the material: %s", qPrintable(text));
        return {};
    }
    if (lines.size() < 2 || !lines.last().isEmpty() ||
        lines.first().split(QLatin1Char('\t')) != kHeading) {
        qWarning("copied rows without their heading or final line end: %s", qPrintable(text));
        return {};
    }
    QList<QStringList> fields;
    for (const QString& line : lines.mid(1, lines.size() - 2)) {
        fields << line.split(QLatin1Char('\t'));
    }
    return rowsOf(fields, table);
}

}  // namespace

class MainWindowMenusTest : public MainWindowDriver {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void shiftAndCtrlClicksSelectRowsToCopy();
    void ctrlCAndTheMenuCopyRows();
    void listMenuByRightClickAndMenuKey_data();
    void listMenuByRightClickAndMenuKey();
    void tableCsvStatesItsProvenanceAndReadsBack();
    void saveTableFromEitherWindow();
    void aSaveWhoseFolderCannotBeRememberedStands();
    void tableMenuWaitsForATable();
    void enterShowsRangesInTooltipsAndCopyValues();
    void rangesThatCannotBeLookedUpAreNamed();
    void showChartBringsBackTheClosedChart();
    void aChartDrawnAgainNamesTheLoadedFileNotThePick();
    void actionsAreNamedChildrenOfTheirWindow();
    void usersFilesListedFirst();
    void aFolderThatCannotBeListedIsSaid();
    void showInFolderOpensThePickedFilesFolder();
    void fileListMenu_data();
    void fileListMenu();

public slots:
    // Stands in for the desktop's file manager.
    void openUrl(const QUrl& url) { m_opened << url; }

private:
    // Starts the main window with the user's folder at m_userData.
    void startWithUserFolder();
    void load();
    void typeEnergy(const QString& text);
    QString rowEntry(int row) const { return list("List1")->item(row - 1)->text(); }

    QTemporaryDir m_dir;
    std::filesystem::path m_data;
    std::filesystem::path m_userData;  // XDG_DATA_HOME/vorn/vorn-data
    QList<QUrl> m_opened;
};

void MainWindowMenusTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_data = pathOf(m_dir) / "vorn-data";
    writeTestTable(m_data, "Carbon.ke", testMaterial("Carbon (Amorphous)", 2.0));
    writeTestTable(m_data, "Water.kem", testMaterial("Water, Liquid", 1.0));
    MaterialFileContent flat = testMaterial("Flat Range", 1.0);
    flat.rows[49][5] = flat.rows[48][5];  // row 50's projected range equals row 49's
    writeTestTable(m_data, "Flat.ke", flat);
    m_userData = pathOf(m_dir) / "xdg" / "vorn" / "vorn-data";
    writeTestTable(m_userData, "Water.kem", testMaterial("My Water", 1.1, 1.3));
    writeTestTable(m_userData, "Mine.ke", testMaterial("Mine", 3.0));
}

void MainWindowMenusTest::init()
{
    startMainWindow(m_form, {m_data});
}

void MainWindowMenusTest::cleanup()
{
    closeMainWindow(m_form);
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    m_opened.clear();
}

void MainWindowMenusTest::startWithUserFolder()
{
    const QByteArray before = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("xdg"))));
    startMainWindow(m_form, {m_data});
    qputenv("XDG_DATA_HOME", before);
}

void MainWindowMenusTest::load()
{
    pick("File1", "Carbon.ke");
    clickOk();
    QCOMPARE(list("List1")->count(), kTableRows);
}

void MainWindowMenusTest::shiftAndCtrlClicksSelectRowsToCopy()
{
    QCOMPARE(m_form->copyRowsText(), QString());  // nothing loaded
    load();
    const MaterialTable& table = m_form->module1().table;
    QListWidget* list1 = list("List1");
    QCOMPARE(m_form->copyRowsText(), QString());  // nothing selected

    struct Step {
        int row;
        Qt::KeyboardModifiers modifiers;
        QList<int> copied;
    };
    const Step steps[] = {{3, Qt::NoModifier, {3}},
                          {6, Qt::ShiftModifier, {3, 4, 5, 6}},
                          {10, Qt::ControlModifier, {3, 4, 5, 6, 10}},
                          {4, Qt::ControlModifier, {3, 5, 6, 10}},
                          {8, Qt::NoModifier, {8}}};
    for (const Step& step : steps) {
        clickEntry(list1, rowEntry(step.row), step.modifiers);
        QCOMPARE(copiedRows(m_form->copyRowsText(), table), step.copied);
        if (!step.modifiers.testFlag(Qt::ControlModifier)) {
            // The row display shows the row clicked.
            QCOMPARE(valueTexts().first(), scientific(table.energy(step.row)));
        }
    }
}

void MainWindowMenusTest::ctrlCAndTheMenuCopyRows()
{
    load();
    QListWidget* list1 = list("List1");
    clickEntry(list1, rowEntry(20));
    clickEntry(list1, rowEntry(22), Qt::ShiftModifier);
    auto* copyRows = control<QAction>(m_form, "actionCopyRows");
    QSignalSpy triggered(copyRows, &QAction::triggered);
    QApplication::clipboard()->clear();
    list1->setFocus();
    QTest::keyClick(list1, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(triggered.size(), 1);
    QCOMPARE(QApplication::clipboard()->text(), m_form->copyRowsText());
    QCOMPARE(copiedRows(QApplication::clipboard()->text(), m_form->module1().table),
             QList<int>({20, 21, 22}));
}

void MainWindowMenusTest::listMenuByRightClickAndMenuKey_data()
{
    addMenuRequestRows();
}

void MainWindowMenusTest::listMenuByRightClickAndMenuKey()
{
    QFETCH(MenuRequest, request);
    load();
    QVERIFY(QTest::qWaitForWindowActive(m_form));
    QCOMPARE(
        contextMenuActions(list("List1"), request),
        QStringList({"actionCopyRows", "actionCopyTable", "actionSaveTable", "actionShowChart"}));
}

void MainWindowMenusTest::tableCsvStatesItsProvenanceAndReadsBack()
{
    QCOMPARE(m_form->tableCsvText(), QString());
    QVERIFY(m_form->saveTableCsv(m_dir.filePath("none.csv")).has_value());  // nothing loaded
    QVERIFY(!QFileInfo::exists(m_dir.filePath("none.csv")));
    load();
    const MaterialTable& table = m_form->module1().table;
    const QString csv = m_form->tableCsvText();
    const CsvContent content = readCsv(csv.toStdString(), ',', "copied table");

    QFile file(QString::fromStdString((m_data / "Carbon.ke").string()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const std::string source = bytes.left(bytes.indexOf('\r')).toStdString();
    const std::vector<std::string> comments{"vorn " VORN_VERSION,
                                            "material: Carbon (Amorphous)",
                                            "density: 2 g/cm3",
                                            "file: Carbon.ke",
                                            "folder: bundled folder " + m_data.string(),
                                            "sha256: " + sha256Hex(bytes.toStdString()),
                                            "source: " + source};
    QCOMPARE(content.comments, comments);
    QCOMPARE(content.rows.size(), std::size_t(kTableRows + 1));
    QList<QStringList> rows;
    for (const std::vector<std::string>& row : content.rows) {
        QStringList fields;
        for (const std::string& field : row) {
            fields << QString::fromStdString(field);
        }
        rows << fields;
    }
    QCOMPARE(rows.takeFirst(), kHeading);
    QList<int> all;
    for (int row = 1; row <= kTableRows; ++row) {
        all << row;
    }
    QCOMPARE(rowsOf(rows, table), all);

    // Saved, it is the same text; "Copy Table" puts the same on the clipboard.
    const QString path = m_dir.filePath("carbon.csv");
    QCOMPARE(m_form->saveTableCsv(path), std::nullopt);
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(saved.readAll()), csv);
    control<QAction>(m_form, "actionCopyTable")->trigger();
    QCOMPARE(QApplication::clipboard()->text(), csv);
    const std::optional<QString> failure = m_form->saveTableCsv(m_dir.filePath("no/such/t.csv"));
    QVERIFY(failure.has_value() && failure->contains(QStringLiteral("t.csv")));
}

void MainWindowMenusTest::saveTableFromEitherWindow()
{
    load();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.filePath("config"));
    const QString folder = m_dir.filePath("tables");
    QVERIFY(QDir().mkpath(folder));
    for (QWidget* window : std::initializer_list<QWidget*>{m_form, m_form->chartWindow()}) {
        QString proposed;
        ModalDialogAnswerer answerer([&](QWidget* dialog) {
            auto* files = qobject_cast<QFileDialog*>(dialog);
            QVERIFY(files != nullptr);
            // Over the window whose menu asked for it.
            QCOMPARE(files->parentWidget(), window);
            auto* name = files->findChild<QLineEdit*>("fileNameEdit");
            proposed = name->text();
            files->setDirectory(folder);
            name->setText(window->objectName());
            static_cast<QDialog*>(files)->accept();
        });
        control<QAction>(window, "actionSaveTable")->trigger();
        QCOMPARE(answerer.answered(), 1);
        QCOMPARE(proposed, QStringLiteral("Carbon (Amorphous).csv"));
        QFile saved(folder + QLatin1Char('/') + window->objectName() + QStringLiteral(".csv"));
        QVERIFY2(saved.open(QIODevice::ReadOnly), qPrintable(saved.fileName()));
        QCOMPARE(QString::fromUtf8(saved.readAll()), m_form->tableCsvText());
    }
}

void MainWindowMenusTest::aSaveWhoseFolderCannotBeRememberedStands()
{
    load();
    // A file where the settings' folder would be: they cannot be written.
    const QString blocked = m_dir.filePath("blocked-config");
    {
        QFile file(blocked);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("x\n") == 2);
    }
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, blocked);
    const QString path = m_dir.filePath("remembered.csv");
    QStringList boxes;
    ModalDialogAnswerer answerer([&](QWidget* dialog) {
        if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
            boxes << box->text();
            box->button(QMessageBox::Ok)->click();
            return;
        }
        auto* files = qobject_cast<QFileDialog*>(dialog);
        QVERIFY(files != nullptr);
        files->findChild<QLineEdit*>("fileNameEdit")->setText(path);
        static_cast<QDialog*>(files)->accept();
    });
    control<QAction>(m_form, "actionSaveTable")->trigger();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.filePath("config"));
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(saved.readAll()), m_form->tableCsvText());
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes[0].startsWith(QDir::toNativeSeparators(path) + " was saved, but") &&
                 boxes[0].contains("vorn.conf was not written: Not a directory"),
             qPrintable(boxes[0]));
}

void MainWindowMenusTest::typeEnergy(const QString& text)
{
    QLineEdit* text3 = field("Text3");
    text3->clear();
    QTest::keyClicks(text3, text);
    QTest::keyClick(text3, Qt::Key_Return);
}

void MainWindowMenusTest::enterShowsRangesInTooltipsAndCopyValues()
{
    load();
    const MaterialTable& table = m_form->module1().table;
    const char* names[] = {"Text3", "Text4", "Text5", "Text6"};
    QStringList plainTips;
    for (const char* name : names) {
        plainTips << field(name)->toolTip();
    }
    auto* copyValues = control<QAction>(m_form, "actionCopyValues");
    QVERIFY(!copyValues->isEnabled());

    // At a row's own energy the ranges are the row's.
    constexpr int kRow = 57;
    typeEnergy(QString::number(table.energy(kRow)));
    const QString rangeLines = QStringLiteral("\nCSDA range: %1 g/cm2\nProjected range: %2 g/cm2")
                                   .arg(scientific(table.ranges(RangeKind::Csda, kRow)),
                                        scientific(table.ranges(RangeKind::Projected, kRow)));
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(field(names[i])->toolTip(), plainTips[i] + rangeLines);
    }
    // Units in the heading only, the material named, the row's numbers as its file has them.
    const QStringList lines = m_form->copyValuesText().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 3);
    QCOMPARE(
        lines[0].split(QLatin1Char('\t')),
        QStringList({"material", "energy [MeV]", "electronic [MeV cm2/g]", "nuclear [MeV cm2/g]",
                     "total [MeV cm2/g]", "csda_range [g/cm2]", "projected_range [g/cm2]"}));
    const QStringList values = lines[1].split(QLatin1Char('\t'));
    const std::array<double, 7> row = rowNumbers(table, kRow);
    QCOMPARE(values.size(), 7);
    QCOMPARE(values[0], QString::fromStdString(table.materialName()));
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(values[i + 1], QString::fromStdString(plainNumberText(row[std::size_t(i)])));
    }
    QVERIFY(copyValues->isEnabled());
    copyValues->trigger();
    QCOMPARE(QApplication::clipboard()->text(), m_form->copyValuesText());
    // The fields' own menu, with "Copy Values" added.
    QVERIFY(QTest::qWaitForWindowActive(m_form));
    QVERIFY(contextMenuActions(field("Text4"), MenuRequest::RightClick)
                .contains(QStringLiteral("actionCopyValues")));

    // Whatever else the fields show next is no answered query.
    const std::function<void()> others[] = {
        [&] { list("List1")->setCurrentRow(3); },
        [&] { button("Command4")->click(); },
        [&] { QTest::keyClick(field("Text3"), Qt::Key_5); },
        [&] { clickOk(); },
    };
    for (const std::function<void()>& other : others) {
        typeEnergy(QStringLiteral("7"));
        QVERIFY(copyValues->isEnabled());
        other();
        QVERIFY(!copyValues->isEnabled());
        QCOMPARE(m_form->copyValuesText(), QString());
        QCOMPARE(field("Text5")->toolTip(), plainTips[2]);
    }
}

void MainWindowMenusTest::rangesThatCannotBeLookedUpAreNamed()
{
    pick("File1", "Flat.ke");
    clickOk();
    typeEnergy(QStringLiteral("7"));
    QVERIFY(!field("Text4")->text().isEmpty());  // the stopping powers are answered
    QVERIFY2(field("Text4")->toolTip().contains(
                 QStringLiteral("\nNo ranges: Flat.ke, line 56: the projected range ")),
             qPrintable(field("Text4")->toolTip()));
    QCOMPARE(m_form->copyValuesText(), QString());
    QVERIFY(!control<QAction>(m_form, "actionCopyValues")->isEnabled());
}

void MainWindowMenusTest::showChartBringsBackTheClosedChart()
{
    auto* showChart = control<QAction>(m_form, "actionShowChart");
    showChart->trigger();
    QVERIFY(m_form->chartWindow() == nullptr);  // nothing loaded, nothing to show

    load();
    const QImage drawn = m_form->chartWindow()->surface()->image();
    const QString caption = m_form->chartWindow()->windowTitle();
    m_form->chartWindow()->close();
    QTRY_VERIFY(m_form->chartWindow() == nullptr);
    // A row selection makes a hidden, blank chart window; "Show Chart" draws and shows it.
    list("List1")->setCurrentRow(3);
    QVERIFY(!m_form->chartWindow()->isVisible());
    showChart->trigger();
    Form2* chart = m_form->chartWindow();
    QVERIFY(chart != nullptr && chart->isVisible());
    QCOMPARE(chart->windowTitle(), caption);
    QCOMPARE(chart->surface()->image(), drawn);
}

void MainWindowMenusTest::aChartDrawnAgainNamesTheLoadedFileNotThePick()
{
    pick("File2", "Water.kem");
    clickOk();
    m_form->chartWindow()->close();
    QTRY_VERIFY(m_form->chartWindow() == nullptr);
    // Picked, not loaded: the chart drawn again is the loaded water's, and so is the file that
    // its depth-dose curve names.
    pick("File1", "Carbon.ke");
    control<QAction>(m_form, "actionShowChart")->trigger();
    Form2* chart = m_form->chartWindow();
    QVERIFY(chart->windowTitle().contains(QStringLiteral("Water, Liquid")));
    control<QAction>(chart, "actionDepthDoseCurve")->trigger();
    QVERIFY(chart->depthDoseWindow() != nullptr);
    const std::string csv = chart->depthDoseWindow()->curveCsv();
    QVERIFY2(csv.find("# file: Water.kem") != std::string::npos, csv.substr(0, 600).c_str());
    QVERIFY(csv.find("Carbon.ke") == std::string::npos);

    // The file changed on disc since its load: the curve's provenance is still the loaded
    // table's (its SHA-256 and line 1), not that of what the file holds now.
    const std::filesystem::path water = m_data / "Water.kem";
    const std::string before = readBytes(water);
    writeBytes(water, "Changed since" + before);
    chart->close();
    QTRY_VERIFY(m_form->chartWindow() == nullptr);
    control<QAction>(m_form, "actionShowChart")->trigger();
    control<QAction>(m_form->chartWindow(), "actionDepthDoseCurve")->trigger();
    const std::string again = m_form->chartWindow()->depthDoseWindow()->curveCsv();
    writeBytes(water, before);
    const std::string sha = "# sha256: " + sha256Hex(before);
    QVERIFY2(again.find(sha) != std::string::npos, again.substr(0, 600).c_str());
}

void MainWindowMenusTest::actionsAreNamedChildrenOfTheirWindow()
{
    load();
    for (QWidget* window : std::initializer_list<QWidget*>{m_form, m_form->chartWindow()}) {
        for (const QAction* action : window->findChildren<QAction*>()) {
            QVERIFY2(action->objectName().startsWith(QLatin1String("action")),
                     qPrintable(action->text()));
            QCOMPARE(action->parent(), window);
        }
    }
    QVERIFY(m_form->findChild<QAction*>("actionCopyRows") != nullptr);
}

void MainWindowMenusTest::usersFilesListedFirst()
{
    startWithUserFolder();
    QCOMPARE(texts(list("File1")), QStringList({"Carbon.ke", "Flat.ke", "Mine.ke"}));
    // The user's namesake of a bundled file is marked, and both tooltips say where each is.
    QCOMPARE(texts(list("File2")), QStringList({"Water.kem [user]", "Water.kem"}));
    const QString mineTip = list("File2")->item(0)->toolTip();
    const QString bundledTip = list("File2")->item(1)->toolTip();
    QVERIFY2(mineTip.startsWith(QStringLiteral("From the user folder ")), qPrintable(mineTip));
    QVERIFY2(bundledTip.startsWith(QStringLiteral("From the bundled folder ")),
             qPrintable(bundledTip));
    QCOMPARE(list("File1")->item(0)->toolTip(), QString());
    list("File2")->setCurrentRow(0);
    QCOMPARE(field("Text1")->text(), QStringLiteral("My Water"));
    clickOk();
    QCOMPARE(m_form->module1().table.materialName(), "My Water");
    list("File2")->setCurrentRow(1);
    QCOMPARE(field("Text1")->text(), QStringLiteral("Water, Liquid"));
}

void MainWindowMenusTest::aFolderThatCannotBeListedIsSaid()
{
    // Where the user's folder should be: a file, and a loop of symbolic links. Neither is an
    // empty folder; the bundled tables are still listed.
    struct Case {
        const char* what;
        const char* reason;
    };
    const Case cases[] = {{"a file", "Not a directory"},
                          {"a loop of links", "Too many levels of symbolic links"}};
    for (const Case& c : cases) {
        QTemporaryDir home;
        const std::filesystem::path user = pathOf(home) / "vorn" / "vorn-data";
        std::filesystem::create_directories(user.parent_path());
        if (QByteArray(c.reason) == "Not a directory") {
            std::ofstream(user) << "not a folder\n";
        } else {
            std::filesystem::create_symlink("vorn-data", user);
        }
        ModalBoxCloser closer;
        const QByteArray before = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
        startMainWindow(m_form, {m_data});
        qputenv("XDG_DATA_HOME", before);
        QTRY_COMPARE(closer.boxes().size(), 1);
        const QString said = closer.boxes().first().text;
        QVERIFY2(
            said.contains(QStringLiteral("user folder ") + QString::fromStdString(user.string()) +
                          QStringLiteral(": the folder cannot be listed (") + c.reason + ')'),
            qPrintable(said));
        QCOMPARE(closer.boxes().first().icon, QMessageBox::Warning);
        QCOMPARE(texts(list("File1")), QStringList({"Carbon.ke", "Flat.ke"}));
    }
}

void MainWindowMenusTest::showInFolderOpensThePickedFilesFolder()
{
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "openUrl");
    startWithUserFolder();
    auto* showInFolder = control<QAction>(m_form, "actionShowInFolder");
    showInFolder->trigger();  // before any pick: the data folder
    pick("File1", "Mine.ke");
    showInFolder->trigger();
    pick("File1", "Carbon.ke");
    showInFolder->trigger();
    const auto url = [](const std::filesystem::path& folder) {
        return QUrl::fromLocalFile(QString::fromStdString(folder.string()));
    };
    QCOMPARE(m_opened, QList<QUrl>({url(m_data), url(m_userData), url(m_data)}));

    // Where the desktop has no file manager, the folder is named instead of nothing at all.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ModalBoxCloser closer;
    showInFolder->trigger();
    QCOMPARE(closer.boxes().size(), 1);
    QVERIFY2(closer.boxes().first().text.contains(
                 QDir::toNativeSeparators(QString::fromStdString(m_data.string()))),
             qPrintable(closer.boxes().first().text));
}

void MainWindowMenusTest::tableMenuWaitsForATable()
{
    const char* names[] = {"actionCopyRows", "actionCopyTable", "actionSaveTable",
                           "actionShowChart"};
    for (const char* name : names) {
        QVERIFY2(!control<QAction>(m_form, name)->isEnabled(), name);
    }
    load();
    for (const char* name : names) {
        // Copy Rows waits for a row selected as well.
        QCOMPARE(control<QAction>(m_form, name)->isEnabled(),
                 std::string_view(name) != "actionCopyRows");
    }
    list("List1")->setCurrentRow(4);
    QVERIFY(control<QAction>(m_form, "actionCopyRows")->isEnabled());
}

void MainWindowMenusTest::fileListMenu_data()
{
    QTest::addColumn<QString>("listName");
    QTest::addColumn<MenuRequest>("request");
    QTest::newRow("File1, right click") << "File1" << MenuRequest::RightClick;
    QTest::newRow("File2, Menu key") << "File2" << MenuRequest::MenuKey;
}

void MainWindowMenusTest::fileListMenu()
{
    QFETCH(QString, listName);
    QFETCH(MenuRequest, request);
    QVERIFY(QTest::qWaitForWindowActive(m_form));
    QCOMPARE(contextMenuActions(list(qPrintable(listName)), request),
             QStringList({"actionNewMaterial", "actionShowInFolder"}));
}

QTEST_MAIN(MainWindowMenusTest)
#include "main_window_menus_test.moc"
