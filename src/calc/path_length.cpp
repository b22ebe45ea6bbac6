// Ranges anchored to a table's range columns, shaped by the integral of 1/S between rows.
#include "calc/path_length.h"

#include "text/number_text.h"

#include <algorithm>
#include <cmath>

namespace vorn {

namespace {

// Index (0-based) of the first value not below x, or values.size() when x is above them all.
std::size_t firstNotBelow(const std::array<double, kTableRows>& values, double x)
{
    return static_cast<std::size_t>(std::lower_bound(values.begin(), values.end(), x) -
                                    values.begin());
}

// The integral of (E / E_j)^(-k) d(E / E_j) from E / E_j = exp(y) up to 1, m = 1 - k:
// (1 - exp(m y)) / m, with expm1 so that it holds its digits as E nears E_j (and at m = 0).
double fromTop(double y, double m)
{
    return m == 0 ? -y : -std::expm1(m * y) / m;
}

// The inverse: the y at which fromTop is w.
double logOfFraction(double w, double m)
{
    return m == 0 ? -w : std::log1p(std::max(-m * w, -1.0)) / m;
}

}  // namespace

PathLengthTable::PathLengthTable(const MaterialTable& table) : m_materialName(table.materialName())
{
    for (int row = 1; row <= kTableRows; ++row) {
        const auto i = static_cast<std::size_t>(row - 1);
        m_energy[i] = table.energy(row);
        m_logEnergy[i] = std::log(m_energy[i]);
        m_stopping[i] = table.stopping(StoppingKind::Total, row);
    }
    for (std::size_t j = 1; j < kTableRows; ++j) {
        m_exponent[j] =
            1 - std::log(m_stopping[j] / m_stopping[j - 1]) / (m_logEnergy[j] - m_logEnergy[j - 1]);
    }
    m_exponent[0] = m_exponent[1];
    for (const RangeKind kind : {RangeKind::Csda, RangeKind::Projected}) {
        Column& c = m_columns[kind == RangeKind::Csda ? 0 : 1];
        for (int row = 1; row <= kTableRows; ++row) {
            c.range[static_cast<std::size_t>(row - 1)] = table.ranges(kind, row);
        }
        for (std::size_t j = 1; j < kTableRows; ++j) {
            // W_j(E_{j-1}) = (E_j / S_j) fromTop(ln(E_{j-1} / E_j)).
            const double pathOfInterval =
                m_energy[j] / m_stopping[j] *
                fromTop(m_logEnergy[j - 1] - m_logEnergy[j], m_exponent[j]);
            c.factor[j] = (c.range[j] - c.range[j - 1]) / pathOfInterval;
            c.scale[j] = c.factor[j] * m_energy[j] / m_stopping[j];
            c.inverseScale[j] = 1 / c.scale[j];
        }
        c.factor[0] = c.factor[1];
        c.scale[0] = c.scale[1];
        c.inverseScale[0] = c.inverseScale[1];
    }
}

std::size_t PathLengthTable::intervalOf(double energyMeV) const
{
    return std::clamp<std::size_t>(firstNotBelow(m_energy, energyMeV), 1, kTableRows - 1);
}

double PathLengthTable::rangeInSpan(RangeKind kind, double energyMeV) const
{
    const Column& c = column(kind);
    const std::size_t upper = firstNotBelow(m_energy, energyMeV);
    if (upper == 0) {
        return c.range[0];
    }
    const std::size_t j = std::min(upper, std::size_t{kTableRows} - 1);
    const double range =
        c.range[j] - c.scale[j] * fromTop(std::log(energyMeV) - m_logEnergy[j], m_exponent[j]);
    // Only rounding could leave the interval's two ranges.
    return upper < kTableRows ? std::clamp(range, c.range[j - 1], c.range[j]) : range;
}

double PathLengthTable::energyInSpan(RangeKind kind, double rangeGPerCm2) const
{
    const Column& c = column(kind);
    const std::size_t upper = firstNotBelow(c.range, rangeGPerCm2);
    if (upper == 0) {
        return m_energy[0];
    }
    const std::size_t j = std::min(upper, std::size_t{kTableRows} - 1);
    const double y = logOfFraction((c.range[j] - rangeGPerCm2) * c.inverseScale[j], m_exponent[j]);
    const double energy = m_energy[j] * std::exp(y);
    return upper < kTableRows ? std::clamp(energy, m_energy[j - 1], m_energy[j]) : energy;
}

double PathLengthTable::rangeGPerCm2(RangeKind kind, double energyMeV) const
{
    if (!spansEnergy(energyMeV)) {
        throw OutOfSpanError(outOfSpanMessage(plainNumberText(energyMeV) + " MeV", "the table",
                                              m_materialName, firstEnergyMeV(), lastEnergyMeV(),
                                              "MeV"));
    }
    return rangeInSpan(kind, energyMeV);
}

double PathLengthTable::energyMeV(RangeKind kind, double rangeGPerCm2) const
{
    if (!spansRange(kind, rangeGPerCm2)) {
        throw OutOfSpanError(outOfSpanMessage(plainNumberText(rangeGPerCm2) + " g/cm2",
                                              rangeKindText(kind), m_materialName, firstRange(kind),
                                              lastRange(kind), "g/cm2"));
    }
    return energyInSpan(kind, rangeGPerCm2);
}

double PathLengthTable::energyAfter(double energyMeV, double thicknessGPerCm2) const
{
    if (thicknessGPerCm2 == 0) {
        return energyMeV;  // no layer, no loss: not even the rounding of a lookup and its inverse
    }
    const double residual = rangeInSpan(RangeKind::Csda, energyMeV) - thicknessGPerCm2;
    return residual < firstRange(RangeKind::Csda) ? 0 : energyInSpan(RangeKind::Csda, residual);
}

double PathLengthTable::stoppingPower(double energyMeV) const
{
    const std::size_t j = intervalOf(energyMeV);
    return m_stopping[j] * std::exp((1 - m_exponent[j]) * (std::log(energyMeV) - m_logEnergy[j]));
}

double PathLengthTable::rangeStoppingPower(RangeKind kind, double energyMeV) const
{
    return stoppingPower(energyMeV) / column(kind).factor[intervalOf(energyMeV)];
}

}  // namespace vorn
