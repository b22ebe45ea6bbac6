// Sternheimer's oscillator model of the density effect (R.M. Sternheimer, Phys. Rev. 88 (1952)
// 851; R.M. Sternheimer, M.J. Berger, S.M. Seltzer, At. Data Nucl. Data Tables 30 (1984) 261).
#include "physics/density_effect.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vorn::physics {
namespace {

constexpr double kRhoLow = 1e-3;
constexpr double kRhoHigh = 1e3;
constexpr int kMaxIterations = 200;
constexpr double kRelativeTolerance = 1e-12;

// The dispersion equation's left side less its right side, and its slope in L^2.
struct Excess {
    double value = 0;
    double slope = 0;
};

}  // namespace

DensityEffectParameters generalDensityEffect(double iEv, double plasmaEv, Phase phase)
{
    DensityEffectParameters p;
    p.plasmaEnergyEv = plasmaEv;
    p.fittedForIEv = iEv;
    p.cbar = 2 * std::log(iEv / plasmaEv) + 1;
    p.m = 3;
    const double c = p.cbar;
    if (phase == Phase::Condensed) {
        // Below and above I = 100 eV, x0 follows Cbar above a threshold and is 0.2 below it.
        const bool low = iEv < 100;
        p.x1 = low ? 2.0 : 3.0;
        const double threshold = low ? 3.681 : 5.215;
        p.x0 = c < threshold ? 0.2 : 0.326 * c - (low ? 1.0 : 1.5);
    } else {
        // Gases: x0 by steps of Cbar, x1 = 4 below Cbar 12.25 and 5 above.
        struct GasStep {
            double cbarBelow;
            double x0;
            double x1;
        };
        constexpr GasStep kGasSteps[] = {{10.0, 1.6, 4.0}, {10.5, 1.7, 4.0},  {11.0, 1.8, 4.0},
                                         {11.5, 1.9, 4.0}, {12.25, 2.0, 4.0}, {13.804, 2.0, 5.0}};
        p.x0 = 0.326 * c - 2.5;
        p.x1 = 5.0;
        for (const GasStep& step : kGasSteps) {
            if (c < step.cbarBelow) {
                p.x0 = step.x0;
                p.x1 = step.x1;
                break;
            }
        }
    }
    // a makes delta meet its high-energy line 2 ln10 x - Cbar at x1, from 0 at x0.
    p.a = (c - 2 * std::numbers::ln10 * p.x0) / std::pow(p.x1 - p.x0, p.m);
    return p;
}

std::optional<OscillatorSet> oscillatorSet(const MaterialFacts& facts, const PhysicsData& data,
                                           int conductionElectrons)
{
    // Electron fractions by element: w Z / A over the material's electrons per gram.
    double electrons = 0;
    for (const auto& [z, w] : facts.massFractions) {
        electrons += w * z / data.element(z).atomicWeightGPerMol;
    }
    // Only a condensed element has conduction electrons; in compounds and gases all are bound.
    const bool conductor = facts.isElement && facts.phase == Phase::Condensed;
    OscillatorSet set;
    for (const auto& [z, w] : facts.massFractions) {
        const auto it = data.atomOscillators.find(z);
        if (it == data.atomOscillators.end()) {
            return std::nullopt;
        }
        const double perElectron = w * z / data.element(z).atomicWeightGPerMol / electrons / z;
        // The conduction electrons come from the outermost subshells, listed last.
        int free = conductor ? std::min(conductionElectrons, z - 1) : 0;
        set.conductionFraction += free * perElectron;
        for (auto shell = it->second.subshells.rbegin(); shell != it->second.subshells.rend();
             ++shell) {
            const int taken = std::min(shell->electrons, free);
            free -= taken;
            if (shell->electrons > taken) {
                set.bound.push_back(
                    {(shell->electrons - taken) * perElectron, shell->bindingEnergyEv});
            }
        }
    }
    return set;
}

std::optional<double> sternheimerRho(const OscillatorSet& set, double plasmaEv, double iEv)
{
    // ln I = sum f_i ln sqrt((rho E_i)^2 + 2 f_i (hbar omega_p)^2 / 3) + f_c ln(hbar omega_p
    // sqrt(f_c)); the right side rises with rho.
    const auto logI = [&](double rho) {
        double sum = 0;
        for (const auto& [f, energyEv] : set.bound) {
            sum += 0.5 * f *
                   std::log(rho * rho * energyEv * energyEv + 2.0 / 3.0 * f * plasmaEv * plasmaEv);
        }
        if (set.conductionFraction > 0) {
            sum += set.conductionFraction * std::log(plasmaEv * std::sqrt(set.conductionFraction));
        }
        return sum;
    };
    const double target = std::log(iEv);
    double low = std::log(kRhoLow);
    double high = std::log(kRhoHigh);
    if (logI(std::exp(low)) > target || logI(std::exp(high)) < target) {
        return std::nullopt;
    }
    for (int i = 0; i < kMaxIterations && high - low > kRelativeTolerance; ++i) {
        const double mid = 0.5 * (low + high);
        (logI(std::exp(mid)) < target ? low : high) = mid;
    }
    return std::exp(0.5 * (low + high));
}

SternheimerDensityEffect::SternheimerDensityEffect(const OscillatorSet& set, double plasmaEv,
                                                   double rho)
    : m_conduction(set.conductionFraction)
{
    for (const auto& [f, energyEv] : set.bound) {
        const double scaled = rho * energyEv / plasmaEv;
        m_strength.push_back(f);
        m_level2.push_back(scaled * scaled + 2.0 / 3.0 * f);
    }
}

double SternheimerDensityEffect::delta(double beta2) const
{
    // The dispersion equation for L^2: sum f_i / (l_i^2 + L^2) + f_c / L^2 = 1/beta^2 - 1.
    const double target = 1 / beta2 - 1;
    const auto excess = [&](double l2) {
        double sum = l2 > 0 ? m_conduction / l2 : 0;
        double slope = l2 > 0 ? -m_conduction / (l2 * l2) : 0;
        for (std::size_t i = 0; i < m_strength.size(); ++i) {
            const double d = m_level2[i] + l2;
            sum += m_strength[i] / d;
            slope -= m_strength[i] / (d * d);
        }
        return Excess{sum - target, slope};
    };
    if (m_conduction == 0 && excess(0).value <= 0) {
        return 0;  // below an insulator's threshold
    }
    // The root lies where the left side, falling in L^2, meets the target: above f_c / target
    // and at most 1 / target (the strengths add up to 1).
    double low = m_conduction / target;
    double high = 1 / target;
    double l2 = 0.5 * (low + high);
    for (int i = 0; i < kMaxIterations; ++i) {
        const auto [value, slope] = excess(l2);
        (value > 0 ? low : high) = l2;
        double next = l2 - value / slope;
        if (!(next > low && next < high)) {
            next = 0.5 * (low + high);  // Newton left the bracket: bisect instead
        }
        const bool done = std::abs(next - l2) <= kRelativeTolerance * next;
        l2 = next;
        if (done || high - low <= kRelativeTolerance * high) {
            break;
        }
    }
    double delta = -l2 * (1 - beta2);
    for (std::size_t i = 0; i < m_strength.size(); ++i) {
        delta += m_strength[i] * std::log1p(l2 / m_level2[i]);
    }
    if (m_conduction > 0) {
        delta += m_conduction * std::log1p(l2 / m_conduction);
    }
    return delta;
}

}  // namespace vorn::physics
