// Log-log interpolation of the stopping powers between neighbouring table rows.
#include "calc/interpolation.h"

#include "calc/row_index.h"

#include <algorithm>
#include <cmath>

namespace vorn {

namespace {

constexpr RowIndex kStandardGridIndex(kStandardEnergiesMeV);
static_assert(kStandardGridIndex.direct(), "the standard energies need a direct index");

// Index (0-based) of the upper row of energyMeV's interval: the first row whose energy is not
// below energyMeV, never past the last row; an energy at or below row 1's takes rows 1 and 2.
std::size_t upperRow(const MaterialTable& table, double energyMeV)
{
    std::size_t upper = 0;
    if (table.onStandardGrid()) {
        upper = kStandardGridIndex.firstNotBelow(kStandardEnergiesMeV, energyMeV);
    } else if (table.energiesRise()) {
        upper = halvingFirstNotBelow(table.energies(), energyMeV);
    } else {
        // Energies that do not rise (no file holds them): row by row, as on such energies a
        // halving search could stop at another row.
        const auto& energies = table.energies();
        while (upper < kTableRows - 1 && energies[upper] < energyMeV) {
            ++upper;
        }
    }
    return std::clamp<std::size_t>(upper, 1, kTableRows - 1);
}

}  // namespace

std::array<double, 3> interpolateStopping(const MaterialTable& table, double energyMeV)
{
    const std::size_t upper = upperRow(table, energyMeV);
    const MaterialTable::LogRow& high = table.logRows()[upper];
    const MaterialTable::LogRow& low = table.logRows()[upper - 1];

    const double u = high.logEnergy;
    const double l = low.logEnergy;
    const double e = std::log(energyMeV);

    // Anchored at the upper row, in exactly this order of operations. The three exponents
    // are all made before the first exponential, so that their divisions overlap.
    std::array<double, 3> exponent{};
    for (std::size_t k = 0; k < 3; ++k) {
        const double a = high.logStopping[k];
        const double b = low.logStopping[k];
        const double product = (a - b) * (u - e);
        const double quotient = product / (u - l);
        exponent[k] = a - quotient;
    }
    return {std::exp(exponent[0]), std::exp(exponent[1]), std::exp(exponent[2])};
}

bool tableSpans(const MaterialTable& table, double energyMeV)
{
    return energyMeV >= table.energy(1) && energyMeV <= table.energy(kTableRows);
}

}  // namespace vorn
