// Log-log interpolation of the stopping powers between neighbouring table rows.
#include "calc/interpolation.h"

#include "calc/row_index.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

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

// The logarithm of stopping power k (element k - 1 of a LogRow's) at ln E = e in the interval
// from low to high: anchored at the upper row, in exactly this order of operations.
inline double logStoppingAt(const MaterialTable::LogRow& high, const MaterialTable::LogRow& low,
                            std::size_t k, double e)
{
    const double u = high.logEnergy;
    const double l = low.logEnergy;
    const double a = high.logStopping[k];
    const double b = low.logStopping[k];
    const double product = (a - b) * (u - e);
    const double quotient = product / (u - l);
    return a - quotient;
}

// Values per block of interpolateStoppings: the exponents of a block stay in the first-level
// cache, and its exponentials overlap.
constexpr std::size_t kBlockValues = 256;

}  // namespace

std::array<double, 3> interpolateStopping(const MaterialTable& table, double energyMeV)
{
    const std::size_t upper = upperRow(table, energyMeV);
    const MaterialTable::LogRow& high = table.logRows()[upper];
    const MaterialTable::LogRow& low = table.logRows()[upper - 1];
    const double e = std::log(energyMeV);

    // The three exponents are all made before the first exponential, so that their divisions
    // overlap.
    std::array<double, 3> exponent{};
    for (std::size_t k = 0; k < 3; ++k) {
        exponent[k] = logStoppingAt(high, low, k, e);
    }
    return {std::exp(exponent[0]), std::exp(exponent[1]), std::exp(exponent[2])};
}

void interpolateStoppings(const MaterialTable& table, StoppingKind kind,
                          std::span<const double> energiesMeV, std::span<double> out)
{
    if (out.size() != energiesMeV.size()) {
        throw std::invalid_argument("an array lookup's output must be as long as its values");
    }
    const auto k = static_cast<std::size_t>(kind) - 1;
    const auto& rows = table.logRows();
    std::array<double, kBlockValues> exponent;  // scratch, written before it is read
    for (std::size_t first = 0; first < energiesMeV.size(); first += kBlockValues) {
        const std::size_t count = std::min(kBlockValues, energiesMeV.size() - first);
        const double* energy = energiesMeV.data() + first;
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t upper = upperRow(table, energy[i]);
            exponent[i] = logStoppingAt(rows[upper], rows[upper - 1], k, std::log(energy[i]));
        }
        double* stopping = out.data() + first;
        for (std::size_t i = 0; i < count; ++i) {
            stopping[i] = std::exp(exponent[i]);
        }
    }
}

bool tableSpans(const MaterialTable& table, double energyMeV)
{
    return energyMeV >= table.energy(1) && energyMeV <= table.energy(kTableRows);
}

}  // namespace vorn
