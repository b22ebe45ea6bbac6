// Effective charges of helium (Ziegler) and heavier ions (Pierce-Blann, Hubert-Bimbot-Gauvin).
#include "physics/effective_charge.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "physics/constants.h"

namespace vorn::physics {
namespace {

// 1 - exp(-x) with x a polynomial in ln(E / (keV/u)): ZBL 1985's coefficients for helium.
constexpr std::array<double, 6> kHeliumPolynomial = {0.2865,  0.1266,   -0.001429,
                                                     0.02402, -0.01135, 0.001475};
// Its factor (1 + (a + b Z2) exp(-(c - ln E)^2))^2, a few per cent near 2 MeV/u: the z^3
// (Barkas) part of the measured ratios.
constexpr double kHeliumBumpBase = 0.007;
constexpr double kHeliumBumpPerZ = 0.00005;
constexpr double kHeliumBumpCentre = 7.6;
// Below 1 keV/u the fit is held at its value there.
constexpr double kHeliumFitFromKeVPerU = 1.0;
constexpr double kHeliumMaxExponent = 50.0;
constexpr double kHeliumChargeSquared = 4.0;

constexpr double kPierceBlannScale = 0.95;

// Hubert, Bimbot and Gauvin: x1 = D + B exp(-C z) with D = d0 + d1 exp(-d2 Z2); x2, x3, x4 each
// a + b ln Z2.
constexpr double kHubertD0 = 1.164;
constexpr double kHubertD1 = 0.2319;
constexpr double kHubertD2 = 0.004302;
constexpr double kHubertB = 1.658;
constexpr double kHubertC = 0.05170;
constexpr double kHubertX2 = 8.144, kHubertX2PerLnZ = 0.09876;
constexpr double kHubertX3 = 0.3140, kHubertX3PerLnZ = 0.01072;
constexpr double kHubertX4 = 0.5218, kHubertX4PerLnZ = 0.02521;

}  // namespace

double heliumEffectiveChargeSquared(double tKeVPerU, double targetZ)
{
    const double lnE = std::log(std::max(tKeVPerU, kHeliumFitFromKeVPerU));
    double x = 0;
    double power = 1;
    for (double c : kHeliumPolynomial) {
        x += c * power;
        power *= lnE;
    }
    const double stripped = 1 - std::exp(-std::min(x, kHeliumMaxExponent));
    const double d = kHeliumBumpCentre - lnE;
    const double bump = 1 + (kHeliumBumpBase + kHeliumBumpPerZ * targetZ) * std::exp(-d * d);
    return kHeliumChargeSquared * stripped * bump * bump;
}

double pierceBlannChargeFraction(double beta, int chargeNumber)
{
    // v / v0 = beta / alpha.
    const double z = chargeNumber;
    const double reducedSpeed = beta / (kFineStructure * std::cbrt(z * z));
    const double q = 1 - std::exp(-kPierceBlannScale * reducedSpeed);
    return std::max(q, 1 / z);
}

double hubertChargeFraction(double tMeVPerU, int chargeNumber, double targetZ)
{
    const double z = chargeNumber;
    const double lnZ2 = std::log(std::max(targetZ, 1.0));
    const double x1 =
        kHubertD0 + kHubertD1 * std::exp(-kHubertD2 * targetZ) + kHubertB * std::exp(-kHubertC * z);
    const double x2 = kHubertX2 + kHubertX2PerLnZ * lnZ2;
    const double x3 = kHubertX3 + kHubertX3PerLnZ * lnZ2;
    const double x4 = kHubertX4 + kHubertX4PerLnZ * lnZ2;
    const double gamma = 1 - x1 * std::exp(-x2 * std::pow(tMeVPerU, x3) * std::pow(z, -x4));
    return std::clamp(gamma, 1 / z, 1.0);
}

double bareIonFraction(double meanChargeFraction, int chargeNumber)
{
    const double carried = chargeNumber * (1 - std::min(meanChargeFraction, 1.0));
    return std::exp(-carried);
}

}  // namespace vorn::physics
