// Setting a material table's energies and stopping powers, with the logarithms kept beside them.
#include "data/material_table.h"

#include <cmath>

namespace vorn {

void MaterialTable::setEnergy(int row, double energyMeV)
{
    const std::size_t i = index(row);
    double& slot = m_energy.at(i);
    m_standardGridRows -= slot == kStandardEnergiesMeV[i] ? 1 : 0;
    m_risingSteps -= risingStepsAround(i);
    slot = energyMeV;
    m_standardGridRows += slot == kStandardEnergiesMeV[i] ? 1 : 0;
    m_risingSteps += risingStepsAround(i);
    m_logRows[i].logEnergy = std::log(energyMeV);
}

void MaterialTable::setStopping(StoppingKind kind, int row, double stoppingMeVCm2PerG)
{
    const auto k = static_cast<std::size_t>(kind) - 1;
    const std::size_t i = index(row);
    m_stopping.at(k).at(i) = stoppingMeVCm2PerG;
    m_logRows[i].logStopping[k] = std::log(stoppingMeVCm2PerG);
}

int MaterialTable::risingStepsAround(std::size_t i) const
{
    int steps = 0;
    if (i > 0 && m_energy[i - 1] < m_energy[i]) {
        ++steps;
    }
    if (i + 1 < m_energy.size() && m_energy[i] < m_energy[i + 1]) {
        ++steps;
    }
    return steps;
}

}  // namespace vorn
