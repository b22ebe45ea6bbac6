// Tables of a material: stopping powers at the table energies and the range integrals.
#include "physics/stopping_table.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>

#include "physics/electronic_stopping.h"
#include "physics/ion_stopping.h"
#include "physics/nuclear_stopping.h"

namespace vorn::physics {
namespace {

// The range integrals start at kRangeStartMeV (0.1 meV). Below 1 keV the electronic fit goes
// as sqrt(T) and nuclear stopping stays finite (see below), so the integral from here holds
// the whole path: what lies below this start is below 1e-6 of the range at 1 keV.
constexpr double kRangeStartMeV = 1e-10;
// Below kNuclearHeldBelowMeV, the tables' lowest energy, nuclear stopping is taken as at least
// its value there. For heavy targets the reduced energy at 1 keV lies below the maximum of the
// reduced stopping (eps = 0.09 for lead), and the universal curve, followed down to zero energy,
// lets the path below 1 keV grow long; for light targets the curve still rises and is kept.
constexpr double kNuclearHeldBelowMeV = 1e-3;
// Steps in ln T per decade: ranges and detour factors are within 3.5e-5 of those with 2000 steps
// per decade, well below the four digits the tables print.
constexpr double kStepsPerDecade = 200;

struct DampingMoments {
    double zeroth = 0;  // int_0^1 exp(-x v) dv
    double first = 0;   // int_0^1 v exp(-x v) dv
};

// The moments by their series where x is small.
DampingMoments dampingMoments(double x)
{
    if (x < 1e-3) {
        return {1 - x / 2 + x * x / 6, 0.5 - x / 3 + x * x / 8};
    }
    const double e = std::exp(-x);
    return {(1 - e) / x, (1 - e * (1 + x)) / (x * x)};
}

// Per unit ln T: the path-length integrand T/S (g/cm2) and the transport integrand
// T N sigma_tr / S.
struct Integrands {
    double path = 0;
    double transport = 0;
};

}  // namespace

std::vector<StoppingTableRow> computeStoppingTable(const Material& material,
                                                   const PhysicsModel& model,
                                                   const std::vector<double>& energiesMeV)
{
    // Hydrogen ions take the fits of their own; heavier ions an effective charge on the
    // proton's stopping (ion_stopping.h).
    const std::optional<ElectronicStopping> protonLike =
        model.projectile.chargeNumber == 1
            ? std::optional<ElectronicStopping>(std::in_place, material, model)
            : std::nullopt;
    const std::optional<IonElectronicStopping> ion =
        protonLike ? std::nullopt
                   : std::optional<IonElectronicStopping>(std::in_place, material, model);
    const auto electronicStopping = [&](double tMeV) {
        return protonLike ? protonLike->stoppingMeVCm2PerG(tMeV) : ion->stoppingMeVCm2PerG(tMeV);
    };
    const NuclearStopping nuclear(material, model);

    std::vector<StoppingTableRow> rows;
    rows.reserve(energiesMeV.size());
    const double heldNuclear = nuclear.stoppingMeVCm2PerG(kNuclearHeldBelowMeV);
    const auto integrands = [&](double tMeV) {
        const NuclearStopping::Values n = nuclear.evaluate(tMeV);
        const double nuclearStopping = tMeV < kNuclearHeldBelowMeV
                                           ? std::max(n.stoppingMeVCm2PerG, heldNuclear)
                                           : n.stoppingMeVCm2PerG;
        const double total = electronicStopping(tMeV) + nuclearStopping;
        return Integrands{tMeV / total, tMeV * n.transportCm2PerG / total};
    };

    double t = kRangeStartMeV;
    Integrands f = integrands(t);
    // Below the start the stopping is taken as constant: R = T/S there.
    double csda = f.path;
    double projected = f.path;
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
            const Integrands g = integrands(next);
            const double transport = 0.5 * h * (f.transport + g.transport);
            const double damping = std::exp(-transport);
            csda += 0.5 * h * (f.path + g.path);
            // The mean cosine of the direction falls as exp(-int N sigma_tr ds): path laid down
            // earlier counts towards the projected range with the damping since then. Over a
            // step the damping is integrated exactly for a path integrand linear in ln T, since at
            // the lowest energies one step may damp by far more than a trapezoid can follow.
            const DampingMoments moments = dampingMoments(transport);
            projected = projected * damping +
                        h * (g.path * moments.zeroth - (g.path - f.path) * moments.first);
            f = g;
        }
        t = target;

        StoppingTableRow row;
        row.energyMeV = target;
        row.electronicMeVCm2PerG = electronicStopping(target);
        row.nuclearMeVCm2PerG = nuclear.stoppingMeVCm2PerG(target);
        row.totalMeVCm2PerG = row.electronicMeVCm2PerG + row.nuclearMeVCm2PerG;
        row.csdaRangeGPerCm2 = csda;
        row.projectedRangeGPerCm2 = projected;
        row.detourFactor = projected / csda;
        rows.push_back(row);
    }
    return rows;
}

std::vector<StoppingTableRow> computeStoppingTable(const Material& material,
                                                   const PhysicsModel& model)
{
    // The grid is of energies per nucleon: an ion of mass number A has A times each.
    std::vector<double> energiesMeV = model.dataSet.facts().energyGridMeV;
    for (double& energy : energiesMeV) {
        energy *= model.projectile.massNumber;
    }
    return computeStoppingTable(material, model, energiesMeV);
}

}  // namespace vorn::physics
