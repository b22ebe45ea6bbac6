// The main window driven through its real widgets: start-up, the end, picks, the table command
// and the value fields.
#include "app/application.h"
#include "calc/chart_coordinates.h"
#include "calc/interpolation.h"
#include "data/material_fixture.h"
#include "data/material_table.h"
#include "data/test_files.h"
#include "text/number_text.h"
#include "ui/chart/form2.h"
#include "ui/chart/line_shape.h"
#include "ui/common/caption.h"
#include "ui/main/form1.h"
#include "ui/support/main_window_driver.h"
#include "ui/support/modal_box.h"
#include "ui/support/test_tables.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <fstream>

using namespace vorn;
using namespace vorn::test;

namespace {

const QString kOutOfRange = QStringLiteral("This value is out of range.");

// Leaves a QCoreApplication::exec() that the program under test failed to end within 5 s.
class ExitGuard {
public:
    ExitGuard()
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        m_timer.start(5000);
    }

private:
    QTimer m_timer;
};

}  // namespace

class MainWindowTest : public test::MainWindowDriver {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startsEmptyWithBothListsFilled();
    void tabVisitsEnabledControlsInOrder();
    void missingDataFolderWarnsAfterTheWindowOpens();
    void picksShowHeaderAndClearTheOtherList();
    void unreadableHeaderEmptiesNameAndDensity();
    void okBeforeAnyPickAsksForAMaterial();
    void okLoadsListChartAndEmptiesValueFields();
    void failedLoadRestoresTheWindow();
    void fileChangedBetweenPassesIsRefused();
    void okDuringAPauseRunsAfterTheCurrentLoad();
    void energyQuery_data();
    void energyQuery();
    void energyBeyondTheTablesOwnRowsIsRefused();
    void otherKeysOnlyEditTheField();
    void rowDisplayMovesVerticalMarkerUpTo100MeV();
    void clickOnTheHighlightedRowShowsItAgain();
    void clickIntoEnergyFieldAndCClear();
    void exitClosesEveryWindowAndLeavesTheEventLoop();
    void closeBoxEndsTheProgramToo();
    void exitDuringAPauseStopsTheTableCommand();

private:
    void start(const std::vector<std::filesystem::path>& candidates);
    void pickAndLoad(const char* listName, const QString& fileName);
    void typeEnergy(const QString& text, Qt::Key key = Qt::Key_Return);

    QTemporaryDir m_dir;
    std::filesystem::path m_data;
};

void MainWindowTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_data = test::pathOf(m_dir) / "vorn-data";
    using test::testMaterial;
    test::writeTestTable(m_data, "Carbon.ke", testMaterial("Carbon (Amorphous)", 2.0));
    test::writeTestTable(m_data, "UPPER.KE", testMaterial("Upper Case", 1.5, 0.7));
    test::writeTestTable(m_data, "Water.kem", testMaterial("Water, Liquid", 1.0, 1.2));
    test::writeTestTable(m_data, "narrow.ke",
                         test::testMaterialSpanning("Narrow", 3.0, 0.01, 1000));
    // A header that cannot be read, and a table that ends after row 100.
    std::ofstream(m_data / "broken.kem") << "description\r\nBroken\r\nnot-a-density\r\n";
    test::writeBytes(m_data / "short.ke",
                     test::firstLines(materialFileText(testMaterial("Short Table", 2.699)), 106));
    std::ofstream(m_data / "notes.txt") << "not a table\n";
}

void MainWindowTest::init()
{
    start({m_data, "/nonexistent/vorn-data"});
}

void MainWindowTest::cleanup()
{
    closeMainWindow(m_form);
    // Nothing of the run is left behind: the next test starts the application anew.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        QVERIFY2(!widget->isVisible(), qPrintable(widget->objectName()));
    }
}

void MainWindowTest::start(const std::vector<std::filesystem::path>& candidates)
{
    test::startMainWindow(m_form, candidates);
}

void MainWindowTest::pickAndLoad(const char* listName, const QString& fileName)
{
    clickEntry(list(listName), fileName);
    button("Command2")->click();
    QCOMPARE(list("List1")->count(), kTableRows);
}

void MainWindowTest::typeEnergy(const QString& text, Qt::Key key)
{
    QLineEdit* text3 = field("Text3");
    text3->clear();
    QTest::keyClicks(text3, text);
    QTest::keyClick(text3, key);
}

// ---- Start-up and end ----

void MainWindowTest::startsEmptyWithBothListsFilled()
{
    // Letter case of the pattern is ignored; names sort case-folded.
    QCOMPARE(texts(list("File1")), QStringList({"Carbon.ke", "narrow.ke", "short.ke", "UPPER.KE"}));
    QCOMPARE(texts(list("File2")), QStringList({"broken.kem", "Water.kem"}));
    for (const char* name : {"Text1", "Text2", "Text3", "Text4", "Text5", "Text6"}) {
        QVERIFY2(field(name)->text().isEmpty(), name);
    }
    for (const char* name : {"Text3", "Text4", "Text5", "Text6"}) {
        QVERIFY2(!field(name)->isEnabled(), name);
    }
    QVERIFY(!button("Command4")->isEnabled());
    QCOMPARE(list("List1")->count(), 0);
    QVERIFY(m_form->module1().selectedFilePath.empty());
    QVERIFY(m_form->chartWindow() == nullptr);
    QVERIFY(m_form->referenceWindow() == nullptr);

    QVERIFY(QTest::qWaitForWindowActive(m_form));
    QTRY_COMPARE(QApplication::focusWidget(), list("File1"));
    // Taking the focus picks nothing.
    QCOMPARE(list("File1")->selectedItems().size(), 0);
    QVERIFY(m_form->module1().selectedFilePath.empty());

    // A fixed window with a close button and neither minimise nor maximise.
    QCOMPARE(m_form->size(), QSize(921, 763));
    QCOMPARE(m_form->minimumSize(), m_form->maximumSize());
    QVERIFY(m_form->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!m_form->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!m_form->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
}

void MainWindowTest::tabVisitsEnabledControlsInOrder()
{
    QVERIFY(QTest::qWaitForWindowActive(m_form));
    auto visited = [this](int steps) {
        list("File1")->setFocus(Qt::TabFocusReason);
        QStringList names;
        for (int i = 0; i < steps; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            names << QApplication::focusWidget()->objectName();
        }
        return names;
    };
    // The disabled value fields and "C" are passed over before a load.
    QCOMPARE(visited(8), QStringList({"File2", "Command2", "Text1", "Text2", "List1", "Command1",
                                      "Command3", "File1"}));
    clickEntry(list("File1"), "Carbon.ke");
    button("Command2")->click();
    QCOMPARE(visited(13),
             QStringList({"File2", "Command2", "Text1", "Text2", "List1", "Text3", "Text4",
                          "Command1", "Command3", "Text5", "Text6", "Command4", "File1"}));
}

void MainWindowTest::missingDataFolderWarnsAfterTheWindowOpens()
{
    ModalBoxCloser closer;
    const std::vector<std::filesystem::path> candidates{"/nonexistent/a/vorn-data",
                                                        m_data / "missing"};
    m_form->close();
    QTRY_VERIFY(m_form.isNull());
    m_form = qobject_cast<Form1*>(startApplication(candidates));
    // startApplication returned before the warning: it never blocks.
    QCOMPARE(closer.boxes().size(), 0);
    QCOMPARE(list("File1")->count(), 0);
    QCOMPARE(list("File2")->count(), 0);
    QTRY_COMPARE(closer.boxes().size(), 1);
    const test::ShownBox& box = closer.boxes().first();
    QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(box.caption, kApplicationTitle);
    QVERIFY(box.text.contains(QStringLiteral("vorn-data")));
    for (const auto& candidate : candidates) {
        QVERIFY2(box.text.contains(QString::fromStdString(candidate.string())),
                 qPrintable(box.text));
    }
    // "OK" still asks for a material: nothing can be picked.
    button("Command2")->click();
    QCOMPARE(closer.boxes().size(), 2);
    QCOMPARE(closer.boxes().last().text, QStringLiteral("Select material"));
}

// ---- Picks and the table command ----

void MainWindowTest::picksShowHeaderAndClearTheOtherList()
{
    ModalBoxCloser closer;  // the way down in File2 passes broken.kem
    // Mouse pick in the element list.
    clickEntry(list("File1"), "Carbon.ke");
    QCOMPARE(m_form->module1().selectedFilePath, m_data / "Carbon.ke");
    QCOMPARE(field("Text1")->text(), QStringLiteral("Carbon (Amorphous)"));
    QCOMPARE(field("Text2")->text(), QStringLiteral("ρ= 2 g/cm3"));

    // Arrow-key pick in the compound list clears the element list's pick.
    list("File2")->setFocus();
    QTest::keyClick(list("File2"), Qt::Key_Down);
    QTest::keyClick(list("File2"), Qt::Key_Down);
    QCOMPARE(list("File2")->currentItem()->text(), QStringLiteral("Water.kem"));
    QCOMPARE(list("File1")->selectedItems().size(), 0);
    QCOMPARE(m_form->module1().selectedFilePath, m_data / "Water.kem");
    QCOMPARE(field("Text1")->text(), QStringLiteral("Water, Liquid"));
    QCOMPARE(field("Text2")->text(), QStringLiteral("ρ= 1 g/cm3"));

    // The refresh of the other list reads the folder again and is no pick.
    const std::string longName = "Added" + std::string(40000, '.');
    test::writeTestTable(m_data, "Added.ke", test::testMaterial(longName, 2.5));
    clickEntry(list("File2"), "Water.kem");
    list("File2")->setCurrentRow(-1);
    clickEntry(list("File2"), "Water.kem");
    QVERIFY(!list("File1")->findItems("Added.ke", Qt::MatchExactly).isEmpty());
    QCOMPARE(m_form->module1().selectedFilePath, m_data / "Water.kem");
    // The name field holds the whole line 2, however long.
    clickEntry(list("File1"), "Added.ke");
    QCOMPARE(field("Text1")->text().toStdString(), longName);
    std::filesystem::remove(m_data / "Added.ke");

    // Programmatic picks run the same handler; "OK" then loads the compound.
    list("File1")->setCurrentRow(0);
    list("File2")->setCurrentRow(1);
    QCOMPARE(list("File1")->selectedItems().size(), 0);
    button("Command2")->click();
    QCOMPARE(m_form->module1().table.materialName(), std::string("Water, Liquid"));
}

void MainWindowTest::unreadableHeaderEmptiesNameAndDensity()
{
    ModalBoxCloser closer;
    clickEntry(list("File1"), "Carbon.ke");
    clickEntry(list("File2"), "broken.kem");
    QCOMPARE(closer.boxes().size(), 1);
    QCOMPARE(closer.boxes().first().icon, QMessageBox::Warning);
    QCOMPARE(closer.boxes().first().caption, kApplicationTitle);
    QVERIFY2(closer.boxes().first().text.contains(QStringLiteral("broken.kem")),
             qPrintable(closer.boxes().first().text));
    // The pick stands; the fields never show a material that is not picked.
    QCOMPARE(m_form->module1().selectedFilePath, m_data / "broken.kem");
    QVERIFY(field("Text1")->text().isEmpty());
    QVERIFY(field("Text2")->text().isEmpty());
    QCOMPARE(list("File1")->selectedItems().size(), 0);
}

void MainWindowTest::okBeforeAnyPickAsksForAMaterial()
{
    ModalBoxCloser closer;
    button("Command2")->click();
    QCOMPARE(closer.boxes().size(), 1);
    QCOMPARE(closer.boxes().first().text, QStringLiteral("Select material"));
    QCOMPARE(closer.boxes().first().icon, QMessageBox::Warning);
    QCOMPARE(closer.boxes().first().caption, kApplicationTitle);
    QCOMPARE(list("List1")->count(), 0);
    QVERIFY(!field("Text3")->isEnabled());
    QVERIFY(!button("Command4")->isEnabled());
    QVERIFY(m_form->chartWindow() == nullptr);
}

void MainWindowTest::okLoadsListChartAndEmptiesValueFields()
{
    pickAndLoad("File1", "Carbon.ke");
    // Entry 0 is a space and the first 59 characters of line 7.
    const std::string line7 =
        materialFileText(test::testMaterial("Carbon (Amorphous)", 2.0)).substr(0, 400);
    const std::size_t start = [&] {
        std::size_t at = 0;
        for (int line = 1; line < 7; ++line) {
            at = line7.find('\n', at) + 1;
        }
        return at;
    }();
    QCOMPARE(list("List1")->item(0)->text(),
             QLatin1Char(' ') + QString::fromStdString(line7.substr(start, kRowTextLength)));
    QVERIFY(m_form->chartWindow() != nullptr);
    QVERIFY(m_form->chartWindow()->isVisible());

    // A second "OK" for the same pick: 132 entries, not 264.
    button("Command2")->click();
    QCOMPARE(list("List1")->count(), kTableRows);

    // B picked after A: the header of B, the list and table of A until "OK".
    typeEnergy("5");
    for (const QString& text : valueTexts()) {
        QVERIFY(!text.isEmpty());
    }
    const QString firstOfCarbon = list("List1")->item(10)->text();
    clickEntry(list("File2"), "Water.kem");
    QCOMPARE(field("Text1")->text(), QStringLiteral("Water, Liquid"));
    QCOMPARE(list("List1")->item(10)->text(), firstOfCarbon);
    QCOMPARE(m_form->module1().table.materialName(), std::string("Carbon (Amorphous)"));
    button("Command2")->click();
    QCOMPARE(m_form->module1().table.materialName(), std::string("Water, Liquid"));
    QVERIFY(list("List1")->item(10)->text() != firstOfCarbon);
    QCOMPARE(valueTexts(), QStringList({"", "", "", ""}));
    for (const char* name : {"Text3", "Text4", "Text5", "Text6"}) {
        QVERIFY2(field(name)->isEnabled(), name);
    }
    QVERIFY(button("Command4")->isEnabled());
}

void MainWindowTest::failedLoadRestoresTheWindow()
{
    ModalBoxCloser closer;
    // Before any load: the value fields stay disabled and the list empty.
    clickEntry(list("File1"), "short.ke");
    QCOMPARE(field("Text1")->text(), QStringLiteral("Short Table"));
    button("Command2")->click();
    QCOMPARE(closer.boxes().size(), 1);
    QVERIFY2(closer.boxes().first().text.contains(QStringLiteral("short.ke")),
             qPrintable(closer.boxes().first().text));
    QCOMPARE(list("List1")->count(), 0);
    QVERIFY(!field("Text3")->isEnabled());
    QVERIFY(!button("Command4")->isEnabled());
    QVERIFY(m_form->chartWindow() == nullptr);

    // After a load: list, selection, field texts and chart stay as they were.
    pickAndLoad("File1", "Carbon.ke");
    list("List1")->setCurrentRow(20);
    const QStringList listBefore = texts(list("List1"));
    const QStringList fieldsBefore = valueTexts();
    const float markerBefore = m_form->chartWindow()->line1()->x1();
    clickEntry(list("File1"), "short.ke");
    button("Command2")->click();
    QCOMPARE(closer.boxes().size(), 2);
    QCOMPARE(list("List1")->count(), listBefore.size());
    for (int row = 0; row < listBefore.size(); ++row) {
        QCOMPARE(list("List1")->item(row)->text(), listBefore[row]);
    }
    QCOMPARE(list("List1")->currentRow(), 20);
    QCOMPARE(valueTexts(), fieldsBefore);
    QVERIFY(field("Text3")->isEnabled());
    QCOMPARE(m_form->chartWindow()->line1()->x1(), markerBefore);
    // Queries keep answering from the table loaded before.
    QCOMPARE(m_form->module1().table.materialName(), std::string("Carbon (Amorphous)"));
    typeEnergy("5");
    QCOMPARE(field("Text4")->text(),
             scientific(interpolateStopping(m_form->module1().table, 5)[2]));
}

void MainWindowTest::fileChangedBetweenPassesIsRefused()
{
    ModalBoxCloser closer;
    pickAndLoad("File1", "Carbon.ke");
    const std::filesystem::path path = m_data / "Water.kem";
    clickEntry(list("File2"), "Water.kem");
    // The first pause of the table command lets this timer run: the file changes between
    // the two passes.
    QTimer::singleShot(0, [path] {
        test::writeTestTable(path.parent_path(), path.filename().string(),
                             test::testMaterialSpanning("Water, Liquid", 1.0, 0.002, 9000));
    });
    button("Command2")->click();
    QCOMPARE(closer.boxes().size(), 1);
    QVERIFY2(closer.boxes().first().text.contains(QStringLiteral("Water.kem")),
             qPrintable(closer.boxes().first().text));
    QCOMPARE(m_form->module1().table.materialName(), std::string("Carbon (Amorphous)"));
    QCOMPARE(list("List1")->count(), kTableRows);
    QCOMPARE(list("List1")->item(0)->text().toStdString(),
             " " + m_form->module1().table.rowText(1));
    test::writeTestTable(m_data, "Water.kem", test::testMaterial("Water, Liquid", 1.0, 1.2));
}

void MainWindowTest::okDuringAPauseRunsAfterTheCurrentLoad()
{
    clickEntry(list("File1"), "Carbon.ke");
    // In the first pause a timer picks another file and presses "OK" again.
    QTimer::singleShot(0, [this] {
        list("File2")->setCurrentRow(1);
        button("Command2")->click();
    });
    button("Command2")->click();
    // The second command ran after the first, on the file picked then; the list holds the
    // 132 texts of the table in the store.
    const MaterialTable& table = m_form->module1().table;
    QCOMPARE(table.materialName(), std::string("Water, Liquid"));
    QCOMPARE(list("List1")->count(), kTableRows);
    for (int row = 1; row <= kTableRows; ++row) {
        QCOMPARE(list("List1")->item(row - 1)->text().toStdString(), " " + table.rowText(row));
    }
}

// ---- Value fields ----

void MainWindowTest::energyQuery_data()
{
    // refusal: "" accepted, "range" out of range, "form" no energy (the accepted forms said).
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<double>("energy");
    QTest::addColumn<int>("key");
    const int enter = Qt::Key_Return;
    QTest::newRow("lowest limit") << "0.001"
                                  << "" << 0.001 << enter;
    QTest::newRow("highest limit") << "10000"
                                   << "" << 10000.0 << enter;
    QTest::newRow("keypad Enter") << "5"
                                  << "" << 5.0 << int(Qt::Key_Enter);
    QTest::newRow("unit after number") << "100 MeV"
                                       << "" << 100.0 << enter;
    QTest::newRow("spaces inside") << "1 0 0"
                                   << "" << 100.0 << enter;
    QTest::newRow("hexadecimal") << "&H64"
                                 << "" << 100.0 << enter;
    QTest::newRow("keV") << "150 keV"
                         << "" << 0.15 << enter;
    QTest::newRow("GeV") << "1 GeV"
                         << "" << 1000.0 << enter;
    QTest::newRow("eV at the limit") << "1000eV"
                                     << "" << 0.001 << enter;
    QTest::newRow("unit in lower case") << "2 mev"
                                        << "" << 2.0 << enter;
    QTest::newRow("a row's energy") << "2.5"
                                    << "" << 2.5 << enter;
    QTest::newRow("just below") << "0.000999999"
                                << "range" << 0.0 << enter;
    QTest::newRow("just above") << "10000.0001"
                                << "range" << 0.0 << enter;
    QTest::newRow("above in GeV") << "10.1 GeV"
                                  << "range" << 0.0 << enter;
    QTest::newRow("empty field reads 0") << ""
                                         << "range" << 0.0 << enter;
    QTest::newRow("overflow") << "1e400"
                              << "range" << 0.0 << enter;
    QTest::newRow("negative") << "-5"
                              << "range" << 0.0 << enter;
    QTest::newRow("no number") << "MeV"
                               << "form" << 0.0 << enter;
    QTest::newRow("letters") << "abc"
                             << "form" << 0.0 << enter;
    QTest::newRow("decimal comma") << "1,5"
                                   << "form" << 0.0 << enter;
    QTest::newRow("no energy unit") << "100 mm"
                                    << "form" << 0.0 << enter;
}

void MainWindowTest::energyQuery()
{
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    QFETCH(double, energy);
    QFETCH(int, key);
    ModalBoxCloser closer;
    pickAndLoad("File1", "Carbon.ke");
    // Markers placed by an earlier query, to see whether a refusal leaves them.
    typeEnergy("1");
    LineShape* line1 = m_form->chartWindow()->line1();
    LineShape* line2 = m_form->chartWindow()->line2();
    const float x1Before = line1->x1();
    const float y2Before = line2->y1();

    typeEnergy(typed, static_cast<Qt::Key>(key));
    const MaterialTable& table = m_form->module1().table;
    if (refusal.isEmpty()) {
        QCOMPARE(closer.boxes().size(), 0);
        const std::array<double, 3> expected = interpolateStopping(table, energy);
        QCOMPARE(field("Text3")->text(), typed);
        QCOMPARE(field("Text5")->text(), scientific(expected[0]));
        QCOMPARE(field("Text6")->text(), scientific(expected[1]));
        QCOMPARE(field("Text4")->text(), scientific(expected[2]));
        QCOMPARE(line1->x1(), static_cast<float>(markerX(energy)));
        QCOMPARE(line1->x2(), line1->x1());
        QCOMPARE(line2->y1(), static_cast<float>(markerY(expected[2])));
        QCOMPARE(line2->y2(), line2->y1());
        QVERIFY(line1->isVisible());
        QVERIFY(line2->isVisible());
        if (typed == "2.5") {
            // A typed energy equal to a row's shows that row's stopping powers.
            int row = 1;
            while (row < kTableRows && table.energy(row) != 2.5) {
                ++row;
            }
            QCOMPARE(table.energy(row), 2.5);
            QCOMPARE(field("Text4")->text(), scientific(table.stopping(StoppingKind::Total, row)));
        }
    } else {
        QCOMPARE(closer.boxes().size(), 1);
        if (refusal == "range") {
            QCOMPARE(closer.boxes().first().text, kOutOfRange);
        } else {
            // The forms that are read and the table's span, instead of a silent misreading.
            const QString text = closer.boxes().first().text;
            QVERIFY2(text.startsWith('"' + typed + "\" is not an energy"), qPrintable(text));
            QVERIFY2(text.contains("eV, keV, MeV or GeV"), qPrintable(text));
            QVERIFY2(text.contains("This table spans 0.001 to 10000 MeV."), qPrintable(text));
        }
        QCOMPARE(closer.boxes().first().icon, QMessageBox::Warning);
        QCOMPARE(closer.boxes().first().caption, kApplicationTitle);
        QCOMPARE(valueTexts(), QStringList({"", "", "", ""}));
        QCOMPARE(line1->x1(), x1Before);
        QCOMPARE(line2->y1(), y2Before);
    }
}

void MainWindowTest::energyBeyondTheTablesOwnRowsIsRefused()
{
    // narrow.ke runs from 0.01 to 1000 MeV: inside the query limits, outside its rows.
    ModalBoxCloser closer;
    pickAndLoad("File1", "narrow.ke");
    for (const QString& typed : {QStringLiteral("0.005"), QStringLiteral("5000")}) {
        typeEnergy(typed);
        QCOMPARE(closer.boxes().last().text, kOutOfRange);
        QCOMPARE(valueTexts(), QStringList({"", "", "", ""}));
    }
    QCOMPARE(closer.boxes().size(), 2);
    typeEnergy("0.01");
    QCOMPARE(closer.boxes().size(), 2);
    QCOMPARE(field("Text4")->text(),
             scientific(m_form->module1().table.stopping(StoppingKind::Total, 1)));
}

void MainWindowTest::otherKeysOnlyEditTheField()
{
    pickAndLoad("File1", "Carbon.ke");
    typeEnergy("5");
    const QStringList after = valueTexts();
    QTest::keyClicks(field("Text3"), "0x");
    QTest::keyClick(field("Text3"), Qt::Key_Backspace);
    QCOMPARE(field("Text3")->text(), QStringLiteral("50"));
    QCOMPARE(field("Text5")->text(), after[1]);
    QCOMPARE(field("Text6")->text(), after[2]);
    QCOMPARE(field("Text4")->text(), after[3]);
    // Text1 and Text2 can be typed into and nothing follows from it.
    field("Text1")->end(false);
    QTest::keyClicks(field("Text1"), "typed");
    QCOMPARE(field("Text1")->text(), QStringLiteral("Carbon (Amorphous)typed"));
    QCOMPARE(m_form->module1().table.materialName(), std::string("Carbon (Amorphous)"));
}

void MainWindowTest::rowDisplayMovesVerticalMarkerUpTo100MeV()
{
    pickAndLoad("File1", "Carbon.ke");
    const MaterialTable& table = m_form->module1().table;
    constexpr int kRow100MeV = 94;
    QCOMPARE(table.energy(kRow100MeV), 100.0);
    typeEnergy("3");
    LineShape* line1 = m_form->chartWindow()->line1();
    LineShape* line2 = m_form->chartWindow()->line2();
    const float y2 = line2->y1();

    clickEntry(list("List1"), list("List1")->item(kRow100MeV - 1)->text());
    QCOMPARE(field("Text3")->text(), QStringLiteral("1.000E+02"));
    QCOMPARE(valueTexts().mid(1),
             QStringList({scientific(table.stopping(StoppingKind::Electronic, kRow100MeV)),
                          scientific(table.stopping(StoppingKind::Nuclear, kRow100MeV)),
                          scientific(table.stopping(StoppingKind::Total, kRow100MeV))}));
    QCOMPARE(line1->x1(), static_cast<float>(markerX(100)));
    QCOMPARE(line2->y1(), y2);

    // Above 100 MeV the vertical marker stays; arrow keys select rows too.
    list("List1")->setFocus();
    QTest::keyClick(list("List1"), Qt::Key_Down);
    QCOMPARE(field("Text3")->text(), scientific(table.energy(95)));
    QCOMPARE(line1->x1(), static_cast<float>(markerX(100)));
    QCOMPARE(line2->y1(), y2);

    // Enter then computes at the shown text's value.
    QTest::keyClick(field("Text3"), Qt::Key_Return);
    QCOMPARE(field("Text4")->text(),
             scientific(interpolateStopping(
                 table, *parseLeadingNumber(formatScientific(table.energy(95))))[2]));

    // With the chart window closed, a row selection makes a new one, hidden, and marks it.
    m_form->chartWindow()->close();
    QTRY_VERIFY(m_form->chartWindow() == nullptr);
    list("List1")->setCurrentRow(10);
    QVERIFY(m_form->chartWindow() != nullptr);
    QVERIFY(!m_form->chartWindow()->isVisible());
    QCOMPARE(m_form->chartWindow()->line1()->x1(), static_cast<float>(markerX(table.energy(11))));
    QVERIFY(m_form->chartWindow()->line1()->isVisible());
}

void MainWindowTest::clickOnTheHighlightedRowShowsItAgain()
{
    pickAndLoad("File1", "Carbon.ke");
    QListWidget* list1 = list("List1");
    const QString row5 = list1->item(4)->text();
    clickEntry(list1, row5);
    const QStringList shown = valueTexts();
    QCOMPARE(shown.first(), scientific(m_form->module1().table.energy(5)));

    // A typed query, or "C", leaves the row highlighted; clicking it shows the row again.
    for (const bool clear : {false, true}) {
        if (clear) {
            button("Command4")->click();
        } else {
            typeEnergy("7");
        }
        QVERIFY(valueTexts() != shown);
        QCOMPARE(list1->currentRow(), 4);
        clickEntry(list1, row5);
        QCOMPARE(valueTexts(), shown);
    }

    // Selecting the selected row again by program, as the cursor tracking does, shows nothing.
    typeEnergy("7");
    const QStringList typed = valueTexts();
    list1->setCurrentRow(4);
    QCOMPARE(valueTexts(), typed);
}

void MainWindowTest::clickIntoEnergyFieldAndCClear()
{
    pickAndLoad("File1", "Carbon.ke");
    typeEnergy("7");
    LineShape* line1 = m_form->chartWindow()->line1();
    const float x1 = line1->x1();
    QTest::mouseClick(field("Text3"), Qt::LeftButton);
    QCOMPARE(valueTexts(), QStringList({"", "", "", ""}));
    QCOMPARE(line1->x1(), x1);

    QVERIFY(QTest::qWaitForWindowActive(m_form));
    typeEnergy("7");
    list("List1")->setFocus();
    button("Command4")->click();
    QCOMPARE(valueTexts(), QStringList({"", "", "", ""}));
    QCOMPARE(QApplication::focusWidget(), field("Text3"));
    QCOMPARE(line1->x1(), x1);
}

void MainWindowTest::exitClosesEveryWindowAndLeavesTheEventLoop()
{
    pickAndLoad("File1", "Carbon.ke");
    button("Command3")->click();
    QPointer<QWidget> chart = m_form->chartWindow();
    QPointer<QWidget> reference = m_form->referenceWindow();
    QVERIFY(chart->isVisible());
    QVERIFY(reference->isVisible());
    // Exit from inside the running event loop: the loop returns 0 at once.
    QTimer::singleShot(0, button("Command1"), &QPushButton::click);
    const ExitGuard guard;
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(chart.isNull());
    QVERIFY(reference.isNull());
    QTRY_VERIFY(m_form.isNull());
}

void MainWindowTest::closeBoxEndsTheProgramToo()
{
    pickAndLoad("File2", "Water.kem");
    QPointer<QWidget> chart = m_form->chartWindow();
    QTimer::singleShot(0, m_form, &QWidget::close);
    const ExitGuard guard;
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(chart.isNull());
    QTRY_VERIFY(m_form.isNull());
}

void MainWindowTest::exitDuringAPauseStopsTheTableCommand()
{
    clickEntry(list("File1"), "Carbon.ke");
    QTimer::singleShot(0, button("Command1"), &QPushButton::click);
    button("Command2")->click();
    // No further step ran: no chart was drawn or shown, and the window goes only afterwards.
    QVERIFY(m_form != nullptr);
    QVERIFY(m_form->chartWindow() == nullptr);
    QVERIFY(!m_form->isVisible());
    QTRY_VERIFY(m_form.isNull());
}

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
