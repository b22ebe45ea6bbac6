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
    return std::numbers::ln10 * 4.0 + std::log(stoppingMeVCm2PerG);
}
double markerX(double energyMeV)
{
    return std::log(energyMeV) + kMarkerXOffset;
}
double markerY(double stoppingMeVCm2PerG)
{
    return std::log(stoppingMeVCm2PerG) + kMarkerYOffset;
}

double gridLinePosition(int decade, int step)
{
    return std::numbers::ln10 * decade + std::log(static_cast<double>(step));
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
