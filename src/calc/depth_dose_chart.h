// The depth-dose chart's frame: linear axes of depth and relative dose in the chart units of
// the chart surface, so that the chart's own drawing code draws it.
#pragma once

#include "calc/chart_coordinates.h"

#include <string>
#include <vector>

namespace vorn {

// A linear axis from 0 to max in steps of step: 1, 2 or 5 times a power of ten, with 4 to 10
// steps; max is a whole number of steps.
struct LinearAxis {
    double max = 1;
    double step = 1;
};

// The axis for values from 0 to dataMax (above zero).
LinearAxis linearAxis(double dataMax);

// The depth-dose plot on the plot area: depth along x from 0 to depth.max, dose (relative to
// the peak, 1 = 100 %) along y from 0 to dose.max.
struct DepthDoseFrame {
    LinearAxis depth;  // cm
    LinearAxis dose;   // fraction of the peak
};

// The frame for a curve that ends at depthEndCm: the dose axis runs to 110 %.
DepthDoseFrame depthDoseFrame(double depthEndCm);

ChartPoint depthDosePoint(const DepthDoseFrame& frame, double depthCm, double relativeDose);
// The inverse, for the crosshair's read-out: {depth in cm, relative dose}.
struct DepthDoseValue {
    double depthCm;
    double relativeDose;
};
DepthDoseValue depthDoseValue(const DepthDoseFrame& frame, ChartPoint point);

// A tick label's text: the shortest decimal of the value ("0", "2.5", "15"), percent for doses.
std::string axisLabel(double value);

}  // namespace vorn
