// The windows' saves on a full disc (the fault library, preloaded, switched on for each save):
// Save Table As, the chart as PNG and SVG, the depth-dose curve and its chart, and New Material
// over a good file. Each says which file and the system's reason, and leaves a file that was
// there as it was and nothing else.
#include "data/material_table.h"
#include "physics/physics_model.h"
#include "tables/material_options.h"
#include "ui/chart/depth_dose_window.h"
#include "ui/chart/form2.h"
#include "ui/common/save_file.h"
#include "ui/common/settings_file.h"
#include "ui/main/form1.h"
#include "ui/support/file_bytes.h"
#include "ui/support/main_window_driver.h"
#include "ui/support/modal_dialog.h"
#include "ui/support/test_tables.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace vorn;
using namespace vorn::test;

namespace {

const std::filesystem::path kData = VORN_BUNDLED_DATA_DIR;

// The disc takes no byte of a file past offset bytes while alive.
class FullDisc {
public:
    explicit FullDisc(qint64 bytes) { qputenv("VORN_FAULT_FILE_BYTES", QByteArray::number(bytes)); }
    ~FullDisc() { qunsetenv("VORN_FAULT_FILE_BYTES"); }
    FullDisc(const FullDisc&) = delete;
    FullDisc& operator=(const FullDisc&) = delete;
};

using Save = std::function<std::optional<QString>(const QString& path)>;

}  // namespace

class WindowSavesTest : public MainWindowDriver {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void savesOnAFullDiscSayWhyAndKeepTheOldFile();
    void newMaterialOnAFullDiscKeepsTheOldTable();
    void aFolderRememberedOnABrokenDiscKeepsTheSettings();

private:
    // Runs save into a folder of its own, new and over a good file, on a disc with room for
    // roomBytes of the file: the message names the file and the reason, the old file stays.
    // Then with room: the save works.
    void checkSave(const char* what, const QString& fileName, const Save& save, qint64 roomBytes);

    QTemporaryDir m_dir;
    int m_folders = 0;
};

void WindowSavesTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(qgetenv("LD_PRELOAD").contains("vorn_fault_shim"), "run with the fault library");
    if (kData.empty() || !std::filesystem::exists(kData / "Water, Liquid.kem")) {
        QSKIP("the bundled tables are not built");
    }
}

void WindowSavesTest::cleanup()
{
    closeMainWindow(m_form);
    qunsetenv("VORN_FAULT_FILE_BYTES");
}

void WindowSavesTest::checkSave(const char* what, const QString& fileName, const Save& save,
                                qint64 roomBytes)
{
    const QByteArray good = "a good file stands here\n";
    for (const bool existing : {false, true}) {
        const QString folder = m_dir.filePath(QStringLiteral("save%1").arg(++m_folders));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QLatin1Char('/') + fileName;
        if (existing) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(good) == good.size());
        }
        std::optional<QString> failure;
        {
            const FullDisc full(roomBytes);
            failure = save(path);
        }
        QVERIFY2(failure.has_value(), what);
        QVERIFY2(failure->contains(fileName) &&
                     failure->contains(QStringLiteral("No space left on device")),
                 qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(what), *failure)));
        QCOMPARE(QFile::exists(path), existing);
        if (existing) {
            QCOMPARE(fileBytes(path), good);
        }
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 existing ? QStringList{fileName} : QStringList{});
        // With room, the same save works and replaces the old file.
        QCOMPARE(save(path), std::nullopt);
        QVERIFY2(fileBytes(path).size() > roomBytes, what);
    }
}

void WindowSavesTest::savesOnAFullDiscSayWhyAndKeepTheOldFile()
{
    startMainWindow(m_form, {kData});
    QVERIFY(m_form);
    pick("File2", "Water, Liquid.kem");
    clickOk();
    Form2* chart = m_form->chartWindow();
    QVERIFY(chart != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(chart));

    // 4 KiB of room, as on the disc where the saves were cut off; none for the images.
    checkSave(
        "Save Table As", QStringLiteral("table.csv"),
        [&](const QString& path) { return m_form->saveTableCsv(path); }, 4096);
    checkSave(
        "Save Chart As PNG", QStringLiteral("chart.png"),
        [&](const QString& path) { return chart->saveChartImage(path); }, 0);
    checkSave(
        "Save Chart As PNG at twice the size", QStringLiteral("chart2.png"),
        [&](const QString& path) { return chart->saveChartImage(path, 2); }, 4096);
    checkSave(
        "Save Chart As SVG", QStringLiteral("chart.svg"),
        [&](const QString& path) { return chart->saveChartSvg(path); }, 4096);

    MaterialTable water;
    const double density = loadTableValues(kData / "Water, Liquid.kem", water);
    DepthDoseWindow curve(water, density, kData / "Water, Liquid.kem");
    QVERIFY(curve.curve().has_value());
    checkSave(
        "Save Curve As", QStringLiteral("curve.csv"),
        [&](const QString& path) { return curve.saveCurveCsv(path); }, 4096);
    checkSave(
        "the depth-dose chart as SVG", QStringLiteral("dose.svg"),
        [&](const QString& path) { return curve.saveChartSvg(path); }, 4096);
}

void WindowSavesTest::newMaterialOnAFullDiscKeepsTheOldTable()
{
    const QByteArray savedXdg = qgetenv("XDG_DATA_HOME");
    const QString xdg = m_dir.filePath(QStringLiteral("xdg"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(xdg));
    const QString folder = xdg + QStringLiteral("/vorn/vorn-data");
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/My Water.kem");
    const std::filesystem::path good = writeTestTable(
        QFile::encodeName(folder).toStdString(), "My Water.kem", testMaterial("My Water", 1.0));
    const QByteArray goodBytes = fileBytes(path);
    startMainWindow(m_form, {kData});
    qputenv("XDG_DATA_HOME", savedXdg);
    QVERIFY(m_form);

    CompositionOptions options;
    options.kind = CompositionOptions::Kind::Formula;
    options.composition = "H2O";
    options.densityGPerCm3 = 1.0;
    options.name = "My Water";
    const ComputedMaterial computed =
        computeMaterial(options, physics::protonModel(), VORN_VERSION);
    std::optional<QString> failure;
    {
        // "Yes" to replacing the good table, on a disc with 4 KiB of room.
        ModalDialogAnswerer yes([](QWidget* dialog) {
            if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
                box->button(QMessageBox::Yes)->click();
            }
        });
        const FullDisc full(4096);
        failure = m_form->saveNewMaterial(computed);
        QCOMPARE(yes.answered(), 1);
    }
    QVERIFY(failure.has_value());
    QVERIFY2(failure->contains(QStringLiteral("My Water.kem")) &&
                 failure->contains(QStringLiteral("No space left on device")),
             qPrintable(*failure));
    QCOMPARE(fileBytes(path), goodBytes);
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("My Water.kem")});

    // A new name: no file at all, so nothing cut off is listed or picked.
    options.name = "Dry Water";
    {
        const FullDisc full(4096);
        failure =
            m_form->saveNewMaterial(computeMaterial(options, physics::protonModel(), VORN_VERSION));
    }
    QVERIFY(failure.has_value() && failure->contains(QStringLiteral("Dry Water.kem")) &&
            failure->contains(QStringLiteral("No space left on device")));
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("My Water.kem")});
    QVERIFY(!texts(list("File2")).contains(QStringLiteral("Dry Water.kem")));
}

void WindowSavesTest::aFolderRememberedOnABrokenDiscKeepsTheSettings()
{
    const QString config = m_dir.filePath(QStringLiteral("config"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config);
    QCOMPARE(rememberSaveFolder(QStringLiteral("folders/chart"), m_dir.filePath("c.png")),
             std::nullopt);
    const QString settings = settingsFilePath();
    const QByteArray good = fileBytes(settings);
    QVERIFY(good.contains("chart="));
    const QString saved = m_dir.filePath(QStringLiteral("kept/t.csv"));
    const std::pair<const char*, const char*> faults[] = {
        {"VORN_FAULT_FILE_BYTES", "No space left on device"},
        {"VORN_FAULT_FSYNC", "Input/output error"},
        {"VORN_FAULT_CLOSE", "Input/output error"},
    };
    for (const auto& [fault, reason] : faults) {
        qputenv(fault, fault == faults[0].first ? "0" : "1");
        const std::optional<QString> failure =
            rememberSaveFolder(QStringLiteral("folders/table"), saved);
        qunsetenv(fault);
        // The file is said to be saved, then which settings file was not written and why.
        QVERIFY2(failure && failure->startsWith(saved + QStringLiteral(" was saved")) &&
                     failure->contains(QStringLiteral("vorn.conf was not written: ") +
                                       QLatin1String(reason)),
                 qPrintable(failure.value_or(QStringLiteral("no failure"))));
        QCOMPARE(fileBytes(settings), good);
        QCOMPARE(QFileInfo(settings).dir().entryList(QDir::AllEntries | QDir::Hidden |
                                                     QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("vorn.conf")});
    }
    QCOMPARE(rememberSaveFolder(QStringLiteral("folders/table"), saved), std::nullopt);
    QCOMPARE(readSetting(QStringLiteral("folders/table")), m_dir.filePath(QStringLiteral("kept")));
    QCOMPARE(readSetting(QStringLiteral("folders/chart")), m_dir.path());
}

QTEST_MAIN(WindowSavesTest)
#include "window_saves_test.moc"
