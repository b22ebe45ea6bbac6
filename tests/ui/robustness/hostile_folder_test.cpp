// The main window over hostile data folders: files that vanish, a sparse gigabyte, names that
// are not valid text, folders and link loops among the files, and ten thousand files.
#include "calc/interpolation.h"
#include "data/material_table.h"
#include "data/test_files.h"
#include "ui/chart/form2.h"
#include "ui/chart/line_shape.h"
#include "ui/main/form1.h"
#include "ui/support/main_window_driver.h"
#include "ui/support/modal_box.h"
#include "ui/support/test_tables.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <fstream>

using namespace vorn;
using namespace vorn::test;

namespace {

namespace fs = std::filesystem;

// Text as a window shows it holds no NUL and no half of a surrogate pair.
bool isValidShownText(const QString& text)
{
    if (text.contains(QChar(0))) {
        return false;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate()) {
            if (i + 1 == text.size() || !text[i + 1].isLowSurrogate()) {
                return false;
            }
            ++i;
        } else if (text[i].isLowSurrogate()) {
            return false;
        }
    }
    return true;
}

}  // namespace

class HostileFolderTest : public test::MainWindowDriver {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void fileRemovedBeforeItsLoadFinishes_data();
    void fileRemovedBeforeItsLoadFinishes();
    void sparseGigabyteLoadsReadingOnlyItsTable();
    void nameLineWithNulAndInvalidUtf8ShowsValidText();
    void aLongFileNameIsShownWholeInItsMessage();
    void controlCharactersInAFileNameAreShownAsSigns();
    void crowdedFolderListsEveryFileAndNothingElse();

private:
    void start(const fs::path& folder);

    QTemporaryDir m_dir;
    fs::path m_root;
};

void HostileFolderTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_root = test::pathOf(m_dir);
}

void HostileFolderTest::cleanupTestCase()
{
    // QDir cannot remove a file whose name is not valid UTF-8: its name does not survive the
    // round trip through QString.
    std::error_code ignored;
    fs::remove_all(m_root, ignored);
}

void HostileFolderTest::cleanup()
{
    closeMainWindow(m_form);
}

void HostileFolderTest::start(const fs::path& folder)
{
    test::startMainWindow(m_form, {folder});
}

void HostileFolderTest::fileRemovedBeforeItsLoadFinishes_data()
{
    QTest::addColumn<bool>("duringThePause");
    QTest::newRow("removed between the pick and OK") << false;
    QTest::newRow("removed between the two passes") << true;
}

void HostileFolderTest::fileRemovedBeforeItsLoadFinishes()
{
    QFETCH(bool, duringThePause);
    const fs::path folder = m_root / "vanishing";
    test::writeTestTable(folder, "Carbon.ke", test::testMaterial("Carbon", 2.0));
    const fs::path water =
        test::writeTestTable(folder, "Water.kem", test::testMaterial("Water", 1.0, 1.2));
    start(folder);
    ModalBoxCloser closer;

    pick("File1", "Carbon.ke");
    clickOk();
    list("List1")->setCurrentRow(20);
    const QStringList listBefore = texts(list("List1"));
    const QStringList fieldsBefore = valueTexts();
    Form2* chart = m_form->chartWindow();
    const QString captionBefore = chart->windowTitle();
    const float markerBefore = chart->line1()->x1();

    pick("File2", "Water.kem");
    QCOMPARE(field("Text1")->text(), QStringLiteral("Water"));
    if (duringThePause) {
        QTimer::singleShot(0, [water] { fs::remove(water); });
    } else {
        fs::remove(water);
    }
    clickOk();

    QCOMPARE(closer.boxes().size(), 1);
    QCOMPARE(closer.boxes().first().icon, QMessageBox::Warning);
    QVERIFY2(closer.boxes().first().text.contains(QStringLiteral("Water.kem")),
             qPrintable(closer.boxes().first().text));
    // The window shows what it showed before "OK".
    QCOMPARE(texts(list("List1")), listBefore);
    QCOMPARE(list("List1")->currentRow(), 20);
    QCOMPARE(valueTexts(), fieldsBefore);
    QVERIFY(field("Text3")->isEnabled());
    QCOMPARE(m_form->chartWindow(), chart);
    QCOMPARE(chart->windowTitle(), captionBefore);
    QCOMPARE(chart->line1()->x1(), markerBefore);
    // Queries answer from the table loaded before.
    const MaterialTable& table = m_form->module1().table;
    QCOMPARE(table.materialName(), std::string("Carbon"));
    QCOMPARE(rowEntries(table), listBefore);
    field("Text3")->setText(QStringLiteral("5"));
    QTest::keyClick(field("Text3"), Qt::Key_Return);
    QCOMPARE(closer.boxes().size(), 1);
    QCOMPARE(field("Text4")->text(), scientific(interpolateStopping(table, 5)[2]));
}

void HostileFolderTest::sparseGigabyteLoadsReadingOnlyItsTable()
{
    if (bytesReadSoFar() < 0) {
        QSKIP("no /proc/self/io to count the bytes read");
    }
    const fs::path folder = m_root / "sparse";
    const fs::path huge =
        test::writeTestTable(folder, "Huge.ke", test::testMaterial("Huge Tail", 3.0));
    // Its table, then zero bytes up to 1 GB without a block on disc.
    fs::resize_file(huge, std::uintmax_t{1} << 30);
    start(folder);
    ModalBoxCloser closer;

    const long long before = bytesReadSoFar();
    pick("File1", "Huge.ke");
    clickOk();
    const long long read = bytesReadSoFar() - before;
    QCOMPARE(closer.boxes().size(), 0);
    QCOMPARE(m_form->module1().table.materialName(), std::string("Huge Tail"));
    QCOMPARE(texts(list("List1")), rowEntries(m_form->module1().table));
    // Three reads of about 10 kB each (header, two passes) and the provenance's 256 kB at most;
    // a gigabyte would be 1e9.
    QVERIFY2(read < (1 << 20), qPrintable(QString::number(read)));
}

void HostileFolderTest::aLongFileNameIsShownWholeInItsMessage()
{
    const fs::path folder = m_root / "long names";
    fs::create_directories(folder);
    const std::string name = std::string(240, 'x') + ".kem";
    std::ofstream(folder / name) << "description\nLong\nnot-a-density\n";
    start(folder);
    // The box wraps its text at spaces; a longer word than the box is wide was cut at its
    // right edge, and the message named only the beginning of the file.
    QString shown;
    QStringList tooWide;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box != nullptr);
        const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        QVERIFY(label != nullptr);
        shown = label->text();
        for (const QString& word :
             shown.split(QRegularExpression(QStringLiteral("[\\s\\x{200B}]+")))) {
            if (label->fontMetrics().horizontalAdvance(word) > label->width()) {
                tooWide << word;
            }
        }
        box->button(QMessageBox::Ok)->click();
    });
    list("File2")->setCurrentRow(0);
    QVERIFY2(shown.remove(QChar(0x200B)).startsWith(QString::fromStdString(name) + ", line 3"),
             qPrintable(shown));
    QVERIFY2(tooWide.isEmpty(), qPrintable(tooWide.join(QLatin1Char('\n'))));
}

void HostileFolderTest::controlCharactersInAFileNameAreShownAsSigns()
{
    // A line feed made one entry look like two in the list, a tab like a gap between words.
    const fs::path folder = m_root / "control characters";
    test::writeTestTable(folder, "new\nline.ke", test::testMaterial("Line Feed", 2.0));
    test::writeTestTable(folder, "tab\tname.kem", test::testMaterial("Tab", 1.0));
    start(folder);
    QCOMPARE(texts(list("File1")), QStringList{QStringLiteral("new\u240Aline.ke")});
    QCOMPARE(texts(list("File2")), QStringList{QStringLiteral("tab\u2409name.kem")});
    // Each still opens its own file.
    ModalBoxCloser closer;
    pick("File1", QStringLiteral("new\u240Aline.ke"));
    clickOk();
    QCOMPARE(closer.boxes().size(), 0);
    QCOMPARE(m_form->module1().table.materialName(), std::string("Line Feed"));
}

void HostileFolderTest::nameLineWithNulAndInvalidUtf8ShowsValidText()
{
    const fs::path folder = m_root / "names";
    // NUL, a lone continuation byte, an overlong form, a surrogate and a cut sequence: no
    // UTF-8, so the line is read as Windows-1252, its NUL as U+FFFD.
    const std::string name("N\0ul \x80 \xC0\xAF \xED\xA0\x80 end\xE2\x82", 19);
    const std::string shown =
        "N\xEF\xBF\xBDul \xE2\x82\xAC \xC3\x80\xC2\xAF "
        "\xC3\xAD\xC2\xA0\xE2\x82\xAC "
        "end\xC3\xA2\xE2\x80\x9A";
    test::writeTestTable(folder, "Odd.ke", test::testMaterial(name, 2.0));
    start(folder);
    ModalBoxCloser closer;

    pick("File1", "Odd.ke");
    QCOMPARE(closer.boxes().size(), 0);
    QCOMPARE(field("Text1")->text(), QString::fromStdString(shown));
    QVERIFY(isValidShownText(field("Text1")->text()));
    clickOk();
    QCOMPARE(closer.boxes().size(), 0);
    QCOMPARE(m_form->module1().table.materialName(), shown);
    QCOMPARE(list("List1")->count(), kTableRows);
    Form2* chart = m_form->chartWindow();
    QVERIFY(chart != nullptr);
    const QString label = chart->findChild<QLabel*>(QStringLiteral("Label1"))->text();
    QCOMPARE(label, QString::fromStdString(shown));
    QVERIFY(isValidShownText(chart->windowTitle()));
    QVERIFY(chart->windowTitle().contains(QString::fromStdString(shown)));
}

void HostileFolderTest::crowdedFolderListsEveryFileAndNothingElse()
{
    const fs::path folder = m_root / "crowded";
    fs::create_directories(folder);
    constexpr int kElements = 6000;
    constexpr int kCompounds = 4000;
    QStringList elements{QStringLiteral("Caf\uFFFD.ke"), QStringLiteral("Carbon.ke")};
    QStringList compounds{QStringLiteral("Linked.kem")};
    // Ten thousand files (empty: the lists read names only), numbered so that they sort as made.
    for (int i = 0; i < kElements + kCompounds; ++i) {
        const bool element = i < kElements;
        const QString name = QStringLiteral("%1%2.%3")
                                 .arg(element ? 'm' : 'n')
                                 .arg(element ? i : i - kElements, 5, 10, QLatin1Char('0'))
                                 .arg(element ? QStringLiteral("ke") : QStringLiteral("kem"));
        std::ofstream(folder / name.toStdString());
        (element ? elements : compounds) << name;
    }
    compounds << QStringLiteral("Water.kem");
    test::writeTestTable(folder, "Carbon.ke", test::testMaterial("Carbon", 2.0));
    test::writeTestTable(folder, "Water.kem", test::testMaterial("Water", 1.0, 1.2));
    // A Latin-1 name, not UTF-8: listed with U+FFFD, and it still opens its file.
    test::writeTestTable(folder, "Caf\xE9.ke", test::testMaterial("Latin-1 Name", 1.5));
    fs::create_symlink("Water.kem", folder / "Linked.kem");
    // Folders named like tables, and link loops: none is a file.
    fs::create_directory(folder / "x.ke");
    fs::create_directory(folder / "Y.KEM");
    fs::create_symlink("self.ke", folder / "self.ke");
    fs::create_symlink("loop2.kem", folder / "loop1.kem");
    fs::create_symlink("loop1.kem", folder / "loop2.kem");
    fs::create_directory_symlink(".", folder / "up.ke");
    QCOMPARE(elements.size(), kElements + 2);
    QCOMPARE(compounds.size(), kCompounds + 2);

    start(folder);
    ModalBoxCloser closer;
    QCOMPARE(texts(list("File1")), elements);
    QCOMPARE(texts(list("File2")), compounds);

    // Each pick refreshes the other list, complete again.
    pick("File2", "Linked.kem");
    QCOMPARE(field("Text1")->text(), QStringLiteral("Water"));
    QCOMPARE(texts(list("File1")), elements);
    pick("File1", QStringLiteral("Caf\uFFFD.ke"));
    QCOMPARE(texts(list("File2")), compounds);
    QVERIFY2(closer.boxes().isEmpty(), qPrintable(closer.boxes().value(0).text));
    QCOMPARE(field("Text1")->text(), QStringLiteral("Latin-1 Name"));
    clickOk();
    QCOMPARE(closer.boxes().size(), 0);
    QCOMPARE(m_form->module1().table.materialName(), std::string("Latin-1 Name"));
    QCOMPARE(texts(list("List1")), rowEntries(m_form->module1().table));
}

QTEST_MAIN(HostileFolderTest)
#include "hostile_folder_test.moc"
