// Linear axes for the depth-dose chart, mapped onto the chart surface's plot area.
#include "calc/depth_dose_chart.h"

#include "text/number_text.h"

#include <cmath>

namespace vorn {

LinearAxis linearAxis(double dataMax)
{
    const double magnitude = std::pow(10.0, std::floor(std::log10(dataMax)));
    // The smallest of 1, 2, 5 times the power of ten that needs at most 10 steps.
    for (const double factor : {0.1, 0.2, 0.5, 1.0, 2.0, 5.0, 10.0}) {
        const double step = factor * magnitude;
        const double steps = std::ceil(dataMax / step - 1e-9);
        if (steps <= 10) {
            return {steps * step, step};
        }
    }
    return {10 * magnitude * std::ceil(dataMax / (10 * magnitude)), 10 * magnitude};
}

DepthDoseFrame depthDoseFrame(double depthEndCm)
{
    return {linearAxis(depthEndCm), {1.1, 0.1}};
}

ChartPoint depthDosePoint(const DepthDoseFrame& frame, double depthCm, double relativeDose)
{
    return {static_cast<float>(depthCm / frame.depth.max * kPlotRight),
            static_cast<float>(relativeDose / frame.dose.max * kPlotTop)};
}

DepthDoseValue depthDoseValue(const DepthDoseFrame& frame, ChartPoint point)
{
    return {point.x / kPlotRight * frame.depth.max, point.y / kPlotTop * frame.dose.max};
}

std::string axisLabel(double value)
{
    // Rounded to the axis's own digits, so that 3 x 0.1 reads "0.3".
    return plainNumberText(std::round(value * 1e6) / 1e6);
}

}  // namespace vorn
