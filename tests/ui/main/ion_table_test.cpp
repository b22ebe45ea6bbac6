// An ion's table in the windows: it loads, lists and charts as a proton's does, the energy
// field reads energies per nucleon and whole energies, and the fields, the chart and the
// exports say whose table it is; the depth-dose curve, a proton's, is refused for it.
#include "calc/chart_coordinates.h"
#include "calc/interpolation.h"
#include "data/material_table.h"
#include "ui/chart/depth_dose_window.h"
#include "ui/chart/form2.h"
#include "ui/chart/line_shape.h"
#include "ui/main/form1.h"
#include "ui/support/main_window_driver.h"
#include "ui/support/modal_box.h"
#include "ui/support/test_tables.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace vorn;
using namespace vorn::test;

class IonTableTest : public MainWindowDriver {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void anIonsTableLoadsAndSaysItsProjectile();
    void theEnergyFieldReadsPerNucleonAndWholeEnergies();
    void exportsNameTheProjectileAndTheEnergyUnit();
    void theDepthDoseCurveIsRefusedForAnIon();
    void aHeavyIonsTypedEnergyMarksItsStoppingInsideThePlot();

private:
    void typeEnergy(const QString& text);
    void loadIonTable();

    QTemporaryDir m_dir;
};

void IonTableTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    MaterialFileContent carbon = testMaterial("Water", 1.0);
    // Line 1 as vorn-tables --ion writes it begins.
    carbon.description =
        "Projectile 12C (z 6, A 12, nucleus 11.996709 u): kinetic energy per nucleon in MeV/u";
    writeTestTable(pathOf(m_dir), "Water - 12C.kem", carbon);
    writeTestTable(pathOf(m_dir), "Water.kem", testMaterial("Water", 1.0, 0.5));
    // Stopping powers up to about 10^5 MeV cm2/g, as a uranium ion's.
    MaterialFileContent uranium = testMaterial("Water", 1.0, 400);
    uranium.description =
        "Projectile 238U (z 92, A 238, nucleus 238.0 u): kinetic energy per nucleon in MeV/u";
    writeTestTable(pathOf(m_dir), "Water - 238U.kem", uranium);
}

void IonTableTest::init()
{
    startMainWindow(m_form, {pathOf(m_dir)});
    QVERIFY(m_form);
}

void IonTableTest::cleanup()
{
    closeMainWindow(m_form);
}

void IonTableTest::typeEnergy(const QString& text)
{
    QLineEdit* text3 = field("Text3");
    text3->clear();
    QTest::keyClicks(text3, text);
    QTest::keyClick(text3, Qt::Key_Return);
}

void IonTableTest::loadIonTable()
{
    pick("File2", QStringLiteral("Water - 12C.kem"));
    const ModalBoxCloser closer;
    clickOk();
    QVERIFY2(closer.boxes().isEmpty(), qPrintable(closer.boxes().value(0).text));
}

void IonTableTest::anIonsTableLoadsAndSaysItsProjectile()
{
    const QString plainTip = field("Text3")->toolTip();
    loadIonTable();
    const MaterialTable& table = m_form->module1().table;
    QCOMPARE(table.projectile().name, std::string("12C"));
    QCOMPARE(texts(list("List1")), rowEntries(table));
    for (const char* name : {"Text3", "Text4", "Text5", "Text6"}) {
        const QString tip = field(name)->toolTip();
        QVERIFY2(tip.contains(QStringLiteral("12C")) && tip.contains(QStringLiteral("per nucleon")),
                 qPrintable(tip));
    }
    QVERIFY(field("Text3")->toolTip().startsWith(plainTip));
    QCOMPARE(field("Text1")->toolTip(),
             QStringLiteral("A table for 12C ions: energies per nucleon (MeV/u)"));
    Form2* chart = m_form->chartWindow();
    QVERIFY(chart != nullptr && chart->isVisible());
    const QString nameLine = control<QLabel>(chart, "Label1")->text();
    QCOMPARE(nameLine, QStringLiteral("Water  (12C ions, MeV/u)"));

    // A proton's table after it: the fields and the chart are a proton's again.
    pick("File2", QStringLiteral("Water.kem"));
    clickOk();
    QCOMPARE(field("Text3")->toolTip(), plainTip);
    QCOMPARE(field("Text1")->toolTip(), QString());
    QCOMPARE(control<QLabel>(chart, "Label1")->text(), QStringLiteral("Water"));

    // A long name is cut before the projectile, which stays whole.
    MaterialTable longName = table;
    longName.setMaterialName(std::string(2'000'000, 'W'));
    longName.setProjectile({"12C", 6, 12});
    chart->renderChart(longName, 1.0);
    const QString cut = control<QLabel>(chart, "Label1")->text();
    QVERIFY2(cut.endsWith(QStringLiteral("…  (12C ions, MeV/u)")), qPrintable(cut));
    // The line ends short of the legend beside it (Line3 from x 6480 twips, 432 pixels), which
    // it was drawn over.
    QVERIFY(control<QLabel>(chart, "Label1")->geometry().right() < 432);
}

void IonTableTest::theEnergyFieldReadsPerNucleonAndWholeEnergies()
{
    loadIonTable();
    const MaterialTable& table = m_form->module1().table;
    const QString total = scientific(interpolateStopping(table, 100)[2]);
    for (const QString& typed : {QStringLiteral("100"), QStringLiteral("100 MeV/u"),
                                 QStringLiteral("1200 MeV"), QStringLiteral("1.2 GeV")}) {
        typeEnergy(typed);
        QCOMPARE(field("Text4")->text(), total);
        QVERIFY2(field("Text4")->toolTip().contains(QStringLiteral("CSDA range: ")),
                 qPrintable(field("Text4")->toolTip()));
        QVERIFY(m_form->copyValuesText().startsWith(QStringLiteral("material\tenergy [MeV/u]\t")));
    }
    // 150000 MeV is 12500 MeV/u, beyond the table.
    const ModalBoxCloser closer;
    typeEnergy(QStringLiteral("150000 MeV"));
    QCOMPARE(closer.boxes().size(), 1);
    QCOMPARE(closer.boxes().first().text, QStringLiteral("This value is out of range."));
}

void IonTableTest::exportsNameTheProjectileAndTheEnergyUnit()
{
    loadIonTable();
    const QString csv = m_form->tableCsvText();
    QVERIFY2(csv.contains(QStringLiteral("projectile: 12C (z 6, A 12")) &&
                 csv.contains(QStringLiteral("\nenergy [MeV/u],")),
             qPrintable(csv.left(2000)));
    list("List1")->setCurrentRow(10);
    const QStringList rows = m_form->copyRowsText().split(QLatin1Char('\n'));
    QVERIFY(rows.size() >= 4);
    QVERIFY2(rows[1].startsWith(QStringLiteral("# projectile: 12C")), qPrintable(rows[1]));
    QVERIFY2(rows[2].startsWith(QStringLiteral("energy [MeV/u]\t")), qPrintable(rows[2]));
}

void IonTableTest::theDepthDoseCurveIsRefusedForAnIon()
{
    loadIonTable();
    Form2* chart = m_form->chartWindow();
    {
        const ModalBoxCloser closer;
        control<QAction>(chart, "actionDepthDoseCurve")->trigger();
        QCOMPARE(closer.boxes().size(), 1);
        QVERIFY2(closer.boxes().first().text.contains(QStringLiteral("protons only")) &&
                     closer.boxes().first().text.contains(QStringLiteral("12C")),
                 qPrintable(closer.boxes().first().text));
    }
    QVERIFY(chart->depthDoseWindow() == nullptr);
    // Made for such a table all the same, the window draws nothing and says why.
    DepthDoseWindow window(m_form->module1().table, 1.0, pathOf(m_dir) / "Water - 12C.kem");
    QVERIFY(!window.curve().has_value());
    QVERIFY(!window.drawButton()->isEnabled());
    QVERIFY(window.readoutLabel()->text().contains(QStringLiteral("protons only")));
}

void IonTableTest::aHeavyIonsTypedEnergyMarksItsStoppingInsideThePlot()
{
    pick("File2", QStringLiteral("Water - 238U.kem"));
    clickOk();
    const MaterialTable& table = m_form->module1().table;
    Form2* chart = m_form->chartWindow();
    const int shift = stoppingDecadeShift(table);
    QVERIFY(shift > 0);
    QCOMPARE(chart->stoppingDecadeShift(), shift);
    // Near the peak: on the unshifted axis the horizontal line would stand above the frame.
    typeEnergy(QStringLiteral("0.1"));
    const double total = interpolateStopping(table, 0.1)[2];
    QVERIFY(markerY(total) > kPlotTop);
    QCOMPARE(chart->line2()->y1(), static_cast<float>(markerY(total, shift)));
    QVERIFY(insidePlotArea({chart->line1()->x1(), chart->line2()->y1()}));
}

QTEST_MAIN(IonTableTest)
#include "ion_table_test.moc"
