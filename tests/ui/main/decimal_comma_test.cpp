// Numbers the windows write under a locale with a decimal comma: the process is the windows'
// own, after QApplication has taken the user's locale, as on a German or French desktop.
#include "data/material_table.h"
#include "ui/chart/depth_dose_window.h"
#include "ui/main/form1.h"
#include "ui/support/main_window_driver.h"
#include "ui/support/modal_dialog.h"
#include "ui/support/test_tables.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <clocale>
#include <string>

using namespace vorn;
using namespace vorn::test;

class DecimalCommaTest : public MainWindowDriver {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void newMaterialWritesFullStops_data();
    void newMaterialWritesFullStops();
    void depthDoseFiguresWriteFullStops_data();
    void depthDoseFiguresWriteFullStops();

private:
    QTemporaryDir m_dir;
    std::filesystem::path m_data;
    QByteArray m_savedXdg;
};

void DecimalCommaTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_data = pathOf(m_dir) / "vorn-data";
    writeTestTable(m_data, "Water.kem", testMaterial("Water, Liquid", 1.0));
    m_savedXdg = qgetenv("XDG_DATA_HOME");
}

void DecimalCommaTest::cleanup()
{
    closeMainWindow(m_form);
    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(QLocale::c());
    qputenv("XDG_DATA_HOME", m_savedXdg);
}

namespace {

void addLocales()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("German") << QStringLiteral("de_DE.UTF-8");
    QTest::newRow("French") << QStringLiteral("fr_FR.UTF-8");
}

// Takes the locale for the C library and for Qt, as a desktop session gives it; false where
// it is not installed.
bool useLocale(const QString& locale)
{
    if (std::setlocale(LC_ALL, locale.toLatin1().constData()) == nullptr) {
        return false;
    }
    QLocale::setDefault(QLocale(locale.left(5)));
    return QLocale().decimalPoint() == QStringLiteral(",");
}

}  // namespace

void DecimalCommaTest::newMaterialWritesFullStops_data()
{
    addLocales();
}

// The dialog wrote line 1 as "H:0,111894" there: the composition could not be read back, and
// the depth-dose window and vorn-calc bragg refused the material.
void DecimalCommaTest::newMaterialWritesFullStops()
{
    QFETCH(QString, locale);
    if (!useLocale(locale)) {
        QSKIP("the locale is not installed");
    }
    const QString xdg = m_dir.filePath(locale);
    qputenv("XDG_DATA_HOME", QFile::encodeName(xdg));
    startMainWindow(m_form, {m_data});
    QVERIFY(m_form);

    QString shown;
    QStringList boxes;
    ModalDialogAnswerer answerer([&](QWidget* dialog) {
        if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
            boxes << box->text();
            box->button(QMessageBox::Ok)->click();
            return;
        }
        const auto type = [dialog](const char* name, const QString& text) {
            auto* edit = control<QLineEdit>(dialog, name);
            edit->clear();
            QTest::keyClicks(edit, text);
        };
        type("nameEdit", QStringLiteral("Comma Water"));
        control<QComboBox>(dialog, "compositionKind")->setCurrentIndex(1);
        type("compositionEdit", QStringLiteral("H:2,O:16"));
        type("densityEdit", QStringLiteral("1.5"));
        type("meanExcitationEdit", QStringLiteral("75.5"));
        shown = control<QLabel>(dialog, "summaryLabel")->text();
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    control<QAction>(m_form, "actionNewMaterial")->trigger();
    QCOMPARE(answerer.answered(), 1);
    QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(QLatin1Char('\n'))));
    QVERIFY2(shown.startsWith(QStringLiteral("Z/A = 0.55")), qPrintable(shown));
    QVERIFY2(shown.contains(QStringLiteral("I = 75.5 eV, given")), qPrintable(shown));

    QFile file(xdg + QStringLiteral("/vorn/vorn-data/Comma Water.kem"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const QList<QByteArray> lines = bytes.split('\n');
    QVERIFY(lines.size() > 3);
    const QString line1 = QString::fromUtf8(lines[0]);
    QVERIFY2(line1.contains(QStringLiteral("from H:0.1111111111111111,O:0.8888888888888888 (Z/A "
                                           "0.55470 mol/g, I 75.5 eV given")),
             qPrintable(line1));
    // No digit anywhere in the file stands beside a comma.
    const QRegularExpression comma(QStringLiteral("\\d,\\d"));
    QVERIFY2(!comma.match(QString::fromUtf8(bytes)).hasMatch(), qPrintable(line1));
    QCOMPARE(lines[2].trimmed(), QByteArray("1.5"));
    MaterialTable table;
    QCOMPARE(loadTableValues(std::string_view(bytes.constData(), std::size_t(bytes.size())),
                             "Comma Water.kem", table),
             1.5);
}

void DecimalCommaTest::depthDoseFiguresWriteFullStops_data()
{
    addLocales();
}

// The figures and the chart's labels came out as "R80 15,75 cm".
void DecimalCommaTest::depthDoseFiguresWriteFullStops()
{
#ifdef VORN_BUNDLED_DATA_DIR
    const std::filesystem::path water =
        std::filesystem::path(VORN_BUNDLED_DATA_DIR) / "Water, Liquid.kem";
#else
    const std::filesystem::path water;
#endif
    if (water.empty() || !std::filesystem::exists(water)) {
        QSKIP("the bundled tables are not built");
    }
    QFETCH(QString, locale);
    if (!useLocale(locale)) {
        QSKIP("the locale is not installed");
    }
    MaterialTable table;
    const double density = loadTableValues(water, table);
    DepthDoseWindow window(table, density, water);
    window.spreadField()->setText(QStringLiteral("1.5 MeV"));
    QTest::keyClick(window.spreadField(), Qt::Key_Return);
    const QString figures = window.figuresLabel()->text();
    QVERIFY2(figures.contains(QStringLiteral("R80 15.")), qPrintable(figures));
    QVERIFY2(!QRegularExpression(QStringLiteral("\\d,\\d")).match(figures).hasMatch(),
             qPrintable(figures));
}

QTEST_MAIN(DecimalCommaTest)
#include "decimal_comma_test.moc"
