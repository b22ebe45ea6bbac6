// Tables of a material: stopping powers at the table energies and the range integrals.
#include "physics/proton_table.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

#include "physics/electronic_stopping.h"
#include "physics/nuclear_stopping.h"

namespace vorn::physics {
namespace {

// The range integrals start at kRangeStartMeV (0.1 meV). Below 1 keV the electronic fit goes
// as sqrt(T) and the nuclear model runs down to zero energy, so the integral from here holds
// the whole path: what lies below this start is below 1e-6 of the range at 1 keV.
constexpr double kRangeStartMeV = 1e-10;
// Trapezoid steps in ln T per decade; the integrand T/S is smooth, so the error is ~1e-6.
constexpr double kStepsPerDecade = 200;

const ShellCorrectionTables& shellTables()
{
    static const ShellCorrectionTables tables(physicsData());
    return tables;
}

}  // namespace

std::vector<ProtonTableRow> computeProtonTable(const Material& material,
                                               const std::vector<double>& energiesMeV)
{
    const PhysicsData& data = physicsData();
    const ElectronicStopping electronic(material, data, shellTables());
    const NuclearStopping nuclear(material, data);

    std::vector<ProtonTableRow> rows;
    rows.reserve(energiesMeV.size());
    // Path-length integrand T/S and transport integrand T N sigma_tr / S, both per unit ln T.
    const auto integrands = [&](double tMeV) {
        const NuclearStopping::Values n = nuclear.evaluate(tMeV);
        const double total = electronic.mevCm2PerG(tMeV) + n.stoppingMeVCm2PerG;
        return std::array<double, 2>{tMeV / total, tMeV * n.transportCm2PerG / total};
    };

    double t = kRangeStartMeV;
    std::array<double, 2> f = integrands(t);
    // Below the start the stopping is taken as constant: R = T/S there.
    double csda = f[0];
    double projected = f[0];
    for (double target : energiesMeV) {
        if (target <= t) {
            throw std::invalid_argument("table energies must rise and lie above the range start");
        }
        const double decades = std::log10(target / t);
        const int steps = std::max(1, static_cast<int>(std::ceil(decades * kStepsPerDecade)));
        const double h = std::log(target / t) / steps;
        const double start = t;
        for (int i = 1; i <= steps; ++i) {
            const double next = i == steps ? target : start * std::exp(h * i);
            const std::array<double, 2> g = integrands(next);
            const double damping = std::exp(-0.5 * h * (f[1] + g[1]));
            csda += 0.5 * h * (f[0] + g[0]);
            // The mean cosine of the direction falls as exp(-int N sigma_tr ds): path laid down
            // earlier counts towards the projected range with the damping since then.
            projected = projected * damping + 0.5 * h * (f[0] * damping + g[0]);
            f = g;
        }
        t = target;

        ProtonTableRow row;
        row.energyMeV = target;
        row.electronicMeVCm2PerG = electronic.mevCm2PerG(target);
        row.nuclearMeVCm2PerG = nuclear.mevCm2PerG(target);
        row.totalMeVCm2PerG = row.electronicMeVCm2PerG + row.nuclearMeVCm2PerG;
        row.csdaRangeGPerCm2 = csda;
        row.projectedRangeGPerCm2 = projected;
        row.detourFactor = projected / csda;
        rows.push_back(row);
    }
    return rows;
}

std::vector<ProtonTableRow> computeProtonTable(const Material& material)
{
    return computeProtonTable(material, physicsData().energyGridMeV);
}

}  // namespace vorn::physics
