// The closed-form integral of 1/S over power-law intervals, and its inverse.
#include "calc/path_length.h"

#include <algorithm>
#include <cmath>

namespace vorn {

namespace {

// x^(1 - k) / (1 - k) and its inverse, with the logarithm where k is 1.
double antiderivative(double x, double k)
{
    const double m = 1 - k;
    return std::abs(m) < 1e-12 ? std::log(x) : std::pow(x, m) / m;
}

double inverseAntiderivative(double y, double k)
{
    const double m = 1 - k;
    return std::abs(m) < 1e-12 ? std::exp(y) : std::pow(y * m, 1 / m);
}

}  // namespace

PathLengthTable::PathLengthTable(const MaterialTable& table)
    : m_materialName(table.materialName()), m_firstRange(table.ranges(RangeKind::Csda, 1))
{
    for (int row = 1; row <= kTableRows; ++row) {
        const auto i = static_cast<std::size_t>(row - 1);
        m_energy[i] = table.energy(row);
        m_stopping[i] = table.stopping(StoppingKind::Total, row);
    }
    for (std::size_t i = 0; i + 1 < kTableRows; ++i) {
        m_slope[i] =
            std::log(m_stopping[i + 1] / m_stopping[i]) / std::log(m_energy[i + 1] / m_energy[i]);
    }
    m_path[0] = 0;
    for (std::size_t i = 0; i + 1 < kTableRows; ++i) {
        m_path[i + 1] = m_path[i] + intervalPath(i, m_energy[i], m_energy[i + 1]);
    }
}

std::size_t PathLengthTable::intervalOf(double energyMeV) const
{
    // The interval whose upper row is the first row not below the energy, as the stopping
    // powers are interpolated.
    const auto upper = static_cast<std::size_t>(
        std::lower_bound(m_energy.begin(), m_energy.end(), energyMeV) - m_energy.begin());
    return std::clamp<std::size_t>(upper, 1, kTableRows - 1) - 1;
}

double PathLengthTable::intervalPath(std::size_t i, double lowMeV, double highMeV) const
{
    const double top = m_energy[i + 1];
    const double k = m_slope[i];
    return top / m_stopping[i + 1] *
           (antiderivative(highMeV / top, k) - antiderivative(lowMeV / top, k));
}

double PathLengthTable::pathGPerCm2(double energyMeV) const
{
    const double energy = std::clamp(energyMeV, m_energy.front(), m_energy.back());
    const std::size_t i = intervalOf(energy);
    return m_path[i] + intervalPath(i, m_energy[i], energy);
}

double PathLengthTable::energyMeV(double pathGPerCm2) const
{
    const double path = std::clamp(pathGPerCm2, 0.0, m_path.back());
    // The interval whose upper row's P is the first not below the path.
    const auto upper = static_cast<std::size_t>(
        std::lower_bound(m_path.begin(), m_path.end(), path) - m_path.begin());
    const std::size_t i = std::clamp<std::size_t>(upper, 1, kTableRows - 1) - 1;
    const double top = m_energy[i + 1];
    const double k = m_slope[i];
    const double y =
        antiderivative(m_energy[i] / top, k) + (path - m_path[i]) * m_stopping[i + 1] / top;
    return top * inverseAntiderivative(y, k);
}

double PathLengthTable::stoppingPower(double energyMeV) const
{
    const std::size_t i = intervalOf(energyMeV);
    return m_stopping[i + 1] * std::pow(energyMeV / m_energy[i + 1], m_slope[i]);
}

}  // namespace vorn
