// Chart coordinate mappings; every step in double precision.
#include "calc/chart_coordinates.h"

#include "data/material_table.h"

#include <cmath>
#include <numbers>

namespace vorn {

namespace {
constexpr double kXUnitsPerTwip = kSurfaceWidth / kSurfaceWidthTwips;
constexpr double kYUnitsPerTwip = kSurfaceHeight / kSurfaceHeightTwips;
}  // namespace

double curveX(double energyMeV)
{
    return std::numbers::ln10 * 3.0 + std::log(energyMeV);
}
double curveY(double stoppingMeVCm2PerG)
{
    return curveY(stoppingMeVCm2PerG, 0);
}
double curveY(double stoppingMeVCm2PerG, int decadeShift)
{
    // At a shift of 0 the factor is 4.0 exactly: the unshifted chart, bit for bit.
    return std::numbers::ln10 * (4.0 - decadeShift) + std::log(stoppingMeVCm2PerG);
}
double markerX(double energyMeV)
{
    return std::log(energyMeV) + kMarkerXOffset;
}
double markerY(double stoppingMeVCm2PerG)
{
    return markerY(stoppingMeVCm2PerG, 0);
}
double markerY(double stoppingMeVCm2PerG, int decadeShift)
{
    // The offset less 0.0 is the offset itself at a shift of 0.
    return std::log(stoppingMeVCm2PerG) + (kMarkerYOffset - std::numbers::ln10 * decadeShift);
}

double gridLinePosition(int decade, int step)
{
    return std::numbers::ln10 * decade + std::log(static_cast<double>(step));
}

int stoppingDecadeShift(const MaterialTable& table)
{
    if (!table.projectile().energyPerNucleon()) {
        return 0;  // a proton's chart is the fixed one, whatever its table holds
    }
    double highest = 0;
    for (int row = 1; row <= kTableRows; ++row) {
        const double total = table.stopping(StoppingKind::Total, row);
        if (std::isfinite(total) && total > highest) {
            highest = total;
        }
    }
    if (highest <= 0) {
        return 0;
    }
    const auto inside = [highest](int shift) {
        return static_cast<float>(curveY(highest, shift)) <= kPlotTop;
    };
    // The decades above the plot's top, then the rounding of the comparison in single
    // precision settled by a step either way.
    const double above = (curveY(highest, 0) - kPlotTop) / std::numbers::ln10;
    int shift = above > 0 ? static_cast<int>(std::ceil(above)) : 0;
    while (!inside(shift)) {
        ++shift;
    }
    while (shift > 0 && inside(shift - 1)) {
        --shift;
    }
    return shift;
}

std::string stoppingTickExponent(int decade, int decadeShift)
{
    return std::to_string(decade - 4 + decadeShift);
}

PixelPoint toPixel(ChartPoint point)
{
    const double twipsX = (point.x - kSurfaceLeft) / kXUnitsPerTwip;
    const double twipsY = (point.y - kSurfaceTop) / kYUnitsPerTwip;
    return {twipsX / kTwipsPerPixel, twipsY / kTwipsPerPixel};
}

ChartPoint fromPixel(PixelPoint pixel)
{
    const double x = kSurfaceLeft + pixel.x * kTwipsPerPixel * kXUnitsPerTwip;
    const double y = kSurfaceTop + pixel.y * kTwipsPerPixel * kYUnitsPerTwip;
    return {static_cast<float>(x), static_cast<float>(y)};
}

int crosshairPixel(double pixelPosition)
{
    // Far above the rounding (1e-4 pixel), far below any real position's step between pixels.
    constexpr double kEdgeTolerance = 1.0 / 1024;
    return static_cast<int>(std::floor(pixelPosition + kEdgeTolerance));
}

bool insidePlotArea(ChartPoint point)
{
    return !(point.x < 0.0f || point.x > kPlotRight || point.y < 0.0f || point.y > kPlotTop);
}

int nearestRow(const MaterialTable& table, float x)
{
    const auto mark = [&table](int row) { return markerX(table.energy(row)); };
    // The first row whose mark, in single precision, lies strictly right of x; a table whose
    // last mark lies inside the plot area stops at row 132.
    int row = 1;
    while (row < kTableRows && static_cast<float>(mark(row)) <= x) {
        ++row;
    }
    if (row == 1) {
        return 1;
    }
    const double distanceUpper = std::abs(x - mark(row));
    const double distanceLower = std::abs(x - mark(row - 1));
    return distanceUpper > distanceLower ? row - 1 : row;
}

}  // namespace vorn
