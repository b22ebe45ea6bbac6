// The chart frame: value mappings, grid, surface corners, pixels and the nearest row.
#include "calc/chart_coordinates.h"

#include "data/material_fixture.h"
#include "physics/data_set.h"
#include "physics/physics_model.h"
#include "physics/projectiles.h"
#include "physics/stopping_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace vorn {
namespace {

TEST(ChartCoordinates, CurveMappingPutsTheTableEndsOnThePlotCorners)
{
    EXPECT_NEAR(curveX(0.001), 0.0, 1e-15);
    EXPECT_NEAR(curveY(0.0001), 0.0, 4e-15);  // the rounding of ln 10 and ln 0.0001
    EXPECT_NEAR(curveX(10000), 16.118096, 1e-6);
    EXPECT_NEAR(curveY(10000), 18.420681, 1e-6);
    EXPECT_GT(curveX(10000), kPlotRight);
    EXPECT_GT(curveY(10000), kPlotTop);
    EXPECT_NEAR(curveX(9820.7), 16.1, 1e-5);
    EXPECT_NEAR(curveY(9795.3), 18.4, 1e-5);
}

TEST(ChartCoordinates, MarkerMappingSitsAHairRightOfAndAboveTheCurves)
{
    EXPECT_NEAR(markerX(0.001), 0.0012447, 1e-7);
    EXPECT_NEAR(markerX(10000), 16.119340, 1e-6);
    for (const double value : {0.001, 0.0123, 1.0, 55.5, 10000.0}) {
        SCOPED_TRACE(testing::Message() << "value " << value);
        EXPECT_NEAR(markerX(value) - curveX(value), 0.0012447, 1e-7);
        EXPECT_NEAR(markerY(value) - curveY(value), 0.0016596, 1e-7);
    }
}

TEST(ChartCoordinates, GridStepTenIsTheNextDecadeLine)
{
    for (int decade = 0; decade < kHorizontalGridDecades; ++decade) {
        SCOPED_TRACE(testing::Message() << "decade " << decade);
        EXPECT_NEAR(gridLinePosition(decade, 10), gridLinePosition(decade + 1, 1), 1e-14);
        EXPECT_NEAR(gridLinePosition(decade, 1), decade * 2.302585092994046, 1e-14);
        EXPECT_NEAR(gridLinePosition(decade, 2) - gridLinePosition(decade, 1), std::log(2.0),
                    1e-14);
    }
    EXPECT_NEAR(gridLinePosition(7, 1), 16.118096, 1e-6);
}

TEST(ChartCoordinates, SurfaceCornersAndTwipPositions)
{
    const ChartPoint topLeft = fromPixel({0, 0});
    EXPECT_FLOAT_EQ(topLeft.x, -1.5f);
    EXPECT_FLOAT_EQ(topLeft.y, 19.1f);
    const ChartPoint bottomRight = fromPixel({kSurfaceWidthPixels, kSurfaceHeightPixels});
    EXPECT_FLOAT_EQ(bottomRight.x, 16.714f);
    EXPECT_FLOAT_EQ(bottomRight.y, -2.039f);
    struct Case {
        double twips;
        bool alongX;
        double expected;
    };
    for (const Case& c : {Case{792, true, 0.0003}, Case{9291, true, 16.1002},
                          Case{303, false, 18.3988}, Case{8254, false, -0.0003}}) {
        SCOPED_TRACE(testing::Message() << c.twips << " twips");
        const double pixels = c.twips / kTwipsPerPixel;
        const ChartPoint point =
            fromPixel(c.alongX ? PixelPoint{pixels, 0} : PixelPoint{0, pixels});
        EXPECT_NEAR(c.alongX ? point.x : point.y, c.expected, 5e-5);
    }
}

TEST(ChartCoordinates, PixelRoundTrip)
{
    for (float x = -1.5f; x <= 16.7f; x += 0.37f) {
        for (float y = -2.0f; y <= 19.1f; y += 0.53f) {
            const ChartPoint back = fromPixel(toPixel({x, y}));
            ASSERT_NEAR(back.x, x, 4e-6f) << x << ", " << y;
            ASSERT_NEAR(back.y, y, 4e-6f) << x << ", " << y;
        }
    }
    const PixelPoint origin = toPixel({0.0f, 0.0f});
    EXPECT_NEAR(origin.x, 1.5 * 527.890625 / 15, 1e-4);
    EXPECT_NEAR(origin.y, 19.1 * 432.1396484375 / 15, 1e-4);
}

TEST(ChartCoordinates, CrosshairStandsOnThePointersPixel)
{
    // Every pointer pixel of the surface, at its top-left corner and inside it, through chart
    // units in single precision and back.
    for (int pixel = 0; pixel < kSurfaceWidthPixels; ++pixel) {
        for (const double within : {0.0, 0.25, 0.99}) {
            const double position = pixel + within;
            ASSERT_EQ(crosshairPixel(toPixel(fromPixel({position, 0})).x), pixel) << position;
        }
    }
    for (int pixel = 0; pixel < kSurfaceHeightPixels; ++pixel) {
        for (const double within : {0.0, 0.25, 0.99}) {
            const double position = pixel + within;
            ASSERT_EQ(crosshairPixel(toPixel(fromPixel({0, position})).y), pixel) << position;
        }
    }
    // A mark a hundredth of a pixel short of an edge stays in the pixel before it; one a
    // rounding short of it is on it.
    EXPECT_EQ(crosshairPixel(469.99), 469);
    EXPECT_EQ(crosshairPixel(469.9999), 470);
    EXPECT_EQ(crosshairPixel(-0.5), -1);
}

TEST(ChartCoordinates, PlotAreaBoundsAreInclusiveInSinglePrecision)
{
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(kPlotRight, static_cast<float>(16.1));
    EXPECT_EQ(kPlotTop, static_cast<float>(18.4));
    struct Case {
        ChartPoint point;
        bool inside;
    };
    for (const Case& c : {
             Case{{0.0f, 0.0f}, true},
             Case{{16.1f, 18.4f}, true},
             Case{{8.0f, 9.0f}, true},
             Case{{std::nextafter(16.1f, inf), 1.0f}, false},
             Case{{1.0f, std::nextafter(18.4f, inf)}, false},
             Case{{-1e-6f, 1.0f}, false},
             Case{{1.0f, -1e-6f}, false},
             Case{{-1.5f, 19.1f}, false},
         }) {
        SCOPED_TRACE(testing::Message() << c.point.x << ", " << c.point.y);
        EXPECT_EQ(insidePlotArea(c.point), c.inside);
    }
}

// An energy whose mark, markerX, is exactly the double mark.
double energyWithMark(double mark)
{
    double energy = std::exp(mark - kMarkerXOffset);
    for (int step = 0; step < 200 && markerX(energy) != mark; ++step) {
        energy = std::nextafter(energy, markerX(energy) < mark ? 1e300 : 0.0);
    }
    return energy;
}

TEST(ChartCoordinates, NearestRowOnMarksAndHalfwayBetween)
{
    // Marks at 0.5, 1.0, 1.5, ...: halfway points are exact in single precision.
    MaterialTable table;
    for (int row = 1; row <= kTableRows; ++row) {
        table.setEnergy(row, energyWithMark(0.5 * row));
        ASSERT_EQ(markerX(table.energy(row)), 0.5 * row);
    }
    struct Case {
        float x;
        int row;
    };
    for (const Case& c :
         {Case{0.0f, 1}, Case{0.3f, 1}, Case{0.5f, 1}, Case{0.7499f, 1}, Case{0.75f, 2},
          Case{1.0f, 2}, Case{1.25f, 3}, Case{1.2501f, 3}, Case{16.0f, 32}, Case{16.1f, 32}}) {
        SCOPED_TRACE(testing::Message() << "x = " << c.x);
        EXPECT_EQ(nearestRow(table, c.x), c.row);
    }
}

TEST(ChartCoordinates, NearestRowOnAWrittenTable)
{
    const MaterialTable table = test::validTable();
    EXPECT_EQ(nearestRow(table, 0.0f), 1);
    EXPECT_EQ(nearestRow(table, kPlotRight), 132);
    for (const int row : {2, 40, 99, 131}) {
        SCOPED_TRACE(testing::Message() << "row " << row);
        EXPECT_EQ(nearestRow(table, static_cast<float>(markerX(table.energy(row)))), row);
    }
    // A table ending inside the plot area: the search stops at row 132.
    MaterialFileContent content = test::validContent();
    for (auto& row : content.rows) {
        row[0] *= 0.01;
    }
    MaterialTable shortTable;
    loadTableValues(materialFileText(content), "s.ke", shortTable);
    ASSERT_LT(markerX(shortTable.energy(132)), kPlotRight);
    EXPECT_EQ(nearestRow(shortTable, kPlotRight), 132);
}

// Liquid water's table for the projectile, computed by our physics: energies per nucleon as an
// ion's table lists them.
MaterialTable waterTable(const std::string& projectile)
{
    const physics::DataSet& dataSet = physics::icru49();
    const physics::PhysicsModel model{physics::parseProjectile(projectile), dataSet};
    const auto rows =
        physics::computeStoppingTable(*dataSet.findBundledMaterial("water_liquid"), model);
    MaterialTable table;
    if (model.projectile.chargeNumber > 1) {
        table.setProjectile(
            {projectile, model.projectile.chargeNumber, model.projectile.massNumber});
    }
    for (int row = 1; row <= kTableRows; ++row) {
        const physics::StoppingTableRow& computed = rows[static_cast<std::size_t>(row - 1)];
        table.setEnergy(row, computed.energyMeV / model.projectile.massNumber);
        table.setStopping(StoppingKind::Electronic, row, computed.electronicMeVCm2PerG);
        table.setStopping(StoppingKind::Nuclear, row, computed.nuclearMeVCm2PerG);
        table.setStopping(StoppingKind::Total, row, computed.totalMeVCm2PerG);
    }
    return table;
}

// An ion's table whose total stopping power is highest, at highest, in one row.
MaterialTable tableWithHighest(double highest)
{
    MaterialTable table = test::validTable();
    table.setProjectile({"16O", 8, 16});
    for (int row = 1; row <= kTableRows; ++row) {
        table.setStopping(StoppingKind::Total, row, 1e-3 * row);
    }
    table.setStopping(StoppingKind::Total, 70, highest);
    return table;
}

double highestTotal(const MaterialTable& table)
{
    double highest = 0;
    for (int row = 1; row <= kTableRows; ++row) {
        highest = std::max(highest, table.stopping(StoppingKind::Total, row));
    }
    return highest;
}

TEST(ChartCoordinates, StoppingAxisMovesByTheFewestDecadesThatHoldTheHighestTotal)
{
    struct Case {
        const char* what;
        MaterialTable table;
        int shift;
    };
    const Case cases[] = {
        {"proton", waterTable("p"), 0},
        {"12C", waterTable("12C"), 0},
        {"16O", waterTable("16O"), 1},
        {"238U", waterTable("238U"), 2},
        // 9795 lies just below the plot's top edge (18.4 is 9795.3), 10^4 above it: a maximum
        // on a decade line is the next decade's, whose line the upper strip covers.
        {"9795", tableWithHighest(9795), 0},
        {"9796", tableWithHighest(9796), 1},
        {"1e4 exactly", tableWithHighest(1e4), 1},
        {"1e5 exactly", tableWithHighest(1e5), 2},
        {"1e3 exactly", tableWithHighest(1e3), 0},
        {"far above", tableWithHighest(1e300), 297},
        {"no value yet", MaterialTable{}, 0},
        // A proton's chart is the fixed one even where its curves leave it.
        {"proton above the axis",
         [] {
             MaterialTable table = tableWithHighest(1e5);
             table.setProjectile({});
             return table;
         }(),
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int shift = stoppingDecadeShift(c.table);
        EXPECT_EQ(shift, c.shift);
        const double highest = highestTotal(c.table);
        if (highest > 0 && c.table.projectile().energyPerNucleon()) {
            // Inside the plot, and one decade less would not be.
            EXPECT_LE(static_cast<float>(curveY(highest, shift)), kPlotTop);
            if (shift > 0) {
                EXPECT_GT(static_cast<float>(curveY(highest, shift - 1)), kPlotTop);
            }
        }
    }
}

TEST(ChartCoordinates, ShiftedStoppingAxisKeepsItsGridAndMovesItsLabels)
{
    // Unshifted: the mappings and labels as they were, bit for bit.
    for (const double value : {1e-5, 0.0123, 1.0, 9795.3, 1e4}) {
        SCOPED_TRACE(testing::Message() << "value " << value);
        EXPECT_EQ(curveY(value, 0), curveY(value));
        EXPECT_EQ(markerY(value, 0), markerY(value));
        // Two decades up, 100 times the stopping power stands where it stood.
        EXPECT_NEAR(curveY(100 * value, 2), curveY(value), 1e-13);
        EXPECT_NEAR(markerY(100 * value, 2), markerY(value), 1e-13);
    }
    for (std::size_t decade = 0; decade < kStoppingTickLabels.size(); ++decade) {
        SCOPED_TRACE(testing::Message() << "decade " << decade);
        const int k = static_cast<int>(decade);
        EXPECT_EQ(stoppingTickExponent(k, 0), kStoppingTickLabels[decade].exponent);
        EXPECT_EQ(stoppingTickExponent(k, 2), std::to_string(k - 2));
    }
    EXPECT_EQ(stoppingTickExponent(8, 3), "7");
}

}  // namespace
}  // namespace vorn
