// Ranges anchored to a table's range columns, shaped by the integral of 1/S between rows.
#include "calc/path_length.h"

#include "text/number_text.h"

#include <algorithm>
#include <cmath>

namespace vorn {

namespace {

// value (in unit) is outside what of materialName, which spans low to high. Apart from the
// lookups, so that their common path keeps no frame for the message.
[[noreturn]] void throwOutOfSpan(double value, std::string_view what,
                                 const std::string& materialName, double low, double high,
                                 std::string_view unit)
{
    throw OutOfSpanError(outOfSpanMessage(plainNumberText(value) + " " + std::string(unit), what,
                                          materialName, low, high, unit));
}

}  // namespace

PathLengthTable::PathLengthTable(const MaterialTable& table) : m_materialName(table.materialName())
{
    for (int row = 1; row <= kTableRows; ++row) {
        const auto i = static_cast<std::size_t>(row - 1);
        m_energy[i] = table.energy(row);
        m_logEnergy[i] = table.logRows()[i].logEnergy;  // std::log(m_energy[i]), kept by the table
        m_stopping[i] = table.stopping(StoppingKind::Total, row);
    }
    m_energyIndex = RowIndex(m_energy);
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
                pathlength::fromTop(m_logEnergy[j - 1] - m_logEnergy[j], m_exponent[j]);
            c.factor[j] = (c.range[j] - c.range[j - 1]) / pathOfInterval;
            c.scale[j] = c.factor[j] * m_energy[j] / m_stopping[j];
            c.inverseScale[j] = 1 / c.scale[j];
        }
        c.factor[0] = c.factor[1];
        c.scale[0] = c.scale[1];
        c.inverseScale[0] = c.inverseScale[1];
        c.rangeIndex = RowIndex(c.range);
    }
}

void PathLengthTable::throwEnergyOutOfSpan(double energyMeV) const
{
    throwOutOfSpan(energyMeV, "the table", m_materialName, firstEnergyMeV(), lastEnergyMeV(),
                   "MeV");
}

void PathLengthTable::throwRangeOutOfSpan(RangeKind kind, double rangeGPerCm2) const
{
    throwOutOfSpan(rangeGPerCm2, rangeKindText(kind), m_materialName, firstRange(kind),
                   lastRange(kind), "g/cm2");
}

std::size_t PathLengthTable::intervalOf(double energyMeV) const
{
    return pathlength::upperRowOf(pathlength::firstNotBelow(m_energyIndex, m_energy, energyMeV));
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
