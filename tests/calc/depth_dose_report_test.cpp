// The reports of the QA answers keep each row's numbers together and state what was assumed.
#include "calc/depth_dose_report.h"

#include "calc/bundled_tables.h"

#include <gtest/gtest.h>

#include <span>

namespace vorn {
namespace {

class WaterReports : public test::WaterTablesTest {
protected:
    void SetUp() override
    {
        WaterTablesTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        provenance.materialName = water.table.materialName();
        provenance.densityGPerCm3 = water.densityGPerCm3;
    }
    static std::vector<double> cellsOf(const Report& report)
    {
        std::vector<double> cells;
        report.cells.forEachBlock([&](std::span<const double> block) {
            cells.insert(cells.end(), block.begin(), block.end());
        });
        return cells;
    }
    static bool hasNote(const Report& report, std::string_view text)
    {
        for (const std::string& note : report.notes) {
            if (note.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    Provenance provenance;
    const Unit& cm = *findUnit(Quantity::Range, "cm");
};

// The LET columns go beside the dose of the same depth, the end-of-track treatment is stated,
// and the LET at the peak and R80 are figures.
TEST_F(WaterReports, LetColumnsStayWithTheirDepths)
{
    const DepthDoseCurve curve = computeDepthDose(*ranges, *straggling, 150, 0.5);
    const LetCurve let = computeLet(water.table, *ranges, curve, water.densityGPerCm3);
    DepthDoseCurve atFigures = curve;
    atFigures.depthGPerCm2 = letFigureDepths(curve);
    const LetCurve figures = computeLet(water.table, *ranges, atFigures, water.densityGPerCm3);
    const auto source = FluenceLossSource::Water;
    const Report dose = depthDoseReport(curve, {}, provenance, cm, source, "Z/A");
    Report bragg = depthDoseReport(curve, {}, provenance, cm, source, "Z/A", &let);
    addLetFigures(bragg, figures);
    const Report alone = letReport(curve, let, {}, provenance, cm, source, "Z/A");
    ASSERT_EQ(bragg.columns.size(), 6u);
    EXPECT_EQ(bragg.columns[4].name, "let_t");
    EXPECT_EQ(bragg.columns[5].unit, "keV/µm");
    const std::size_t rows = curve.depthGPerCm2.size();
    const std::vector<double> d = cellsOf(dose);
    const std::vector<double> b = cellsOf(bragg);
    const std::vector<double> a = cellsOf(alone);
    ASSERT_EQ(b.size(), rows * 6);
    ASSERT_EQ(a.size(), rows * 4);
    for (std::size_t r = 0; r < rows; ++r) {
        for (std::size_t c = 0; c < 4; ++c) {
            EXPECT_EQ(b[r * 6 + c], d[r * 4 + c]);
        }
        EXPECT_EQ(b[r * 6 + 4], let.trackAveragedKeVPerUm[r]);
        EXPECT_EQ(b[r * 6 + 5], let.doseAveragedKeVPerUm[r]);
        EXPECT_EQ(a[r * 4], d[r * 4]);
        EXPECT_EQ(a[r * 4 + 2], let.doseAveragedKeVPerUm[r]);
        EXPECT_EQ(a[r * 4 + 3], d[r * 4 + 3]);
    }
    EXPECT_FALSE(hasNote(dose, "cut at the table's first energy"));
    EXPECT_TRUE(hasNote(bragg, "cut at the table's first energy"));
    EXPECT_TRUE(hasNote(alone, "cut at the table's first energy"));
    EXPECT_EQ(bragg.figures[bragg.figures.size() - 4].name, "let_t_at_peak");
    EXPECT_GT(bragg.figures.back().value, bragg.figures[bragg.figures.size() - 3].value);
}

// The stack is stated layer by layer as the user named it, with the beam entering the
// phantom; the spread-out peak lists its peaks (deepest first) and its figures in both forms.
TEST_F(WaterReports, StackAndSpreadOutPeakAreStated)
{
    const std::vector<StackLayer> stack{{{&*ranges, 2}, &*straggling},
                                        {{&*ranges, 1}, &*straggling}};
    const DepthDoseThroughStack through =
        depthDoseThroughStack(stack, *ranges, *straggling, 150, 0.1);
    Report report = depthDoseReport(through.curve, through.phantomModel, provenance, cm,
                                    FluenceLossSource::Water, "Z/A");
    addStackNotes(report, through, {"water:2cm", "water:1cm"});
    EXPECT_TRUE(hasNote(report, "a stack of 2 layers: 1. water:2cm 150 -> "));
    EXPECT_TRUE(hasNote(report, "; 2. water:1cm "));
    EXPECT_EQ(report.figures[2].name, "energy_into_phantom");
    EXPECT_EQ(report.figures[2].value, through.energyOutMeV);

    const Sobp sobp = computeSobp(*ranges, *straggling, 10, 12, {}, {});
    const Report peaks = sobpPeaksReport(sobp, {}, provenance, cm, FluenceLossSource::Water, "Z/A");
    const Report curve = sobpCurveReport(sobp, {}, provenance, cm, FluenceLossSource::Water, "Z/A");
    const std::vector<double> cells = cellsOf(peaks);
    ASSERT_EQ(cells.size(), sobp.peaks.size() * peaks.columns.size());
    EXPECT_EQ(cells[1], sobp.peaks.front().energyMeV);
    EXPECT_EQ(cells[5], sobp.peaks.front().weight);
    ASSERT_EQ(peaks.figures.size(), curve.figures.size());
    for (std::size_t i = 0; i < peaks.figures.size(); ++i) {
        EXPECT_EQ(peaks.figures[i].name, curve.figures[i].name);
        EXPECT_EQ(peaks.figures[i].value, curve.figures[i].value);
    }
    EXPECT_TRUE(hasNote(curve, "peak 1: "));
    EXPECT_EQ(curve.cells.size(), sobp.depthGPerCm2.size() * 4);
}

}  // namespace
}  // namespace vorn
