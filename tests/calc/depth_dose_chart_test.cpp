// The depth-dose chart's linear axes and their mapping onto the plot area.
#include "calc/depth_dose_chart.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

TEST(DepthDoseChart, AxesEndOnAWholeStepOfOneTwoOrFive)
{
    struct Case {
        double dataMax;
        double max;
        double step;
    };
    for (const Case c : {Case{15.9, 16, 2}, Case{1.2, 1.2, 0.2}, Case{0.03, 0.03, 0.005},
                         Case{7.3, 8, 1}, Case{100, 100, 10}, Case{10.01, 12, 2}}) {
        SCOPED_TRACE(testing::Message() << c.dataMax);
        const LinearAxis axis = linearAxis(c.dataMax);
        EXPECT_NEAR(axis.max, c.max, 1e-12);
        EXPECT_NEAR(axis.step, c.step, 1e-12);
    }
    EXPECT_EQ(axisLabel(3 * 0.1), "0.3");
    EXPECT_EQ(axisLabel(15), "15");
}

TEST(DepthDoseChart, PointsFillThePlotAreaAndComeBack)
{
    const DepthDoseFrame frame = depthDoseFrame(15.9);
    const ChartPoint corner = depthDosePoint(frame, 16, 1.1);
    EXPECT_FLOAT_EQ(corner.x, kPlotRight);
    EXPECT_FLOAT_EQ(corner.y, kPlotTop);
    const DepthDoseValue back = depthDoseValue(frame, depthDosePoint(frame, 12.5, 0.8));
    EXPECT_NEAR(back.depthCm, 12.5, 1e-5);
    EXPECT_NEAR(back.relativeDose, 0.8, 1e-6);
}

}  // namespace
}  // namespace vorn
