// The depth-dose window on the bundled tables: the curve where its figures say, the fields
// that redraw it or say why not, the crosshair read-out, and how the chart window opens it.
#include "ui/chart/depth_dose_window.h"

#include "calc/depth_dose_chart.h"
#include "data/material_table.h"
#include "ui/chart/chart_surface.h"
#include "ui/chart/form2.h"
#include "ui/chart/line_shape.h"
#include "ui/common/module1.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

using namespace vorn;

namespace {

const QColor kWhite(255, 255, 255);
const QColor kRed(255, 0, 0);

#ifdef VORN_BUNDLED_DATA_DIR
const std::filesystem::path kData = VORN_BUNDLED_DATA_DIR;
#else
const std::filesystem::path kData;
#endif

MaterialTable load(const std::string& file, double& density)
{
    MaterialTable table;
    density = loadTableValues(kData / file, table);
    return table;
}

// Whether a pixel of colour lies within one pixel of where the chart point falls.
bool colourNear(const QImage& image, ChartPoint point, QColor colour)
{
    const QPoint centre = surfacePixel(point);
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            const QPoint p = centre + QPoint(dx, dy);
            if (image.rect().contains(p) && image.pixelColor(p) == colour) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

class DepthDoseWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void opensWithTheCurveOf150MeVWhereItsFiguresSay();
    void fieldsRedrawOrSayWhyNot();
    void crosshairReadsTheCurveAtThePointer();
    void unknownCompositionDrawsNothing();
    void savesTheChartAndTheCurveUnderItsProvenance();
    void chartWindowOpensItForTheMaterialDrawn();
    void labelsStayClearOfMarksAndEdges();
    void aLongMessageWrapsInsideTheWindow();
    void aLongNameIsCutOnTheMaterialsLine();
    void thePictureSaysTheBeamWhereTheFieldsAre();
    void theModelsWarningsAreShownAndNoPeakIsMarked();
    void aUsersNamesakeSaysItsFolder();

private:
    QTemporaryDir m_scratch;
    double m_density = 0;
    MaterialTable m_water;
};

void DepthDoseWindowTest::init()
{
    if (kData.empty() || !std::filesystem::exists(kData / "Water, Liquid.kem")) {
        QSKIP("the bundled tables are not built");
    }
    m_water = load("Water, Liquid.kem", m_density);
}

void DepthDoseWindowTest::opensWithTheCurveOf150MeVWhereItsFiguresSay()
{
    DepthDoseWindow window(m_water, m_density, kData / "Water, Liquid.kem");
    QVERIFY(window.curve().has_value());
    const DepthDoseCurve& curve = *window.curve();
    QCOMPARE(curve.energyMeV, 150.0);
    QVERIFY2(window.figuresLabel()->text().contains(QStringLiteral("R80 15.77 cm")),
             qPrintable(window.figuresLabel()->text()));

    const DepthDoseFrame frame = depthDoseFrame(curve.depthGPerCm2.back() / m_density);
    const QImage& image = window.surface()->image();
    const DepthDoseFigures& f = curve.figures;
    QVERIFY(colourNear(image, depthDosePoint(frame, f.peakDepth / m_density, 1), kWhite));
    QVERIFY(colourNear(image, depthDosePoint(frame, 0, f.entranceDose / f.peakDose), kWhite));
    QVERIFY(colourNear(image, depthDosePoint(frame, f.r80 / m_density, 0.4), kRed));
}

void DepthDoseWindowTest::fieldsRedrawOrSayWhyNot()
{
    DepthDoseWindow window(m_water, m_density, kData / "Water, Liquid.kem");
    const double narrowFalloff = window.curve()->figures.distalFalloff();

    window.energyField()->setText(QStringLiteral("100 MeV"));
    window.spreadField()->setText(QStringLiteral("1%"));
    QTest::keyClick(window.spreadField(), Qt::Key_Return);
    QCOMPARE(window.curve()->energyMeV, 100.0);
    QVERIFY(window.figuresLabel()->text().startsWith(QStringLiteral("100 MeV:")));
    const double wideFalloff = window.curve()->figures.distalFalloff();

    window.spreadField()->setText(QStringLiteral("0"));
    QTest::mouseClick(window.drawButton(), Qt::LeftButton);
    QVERIFY(window.curve()->figures.distalFalloff() < wideFalloff);
    QVERIFY(window.curve()->figures.distalFalloff() < narrowFalloff);

    struct Case {
        const char* energy;
        const char* spread;
        const char* message;
    };
    const Case cases[] = {
        // The refusals of vorn-calc bragg, word for word.
        {"20000", "0", "20000 MeV is outside the table of Water, Liquid: 0.001 to 10000 MeV"},
        {"0.001", "0",
         "0.001 MeV: a depth-dose curve needs a beam above the table's first energy; the table "
         "of Water, Liquid runs from 0.001 to 10000 MeV"},
        {"12 furlongs", "0", "12 furlongs: unknown unit 'furlongs'"},
        {"100", "3 x", "energy spread 3 x: unknown unit 'x'"},
        {"100", "-1%", "energy spread -1%: below zero"},
        {"10", "120%", "an energy spread of 12 MeV is more than 10 % of the beam's energy"},
    };
    const QString figures = window.figuresLabel()->text();
    for (const Case& c : cases) {
        window.energyField()->setText(QString::fromUtf8(c.energy));
        window.spreadField()->setText(QString::fromUtf8(c.spread));
        QTest::mouseClick(window.drawButton(), Qt::LeftButton);
        QVERIFY2(window.readoutLabel()->text().startsWith(QString::fromUtf8(c.message)),
                 qPrintable(window.readoutLabel()->text()));
        QCOMPARE(window.figuresLabel()->text(), figures);
    }
}

void DepthDoseWindowTest::crosshairReadsTheCurveAtThePointer()
{
    DepthDoseWindow window(m_water, m_density, kData / "Water, Liquid.kem");
    const DepthDoseCurve& curve = *window.curve();
    const DepthDoseFrame frame = depthDoseFrame(curve.depthGPerCm2.back() / m_density);
    const ChartPoint atPeak = depthDosePoint(frame, curve.figures.peakDepth / m_density, 0.3);
    window.surface_MouseMove(atPeak);
    QVERIFY(window.line1()->isVisible() && window.line2()->isVisible());
    QCOMPARE(window.line1()->x1(), atPeak.x);
    // The horizontal line stands on the curve, at its peak here, whatever the pointer's height.
    QVERIFY(std::abs(window.line2()->y1() - depthDosePoint(frame, 0, 1).y) < 0.02);
    QVERIFY2(window.readoutLabel()->text().startsWith(QStringLiteral("depth 15.6")),
             qPrintable(window.readoutLabel()->text()));
    QVERIFY(window.readoutLabel()->text().contains(QStringLiteral("dose 100 %")) ||
            window.readoutLabel()->text().contains(QStringLiteral("dose 99.9")));

    window.surface_MouseMove({-0.5f, 5});
    QVERIFY(!window.line1()->isVisible() && !window.line2()->isVisible());
}

void DepthDoseWindowTest::unknownCompositionDrawsNothing()
{
    MaterialTable mine = m_water;
    mine.setMaterialName("My own water");
    const std::filesystem::path file =
        std::filesystem::path(m_scratch.path().toStdString()) / "Mine.kem";
    std::ofstream(file) << "Measured at our lab\n";
    DepthDoseWindow window(mine, m_density, file);
    QVERIFY(!window.curve().has_value());
    QVERIFY(!window.drawButton()->isEnabled());
    QVERIFY(window.readoutLabel()->text().contains(QStringLiteral("is not known")));
}

void DepthDoseWindowTest::savesTheChartAndTheCurveUnderItsProvenance()
{
    DepthDoseWindow window(m_water, m_density, kData / "Water, Liquid.kem");
    for (const char* name : {"actionCopyChart", "actionSaveChart", "actionSaveCurve"}) {
        QVERIFY2(window.findChild<QAction*>(QString::fromLatin1(name)) != nullptr, name);
    }
    const QString csvPath = m_scratch.filePath(QStringLiteral("curve.csv"));
    QCOMPARE(window.saveCurveCsv(csvPath), std::nullopt);
    std::ifstream csv(csvPath.toStdString());
    std::vector<std::string> lines;
    for (std::string line; std::getline(csv, line);) {
        lines.push_back(line);
    }
    const auto has = [&lines](const std::string& start) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.rfind(start, 0) == 0; });
    };
    QVERIFY(has("# file: Water, Liquid.kem"));
    QVERIFY(has("# sha256: "));
    QVERIFY(has("# depth-dose model: Bortfeld"));
    QVERIFY(has("# r80 [cm]: 15.77"));
    QVERIFY(has("depth [cm],dose [MeV cm2/g],dose_per_proton [Gy cm2],relative_dose"));
    // One row a step of 0.1 mm, under the provenance and the header.
    QCOMPARE(static_cast<std::size_t>(
                 std::count_if(lines.begin(), lines.end(),
                               [](const std::string& l) { return !l.empty() && l[0] != '#'; })),
             window.curve()->depthGPerCm2.size() + 1);

    const QString png = m_scratch.filePath(QStringLiteral("chart.png"));
    const QString svg = m_scratch.filePath(QStringLiteral("chart.svg"));
    QCOMPARE(window.saveChartImage(png, 2), std::nullopt);
    QCOMPARE(window.saveChartSvg(svg), std::nullopt);
    QCOMPARE(QImage(png).size(), window.size() * 2);
    QFile drawing(svg);
    QVERIFY(drawing.open(QIODevice::ReadOnly));
    QVERIFY(drawing.readAll().contains("<svg"));
}

void DepthDoseWindowTest::chartWindowOpensItForTheMaterialDrawn()
{
    Module1 module;
    double density = 0;
    module.table = load("Zinc.ke", density);
    module.selectedFilePath = module.loadedFilePath = kData / "Zinc.ke";
    auto* form2 = new Form2(module, nullptr);
    auto* action = form2->findChild<QAction*>(QStringLiteral("actionDepthDoseCurve"));
    QVERIFY(action != nullptr);
    QCOMPARE(action->text(), QStringLiteral("Depth-Dose Curve…"));
    action->trigger();
    QVERIFY(form2->depthDoseWindow() == nullptr);  // nothing drawn yet

    form2->renderChart(module.table, density);
    // Another material loaded later does not change the window's.
    module.table = m_water;
    action->trigger();
    QPointer<DepthDoseWindow> zinc = form2->depthDoseWindow();
    QVERIFY(zinc != nullptr);
    QCOMPARE(zinc->objectName(), QStringLiteral("DepthDoseWindow"));
    // Zinc's composition comes from line 1 of its file, computed by Vorn.
    QVERIFY(zinc->curve().has_value());
    QVERIFY(zinc->isVisible());
    action->trigger();
    QCOMPARE(form2->depthDoseWindow(), zinc.data());

    // A material drawn since gets a window of its own; the first one stays.
    module.selectedFilePath = module.loadedFilePath = kData / "Water, Liquid.kem";
    form2->renderChart(m_water, m_density);
    action->trigger();
    QPointer<DepthDoseWindow> water = form2->depthDoseWindow();
    QVERIFY(water != zinc.data() && zinc != nullptr);
    QVERIFY(water->windowTitle().contains(QStringLiteral("Water, Liquid")));

    delete form2;
    QVERIFY(zinc.isNull() && water.isNull());
}

void DepthDoseWindowTest::labelsStayClearOfMarksAndEdges()
{
    // A gas: depths up to 25000 cm, whose last label ran off the surface's right edge, and the
    // R80 label drawn across its own mark.
    double density = 0;
    const MaterialTable vapour = load("Water Vapor.kem", density);
    DepthDoseWindow window(vapour, density, kData / "Water Vapor.kem");
    QVERIFY(window.curve().has_value());
    const QImage& image = window.surface()->image();
    const QColor navy = window.palette().color(QPalette::Window);
    // No text pixel in the surface's last columns, at the depth labels' rows (below y = 0).
    const int labelsTop = surfacePixel({0, -0.1f}).y();
    for (int y = labelsTop; y < std::min(image.height(), labelsTop + 20); ++y) {
        for (int x = image.width() - 2; x < image.width(); ++x) {
            QVERIFY2(image.pixelColor(x, y) == navy,
                     qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        }
    }
    // Where the R80 name stands (from 80 % down a line of text), the marks of R80 (red) and
    // the peak (yellow) keep their colours: the name is drawn beside both, not across them.
    const DepthDoseCurve& curve = *window.curve();
    const DepthDoseFrame frame = depthDoseFrame(curve.depthGPerCm2.back() / density);
    const QColor yellow(255, 255, 0);
    const int top = surfacePixel(depthDosePoint(frame, 0, 0.8)).y() - 12;
    const int bottom = surfacePixel(depthDosePoint(frame, 0, 0.8)).y() + 2;
    for (const auto& [depth, colour] : {std::pair{curve.figures.r80 / density, kRed},
                                        std::pair{curve.figures.peakDepth / density, yellow}}) {
        const int column = surfacePixel(depthDosePoint(frame, depth, 0.5)).x();
        for (int y = std::max(top, surfacePixel(depthDosePoint(frame, depth, 0.8)).y() + 1);
             y <= bottom; ++y) {
            QVERIFY2(
                image.pixelColor(column, y) == colour || image.pixelColor(column - 1, y) == colour,
                qPrintable(QStringLiteral("%1,%2").arg(column).arg(y)));
        }
    }
}

void DepthDoseWindowTest::aLongMessageWrapsInsideTheWindow()
{
    DepthDoseWindow window(m_water, m_density, kData / "Water, Liquid.kem");
    window.spreadField()->setText(QStringLiteral("1.5 furlongs per fortnight of the beam"));
    QTest::mouseClick(window.drawButton(), Qt::LeftButton);
    QLabel* readout = window.readoutLabel();
    QVERIFY(readout->text().contains(QStringLiteral("unknown unit")));
    QVERIFY(readout->geometry().right() < window.width());
    // Every line of it shown: the label is as tall as its wrapped text.
    QCOMPARE(readout->height(), readout->heightForWidth(readout->width()));
    QVERIFY(readout->height() >= readout->fontMetrics().lineSpacing());

    // A long input quoted as one word, wider than the window, is cut in its middle: the
    // wrapping would not break it, and it ran past the window's edge.
    window.spreadField()->setText(QStringLiteral("0"));
    window.energyField()->setText(QString(300, QLatin1Char('Z')));
    QTest::mouseClick(window.drawButton(), Qt::LeftButton);
    QVERIFY2(readout->text().endsWith(QStringLiteral("(MeV, eV, keV, GeV)")),
             qPrintable(readout->text()));
    for (const QString& word : readout->text().split(QLatin1Char(' '))) {
        QVERIFY2(readout->fontMetrics().horizontalAdvance(word) <= readout->width(),
                 qPrintable(word));
    }
    QCOMPARE(readout->height(), readout->heightForWidth(readout->width()));
}

void DepthDoseWindowTest::aLongNameIsCutOnTheMaterialsLine()
{
    const DepthDoseWindow plain(m_water, m_density, kData / "Water, Liquid.kem");
    const QLabel* plainLine = plain.findChild<QLabel*>(QStringLiteral("materialLabel"));
    QCOMPARE(plainLine->text(), QStringLiteral("Water, Liquid, 1 g/cm3"));
    // A name the New Material dialog takes ran past the window's right edge, and a longer one
    // was broken over the energy field's row.
    for (const QString& name : {QStringLiteral("Water with a long descriptive name ").repeated(6),
                                QString(1'000'000, QLatin1Char('N'))}) {
        MaterialTable named = m_water;
        named.setMaterialName(name.toStdString());
        const DepthDoseWindow window(named, m_density, kData / "Water, Liquid.kem");
        const QLabel* line = window.findChild<QLabel*>(QStringLiteral("materialLabel"));
        QVERIFY(line->geometry().right() < window.width());
        QCOMPARE(line->height(), plainLine->height());
        QVERIFY2(line->text().endsWith(QStringLiteral("…, 1 g/cm3")), qPrintable(line->text()));
        QVERIFY(name.startsWith(line->text().section(QStringLiteral("…"), 0, 0)));
    }
}

void DepthDoseWindowTest::thePictureSaysTheBeamWhereTheFieldsAre()
{
    DepthDoseWindow window(m_water, m_density, kData / "Water, Liquid.kem");
    // The fields' row, across the window.
    const QRect band(0, window.energyField()->y(), window.width(), window.energyField()->height());
    const auto bandOf = [&band](const QImage& image) { return image.copy(band); };
    const QImage narrow = window.chartImage();
    const QColor navy = window.palette().color(QPalette::Window);
    bool written = false;
    for (int y = 0; y < band.height() && !written; ++y) {
        for (int x = 0; x < band.width() && !written; ++x) {
            written = bandOf(narrow).pixelColor(x, y) != navy;
        }
    }
    QVERIFY(written);  // not an empty band
    // It gives the spread the curve was drawn with.
    window.spreadField()->setText(QStringLiteral("1.5 MeV"));
    QTest::mouseClick(window.drawButton(), Qt::LeftButton);
    QCOMPARE(window.curve()->energyMeV, 150.0);
    QVERIFY(bandOf(window.chartImage()) != bandOf(narrow));
}

void DepthDoseWindowTest::theModelsWarningsAreShownAndNoPeakIsMarked()
{
    DepthDoseWindow window(m_water, m_density, kData / "Water, Liquid.kem");
    struct Case {
        const char* energy;
        bool lossWarning;  // most protons lost before the end of range
        bool peak;
    };
    const Case cases[] = {
        {"150", false, true},
        {"450", true, true},
        {"1000", true, false},
    };
    const QString lost = QStringLiteral("most protons are lost to nuclear interactions");
    const QString noPeak = QStringLiteral("dose highest at the entrance");
    for (const Case& c : cases) {
        window.energyField()->setText(QString::fromUtf8(c.energy));
        QTest::mouseClick(window.drawButton(), Qt::LeftButton);
        QVERIFY(window.curve().has_value());
        QCOMPARE(window.curve()->energyMeV, QString::fromUtf8(c.energy).toDouble());
        const QString said = window.readoutLabel()->text();
        QVERIFY2(said.contains(lost) == c.lossWarning, qPrintable(said));

        // No peak and no R80 marked or named where the curve has none.
        const QString figures = window.figuresLabel()->text();
        QVERIFY2(figures.contains(noPeak) == !c.peak, qPrintable(figures));
        QVERIFY2(figures.contains(QStringLiteral("R80")) == c.peak, qPrintable(figures));
        QVERIFY2(figures.contains(QStringLiteral(" MeV:  peak at")) == c.peak, qPrintable(figures));
        QVERIFY2(figures.contains(QStringLiteral("Bragg peak at 32")) == !c.peak,
                 qPrintable(figures));
        const QImage& image = window.surface()->image();
        bool red = false;
        for (int y = 0; y < image.height() && !red; ++y) {
            for (int x = 0; x < image.width() && !red; ++x) {
                red = image.pixelColor(x, y) == kRed;
            }
        }
        QCOMPARE(red, c.peak);
        // The crosshair's read-out gives way to the warning on leaving.
        if (c.lossWarning) {
            window.surface_MouseMove({5.0f, 5.0f});
            QVERIFY(!window.readoutLabel()->text().contains(lost));
            window.surface_MouseMove({-1000.0f, -1000.0f});
            QVERIFY(window.readoutLabel()->text().contains(lost));
        }
    }
}

void DepthDoseWindowTest::aUsersNamesakeSaysItsFolder()
{
    // The user's copy of the bundled water, of the same file and material name.
    const std::filesystem::path user =
        std::filesystem::path(m_scratch.path().toStdString()) / "user";
    std::filesystem::create_directories(user);
    std::filesystem::copy_file(kData / "Water, Liquid.kem", user / "Water, Liquid.kem",
                               std::filesystem::copy_options::overwrite_existing);
    Module1 module;
    module.table = m_water;
    module.searchFolders = {{user, FolderRole::User}, {kData, FolderRole::Bundled}};
    auto* form2 = new Form2(module, nullptr);
    auto* action = form2->findChild<QAction*>(QStringLiteral("actionDepthDoseCurve"));
    struct Case {
        std::filesystem::path folder;
        const char* mark;        // in the title and the material's line; nullptr: none
        const char* folderLine;  // of the saved curve's provenance
    };
    const Case cases[] = {
        {user, " (user folder)", "# folder: user folder "},
        {kData, nullptr, "# folder: bundled folder "},
    };
    for (const Case& c : cases) {
        module.selectedFilePath = module.loadedFilePath = c.folder / "Water, Liquid.kem";
        form2->renderChart(m_water, m_density);
        action->trigger();
        DepthDoseWindow* window = form2->depthDoseWindow();
        QVERIFY(window != nullptr);
        const QString title = window->windowTitle();
        QVERIFY2(title.endsWith(QStringLiteral("Water, Liquid") +
                                QString::fromUtf8(c.mark ? c.mark : "")),
                 qPrintable(title));
        const QString csv = QString::fromStdString(window->curveCsv());
        QVERIFY2(csv.contains(QString::fromUtf8(c.folderLine) +
                              QString::fromStdString(c.folder.string())),
                 qPrintable(csv.left(600)));
    }
    delete form2;
}

QTEST_MAIN(DepthDoseWindowTest)
#include "depth_dose_window_test.moc"
