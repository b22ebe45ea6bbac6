// Log-log interpolation of the stopping powers between neighbouring table rows.
#include "calc/interpolation.h"

#include <cmath>

namespace vorn {

std::array<double, 3> interpolateStopping(const MaterialTable& table, double energyMeV)
{
    // The upper row is the first whose energy is not below energyMeV, never past row 132;
    // an energy at or below row 1's uses rows 1 and 2.
    int upper = 1;
    while (upper < kTableRows && table.energy(upper) < energyMeV) {
        ++upper;
    }
    if (upper == 1) {
        upper = 2;
    }
    const int lower = upper - 1;

    const double u = std::log(table.energy(upper));
    const double l = std::log(table.energy(lower));
    const double e = std::log(energyMeV);

    std::array<double, 3> result{};
    for (int kind = 1; kind <= 3; ++kind) {
        const double a = std::log(table.stopping(static_cast<StoppingKind>(kind), upper));
        const double b = std::log(table.stopping(static_cast<StoppingKind>(kind), lower));
        // Anchored at the upper row, in exactly this order of operations.
        const double product = (a - b) * (u - e);
        const double quotient = product / (u - l);
        result[static_cast<std::size_t>(kind - 1)] = std::exp(a - quotient);
    }
    return result;
}

bool tableSpans(const MaterialTable& table, double energyMeV)
{
    return energyMeV >= table.energy(1) && energyMeV <= table.energy(kTableRows);
}

}  // namespace vorn
