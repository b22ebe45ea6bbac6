// Electronic stopping of ions: effective charge at low energy, Bethe with z at high energy.
#include "physics/ion_stopping.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

#include "physics/constants.h"
#include "physics/effective_charge.h"
#include "physics/lindhard_sorensen.h"
#include "physics/projectiles.h"
#include "text/number_text.h"

namespace vorn::physics {
namespace {

// The join, in the ion's reduced speed v / (v0 z^(2/3)) (v0 the Bohr speed; Bohr's measure of
// how far an ion is stripped): below the low end the effective charge times the proton's
// stopping, above the high end Bethe's formula with z; between, a weight rising as a smooth
// step in ln T.
// Helium: 4.0 to 5.62 (1.0 and 2.0 MeV/u): its fitted effective charge holds up to about 1 MeV/u
// and carries the z^3 effect as a bump, and from 2 MeV/u the perturbative terms of Bethe's
// formula describe it, as for protons.
// Heavier ions: 8 to 12, where Pierce and Blann's charge is within 5e-4 of bare. Below, their
// charge times the proton's stopping stays closer to measured stopping than Bethe's formula with
// the perturbative z^3 and z^4 terms, whose Bloch term at z alpha/beta near 1 outweighs the
// Barkas term (docs/physics-notes.md).
constexpr double kHeliumJoinLowReducedSpeed = 4.0;
constexpr double kHeliumJoinHighReducedSpeed = 5.62;
constexpr double kHeavyJoinLowReducedSpeed = 8.0;
constexpr double kHeavyJoinHighReducedSpeed = 12.0;

// The proton's kinetic energy at reduced speed reducedSpeed of an ion of charge z.
// The heaviest ions never reach a reduced speed of 8 (uranium: 6.7 at beta = 1); their join ends
// at beta = kJoinMaxBeta at the latest, where their charge is bare within 2e-3.
constexpr double kJoinMaxBeta = 0.9;
constexpr double kJoinMinWidth = 0.9;  // the low end at most this fraction of the high end

double protonEnergyAtReducedSpeed(double reducedSpeed, int z, double maxBeta)
{
    const double beta =
        std::min(reducedSpeed * kFineStructure * std::cbrt(static_cast<double>(z * z)), maxBeta);
    return kProtonRestEnergyMeV * (1 / std::sqrt(1 - beta * beta) - 1);
}

// The Lindhard-Sorensen correction is tabulated against ln(beta gamma) once per ion, from below
// 0.5 MeV/u (where the bare ions' share of it begins to count below the join) to beta gamma =
// 100 (92 GeV/u, beyond the tables' 10 GeV/u), and read linearly between points.
constexpr int kLsPoints = 240;
constexpr double kLsBottomBetaGamma = 0.03;
constexpr double kLsTopBetaGamma = 1e2;

// Heavier ions' effective charge: Pierce-Blann's up to the first, Hubert-Bimbot-Gauvin's from the
// second (MeV/u).
constexpr double kHubertFromMeVPerU = 0.5;
constexpr double kHubertFullMeVPerU = 2.5;

// Helium below the first energy (its kinetic energy, MeV; 0.125 MeV/u): the elements' helium fits
// by Bragg's rule; from the second (1 MeV/u, where the join to Bethe's formula begins), Ziegler's
// effective charge times the proton's stopping; a smooth step in ln T between. Chosen on every
// other published helium table (by name) and checked on the rest (docs/physics-notes.md).
constexpr double kHeliumFitToMeV = 0.5;
constexpr double kHeliumChargeFromMeV = 4.0;
// The fits' form holds from 1 keV; below, the cross section goes as the speed.
constexpr double kHeliumFitFromMeV = 1e-3;
// eV/(1e15 atoms/cm2) times N_A / (1 g/mol), in MeV cm2/g.
constexpr double kCrossSectionToMeVCm2PerG = 602.214076;

// The nucleus's size moves the correction slowly with the speed; it is computed at every
// kLsSizeEvery-th point (and the last) and its shift read linearly between.
constexpr int kLsSizeEvery = 4;

// The correction at kLsPoints values of ln(beta gamma) from firstLog by step, for an ion of
// charge z and mass number a. The extended nucleus costs some milliseconds a point, so each ion's
// table is made once in a process.
std::vector<double> lindhardSorensenTable(int z, int a, double firstLog, double step)
{
    static std::mutex mutex;
    static std::map<std::pair<int, int>, std::vector<double>> tables;
    const std::lock_guard<std::mutex> lock(mutex);
    const auto key = std::make_pair(z, a);
    if (const auto found = tables.find(key); found != tables.end()) {
        return found->second;
    }
    const auto betaAt = [&](int i) {
        const double bg = std::exp(firstLog + i * step);
        return bg / std::sqrt(1 + bg * bg);
    };
    const double radiusFm = nuclearRadiusFm(a);
    std::vector<double> values(kLsPoints);
    std::vector<double> sizeShift(kLsPoints);
    for (int i = 0; i < kLsPoints; ++i) {
        values[i] = lindhardSorensenDeltaL(z, betaAt(i));
        if (i % kLsSizeEvery == 0 || i == kLsPoints - 1) {
            sizeShift[i] = lindhardSorensenDeltaL(z, betaAt(i), radiusFm) - values[i];
        }
    }
    for (int i = 0; i < kLsPoints; ++i) {
        if (i % kLsSizeEvery != 0 && i != kLsPoints - 1) {
            const int before = i - i % kLsSizeEvery;
            const int after = std::min(before + kLsSizeEvery, kLsPoints - 1);
            const double f = static_cast<double>(i - before) / (after - before);
            sizeShift[i] = (1 - f) * sizeShift[before] + f * sizeShift[after];
        }
        values[i] += sizeShift[i];
    }
    return tables.emplace(key, values).first->second;
}

double smoothStep(double x)
{
    if (x <= 0) return 0;
    if (x >= 1) return 1;
    return x * x * (3 - 2 * x);
}

}  // namespace

double heliumZieglerCrossSection(const LowEnergyCoefficients& a, double tHeliumMeV)
{
    const double t = std::max(tHeliumMeV, kHeliumFitFromMeV);
    const double low = a[0] * std::pow(kKeVPerMeV * t, a[1]);
    const double high = a[2] / t * std::log(1 + a[3] / t + a[4] * t);
    const double s = low * high / (low + high);
    return tHeliumMeV < kHeliumFitFromMeV ? s * std::sqrt(tHeliumMeV / kHeliumFitFromMeV) : s;
}

IonElectronicStopping::IonElectronicStopping(const Material& material, const PhysicsModel& model)
    : m_material(material),
      m_model(model),
      m_protonModel{proton(), model.dataSet},
      m_proton(material, m_protonModel)
{
    if (m_model.projectile.chargeNumber < 2) {
        throw std::invalid_argument("the ion stopping is for charges of 2 and more");
    }
    double electrons = 0;
    double weighted = 0;
    for (const Constituent& c : m_material.constituents) {
        const double perGram = c.massFraction * c.z / c.atomicWeightGPerMol;
        electrons += perGram;
        weighted += perGram * c.z;
    }
    m_targetZ = electrons > 0 ? weighted / electrons : 1;
    const int z = model.projectile.chargeNumber;
    m_joinHighProtonMeV = protonEnergyAtReducedSpeed(
        z == 2 ? kHeliumJoinHighReducedSpeed : kHeavyJoinHighReducedSpeed, z, kJoinMaxBeta);
    m_joinLowProtonMeV = std::min(
        protonEnergyAtReducedSpeed(z == 2 ? kHeliumJoinLowReducedSpeed : kHeavyJoinLowReducedSpeed,
                                   z, kJoinMaxBeta),
        kJoinMinWidth * m_joinHighProtonMeV);
    if (z == 2) {
        const PhysicsData& facts = model.dataSet.facts();
        for (const Constituent& c : m_material.constituents) {
            m_heliumFit.push_back(
                {c.massFraction * kCrossSectionToMeVCm2PerG / c.atomicWeightGPerMol,
                 facts.heliumElementFits.at(c.z - 1)});
        }
        m_heliumFitEnergyPerMeV = parseProjectile("alpha").massU / m_model.projectile.massU;
    }
    if (z >= 3) {
        m_lsFirstLogBetaGamma = std::log(kLsBottomBetaGamma);
        m_lsStep = (std::log(kLsTopBetaGamma) - m_lsFirstLogBetaGamma) / (kLsPoints - 1);
        m_lsValues =
            lindhardSorensenTable(z, model.projectile.massNumber, m_lsFirstLogBetaGamma, m_lsStep);
    }
}

double IonElectronicStopping::protonEnergyMeV(double tMeV) const
{
    return tMeV * kProtonRestEnergyMeV / m_model.projectile.restEnergyMeV;
}

double IonElectronicStopping::heavyFraction(double tMeV) const
{
    const Projectile& ion = m_model.projectile;
    return pierceBlannChargeFraction(std::sqrt(kinematics(ion, tMeV).beta2), ion.chargeNumber);
}

double IonElectronicStopping::chargeFractionSquared(double tMeV) const
{
    const Projectile& ion = m_model.projectile;
    if (ion.chargeNumber == 2) {
        return 1;  // helium is bare where Bethe's formula holds (above 1 MeV/u)
    }
    const double q = heavyFraction(tMeV);
    return q * q;
}

double IonElectronicStopping::zDependentTerms(double tMeV) const
{
    // Stopping-number terms beyond the proton's: the Barkas term (q z - 1) L1, and in place of
    // the proton's Bloch term, helium's Bloch term at z alpha/beta or, for z >= 3, the
    // Lindhard-Sorensen correction (Bloch's and Mott's terms to all orders in z alpha, for the
    // nucleus as a charged sphere). A heavier ion that still carries electrons meets the target
    // electrons with its effective charge q z in the Barkas term; the Lindhard-Sorensen term takes
    // the bare z, as it is used only where q is 1 within 5e-4 (2e-3 for the heaviest ions).
    const int z = m_model.projectile.chargeNumber;
    const double tProton = protonEnergyMeV(tMeV);
    const double beta2 = kinematics(m_model.projectile, tMeV).beta2;
    const double charge = z * std::sqrt(chargeFractionSquared(tMeV));
    const double beyondBloch = z >= 3 ? lindhardSorensen(tMeV) : blochL2(beta2, charge);
    return (charge - 1) * m_proton.barkasL1(tProton) + beyondBloch - blochL2(beta2, 1.0);
}

double IonElectronicStopping::lindhardSorensen(double tMeV) const
{
    const double logBetaGamma = 0.5 * std::log(kinematics(m_model.projectile, tMeV).betaGamma2);
    const double x = std::clamp((logBetaGamma - m_lsFirstLogBetaGamma) / m_lsStep, 0.0,
                                static_cast<double>(kLsPoints - 1));
    const auto i = std::min(static_cast<std::size_t>(x), m_lsValues.size() - 2);
    const double f = x - static_cast<double>(i);
    return m_lsValues[i] * (1 - f) + m_lsValues[i + 1] * f;
}

double IonElectronicStopping::heliumFitMeVCm2PerG(double tMeV) const
{
    const double tHelium = tMeV * m_heliumFitEnergyPerMeV;
    double sum = 0;
    for (const HeliumFitPart& part : m_heliumFit) {
        sum += part.perGram * heliumZieglerCrossSection(part.coefficients, tHelium);
    }
    return sum;
}

double IonElectronicStopping::lowEnergyMeVCm2PerG(double tMeV) const
{
    const Projectile& ion = m_model.projectile;
    const double tProton = protonEnergyMeV(tMeV);
    if (ion.chargeNumber == 2) {
        const double tHelium = tMeV * m_heliumFitEnergyPerMeV;
        const double w = smoothStep(std::log(tHelium / kHeliumFitToMeV) /
                                    std::log(kHeliumChargeFromMeV / kHeliumFitToMeV));
        double stopping = 0;
        if (w < 1) {
            stopping += (1 - w) * heliumFitMeVCm2PerG(tMeV);
        }
        if (w > 0) {
            stopping += w * heliumEffectiveChargeSquared(keVPerU(ion, tMeV), m_targetZ) *
                        m_proton.stoppingMeVCm2PerG(tProton);
        }
        return stopping;
    }
    // Heavier ions: Hubert, Bimbot and Gauvin's effective charge from 2.5 MeV/u, where it was
    // fitted, Pierce and Blann's mean charge below 0.5 MeV/u, a smooth step in ln E between. The
    // former scales helium's stopping, not the proton's: with it comes helium's z^3 term, one
    // L1 per unit charge beyond the proton's. Its charge fraction never exceeds 1, so it can
    // lower the stopping as Bloch's term does but cannot hold what raises a bare ion's above
    // z^2 times helium's: the rest of its z^3 term, (z - 2) L1, and the Lindhard-Sorensen
    // correction beyond Bloch's term (Mott's and the higher orders, large for the heaviest ions
    // at high speed). Both are added for the ions that carry no electron, a fraction that is 0
    // where the ion carries several (and the fit's measured ratios hold every z effect) and 1
    // where it is stripped, as Bethe's formula above the join has them (docs/physics-notes.md).
    const double z = ion.chargeNumber;
    const double sp = m_proton.stoppingMeVCm2PerG(tProton);
    const double eMeVPerU = tMeV / ion.massNumber;
    const double w = smoothStep(std::log(eMeVPerU / kHubertFromMeVPerU) /
                                std::log(kHubertFullMeVPerU / kHubertFromMeVPerU));
    double stopping = 0;
    if (w < 1) {
        const double q = heavyFraction(tMeV);
        stopping += (1 - w) * q * q * sp;
    }
    if (w > 0) {
        const double gamma = hubertChargeFraction(eMeVPerU, ion.chargeNumber, m_targetZ);
        const double beta2 = kinematics(ion, tMeV).beta2;
        const double bare = bareIonFraction(heavyFraction(tMeV), ion.chargeNumber);
        const double bareTerms =
            (z - 2) * m_proton.barkasL1(tProton) + lindhardSorensen(tMeV) - blochL2(beta2, z);
        const double helium =
            sp + kBetheKMeVCm2PerMol * m_material.zOverAMolPerG / beta2 *
                     (m_proton.barkasL1(tProton) + (bare > 0 ? bare * bareTerms : 0));
        stopping += w * gamma * gamma * helium;
    }
    return z * z * stopping;
}

double IonElectronicStopping::highEnergyMeVCm2PerG(double tMeV) const
{
    // Where the proton's stopping is Bethe's (from 2.5 MeV), z^2 S_p + z^2 K (Z/A)/beta^2 terms
    // is Bethe's formula with charge z exactly: L0 and the shell and density corrections depend
    // on the speed alone.
    const int z = m_model.projectile.chargeNumber;
    const double beta2 = kinematics(m_model.projectile, tMeV).beta2;
    const double perUnitCharge =
        m_proton.stoppingMeVCm2PerG(protonEnergyMeV(tMeV)) +
        kBetheKMeVCm2PerMol * m_material.zOverAMolPerG / beta2 * zDependentTerms(tMeV);
    return chargeFractionSquared(tMeV) * (z * z) * perUnitCharge;
}

double IonElectronicStopping::stoppingMeVCm2PerG(double tMeV) const
{
    const double tProton = protonEnergyMeV(tMeV);
    if (tProton <= m_joinLowProtonMeV) {
        return lowEnergyMeVCm2PerG(tMeV);
    }
    if (tProton >= m_joinHighProtonMeV) {
        return highEnergyMeVCm2PerG(tMeV);
    }
    const double w = smoothStep(std::log(tProton / m_joinLowProtonMeV) /
                                std::log(m_joinHighProtonMeV / m_joinLowProtonMeV));
    return (1 - w) * lowEnergyMeVCm2PerG(tMeV) + w * highEnergyMeVCm2PerG(tMeV);
}

double IonElectronicStopping::joinLowMeVPerU() const
{
    return m_joinLowProtonMeV / kProtonRestEnergyMeV * m_model.projectile.restEnergyMeV /
           m_model.projectile.massNumber;
}

double IonElectronicStopping::joinHighMeVPerU() const
{
    return m_joinHighProtonMeV / kProtonRestEnergyMeV * m_model.projectile.restEnergyMeV /
           m_model.projectile.massNumber;
}

std::string IonElectronicStopping::methodText() const
{
    const bool helium = m_model.projectile.chargeNumber == 2;
    std::string low;
    if (helium) {
        low = "below " +
              significantText(
                  kHeliumFitToMeV / m_heliumFitEnergyPerMeV / m_model.projectile.massNumber, 3) +
              " MeV/u: the elements' helium fits (Ziegler 1977, ICRU 49) by Bragg's rule; at " +
              significantText(joinLowMeVPerU(), 3) +
              " MeV/u: Ziegler's helium effective charge (ZBL 1985) squared times the proton's "
              "at the same speed";
    } else {
        low = "below " + significantText(joinLowMeVPerU(), 3) +
              " MeV/u: effective charge squared (Pierce-Blann below " +
              significantText(kHubertFromMeVPerU, 3) + " MeV/u, Hubert-Bimbot-Gauvin from " +
              significantText(kHubertFullMeVPerU, 3) +
              " MeV/u with helium's z^3 term; for the bare ions also the rest of their z^3 term "
              "and Lindhard-Sorensen beyond Bloch) times the proton's at the same speed";
    }
    return "electronic stopping " + low + "; above " + significantText(joinHighMeVPerU(), 3) +
           " MeV/u: Bethe with z (" +
           (helium ? "Barkas z L1, Bloch"
                   : "Barkas q z L1, Lindhard-Sorensen with the nucleus a uniform sphere of "
                     "1.2 A^(1/3) fm, Pierce-Blann charge fraction q") +
           "), shell and density corrections as for protons; smooth steps between";
}

}  // namespace vorn::physics
