// Nuclear stopping after ICRU Report 49: classical scattering in the universal screened
// potential, tabulated as reduced stopping s_n against reduced energy eps.
#include "physics/nuclear_stopping.h"

#include <algorithm>
#include <cmath>

#include "physics/constants.h"

namespace vorn::physics {
namespace {

// The universal potential's reduced energy and stopping (Ziegler, Biersack and Littmark 1985):
// eps = kReducedEnergyPerKeV M2 T / (Z1 Z2 (M1 + M2) (Z1^0.23 + Z2^0.23)) with T in keV and masses
// in u, and S_n = kNuclearCrossSectionEv Z1 Z2 M1 s_n(eps) / ((M1 + M2)(Z1^0.23 + Z2^0.23)) in
// eV/(1e15 atoms/cm2). For hydrogen ions the screening sum Z1^0.23 + Z2^0.23 is taken as
// Z2^(1/3), as in every bundled table; heavier ions take the universal screening sum.
constexpr double kReducedEnergyPerKeV = 32.536;
constexpr double kScreeningPower = 0.23;
constexpr double kNuclearCrossSectionEv = 8.462;

double reducedStopping(const PointTable& table, double eps)
{
    // Beyond the table s_n eps tends to a constant (the table's tail is 1/eps to 0.1 %), so it
    // is continued as 1/eps.
    if (eps >= table.back().x) {
        return table.back().y * table.back().x / eps;
    }
    const auto [lo, hi] = enclosingPoints(table, eps);
    // Between points, s_n follows a power of eps far better than a straight line, which
    // overshoots by up to 6 % on this grid. Only the first interval, down to the eps = 0 end
    // point, is linear.
    if (lo.x > 0) {
        return lo.y * std::pow(hi.y / lo.y, std::log(eps / lo.x) / std::log(hi.x / lo.x));
    }
    return lo.y + (hi.y - lo.y) * (eps - lo.x) / (hi.x - lo.x);
}

}  // namespace

NuclearStopping::NuclearStopping(const Material& material, const PhysicsModel& model)
    : m_material(material), m_model(model), m_data(m_model.dataSet.facts())
{
}

double NuclearStopping::atomCrossSection(int z, double targetMassU, double tMeV) const
{
    // The projectile's charge Z1 and mass M1 (u) against the atom's z and targetMassU;
    // (M1 + M2) times the screening sum, reduced energy with T in keV.
    const int z1 = m_model.projectile.chargeNumber;
    const double m1 = m_model.projectile.massU;
    const double screening = (m1 + targetMassU) * (z1 == 1 ? std::cbrt(static_cast<double>(z))
                                                           : std::pow(z1, kScreeningPower) +
                                                                 std::pow(z, kScreeningPower));
    const double eps =
        kReducedEnergyPerKeV * targetMassU * tMeV * kKeVPerMeV / ((z1 * z) * screening);
    return kNuclearCrossSectionEv * (z1 * z) * m1 * reducedStopping(m_data.nuclearReduced, eps) /
           screening;
}

NuclearStopping::Values NuclearStopping::evaluate(double tMeV) const
{
    // The energy given to the recoil is gamma_m T (1 - cos Theta)/2 in the centre-of-mass angle
    // Theta, so S_n,atom = gamma_m T sigma_tr,CM / 2. For the mostly small angles that matter,
    // theta_lab = Theta / (1 + M1/M2), which divides the transport cross section by
    // (1 + M1/M2)^2 (a quarter for a proton on hydrogen).
    const double m1 = m_model.projectile.massU;
    const double tEv = tMeV * kEvPerMeV;
    Values values;
    for (const Constituent& c : m_material.constituents) {
        const double m2 = c.atomicWeightGPerMol;
        const double atom = atomCrossSection(c.z, m2, tMeV);  // eV/(1e15 atoms/cm2)
        values.stoppingMeVCm2PerG += c.massFraction * atom * kCrossSectionToMassStopping / m2;
        const double gammaM = 4 * m1 * m2 / ((m1 + m2) * (m1 + m2));
        const double sigmaCmCm2 = 2 * atom * kCm2PerFitCrossSectionUnit / (gammaM * tEv);
        const double sigmaLabCm2 = sigmaCmCm2 / ((1 + m1 / m2) * (1 + m1 / m2));
        values.transportCm2PerG += c.massFraction * kAvogadroPerMol / m2 * sigmaLabCm2;
    }
    return values;
}

}  // namespace vorn::physics
