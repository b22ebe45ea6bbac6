// The Lindhard-Sorensen correction from the Dirac phase shifts of a point or extended nucleus.
#include "physics/lindhard_sorensen.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "physics/constants.h"

namespace vorn::physics {
namespace {

// Partial waves summed exactly; beyond, the terms are Bloch's -eta^2 / (k (k^2 + eta^2)) to
// order 1/k^3, whose tail is taken as its integral.
constexpr int kPartialWaves = 400;

// Im ln Gamma(x + i y) for x > 0 (continuous in y, not reduced to the principal value): the
// recurrence up to x >= 10, then Stirling's series.
double argGamma(double x, double y)
{
    double shift = 0;
    while (x < 10) {
        shift += std::atan2(y, x);
        x += 1;
    }
    const std::complex<double> z(x, y);
    const std::complex<double> inv = 1.0 / z;
    const std::complex<double> inv2 = inv * inv;
    const std::complex<double> series =
        inv * (1.0 / 12 - inv2 * (1.0 / 360 - inv2 * (1.0 / 1260 - inv2 / 1680.0)));
    const std::complex<double> lnGamma = (z - 0.5) * std::log(z) - z + series;
    return lnGamma.imag() - shift;
}

// The phase shift delta_k of the Dirac partial wave of index k (k = +-1, +-2, ...) in the field
// of charge z alpha, eta = z alpha / beta; constant offsets common to all k are left out.
double phaseShift(int k, double zAlpha, double eta, double gamma)
{
    const double kd = k;
    const double r = std::sqrt(kd * kd - zAlpha * zAlpha);
    const double l = k > 0 ? kd : -kd - 1;
    // exp(2 i xi) = -(k - i eta/gamma) / (r + i eta)
    const std::complex<double> ratio =
        -std::complex<double>(kd, -eta / gamma) / std::complex<double>(r, eta);
    const double xi = std::arg(ratio) / 2;
    return xi - argGamma(r, eta) + std::numbers::pi / 2 * (l + 1 - r);
}

// The electron's reduced Compton wavelength hbar / (m c) in fm (CODATA 2018): the unit of length
// of the radial equations below, in which energies are in m c^2.
constexpr double kElectronComptonFm = 386.15926796;
constexpr double kNuclearRadiusPerCubeRootAFm = 1.2;
// The partial waves |k| <= p R + this many take the extended nucleus's phase shifts: beyond
// p R the shift from the size falls as (p R / |k|)^(2|k|).
constexpr int kSizedWavesBeyondPR = 6;
// Below this p R (momentum in m c, R in hbar / (m c)) the size is not felt: it moves the
// correction by less than 2e-3 for uranium, 1e-4 for argon.
constexpr double kSizeNegligiblePR = 1e-2;
// The waves are followed out to p r = this, where the phase of a free wave is read from G and F;
// the difference between the extended and the point nucleus's is then within 0.5 % of its value
// at p r = 400 (with half the steps' length as well), for argon and uranium at gamma 1.5-50.
constexpr double kOuterPR = 200;

struct RadialState {
    double g = 0;  // r times the large component
    double f = 0;  // r times the small component
};

// dG/dr = -k G / r + (E + 1 - V) F, dF/dr = k F / r - (E - 1 - V) G, with V(r) the electron's
// potential energy in the field of charge zAlpha (a sphere of radius R, or a point where R = 0).
struct DiracRadial {
    int k = 0;
    double energy = 1;
    double zAlpha = 0;
    double radius = 0;

    double potential(double r) const
    {
        if (r >= radius) return -zAlpha / r;
        return -zAlpha / (2 * radius) * (3 - r * r / (radius * radius));
    }
    RadialState derivative(double r, const RadialState& s) const
    {
        const double v = potential(r);
        return {-k * s.g / r + (energy + 1 - v) * s.f, k * s.f / r - (energy - 1 - v) * s.g};
    }
};

// The phase of the wave at p r = kOuterPR, integrated from near the origin by Runge-Kutta steps
// of a fixed fraction of r near the origin and of the local wavelength (about 30 a wavelength)
// further out.
double outerPhase(const DiracRadial& eq, double momentum)
{
    double r = 0;
    RadialState s;
    if (eq.radius > 0) {
        // Regular inside a finite potential: for k < 0, G ~ r^|k| and F higher by one power; for
        // k > 0 the other way round.
        r = 1e-4 * eq.radius;
        const double v0 = eq.potential(0);
        const int n = std::abs(eq.k);
        if (eq.k < 0) {
            s = {1, -(eq.energy - 1 - v0) / (2 * n + 1) * r};
        } else {
            s = {(eq.energy + 1 - v0) / (2 * n + 1) * r, 1};
        }
    } else {
        // G ~ r^gamma, F = G (gamma + k) / (z alpha) near a point charge; the next order is
        // smaller by about E r (1e-6 at E = 10).
        r = 1e-7;
        const double gamma = std::sqrt(eq.k * eq.k - eq.zAlpha * eq.zAlpha);
        s = {1, (gamma + eq.k) / eq.zAlpha};
    }
    const double rOuter = kOuterPR / momentum;
    while (r < rOuter) {
        const double local = eq.energy + std::abs(eq.potential(r)) + std::abs(eq.k) / r;
        const double h = std::min({0.02 * r, 0.2 / local, rOuter - r});
        const RadialState k1 = eq.derivative(r, s);
        const RadialState k2 = eq.derivative(r + h / 2, {s.g + h / 2 * k1.g, s.f + h / 2 * k1.f});
        const RadialState k3 = eq.derivative(r + h / 2, {s.g + h / 2 * k2.g, s.f + h / 2 * k2.f});
        const RadialState k4 = eq.derivative(r + h, {s.g + h * k3.g, s.f + h * k3.f});
        s.g += h / 6 * (k1.g + 2 * k2.g + 2 * k3.g + k4.g);
        s.f += h / 6 * (k1.f + 2 * k2.f + 2 * k3.f + k4.f);
        r += h;
        // Keep the numbers in range: only the ratio of G and F matters.
        const double scale = std::abs(s.g) + std::abs(s.f);
        s.g /= scale;
        s.f /= scale;
    }
    // A free wave: G = a sqrt(E + 1) sin(phi), F = a sqrt(E - 1) cos(phi).
    return std::atan2(s.g / std::sqrt(eq.energy + 1), s.f / std::sqrt(eq.energy - 1));
}

// How much the sphere of radius radius (in hbar / (m c)) moves the phase of partial wave k.
double sizeShift(int k, double zAlpha, double gamma, double momentum, double radius)
{
    const double extended = outerPhase({k, gamma, zAlpha, radius}, momentum);
    const double point = outerPhase({k, gamma, zAlpha, 0}, momentum);
    return std::remainder(extended - point, 2 * std::numbers::pi);
}

double sin2(double x)
{
    const double s = std::sin(x);
    return s * s;
}

}  // namespace

double nuclearRadiusFm(int massNumber)
{
    return kNuclearRadiusPerCubeRootAFm * std::cbrt(static_cast<double>(massNumber));
}

double lindhardSorensenDeltaL(double chargeNumber, double beta, double nuclearRadiusFm)
{
    const double zAlpha = chargeNumber * kFineStructure;
    const double eta = zAlpha / beta;
    const double gamma = 1 / std::sqrt(1 - beta * beta);
    const double eta2 = eta * eta;
    // The extended nucleus's shifts of the lowest waves, index k + sized.
    const double momentum = gamma * beta;
    const double radius = nuclearRadiusFm / kElectronComptonFm;
    int sized = 0;
    if (radius > 0 && momentum * radius > kSizeNegligiblePR) {
        sized = std::min(kPartialWaves,
                         static_cast<int>(std::ceil(momentum * radius)) + kSizedWavesBeyondPR);
    }
    std::vector<double> shifts(2 * sized + 1, 0.0);
    for (int k = -sized; k <= sized; ++k) {
        if (k != 0) shifts[k + sized] = sizeShift(k, zAlpha, gamma, momentum, radius);
    }
    const auto phase = [&](int k) {
        const double shift = std::abs(k) <= sized ? shifts[k + sized] : 0.0;
        return phaseShift(k, zAlpha, eta, gamma) + shift;
    };
    double sum = 0;
    double previousPositive = phase(1);  // delta_k, k = 1
    double negative = phase(-1);         // delta_-k, k = 1
    double positive = previousPositive;
    for (int k = 1; k <= kPartialWaves; ++k) {
        const double kd = k;
        const double nextNegative = phase(-k - 1);
        double term = kd * (kd + 1) / ((2 * kd + 1) * eta2) * sin2(negative - nextNegative) +
                      kd / ((4 * kd * kd - 1) * eta2) * sin2(positive - negative) - 1 / kd;
        if (k > 1) {
            term += kd * (kd - 1) / ((2 * kd - 1) * eta2) * sin2(positive - previousPositive);
        }
        sum += term;
        negative = nextNegative;
        previousPositive = positive;
        positive = phase(k + 1);
    }
    // Tail: -eta^2 sum_{k > N} 1/k^3 ~ -eta^2 / (2 (N + 1/2)^2).
    const double edge = kPartialWaves + 0.5;
    sum -= eta2 / (2 * edge * edge);
    return sum + beta * beta / 2;
}

}  // namespace vorn::physics
