// Effective charges of helium (Ziegler's fit) and of heavier ions (Pierce and Blann).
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

}  // namespace vorn::physics
