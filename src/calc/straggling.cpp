// Bohr's straggling rate and its integral over a table's stopping powers.
#include "calc/straggling.h"

#include "calc/interpolation.h"
#include "physics/constants.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vorn {

namespace {

// Four-point Gauss-Legendre nodes and weights on [-1, 1]. Between two rows S is a power law of
// the energy, so in the logarithm of the energy the integrand E rate / S^3 is an exponential
// times the slowly varying relativistic factor: four points leave an error far below 1e-9.
constexpr std::array<double, 4> kNodes{-0.8611363115940526, -0.3399810435848563, 0.3399810435848563,
                                       0.8611363115940526};
constexpr std::array<double, 4> kWeights{0.3478548451374538, 0.6521451548625461, 0.6521451548625461,
                                         0.3478548451374538};

}  // namespace

double bohrStragglingRate(double energyMeV, double zOverAMolPerG, const StragglingModel& model)
{
    const int z = model.projectile.chargeNumber;
    const double rate =
        physics::kBetheKMeVCm2PerMol * (z * z) * physics::kElectronRestEnergyMeV * zOverAMolPerG;
    if (!model.relativistic) {
        return rate;
    }
    const double betaSquared = physics::kinematics(model.projectile, energyMeV).beta2;
    return rate * (1 - betaSquared / 2) / (1 - betaSquared);
}

StragglingTable::StragglingTable(const MaterialTable& table, double zOverAMolPerG,
                                 StragglingModel model)
    : m_table(&table),
      m_zOverA(zOverAMolPerG),
      m_model(model),
      m_nucleons(table.projectile().energyPerNucleon() ? table.projectile().massNumber : 1)
{
    for (int row = 1; row <= kTableRows; ++row) {
        m_energy[static_cast<std::size_t>(row - 1)] = table.energy(row);
    }
    m_cumulative[0] = 0;
    for (std::size_t i = 1; i < kTableRows; ++i) {
        m_cumulative[i] = m_cumulative[i - 1] + intervalIntegral(m_energy[i - 1], m_energy[i]);
    }
}

double StragglingTable::stoppingPower(double energyMeV) const
{
    return interpolateStopping(*m_table, energyMeV)[2];
}

double StragglingTable::intervalIntegral(double lowMeV, double highMeV) const
{
    if (!(highMeV > lowMeV)) {
        return 0;
    }
    const double logLow = std::log(lowMeV);
    const double halfWidth = (std::log(highMeV) - logLow) / 2;
    double sum = 0;
    for (std::size_t k = 0; k < kNodes.size(); ++k) {
        const double energy = std::exp(logLow + halfWidth * (1 + kNodes[k]));
        const double s = stoppingPower(energy);
        // The rate takes the whole kinetic energy; so does dE, A times the table's step.
        const double total = energy * m_nucleons;
        sum += kWeights[k] * total * bohrStragglingRate(total, m_zOverA, m_model) / (s * s * s);
    }
    return sum * halfWidth;
}

double StragglingTable::rangeVariance(double energyMeV) const
{
    const double energy = std::clamp(energyMeV, m_energy.front(), m_energy.back());
    // The row at or above the energy; the integral runs from the row below it.
    const auto upper = static_cast<std::size_t>(
        std::lower_bound(m_energy.begin(), m_energy.end(), energy) - m_energy.begin());
    if (upper == 0) {
        return 0;
    }
    return m_cumulative[upper - 1] + intervalIntegral(m_energy[upper - 1], energy);
}

double energySpreadAfterLayer(const StragglingTable& material, double energyInMeV,
                              double energyOutMeV, double spreadInMeV)
{
    const double sIn = material.stoppingPower(energyInMeV);
    const double sOut = material.stoppingPower(energyOutMeV);
    const double added = material.rangeVariance(energyInMeV) - material.rangeVariance(energyOutMeV);
    const double carried = spreadInMeV / sIn;
    return sOut * std::sqrt(carried * carried + std::max(added, 0.0));
}

std::vector<double> energySpreadsAfterLayers(const std::vector<LayerPassage>& passages,
                                             const std::vector<const StragglingTable*>& materials,
                                             double spreadInMeV)
{
    std::vector<double> spreads(passages.size(), std::numeric_limits<double>::quiet_NaN());
    double spread = spreadInMeV;
    for (std::size_t i = 0; i < passages.size(); ++i) {
        const LayerPassage& passage = passages[i];
        if (!passage.reached || passage.stopped) {
            break;
        }
        spread = energySpreadAfterLayer(*materials[i], passage.energyInMeV, passage.energyOutMeV,
                                        spread);
        spreads[i] = spread;
    }
    return spreads;
}

}  // namespace vorn
