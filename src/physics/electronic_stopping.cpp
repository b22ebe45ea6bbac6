// Electronic stopping after ICRU Report 49: Andersen-Ziegler fits at low energy, the Bethe
// formula with corrections at high energy, a smooth join in between.
#include "physics/electronic_stopping.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <string>

#include "physics/constants.h"

namespace vorn::physics {
namespace {

// The join of fit and Bethe formula: a cubic Hermite curve in (ln T, ln S) that meets both in
// value and slope, over a factor kJoinHalfWidth either side of the energy where the two meet:
// the first energy of kJoinSearchFromMeV to kJoinSearchToMeV at which they come within
// kJoinMeetTolerance of each other or the fit falls through the Bethe value. The molecular fits
// leave their range by 0.3 MeV, heavy elements' hold to about 1 MeV, so the join follows the
// material (docs/physics-notes.md has the joins measured). These energies are a proton's: the
// join lies at a speed, which a projectile of another mass reaches at its own energy of the
// same speed.
constexpr double kJoinSearchFromMeV = 0.2;
constexpr double kJoinSearchToMeV = 2.0;
constexpr double kJoinSearchStep = 1.02;
constexpr double kJoinMeetTolerance = 0.01;
constexpr double kJoinHalfWidth = 2.0;
// The join hands over to the Bethe formula by kBetheFromMeV at the latest: where fit and Bethe
// never meet (the heavy materials) a window around their closest approach would reach 5 MeV, and
// the cubic across it overshoots by 3-4 % at 1.5-2 MeV.
constexpr double kBetheFromMeV = 2.5;
constexpr double kJoinMinimumRatio = 1.5;

// The Andersen-Ziegler form switches from A1 sqrt(T) to the two-term form at 10 keV/u. Where
// the two branches disagree there (carbon: 14 %), the curve is bridged by a cubic in
// (ln T, ln S) over a factor kFitBridgeFactor on either side of the switch instead of jumping.
constexpr double kFitSwitchKeVPerU = 10.0;
constexpr double kFitBridgeFactor = 4.0;
constexpr double kFitBranchTolerance = 0.01;

constexpr double kSlopeStep = 1e-3;

double twoTermBranch(const LowEnergyCoefficients& a, double t)
{
    const double low = a[1] * std::pow(t, 0.45);
    const double high = a[2] / t * std::log(1 + a[3] / t + a[4] * t);
    return low * high / (low + high);
}

double hermite(double x, double x1, double y1, double d1, double x2, double y2, double d2)
{
    const double h = x2 - x1;
    const double t = (x - x1) / h;
    const double t2 = t * t;
    const double t3 = t2 * t;
    return (2 * t3 - 3 * t2 + 1) * y1 + (t3 - 2 * t2 + t) * h * d1 + (-2 * t3 + 3 * t2) * y2 +
           (t3 - t2) * h * d2;
}

template <typename F>
double logSlope(F f, double t)
{
    const double up = t * (1 + kSlopeStep);
    const double down = t * (1 - kSlopeStep);
    return (std::log(f(up)) - std::log(f(down))) / (std::log(up) - std::log(down));
}

// The Barkas term L1 of ICRU 49: the Ashley-Ritchie-Brandt function F(b / x^0.5) / (Z^0.5 x^1.5)
// with x = u^2 / Z, scaled by kBarkasScale; for silver and for Z >= 64, ICRU 49's fits
// coefficient * (beta^2)^power to measured Barkas terms instead.
constexpr double kBarkasScale = 1.29;
constexpr int kSilverZ = 47;
constexpr double kSilverBarkasCoefficient = 0.006812;
constexpr double kSilverBarkasPower = -0.45;
constexpr int kHeavyBarkasFromZ = 64;
constexpr double kHeavyBarkasCoefficient = 0.002833;
constexpr double kHeavyBarkasPower = -0.6;

// Ashley-Ritchie-Brandt screening parameter b by Z (ICRU 49's working values).
double barkasScreening(int z)
{
    if (z == 1) return 1.8;
    if (z == 2) return 0.6;
    if (z <= 10) return 1.8;
    if (z <= 17) return 1.4;
    if (z == 18) return 1.8;
    if (z <= 25) return 1.4;
    if (z <= 50) return 1.35;
    return 1.3;
}

double barkasFunction(const PointTable& table, double w)
{
    if (w <= table.front().x) {
        return table.front().y;
    }
    if (w >= table.back().x) {
        return table.back().y * table.back().x / w;
    }
    const auto [lo, hi] = enclosingPoints(table, w);
    return lo.y + (hi.y - lo.y) * (w - lo.x) / (hi.x - lo.x);
}

}  // namespace

double andersenZieglerCrossSection(const LowEnergyCoefficients& a, double tKeVPerU)
{
    const double split = kFitSwitchKeVPerU;
    const double lowAtSplit = a[0] * std::sqrt(split);
    const double highAtSplit = twoTermBranch(a, split);
    const bool continuous = std::abs(lowAtSplit / highAtSplit - 1) <= kFitBranchTolerance;
    const double bridgeLow = continuous ? split : split / kFitBridgeFactor;
    const double bridgeHigh = continuous ? split : split * kFitBridgeFactor;
    if (tKeVPerU < bridgeLow) {
        return a[0] * std::sqrt(tKeVPerU);
    }
    if (tKeVPerU >= bridgeHigh) {
        return twoTermBranch(a, tKeVPerU);
    }
    const auto branch = [&a](double t) { return twoTermBranch(a, t); };
    const double x1 = std::log(bridgeLow);
    const double x2 = std::log(bridgeHigh);
    return std::exp(hermite(std::log(tKeVPerU), x1, std::log(a[0] * std::sqrt(bridgeLow)), 0.5, x2,
                            std::log(branch(bridgeHigh)), logSlope(branch, bridgeHigh)));
}

double blochL2(double beta2, double chargeNumber)
{
    // Bloch's correction (F. Bloch, Ann. Phys. 16 (1933) 285):
    // L2 = -y^2 sum 1/(n (n^2 + y^2)), y = z alpha/beta: 64 terms exactly, the tail as its
    // integral from 64.5 (error below 1e-8 of the sum).
    constexpr int kTerms = 64;
    const double zAlpha = chargeNumber * kFineStructure;
    const double y2 = zAlpha * zAlpha / beta2;
    double sum = 0;
    for (int n = 1; n <= kTerms; ++n) {
        const double nd = n;
        sum += 1.0 / (nd * (nd * nd + y2));
    }
    const double edge = kTerms + 0.5;
    sum += std::log1p(y2 / (edge * edge)) / (2 * y2);
    return -y2 * sum;
}

double densityEffectDelta(const DensityEffectParameters& p, double betaGamma)
{
    const double x = std::log10(betaGamma);
    if (x >= p.x1) {
        return 2 * std::numbers::ln10 * x - p.cbar;
    }
    if (x >= p.x0) {
        return 2 * std::numbers::ln10 * x - p.cbar + p.a * std::pow(p.x1 - x, p.m);
    }
    return p.delta0 * std::pow(10.0, 2 * (x - p.x0));
}

ElectronicStopping::ElectronicStopping(const Material& material, const PhysicsModel& model)
    : m_material(material),
      m_model(model),
      m_data(m_model.dataSet.facts()),
      m_shells(m_model.dataSet.shells())
{
    if (m_model.projectile.chargeNumber != 1) {
        return;  // no low-energy fits, no join: see requireLowEnergyFits
    }
    // The fits describe measurements below about 1 MeV, the Bethe formula holds above a few
    // MeV; they are joined where they meet: the first energy of the search range at which the
    // fit falls from above the Bethe value to it, or, where that does not happen there, the
    // energy at which the two come closest.
    const double perProtonMeV = m_model.projectile.massU / kProtonMassU;  // 1 for the proton
    double meetMeV = kJoinSearchFromMeV * perProtonMeV;
    double closest = std::numeric_limits<double>::infinity();
    double previousGap = 0;
    for (double tProton = kJoinSearchFromMeV; tProton <= kJoinSearchToMeV;
         tProton *= kJoinSearchStep) {
        const double t = tProton * perProtonMeV;
        const double gap = std::log(lowEnergyMeVCm2PerG(t) / betheMeVCm2PerG(t));
        if ((previousGap > 0 && gap <= 0) || std::abs(gap) <= kJoinMeetTolerance) {
            meetMeV = t;
            break;
        }
        if (std::abs(gap) < closest) {
            closest = std::abs(gap);
            meetMeV = t;
        }
        previousGap = gap;
    }
    m_joinHighMeV = std::min(meetMeV * kJoinHalfWidth, kBetheFromMeV * perProtonMeV);
    // A join at least a factor 1.5 wide, so that the cubic does not steepen into a step.
    m_joinLowMeV = std::min(meetMeV / kJoinHalfWidth, m_joinHighMeV / kJoinMinimumRatio);
    if (m_material.joinFromMeV > 0) {
        // The material's rule fixes the join (liquid water, material.cpp).
        m_joinLowMeV = m_material.joinFromMeV * perProtonMeV;
        m_joinHighMeV = m_material.joinToMeV * perProtonMeV;
    }
    const auto low = [this](double t) { return lowEnergyMeVCm2PerG(t); };
    const auto high = [this](double t) { return betheMeVCm2PerG(t); };
    m_lowLogS = std::log(low(m_joinLowMeV));
    m_lowSlope = logSlope(low, m_joinLowMeV);
    m_highLogS = std::log(high(m_joinHighMeV));
    m_highSlope = logSlope(high, m_joinHighMeV);
}

void ElectronicStopping::requireLowEnergyFits() const
{
    // Below a few MeV per u an ion carries fewer than its z electrons' worth of charge; that
    // needs an effective-charge model, which is not built.
    if (m_model.projectile.chargeNumber != 1) {
        throw std::invalid_argument("the low-energy stopping of a " + m_model.projectile.name +
                                    " (charge " + std::to_string(m_model.projectile.chargeNumber) +
                                    ") is not built: only hydrogen ions' fits are known");
    }
}

double ElectronicStopping::stoppingMeVCm2PerG(double tMeV) const
{
    requireLowEnergyFits();
    if (tMeV <= m_joinLowMeV) {
        return lowEnergyMeVCm2PerG(tMeV);
    }
    if (tMeV >= m_joinHighMeV) {
        return betheMeVCm2PerG(tMeV);
    }
    return std::exp(hermite(std::log(tMeV), std::log(m_joinLowMeV), m_lowLogS, m_lowSlope,
                            std::log(m_joinHighMeV), m_highLogS, m_highSlope));
}

double ElectronicStopping::lowEnergyPartMeVCm2PerG(const LowEnergyPart& part, double tMeV) const
{
    // The fits give a hydrogen ion's stopping as a function of its speed, as energy per u
    // (H.H. Andersen and J.F. Ziegler, Hydrogen stopping powers and ranges in all elements,
    // 1977): the projectile's own mass sets the speed of its kinetic energy.
    const double tKeVPerU = keVPerU(m_model.projectile, tMeV);
    return andersenZieglerCrossSection(part.coefficients, tKeVPerU) * kCrossSectionToMassStopping /
           part.weightGPerMol;
}

double ElectronicStopping::lowEnergyMeVCm2PerG(double tMeV) const
{
    requireLowEnergyFits();
    double sum = 0;
    for (const LowEnergyPart& part : m_material.lowEnergyParts) {
        sum += part.massFraction * lowEnergyPartMeVCm2PerG(part, tMeV);
    }
    return sum;
}

double ElectronicStopping::shellCorrectionOverZ(double tMeV) const
{
    // ICRU 49's shell-by-shell construction at every energy; ICRU 37's formula of Barkas and
    // Berger at high energy was measured and is no better anywhere. C depends on the speed only.
    const Kinematics k = kinematics(m_model.projectile, tMeV);
    const double u2 = k.beta2 / (kFineStructure * kFineStructure);
    double sum = 0;
    for (const Constituent& c : m_material.constituents) {
        sum += c.massFraction / c.atomicWeightGPerMol * m_shells.atomCorrection(c.z, u2);
    }
    return sum / m_material.zOverAMolPerG;
}

double ElectronicStopping::barkasL1(double tMeV) const
{
    // L1 per unit projectile charge, a function of the speed; the stopping number takes z L1.
    const Kinematics k = kinematics(m_model.projectile, tMeV);
    const double u2 = k.beta2 / (kFineStructure * kFineStructure);
    double sum = 0;
    for (const Constituent& c : m_material.constituents) {
        double l1 = 0;
        if (c.z == kSilverZ) {
            l1 = kSilverBarkasCoefficient * std::pow(k.beta2, kSilverBarkasPower);
        } else if (c.z >= kHeavyBarkasFromZ) {
            l1 = kHeavyBarkasCoefficient * std::pow(k.beta2, kHeavyBarkasPower);
        } else {
            const double x = u2 / c.z;
            const double w = barkasScreening(c.z) / std::sqrt(x);
            l1 = kBarkasScale * barkasFunction(m_data.barkasFunction, w) /
                 (std::sqrt(c.z) * x * std::sqrt(x));
        }
        sum += c.massFraction * c.z / c.atomicWeightGPerMol * l1;
    }
    return sum / m_material.zOverAMolPerG;
}

double ElectronicStopping::betheMeVCm2PerG(double tMeV) const
{
    // Bethe's formula with the corrections of ICRU Report 49 (1993):
    // S/rho = K z^2 (Z/A) / beta^2 [L0 + z L1 + L2(z alpha/beta)],
    // L0 = ln(2 m c^2 beta^2 gamma^2 / I) - beta^2 - C/Z - delta/2, the speed from the
    // projectile's own mass.
    const Projectile& projectile = m_model.projectile;
    const int z = projectile.chargeNumber;
    const Kinematics k = kinematics(projectile, tMeV);
    const double iMeV = m_material.facts.meanExcitationEv / kEvPerMeV;
    const double delta = m_material.densityOscillators.empty()
                             ? densityEffectDelta(m_material.densityEffect, std::sqrt(k.betaGamma2))
                             : m_material.densityOscillators.delta(k.beta2);
    // ICRU 49's form of the logarithm, ln(2 m c^2 beta^2 gamma^2 / I): for protons it differs
    // from the one with the largest energy transfer (maxEnergyTransferMeV) by at most 0.05 %
    // (at 10 GeV), for heavier projectiles by less.
    const double l0 = std::log(2 * kElectronRestEnergyMeV * k.betaGamma2 / iMeV) - k.beta2 -
                      shellCorrectionOverZ(tMeV) - delta / 2;
    const double l = l0 + z * barkasL1(tMeV) + blochL2(k.beta2, z);
    return kBetheKMeVCm2PerMol * (z * z) * m_material.zOverAMolPerG / k.beta2 * l;
}

}  // namespace vorn::physics
