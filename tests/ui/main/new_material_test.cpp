// The New Material dialog from the file lists: checks while typing, the file in the user's own
// folder as vorn-tables writes it, and refusals that leave everything as it was.
#include "ui/main/form1.h"
#include "ui/material/new_material_dialog.h"
#include "ui/support/file_bytes.h"
#include "ui/support/main_window_driver.h"
#include "ui/support/modal_dialog.h"
#include "ui/support/test_tables.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace vorn;
using namespace vorn::test;

namespace {

// Types into the dialog's field called name.
void type(QWidget* dialog, const char* name, const QString& text)
{
    auto* edit = control<QLineEdit>(dialog, name);
    edit->clear();
    QTest::keyClicks(edit, text);
}

QPushButton* createButton(QWidget* dialog)
{
    return dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
}

QString summary(QWidget* dialog)
{
    return control<QLabel>(dialog, "summaryLabel")->text();
}

}  // namespace

class NewMaterialTest : public MainWindowDriver {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void problemsShowWhileTypingAndCreateWaitsForThem();
    void newMaterialIsListedPickedLoadsAndIsVornTablesFile();
    void refusalsLeaveTheFolderAndTheWindowAsTheyWere();
    void aBundledNameIsTakenOnlyAfterAYes();
    void dialogSpeaksItsOwnWordsAndRefusesNamesThatMakeNoFile();
    void aTableThatCannotBeWrittenIsRefusedAsTyped();
    void anIonsTableIsVornTablesIonFile();
    void theStatusTextFitsItsLinesWithALongName_data();
    void theStatusTextFitsItsLinesWithALongName();

private:
    // Runs "New Material…", filling the dialog with water as "My Water" and pressing Create;
    // a question about replacing a file gets answer; records the message boxes' texts.
    void createMyWater(QMessageBox::StandardButton answer = QMessageBox::No);

    QTemporaryDir m_dir;
    std::filesystem::path m_data;
    QString m_xdg;
    QString m_userFolder;
    QStringList m_boxes;
    int m_backInDialog = 0;  // times createMyWater found the dialog open again after Create
    QByteArray m_savedXdg;
};

void NewMaterialTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_data = pathOf(m_dir) / "vorn-data";
    writeTestTable(m_data, "Water.kem", testMaterial("Water, Liquid", 1.0));
    m_savedXdg = qgetenv("XDG_DATA_HOME");
}

void NewMaterialTest::init()
{
    static int run = 0;
    m_xdg = m_dir.filePath(QStringLiteral("xdg%1").arg(++run));
    m_userFolder = m_xdg + QStringLiteral("/vorn/vorn-data");
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_xdg));
    m_boxes.clear();
}

void NewMaterialTest::cleanup()
{
    closeMainWindow(m_form);
    qputenv("XDG_DATA_HOME", m_savedXdg);
}

void NewMaterialTest::createMyWater(QMessageBox::StandardButton answer)
{
    m_backInDialog = 0;
    ModalDialogAnswerer answerer([&](QWidget* dialog) {
        if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
            m_boxes << box->text();
            QAbstractButton* button = box->button(answer);
            (button != nullptr ? button : box->button(QMessageBox::Ok))->click();
            return;
        }
        if (control<QLineEdit>(dialog, "nameEdit")->text() == QStringLiteral("My Water")) {
            // Back in the dialog after a "No" or a failure, with the fields as typed.
            ++m_backInDialog;
            if (control<QLineEdit>(dialog, "compositionEdit")->text() != QStringLiteral("H2O") ||
                control<QLineEdit>(dialog, "densityEdit")->text() != QStringLiteral("1")) {
                m_boxes << QStringLiteral("fields lost");
            }
            static_cast<QDialog*>(dialog)->reject();
            return;
        }
        type(dialog, "nameEdit", QStringLiteral("My Water"));
        type(dialog, "compositionEdit", QStringLiteral("H2O"));
        type(dialog, "densityEdit", QStringLiteral("1"));
        // Pressed once this answer has returned: the boxes Create opens are answered then.
        QTimer::singleShot(0, createButton(dialog), &QPushButton::click);
    });
    control<QAction>(m_form, "actionNewMaterial")->trigger();
}

void NewMaterialTest::problemsShowWhileTypingAndCreateWaitsForThem()
{
    startMainWindow(m_form, {m_data});
    struct Step {
        const char* field;
        const char* text;
        const char* shown;  // the start of what the dialog says
        bool creatable;
    };
    const Step steps[] = {
        {"nameEdit", "My Water", "the density is empty", false},
        {"densityEdit", "1", "the formula is empty", false},
        {"compositionEdit", "H2Ox", "H2Ox: Ox at position 3 is not an element", false},
        {"compositionEdit", "H2O", "Z/A = 0.555084 mol/g\nI = 77.2567 eV, from the constituents",
         true},
        {"meanExcitationEdit", "78", "Z/A = 0.555084 mol/g\nI = 78 eV, given", true},
        // Pressing Create on this ended the program with an uncaught exception.
        {"meanExcitationEdit", "4000", "I 4000 eV is above 2000 eV", false},
        {"meanExcitationEdit", "78", "Z/A = 0.555084 mol/g\nI = 78 eV, given", true},
        {"densityEdit", "-1", "the density -1 is not above zero", false},
    };
    QStringList mismatches;
    ModalDialogAnswerer answerer([&](QWidget* dialog) {
        for (const Step& step : steps) {
            type(dialog, step.field, QString::fromLatin1(step.text));
            if (!summary(dialog).startsWith(QString::fromLatin1(step.shown)) ||
                createButton(dialog)->isEnabled() != step.creatable) {
                mismatches << QString::fromLatin1(step.text) + QStringLiteral(": ") +
                                  summary(dialog);
            }
        }
        static_cast<QDialog*>(dialog)->reject();
    });
    control<QAction>(m_form, "actionNewMaterial")->trigger();
    QCOMPARE(answerer.answered(), 1);
    QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches.join(QLatin1Char('\n'))));
    QVERIFY(!QFileInfo::exists(m_userFolder));  // nothing made for a cancelled dialog
}

void NewMaterialTest::newMaterialIsListedPickedLoadsAndIsVornTablesFile()
{
    startMainWindow(m_form, {m_data});
    createMyWater();
    QCOMPARE(m_boxes, QStringList());
    const QString path = m_userFolder + QStringLiteral("/My Water.kem");
    QVERIFY(QFileInfo::exists(path));
    QCOMPARE(texts(list("File2")), QStringList({"My Water.kem", "Water.kem"}));
    QCOMPARE(list("File2")->currentRow(), 0);
    QCOMPARE(field("Text1")->text(), QStringLiteral("My Water"));
    clickOk();
    QCOMPARE(list("List1")->count(), kTableRows);
    QCOMPARE(m_form->module1().table.materialName(), "My Water");

    // vorn-tables makes the same file from the same values, byte for byte.
    QTemporaryDir out;
    QProcess tables;
    tables.start(QStringLiteral(VORN_TABLES_PROGRAM),
                 {"--formula", "H2O", "--density", "1", "--name", "My Water", "--out", out.path()});
    QVERIFY(tables.waitForFinished(30000));
    QCOMPARE(tables.exitCode(), 0);
    const QByteArray expected = fileBytes(out.filePath(QStringLiteral("My Water.kem")));
    QVERIFY(!expected.isEmpty());
    QCOMPARE(fileBytes(path), expected);
}

void NewMaterialTest::refusalsLeaveTheFolderAndTheWindowAsTheyWere()
{
    // An existing file of that name is replaced only after a "Yes".
    QVERIFY(QDir().mkpath(m_userFolder));
    const QString path = m_userFolder + QStringLiteral("/My Water.kem");
    writeTestTable(m_userFolder.toStdString(), "My Water.kem", testMaterial("Old Water", 1.0));
    const QByteArray old = fileBytes(path);
    startMainWindow(m_form, {m_data});
    pick("File2", "Water.kem");
    const QStringList listed = texts(list("File2"));
    createMyWater(QMessageBox::No);
    QCOMPARE(m_boxes.size(), 1);
    QVERIFY(m_boxes.first().contains(QStringLiteral("already exists")));
    QCOMPARE(m_backInDialog, 1);
    QCOMPARE(fileBytes(path), old);
    QCOMPARE(texts(list("File2")), listed);
    QCOMPARE(field("Text1")->text(), QStringLiteral("Water, Liquid"));

    m_boxes.clear();
    createMyWater(QMessageBox::Yes);
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_backInDialog, 0);
    QVERIFY(fileBytes(path) != old);
    QCOMPARE(field("Text1")->text(), QStringLiteral("My Water"));

    // A folder that cannot be made (a file stands where it would go) is refused with a
    // message, and the lists stay as they were.
    closeMainWindow(m_form);
    const QString blocked = m_dir.filePath(QStringLiteral("blocked"));
    QVERIFY(QDir().mkpath(blocked));
    QVERIFY(QFile(blocked + QStringLiteral("/vorn")).open(QIODevice::WriteOnly));
    qputenv("XDG_DATA_HOME", QFile::encodeName(blocked));
    startMainWindow(m_form, {m_data});
    m_boxes.clear();
    createMyWater();
    QCOMPARE(m_boxes.size(), 1);
    // The reason comes from the system, and the dialog comes back.
    QVERIFY2(m_boxes.first().contains(QStringLiteral("cannot be made: ")), qPrintable(m_boxes[0]));
    QCOMPARE(m_backInDialog, 1);
    QCOMPARE(texts(list("File2")), QStringList({"Water.kem"}));
}

void NewMaterialTest::aBundledNameIsTakenOnlyAfterAYes()
{
    startMainWindow(m_form, {m_data});
    const auto create = [&](QMessageBox::StandardButton answer) {
        int dialogs = 0;
        ModalDialogAnswerer answerer([&](QWidget* dialog) {
            if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
                m_boxes << box->text();
                box->button(answer)->click();
                return;
            }
            if (++dialogs > 1) {
                // Still open after "No", to change the name: give up here.
                static_cast<QDialog*>(dialog)->reject();
                return;
            }
            type(dialog, "nameEdit", QStringLiteral("water liquid"));
            type(dialog, "compositionEdit", QStringLiteral("H2O"));
            type(dialog, "densityEdit", QStringLiteral("1.05"));
            // Queued: the question it asks is answered by this same timer, which does not run
            // again until this call has returned.
            QMetaObject::invokeMethod(createButton(dialog), &QPushButton::click,
                                      Qt::QueuedConnection);
        });
        control<QAction>(m_form, "actionNewMaterial")->trigger();
        return dialogs;
    };
    QCOMPARE(create(QMessageBox::No), 2);
    QCOMPARE(m_boxes.size(), 1);
    QVERIFY2(m_boxes.first().startsWith(QStringLiteral(
                 "A bundled material is already called \"water liquid\" (Water.kem")),
             qPrintable(m_boxes.first()));
    QVERIFY(!QFileInfo::exists(m_userFolder + QStringLiteral("/water liquid.kem")));
    QCOMPARE(texts(list("File2")), QStringList({"Water.kem"}));

    m_boxes.clear();
    QCOMPARE(create(QMessageBox::Yes), 1);
    QCOMPARE(m_boxes.size(), 1);
    QVERIFY(QFileInfo::exists(m_userFolder + QStringLiteral("/water liquid.kem")));
    // Listed beside the bundled one and told apart from it.
    QCOMPARE(texts(list("File2")), QStringList({"water liquid.kem [user]", "Water.kem"}));

    // An ion's table of that name is no namesake of the proton's: a lookup of the name for the
    // proton still finds the bundled one, so nothing is asked.
    m_boxes.clear();
    int dialogs = 0;
    ModalDialogAnswerer answerer([&](QWidget* dialog) {
        if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
            m_boxes << box->text();
            box->button(QMessageBox::No)->click();
            return;
        }
        if (++dialogs > 1) {
            static_cast<QDialog*>(dialog)->reject();  // still open after a "No"
            return;
        }
        type(dialog, "nameEdit", QStringLiteral("Water, Liquid"));
        type(dialog, "compositionEdit", QStringLiteral("H2O"));
        type(dialog, "densityEdit", QStringLiteral("1"));
        control<QComboBox>(dialog, "projectileBox")->setEditText(QStringLiteral("12C"));
        QMetaObject::invokeMethod(createButton(dialog), &QPushButton::click, Qt::QueuedConnection);
    });
    control<QAction>(m_form, "actionNewMaterial")->trigger();
    QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.join(QLatin1Char('\n'))));
    QVERIFY(QFileInfo::exists(m_userFolder + QStringLiteral("/Water, Liquid - 12C.kem")));
}

void NewMaterialTest::dialogSpeaksItsOwnWordsAndRefusesNamesThatMakeNoFile()
{
    startMainWindow(m_form, {m_data});
    struct Step {
        const char* field;
        QString text;
        const char* shown;  // a part of what the dialog says
        bool creatable;
    };
    const Step steps[] = {
        {"nameEdit", QStringLiteral("My Water"), "the density is empty", false},
        {"densityEdit", QStringLiteral("1"), "the formula is empty", false},
        {"compositionEdit", QStringLiteral("H2O "), "Z/A = 0.555084 mol/g", true},
        {"compositionEdit", QStringLiteral("H2 O"), "H2 O: a space at position 3", false},
        {"compositionEdit", QStringLiteral("H2O"), "file: My Water.kem", true},
        {"nameEdit", QStringLiteral(".."), "begins with a dot", false},
        {"nameEdit", QStringLiteral(".hidden"), "begins with a dot", false},
        {"nameEdit", QString(300, QLatin1Char('x')), "is too long: 304 bytes, at most 255", false},
        {"nameEdit", QStringLiteral("My Water"), "file: My Water.kem", true},
    };
    QStringList mismatches;
    ModalDialogAnswerer answerer([&](QWidget* dialog) {
        auto* composition = control<QLineEdit>(dialog, "compositionEdit");
        QVERIFY(!composition->placeholderText().contains(QLatin1Char(':')));
        const QList<QWidget*> fields = dialog->findChildren<QWidget*>();
        QList<QRect> places;
        for (QWidget* widget : fields) {
            places << widget->geometry();
        }
        for (const Step& step : steps) {
            type(dialog, step.field, step.text);
            if (!summary(dialog).contains(QString::fromLatin1(step.shown)) ||
                createButton(dialog)->isEnabled() != step.creatable) {
                mismatches << step.text.left(20) + QStringLiteral(": ") + summary(dialog);
            }
            // Whatever the number of lines the status text takes, nothing moves.
            for (qsizetype i = 0; i < fields.size(); ++i) {
                if (fields[i]->geometry() != places[i]) {
                    mismatches << step.text.left(20) + QStringLiteral(": ") +
                                      fields[i]->objectName() + QStringLiteral(" moved");
                }
            }
        }
        // Mass fractions that the core scales to 1 are said to be scaled.
        control<QComboBox>(dialog, "compositionKind")->setCurrentIndex(1);
        QVERIFY(composition->placeholderText().contains(QLatin1Char(':')));
        type(dialog, "compositionEdit", QStringLiteral("H:0.2,O:0.9"));
        if (!summary(dialog).contains(QStringLiteral("Note: the mass fractions add up to 1.1"))) {
            mismatches << QStringLiteral("no note of the scaling: ") + summary(dialog);
        }
        static_cast<QDialog*>(dialog)->reject();
    });
    control<QAction>(m_form, "actionNewMaterial")->trigger();
    QCOMPARE(answerer.answered(), 1);
    QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches.join(QLatin1Char('\n'))));
}

void NewMaterialTest::aTableThatCannotBeWrittenIsRefusedAsTyped()
{
    // Values whose table the file writer refused with an exception at Create, which ended the
    // program: now the dialog says so as they are typed, and Create waits.
    startMainWindow(m_form, {m_data});
    QString shown;
    bool creatable = true;
    ModalDialogAnswerer answerer([&](QWidget* dialog) {
        type(dialog, "nameEdit", QStringLiteral("Heavy Perspex"));
        type(dialog, "compositionEdit", QStringLiteral("C5H8O2"));
        type(dialog, "densityEdit", QStringLiteral("1.19"));
        type(dialog, "meanExcitationEdit", QStringLiteral("4000"));
        shown = summary(dialog);
        creatable = createButton(dialog)->isEnabled();
        static_cast<QDialog*>(dialog)->reject();
    });
    control<QAction>(m_form, "actionNewMaterial")->trigger();
    QCOMPARE(answerer.answered(), 1);
    QVERIFY(m_form != nullptr);
    QVERIFY(!creatable);
    QVERIFY2(!shown.startsWith(QStringLiteral("Z/A")), qPrintable(shown));
    QVERIFY(!QFileInfo::exists(m_userFolder + QStringLiteral("/Heavy Perspex.kem")));
}

void NewMaterialTest::anIonsTableIsVornTablesIonFile()
{
    startMainWindow(m_form, {m_data});
    QStringList shown;
    ModalDialogAnswerer answerer([&](QWidget* dialog) {
        if (qobject_cast<QMessageBox*>(dialog) != nullptr) {
            shown << static_cast<QMessageBox*>(dialog)->text();
            static_cast<QMessageBox*>(dialog)->button(QMessageBox::Ok)->click();
            return;
        }
        auto* projectile = control<QComboBox>(dialog, "projectileBox");
        QCOMPARE(projectile->currentText(), QStringLiteral("proton"));
        type(dialog, "nameEdit", QStringLiteral("My Water"));
        type(dialog, "compositionEdit", QStringLiteral("H2O"));
        type(dialog, "densityEdit", QStringLiteral("1"));
        // A name that is no projectile is a problem like any other.
        projectile->setEditText(QStringLiteral("Xx"));
        shown << summary(dialog);
        QVERIFY(!createButton(dialog)->isEnabled());
        projectile->setEditText(QStringLiteral("12C"));
        shown << summary(dialog);
        QVERIFY(createButton(dialog)->isEnabled());
        QTimer::singleShot(0, createButton(dialog), &QPushButton::click);
    });
    control<QAction>(m_form, "actionNewMaterial")->trigger();
    QCOMPARE(shown.size(), 2);
    QVERIFY2(shown[0].startsWith(QStringLiteral("the projectile: ")), qPrintable(shown[0]));
    QVERIFY2(shown[1].contains(QStringLiteral("file: My Water - 12C.kem")) &&
                 shown[1].contains(QStringLiteral("projectile: 12C (z 6, A 12")),
             qPrintable(shown[1]));

    // Written, picked and loaded as the ion's table.
    const QString path = m_userFolder + QStringLiteral("/My Water - 12C.kem");
    QVERIFY(QFileInfo::exists(path));
    QCOMPARE(field("Text1")->text(), QStringLiteral("My Water"));
    clickOk();
    QCOMPARE(m_form->module1().table.projectile().name, std::string("12C"));

    // vorn-tables --ion makes the same file from the same values, byte for byte.
    QTemporaryDir out;
    QProcess tables;
    tables.start(QStringLiteral(VORN_TABLES_PROGRAM),
                 {"--ion", "12C", "--formula", "H2O", "--density", "1", "--name", "My Water",
                  "--out", out.path()});
    QVERIFY(tables.waitForFinished(30000));
    QCOMPARE(tables.exitCode(), 0);
    const QByteArray expected = fileBytes(out.filePath(QStringLiteral("My Water - 12C.kem")));
    QVERIFY(!expected.isEmpty());
    QCOMPARE(fileBytes(path), expected);
}

void NewMaterialTest::theStatusTextFitsItsLinesWithALongName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("composition");  // mass fractions where it holds a colon
    QTest::addColumn<QString>("projectile");
    QTest::addColumn<QString>("shown");  // a part of the status text that must stay in sight
    // 240 bytes make a file name that can be written; 300 bytes one that cannot.
    const QString words = QStringLiteral("A polymer of rather many words ").repeated(8);
    const QString fractions = QStringLiteral("H:0.2,O:0.9");
    QTest::newRow("long name, an ion, scaled fractions")
        << words.left(240).trimmed() << fractions << QStringLiteral("12C")
        << QStringLiteral(" - 12C.kem");
    QTest::newRow("name too long, one word")
        << QString(300, QLatin1Char('x')) << fractions << QStringLiteral("proton")
        << QStringLiteral("at most 255");
    // The problem quotes the input's first 80 characters: one word wider than the label.
    QTest::newRow("long formula") << QStringLiteral("Mine") << QString(200, QLatin1Char('H')) + 'x'
                                  << QStringLiteral("proton")
                                  << QStringLiteral("is not an element");
    QTest::newRow("long projectile")
        << QStringLiteral("Mine") << fractions << QString(150, QLatin1Char('Q'))
        << QStringLiteral("e.g. 3He, 12C, O-16)");
}

void NewMaterialTest::theStatusTextFitsItsLinesWithALongName()
{
    QFETCH(QString, name);
    QFETCH(QString, composition);
    QFETCH(QString, projectile);
    QFETCH(QString, shown);
    NewMaterialDialog dialog;
    control<QLineEdit>(&dialog, "nameEdit")->setText(name);
    control<QComboBox>(&dialog, "compositionKind")
        ->setCurrentIndex(composition.contains(QLatin1Char(':')) ? 1 : 0);
    control<QLineEdit>(&dialog, "compositionEdit")->setText(composition);
    control<QLineEdit>(&dialog, "densityEdit")->setText(QStringLiteral("1"));
    control<QComboBox>(&dialog, "projectileBox")->setEditText(projectile);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* label = control<QLabel>(&dialog, "summaryLabel");
    const QString text = label->text();
    // Every line is there, and none is wider than the label or below its last line.
    QVERIFY2(text.contains(shown), qPrintable(text));
    const QFontMetrics metrics(label->font());
    for (const QString& word : text.split(QRegularExpression(QStringLiteral("\\s+")))) {
        QVERIFY2(metrics.horizontalAdvance(word) <= label->contentsRect().width(),
                 qPrintable(word));
    }
    QVERIFY2(label->heightForWidth(label->width()) <= label->height(), qPrintable(text));
}

QTEST_MAIN(NewMaterialTest)
#include "new_material_test.moc"
