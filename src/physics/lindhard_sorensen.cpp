// The Lindhard-Sorensen correction from the Dirac phase shifts of a point Coulomb field.
#include "physics/lindhard_sorensen.h"

#include <cmath>
#include <complex>
#include <numbers>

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

double sin2(double x)
{
    const double s = std::sin(x);
    return s * s;
}

}  // namespace

double lindhardSorensenDeltaL(double chargeNumber, double beta)
{
    const double zAlpha = chargeNumber * kFineStructure;
    const double eta = zAlpha / beta;
    const double gamma = 1 / std::sqrt(1 - beta * beta);
    const double eta2 = eta * eta;
    double sum = 0;
    double previousPositive = phaseShift(1, zAlpha, eta, gamma);  // delta_k, k = 1
    double negative = phaseShift(-1, zAlpha, eta, gamma);         // delta_-k, k = 1
    double positive = previousPositive;
    for (int k = 1; k <= kPartialWaves; ++k) {
        const double kd = k;
        const double nextNegative = phaseShift(-k - 1, zAlpha, eta, gamma);
        double term = kd * (kd + 1) / ((2 * kd + 1) * eta2) * sin2(negative - nextNegative) +
                      kd / ((4 * kd * kd - 1) * eta2) * sin2(positive - negative) - 1 / kd;
        if (k > 1) {
            term += kd * (kd - 1) / ((2 * kd - 1) * eta2) * sin2(positive - previousPositive);
        }
        sum += term;
        negative = nextNegative;
        previousPositive = positive;
        positive = phaseShift(k + 1, zAlpha, eta, gamma);
    }
    // Tail: -eta^2 sum_{k > N} 1/k^3 ~ -eta^2 / (2 (N + 1/2)^2).
    const double edge = kPartialWaves + 0.5;
    sum -= eta2 / (2 * edge * edge);
    return sum + beta * beta / 2;
}

}  // namespace vorn::physics
