// Numbers the windows write under a locale with a decimal comma: the process is the windows'
// own, after QApplication has taken the user's locale, as on a German or French desktop.
#include "data/material_table.h"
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

void DecimalCommaTest::newMaterialWritesFullStops_data()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("German") << QStringLiteral("de_DE.UTF-8");
    QTest::newRow("French") << QStringLiteral("fr_FR.UTF-8");
}

// The dialog wrote line 1 as "H:0,111894" there: the composition could not be read back, and
// the depth-dose window and vorn-calc bragg refused the material.
void DecimalCommaTest::newMaterialWritesFullStops()
{
    QFETCH(QString, locale);
    if (std::setlocale(LC_ALL, locale.toLatin1().constData()) == nullptr) {
        QSKIP("the locale is not installed");
    }
    QLocale::setDefault(QLocale(locale.left(5)));
    QCOMPARE(QLocale().decimalPoint(), QStringLiteral(","));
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

QTEST_MAIN(DecimalCommaTest)
#include "decimal_comma_test.moc"
