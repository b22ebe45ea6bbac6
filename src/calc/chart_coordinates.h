// The chart's coordinate frame: chart units on the drawing surface, the plot area, the
// mappings of energies and stopping powers to chart units, grid lines and tick labels.
// Both axes are natural-log scales: one decade is ln 10 chart units long.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace vorn {

class MaterialTable;

struct ChartPoint {
    float x;  // along the energy axis, grows to the right
    float y;  // along the stopping-power axis, grows upward
};

// The drawing surface is 9615 x 9135 twips (641 x 609 pixels at 15 twips per pixel).
inline constexpr int kTwipsPerPixel = 15;
inline constexpr int kSurfaceWidthTwips = 9615;
inline constexpr int kSurfaceHeightTwips = 9135;
inline constexpr int kSurfaceWidthPixels = kSurfaceWidthTwips / kTwipsPerPixel;
inline constexpr int kSurfaceHeightPixels = kSurfaceHeightTwips / kTwipsPerPixel;

// Its frame in chart units: top-left corner (-1.5, 19.1), bottom-right (16.714, -2.039).
inline constexpr double kSurfaceLeft = -1.5;
inline constexpr double kSurfaceTop = 19.1;
inline constexpr double kSurfaceWidth = 18.214;
inline constexpr double kSurfaceHeight = -21.139;  // negative: y grows upward

// The plot area is 0 <= x <= kPlotRight, 0 <= y <= kPlotTop, compared in single precision.
inline constexpr float kPlotRight = 16.1f;
inline constexpr float kPlotTop = 18.4f;

// The crosshair's mapping sits a hair right of and above the curves' (0.0012447 and
// 0.0016596 units): its offsets are these decimal constants, not 3 ln 10 and 4 ln 10.
inline constexpr double kMarkerXOffset = 6.909;
inline constexpr double kMarkerYOffset = 9.212;

// Rows up to this energy (MeV, inclusive) snap the vertical crosshair line onto their mark.
inline constexpr double kRowMarkerMaxEnergy = 100;

// Curve mapping: 0.001 MeV and 0.0001 MeV cm2/g fall on the plot area's lower left corner.
double curveX(double energyMeV);
double curveY(double stoppingMeVCm2PerG);
// Marker mapping for the crosshair and the nearest-row search.
double markerX(double energyMeV);
double markerY(double stoppingMeVCm2PerG);
// The same on a stopping-power axis moved up by decadeShift whole decades: the plot's lower
// edge stands at 10^(decadeShift - 4) MeV cm2/g. A shift of 0 is the mapping above, exactly.
double curveY(double stoppingMeVCm2PerG, int decadeShift);
double markerY(double stoppingMeVCm2PerG, int decadeShift);
// Grid line of step (1 to 10) within decade (from 0): ln(10) * decade + ln(step).
double gridLinePosition(int decade, int step);

// Decades drawn as grid lines: horizontal lines 0 to 7, vertical lines 0 to 6.
inline constexpr int kHorizontalGridDecades = 8;
inline constexpr int kVerticalGridDecades = 7;

// A tick label "10" with the decade's exponent as superscript; the anchor is the top-left
// corner of the "10". Anchors are fixed decimal places, not computed from the decades.
struct TickLabel {
    ChartPoint anchor;
    std::string_view exponent;
};
inline constexpr std::array<TickLabel, 8> kEnergyTickLabels{{
    {{-0.4f, -0.1f}, "-3"},
    {{1.9f, -0.1f}, "-2"},
    {{4.2f, -0.1f}, "-1"},
    {{6.5f, -0.1f}, "0"},
    {{8.8f, -0.1f}, "1"},
    {{11.1f, -0.1f}, "2"},
    {{13.4f, -0.1f}, "3"},
    {{15.6f, -0.1f}, "4"},
}};
inline constexpr std::array<TickLabel, 9> kStoppingTickLabels{{
    {{-1.1f, 0.4f}, "-4"},
    {{-1.1f, 2.6f}, "-3"},
    {{-1.1f, 4.9f}, "-2"},
    {{-1.1f, 7.2f}, "-1"},
    {{-1.1f, 9.5f}, "0"},
    {{-1.1f, 11.8f}, "1"},
    {{-1.1f, 14.1f}, "2"},
    {{-1.1f, 16.4f}, "3"},
    {{-1.1f, 18.7f}, "4"},
}};

// The whole decades (0 or more) by which the stopping-power axis of an ion's chart moves up:
// the fewest that bring its highest total stopping power inside the plot area, at or below
// kPlotTop (9795 MeV cm2/g unshifted). Helium and carbon fit the fixed eight decades (shift 0);
// the electronic stopping of oxygen and heavier ions peaks above them (uranium's in water near
// 10^5). The grid, the label places and the plot stay; only the decades move, so a heavy ion's
// nuclear stopping at the top energies may fall below the axis and is masked there like any
// curve. A proton table's chart is always the fixed one (shift 0), as is the chart of a table
// without a positive, finite total stopping power.
int stoppingDecadeShift(const MaterialTable& table);
// The exponent text of stopping-power label k (0 to 8, the rows of kStoppingTickLabels) on an
// axis moved up by decadeShift decades: "-4" to "4" unshifted, "-2" to "6" at a shift of 2.
std::string stoppingTickExponent(int decade, int decadeShift);

// Navy strips that mask what the grid and curves draw above and below the plot area.
inline constexpr ChartPoint kUpperStripCorner1{0.0f, 18.4f};
inline constexpr ChartPoint kUpperStripCorner2{16.6f, 19.1f};
inline constexpr ChartPoint kLowerStripCorner1{0.0f, 0.0f};
inline constexpr ChartPoint kLowerStripCorner2{16.6f, -1.9f};
// Axis texts.
inline constexpr ChartPoint kEnergyAxisTitlePosition{6.0f, -0.9f};
inline constexpr ChartPoint kStoppingUnitMevPosition{-1.5f, 17.8f};
inline constexpr ChartPoint kStoppingUnitCm2PerGPosition{-1.5f, 17.2f};

// Positions in the surface's pixels (x right, y down from its top-left corner), at 15 twips
// per pixel. Drawing and mouse positions both go through this one pair.
struct PixelPoint {
    double x;
    double y;
};
PixelPoint toPixel(ChartPoint point);
ChartPoint fromPixel(PixelPoint pixel);

// The pixel (a column for x, a row for y) that a crosshair line at this pixel position stands
// in. The pointer's position reaches the line through chart units in single precision, and a
// pointer on a pixel's left or top edge comes back up to about 1e-4 pixel short of that edge;
// a position that close below an edge belongs to the pixel beyond it, so that the line stands
// on the pointer's pixel wherever the pointer is.
int crosshairPixel(double pixelPosition);

// The cursor's region test: inside when 0 <= x <= 16.1 and 0 <= y <= 18.4 (single precision).
bool insidePlotArea(ChartPoint point);
// The row (1 to 132) whose mark, markerX of its energy, lies nearest to x; ties go to the
// higher row, and x left of row 1's mark gives row 1.
int nearestRow(const MaterialTable& table, float x);

}  // namespace vorn
