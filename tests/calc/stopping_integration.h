// An energy after a layer that owes nothing to the range columns: dE/dx = -S(E) integrated
// through the layer, for the tests that check the range-energy relation against it.
#pragma once

#include "calc/interpolation.h"
#include "data/material_table.h"

namespace vorn::test {

// The energy in MeV left after thicknessGPerCm2 for a proton entering at energyMeV: S the
// table's total stopping power as interpolateStopping gives it, fourth-order Runge-Kutta in
// steps equal steps of depth.
inline double energyAfterByIntegration(const MaterialTable& table, double energyMeV,
                                       double thicknessGPerCm2, int steps)
{
    const auto slope = [&](double e) { return -interpolateStopping(table, e)[2]; };
    const double h = thicknessGPerCm2 / steps;
    double e = energyMeV;
    for (int i = 0; i < steps; ++i) {
        const double k1 = slope(e);
        const double k2 = slope(e + 0.5 * h * k1);
        const double k3 = slope(e + 0.5 * h * k2);
        const double k4 = slope(e + h * k3);
        e += h / 6 * (k1 + 2 * k2 + 2 * k3 + k4);
    }
    return e;
}

}  // namespace vorn::test
