// The depth-dose window's LET_d axis and its stack before the material, against the engine's
// bragg query: the same LET_d and R80, the same refusals, word for word.
#include "ui/chart/depth_dose_window.h"

#include "calc/depth_dose_chart.h"
#include "data/material_table.h"
#include "engine/layer_text.h"
#include "engine/queries.h"
#include "ui/chart/chart_surface.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

using namespace vorn;

namespace {

const QColor kCyan(0, 255, 255);

#ifdef VORN_BUNDLED_DATA_DIR
const std::filesystem::path kData = VORN_BUNDLED_DATA_DIR;
#else
const std::filesystem::path kData;
#endif

MaterialSearch bundledSearch()
{
    MaterialSearch search;
    search.dataFolders = {kData};
    return search;
}

// The column name of a report.
std::vector<double> column(const Report& report, const std::string& name)
{
    std::size_t column = 0;
    while (report.columns[column].name != name) {
        ++column;
    }
    std::vector<double> values;
    std::size_t index = 0;
    report.cells.forEachBlock([&](std::span<const double> cells) {
        for (const double cell : cells) {
            if (index++ % report.columns.size() == column) {
                values.push_back(cell);
            }
        }
    });
    return values;
}

}  // namespace

class DepthDoseQaTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void letBoxDrawsTheEnginesLetDOnASecondAxis();
    void aStackBeforeTheMaterialMovesR80AsTheQueryDoes();
    void aStackTheEngineRefusesKeepsTheCurveAndSaysWhy();
    void sobpDrawsTheEnginesSumOverItsPristinePeaks();

private:
    std::optional<Material> m_water;
};

void DepthDoseQaTest::init()
{
    if (kData.empty() || !std::filesystem::exists(kData / "Water, Liquid.kem")) {
        QSKIP("the bundled tables are not built");
    }
    m_water = loadMaterialFile(kData / "Water, Liquid.kem");
}

void DepthDoseQaTest::letBoxDrawsTheEnginesLetDOnASecondAxis()
{
    DepthDoseWindow window(m_water->table, m_water->densityGPerCm3, kData / "Water, Liquid.kem");
    QVERIFY(window.letDKeVPerUm().empty());
    window.letBox()->setChecked(true);  // redraws by itself
    const std::vector<double>& drawn = window.letDKeVPerUm();

    BraggBeam beam;
    beam.let = true;
    const QuantityLine energy{parseQuantity("150 MeV", Quantity::Energy), 0};
    const BraggAnswer answer = braggQuery(*m_water, energy, beam, QueryOptions{});
    const std::vector<double> expected = column(answer.report, "let_d");
    QCOMPARE(drawn.size(), expected.size());
    for (std::size_t i = 0; i < drawn.size(); i += 97) {
        QCOMPARE(drawn[i], expected[i]);
    }
    // The entrance LET is the stopping power of 150 MeV protons in water.
    QVERIFY2(std::abs(drawn.front() - 0.544) < 0.003, qPrintable(QString::number(drawn.front())));

    // The curve in its own colour along the depths it covers (to R20), gone with the box.
    const DepthDoseCurve& curve = *window.curve();
    const double density = m_water->densityGPerCm3;
    const DepthDoseFrame frame = depthDoseFrame(curve.depthGPerCm2.back() / density);
    const QImage image = window.surface()->image();
    const auto cyanInColumn = [&](double depthCm) {
        const int x = surfacePixel(depthDosePoint(frame, depthCm, 0)).x();
        for (int y = 0; y < image.height(); ++y) {
            if (image.pixelColor(x, y) == kCyan) {
                return true;
            }
        }
        return false;
    };
    const std::size_t third = curve.depthGPerCm2.size() / 3;
    QVERIFY(cyanInColumn(0.5));
    QVERIFY(cyanInColumn(curve.depthGPerCm2[third] / density));
    QVERIFY(cyanInColumn(curve.figures.peakDepth / density));
    window.surface_MouseMove(depthDosePoint(frame, curve.depthGPerCm2[third] / density, 0.5));
    QVERIFY2(window.readoutLabel()->text().contains(QStringLiteral("LET_d ")),
             qPrintable(window.readoutLabel()->text()));

    window.letBox()->setChecked(false);
    QVERIFY(window.letDKeVPerUm().empty());
    const QImage plain = window.surface()->image();
    int cyan = 0;
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            cyan += plain.pixelColor(x, y) == kCyan ? 1 : 0;
        }
    }
    QCOMPARE(cyan, 0);
}

void DepthDoseQaTest::aStackBeforeTheMaterialMovesR80AsTheQueryDoes()
{
    DepthDoseWindow window(m_water->table, m_water->densityGPerCm3, kData / "Water, Liquid.kem");
    window.setMaterialSearch(bundledSearch());
    const double openR80 = window.curve()->figures.r80;
    const double openFalloff = window.curve()->figures.distalFalloff();

    for (const char* stack : {"PMMA:4cm", "[PMMA]:4cm", "  [PMMA --density 1.19]:4cm "}) {
        window.throughField()->setText(QString::fromUtf8(stack));
        QTest::keyClick(window.throughField(), Qt::Key_Return);
        QVERIFY2(window.readoutLabel()->text().startsWith(QStringLiteral("after ")),
                 qPrintable(window.readoutLabel()->text()));

        const Material pmma = resolveMaterial(readLayerText("PMMA:4cm").material, bundledSearch());
        BraggBeam beam;
        beam.through = {{&pmma, parseQuantity("4cm", Quantity::Range)}};
        beam.throughTexts = {"PMMA:4cm"};
        const QuantityLine energy{parseQuantity("150 MeV", Quantity::Energy), 0};
        const BraggAnswer answer = braggQuery(*m_water, energy, beam, QueryOptions{});
        QCOMPARE(window.curve()->figures.r80, answer.curve.figures.r80);
        QCOMPARE(window.curve()->energyMeV, answer.curve.energyMeV);
        // The shifter takes off about its water-equivalent thickness, 4 cm x 1.19 x ~0.97,
        // and widens the fall-off.
        const double shiftCm = (openR80 - window.curve()->figures.r80) / m_water->densityGPerCm3;
        QVERIFY2(shiftCm > 4.4 && shiftCm < 4.8, qPrintable(QString::number(shiftCm)));
        QVERIFY(window.curve()->figures.distalFalloff() > openFalloff);
    }
    // Two layers, a name with spaces quoted as in a shell.
    window.throughField()->setText(QStringLiteral("PMMA:4cm 'Air, Dry (near sea level):50cm'"));
    QTest::mouseClick(window.drawButton(), Qt::LeftButton);
    {
        const MaterialSearch search = bundledSearch();
        const Material pmma = resolveMaterial(readLayerText("PMMA:4cm").material, search);
        const Material air =
            resolveMaterial(readLayerText("Air, Dry (near sea level):50cm").material, search);
        BraggBeam beam;
        beam.through = {{&pmma, parseQuantity("4cm", Quantity::Range)},
                        {&air, parseQuantity("50cm", Quantity::Range)}};
        beam.throughTexts = {"PMMA:4cm", "Air, Dry (near sea level):50cm"};
        const QuantityLine energy{parseQuantity("150 MeV", Quantity::Energy), 0};
        QCOMPARE(window.curve()->figures.r80,
                 braggQuery(*m_water, energy, beam, QueryOptions{}).curve.figures.r80);
    }
    // The saved curve states the stack; emptying the field draws the open beam again.
    QVERIFY(window.curveCsv().find("PMMA") != std::string::npos);
    window.throughField()->clear();
    QTest::mouseClick(window.drawButton(), Qt::LeftButton);
    QCOMPARE(window.curve()->figures.r80, openR80);
    QVERIFY(window.curveCsv().find("PMMA") == std::string::npos);
}

void DepthDoseQaTest::aStackTheEngineRefusesKeepsTheCurveAndSaysWhy()
{
    DepthDoseWindow window(m_water->table, m_water->densityGPerCm3, kData / "Water, Liquid.kem");
    window.setMaterialSearch(bundledSearch());
    const double r80 = window.curve()->figures.r80;
    const QString figures = window.figuresLabel()->text();
    // What the engine says of each, the message the window must show as it stands.
    const auto engineSays = [this](const std::string& stack) -> std::string {
        try {
            const LayerText layer = readLayerText(stack);
            const Material material = resolveMaterial(layer.material, bundledSearch());
            BraggBeam beam;
            beam.through = {{&material, layer.thickness}};
            beam.throughTexts = {stack};
            const QuantityLine energy{parseQuantity("150 MeV", Quantity::Energy), 0};
            braggQuery(*m_water, energy, beam, QueryOptions{});
        } catch (const std::exception& error) {
            return error.what();
        }
        return {};
    };
    for (const char* stack : {"PMMA", "PMMA:-1cm", "PMMA:4furlongs", "Unobtainium:1cm", "PMMA:40cm",
                              "[--density 1.1]:1cm"}) {
        const std::string expected = engineSays(stack);
        QVERIFY2(!expected.empty(), stack);
        window.throughField()->setText(QString::fromUtf8(stack));
        QTest::mouseClick(window.drawButton(), Qt::LeftButton);
        QCOMPARE(window.readoutLabel()->text(), QString::fromStdString(expected));
        QCOMPARE(window.figuresLabel()->text(), figures);
        QCOMPARE(window.curve()->figures.r80, r80);
    }
}

void DepthDoseQaTest::sobpDrawsTheEnginesSumOverItsPristinePeaks()
{
    DepthDoseWindow window(m_water->table, m_water->densityGPerCm3, kData / "Water, Liquid.kem");
    window.sobpBox()->setChecked(true);  // 10 to 15 cm unless changed; redraws by itself
    QVERIFY(!window.energyField()->isEnabled() && !window.letBox()->isEnabled());

    const QuantityText from = parseQuantity("10 cm", Quantity::Range);
    const QuantityText to = parseQuantity("15 cm", Quantity::Range);
    const Report sum = sobpQuery(*m_water, from, to, true, QueryOptions{});
    const Report peaks = sobpQuery(*m_water, from, to, false, QueryOptions{});
    const DepthDoseCurve& drawn = *window.curve();
    QVERIFY(drawn.doseMeVCm2PerG == column(sum, "dose"));
    const std::vector<double> weights = column(peaks, "weight");
    const std::vector<double> energies = column(peaks, "energy");
    const auto& pristine = window.pristinePeaks();
    QCOMPARE(pristine.size(), weights.size());
    for (std::size_t p = 0; p < pristine.size(); ++p) {
        QCOMPARE(pristine[p].weight, weights[p]);
        QCOMPARE(pristine[p].energyMeV, energies[p]);
    }
    // The weighted pristine curves drawn under the sum add up to it, in the plateau and before.
    for (const double depthCm : {0.0, 5.0, 10.0, 12.5, 14.9}) {
        const auto k = static_cast<std::size_t>(std::lround(depthCm / 0.01));
        double added = 0;
        for (const auto& peak : pristine) {
            // A shallower peak's curve has ended before the depth: it adds nothing there.
            if (k < peak.curve.depthGPerCm2.size()) {
                QVERIFY(std::abs(peak.curve.depthGPerCm2[k] - drawn.depthGPerCm2[k]) < 1e-9);
                added += peak.weight * peak.curve.doseMeVCm2PerG[k];
            }
        }
        QVERIFY2(std::abs(added / drawn.doseMeVCm2PerG[k] - 1) < 1e-6,
                 qPrintable(QString::number(depthCm)));
    }
    QVERIFY2(window.figuresLabel()->text().startsWith(QStringLiteral("SOBP 10-15 cm:  ") +
                                                      QString::number(weights.size()) +
                                                      QStringLiteral(" peaks")),
             qPrintable(window.figuresLabel()->text()));
    const QImage image = window.surface()->image();
    bool orange = false;
    for (int y = 0; y < image.height() && !orange; ++y) {
        for (int x = 0; x < image.width() && !orange; ++x) {
            orange = image.pixelColor(x, y) == QColor(255, 160, 0);
        }
    }
    QVERIFY(orange);
    QVERIFY(window.curveCsv().find("spread-out Bragg peak") != std::string::npos);

    // A plateau the engine refuses leaves the drawing and says its words.
    const QString figures = window.figuresLabel()->text();
    window.sobpFromField()->setText(QStringLiteral("15 cm"));
    window.sobpToField()->setText(QStringLiteral("10 cm"));
    QTest::keyClick(window.sobpToField(), Qt::Key_Return);
    std::string refusal;
    try {
        sobpQuery(*m_water, to, from, false, QueryOptions{});
    } catch (const std::exception& error) {
        refusal = error.what();
    }
    QVERIFY(!refusal.empty());
    QCOMPARE(window.readoutLabel()->text(), QString::fromStdString(refusal));
    QCOMPARE(window.figuresLabel()->text(), figures);

    window.sobpBox()->setChecked(false);
    QVERIFY(window.energyField()->isEnabled());
    QCOMPARE(window.curve()->energyMeV, 150.0);
    QVERIFY(window.pristinePeaks().empty());
    QVERIFY(window.figuresLabel()->text().startsWith(QStringLiteral("150 MeV:")));
}

QTEST_MAIN(DepthDoseQaTest)
#include "depth_dose_qa_test.moc"
