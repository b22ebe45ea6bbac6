// The main window and vorn-calc on the same bundled tables: the value fields, their ranges,
// Copy Values, Copy Rows and Save Table give vorn-calc's digits wherever both show a number in
// the same form.
#include "cli/run_program.h"
#include "text/number_text.h"
#include "ui/chart/depth_dose_window.h"
#include "ui/chart/form2.h"
#include "ui/main/form1.h"
#include "ui/support/main_window_driver.h"
#include "ui/support/modal_box.h"

#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <string>
#include <vector>

using namespace vorn;
using namespace vorn::test;

namespace {

#ifdef VORN_BUNDLED_DATA_DIR
const std::filesystem::path kData = VORN_BUNDLED_DATA_DIR;
#else
const std::filesystem::path kData;
#endif

const std::filesystem::path kCalc = VORN_CALC_PROGRAM;

// vorn-calc's standard output for arguments, run beside the bundled folder it finds itself.
std::string calc(const std::vector<std::string>& arguments)
{
    const Finished run = runProgram(kCalc, arguments, {}, kData.parent_path());
    if (run.status != 0) {
        qWarning("vorn-calc failed (%d): %s", run.status, run.err.c_str());
    }
    return run.out;
}

// The lines of text that are no "#" line, cut at line ends.
QStringList rowLines(const std::string& text)
{
    QStringList lines;
    for (const QString& line : QString::fromStdString(text).split(QLatin1Char('\n'))) {
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#'))) {
            lines << line;
        }
    }
    return lines;
}

// The cells of vorn-calc's text output's first row (after its two heading lines).
QStringList textRow(const std::string& text)
{
    const QStringList lines = QString::fromStdString(text).split(QLatin1Char('\n'));
    return lines.value(2).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// The numbers of a CSV line as Copy Values writes numbers: 15 significant digits.
QStringList fifteenDigits(const QString& csvLine)
{
    QStringList cells;
    for (const QString& cell : csvLine.split(QLatin1Char(','))) {
        cells << QString::fromStdString(plainNumberText(cell.toDouble()));
    }
    return cells;
}

}  // namespace

class WindowCalcAgreementTest : public MainWindowDriver {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void valuesAgree_data();
    void valuesAgree();
    void rowsAndTableAgree_data();
    void rowsAndTableAgree();

private:
    void load(const QString& file);
};

void WindowCalcAgreementTest::init()
{
    if (kData.empty() || !std::filesystem::exists(kData / "Water, Liquid.kem")) {
        QSKIP("the bundled tables are not built");
    }
    startMainWindow(m_form, {kData});
}

void WindowCalcAgreementTest::cleanup()
{
    closeMainWindow(m_form);
}

void WindowCalcAgreementTest::load(const QString& file)
{
    const char* listName = file.endsWith(QStringLiteral(".kem")) ? "File2" : "File1";
    clickEntry(list(listName), file);
    clickOk();
    QCOMPARE(list("List1")->count(), kTableRows);
}

void WindowCalcAgreementTest::valuesAgree_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("energy");
    // Between rows, on a row, near both ends of the table, in a compound and in elements.
    const char* const files[] = {"Water, Liquid.kem", "Lead.ke", "Aluminum.ke", "Polyethylene.kem"};
    const char* const energies[] = {"0.00123", "2.5", "150", "987.6", "9999"};
    for (const char* file : files) {
        for (const char* energy : energies) {
            QTest::addRow("%s at %s MeV", file, energy) << file << energy;
        }
    }
}

void WindowCalcAgreementTest::valuesAgree()
{
    QFETCH(QString, file);
    QFETCH(QString, energy);
    if (!std::filesystem::exists(kData / file.toStdString())) {
        QSKIP("no such bundled table");
    }
    ModalBoxCloser closer;
    load(file);
    QLineEdit* text3 = field("Text3");
    text3->clear();
    QTest::keyClicks(text3, energy);
    QTest::keyClick(text3, Qt::Key_Return);
    QCOMPARE(closer.boxes().size(), 0);

    const std::string material = file.toStdString();
    const std::string e = energy.toStdString();
    // The value fields: vorn-calc's text form, E+ notation with four significant digits.
    const QStringList stopping = textRow(calc({"stopping", material, e}));
    QCOMPARE(stopping.size(), 4);
    QCOMPARE((QStringList{field("Text5")->text(), field("Text6")->text(), field("Text4")->text()}),
             stopping.mid(1));
    // The ranges in the fields' tooltips, in the same form.
    const QStringList ranges = textRow(calc({"range", material, e}));
    QCOMPARE(ranges.size(), 3);
    const QString tip = field("Text4")->toolTip();
    QVERIFY2(tip.contains(QStringLiteral("CSDA range: ") + ranges[1] + QStringLiteral(" g/cm2")),
             qPrintable(tip + " / " + ranges.join(' ')));
    QVERIFY2(
        tip.contains(QStringLiteral("Projected range: ") + ranges[2] + QStringLiteral(" g/cm2")),
        qPrintable(tip));

    // Copy Values: every number of vorn-calc's CSV, in 15 significant digits.
    const QStringList copied = m_form->copyValuesText().split(QLatin1Char('\n'));
    QCOMPARE(copied.size(), 3);
    const QStringList cells = copied[1].split(QLatin1Char('\t'));
    const QStringList csvStopping = rowLines(calc({"stopping", material, e, "--format", "csv"}));
    const QStringList csvRanges = rowLines(calc({"range", material, e, "--format", "csv"}));
    QCOMPARE(csvStopping.size(), 2);
    QCOMPARE(csvRanges.size(), 2);
    const QStringList expected = fifteenDigits(csvStopping[1]) + fifteenDigits(csvRanges[1]).mid(1);
    QCOMPARE(cells.mid(1), expected);
}

void WindowCalcAgreementTest::rowsAndTableAgree_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("water") << QStringLiteral("Water, Liquid.kem");
    QTest::newRow("lead") << QStringLiteral("Lead.ke");
}

void WindowCalcAgreementTest::rowsAndTableAgree()
{
    QFETCH(QString, file);
    ModalBoxCloser closer;
    load(file);
    const std::string material = file.toStdString();

    // Copy Rows: the rows as vorn-calc writes them as TSV, every digit.
    QListWidget* table = list("List1");
    const std::vector<int> rows{1, 57, 58, 132};
    table->clearSelection();
    for (const int row : rows) {
        table->selectionModel()->select(table->model()->index(row - 1, 0),
                                        QItemSelectionModel::Select);
    }
    const QStringList copiedRows =
        m_form->copyRowsText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QStringList tsv = rowLines(calc({"table", material, "--format", "tsv"}));
    QCOMPARE(tsv.size(), kTableRows + 1);
    QStringList expected{tsv[0]};
    for (const int row : rows) {
        expected << tsv[row];
    }
    QCOMPARE(rowLines(copiedRows.join(QLatin1Char('\n')).toStdString()), expected);

    // Save Table: vorn-calc's CSV line for line, but for the program that wrote it.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("table.csv"));
    QCOMPARE(m_form->saveTableCsv(path), std::nullopt);
    QStringList saved = QString::fromStdString(contentOf(path.toStdString())).split('\n');
    QStringList csv = QString::fromStdString(calc({"table", material, "--format", "csv"}))
                          .split(QLatin1Char('\n'));
    QVERIFY(saved.size() > kTableRows && !saved.isEmpty() && !csv.isEmpty());
    QVERIFY2(saved.takeFirst().startsWith(QStringLiteral("# vorn ")), "no program line");
    QVERIFY2(csv.takeFirst().startsWith(QStringLiteral("# vorn-calc ")), "no program line");
    QCOMPARE(saved, csv);

    // The depth-dose window's curve at 150 MeV, saved: vorn-calc bragg's CSV line for line.
    m_form->chartWindow()->openDepthDoseCurve();
    DepthDoseWindow* dose = m_form->chartWindow()->depthDoseWindow();
    QVERIFY(dose != nullptr && dose->curve().has_value());
    QStringList curve = QString::fromStdString(dose->curveCsv()).split(QLatin1Char('\n'));
    QStringList bragg = QString::fromStdString(calc({"bragg", material, "150", "--format", "csv"}))
                            .split(QLatin1Char('\n'));
    QVERIFY(curve.size() > 100 && bragg.size() > 100);
    QVERIFY2(curve.takeFirst().startsWith(QStringLiteral("# vorn ")), "no program line");
    QVERIFY2(bragg.takeFirst().startsWith(QStringLiteral("# vorn-calc ")), "no program line");
    QCOMPARE(curve, bragg);
    QCOMPARE(closer.boxes().size(), 0);
}

QTEST_MAIN(WindowCalcAgreementTest)
#include "window_calc_agreement_test.moc"
