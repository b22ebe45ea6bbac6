// Ranges anchored to a table's range columns, shaped by the integral of 1/S between rows.
#include "calc/path_length.h"

#include "text/number_text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>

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
    m_flatInterval = std::find(m_exponent.begin(), m_exponent.end(), 0.0) != m_exponent.end();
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

double PathLengthTable::rangeWithFlatInterval(RangeKind kind, double energyMeV) const
{
    const Column& c = column(kind);
    const std::size_t upper = pathlength::firstNotBelow(m_energyIndex, m_energy, energyMeV);
    const std::size_t j = pathlength::upperRowOf(upper);
    const double range =
        c.range[j] -
        c.scale[j] * pathlength::fromTop(std::log(energyMeV) - m_logEnergy[j], m_exponent[j]);
    const double inside =
        upper < kTableRows ? pathlength::heldBetween(range, c.range[j - 1], c.range[j]) : range;
    return energyMeV > m_energy[0] ? inside : c.range[0];
}

double PathLengthTable::energyWithFlatInterval(RangeKind kind, double rangeGPerCm2) const
{
    const Column& c = column(kind);
    const std::size_t upper = pathlength::firstNotBelow(c.rangeIndex, c.range, rangeGPerCm2);
    const std::size_t j = pathlength::upperRowOf(upper);
    const double y =
        pathlength::logOfFraction((c.range[j] - rangeGPerCm2) * c.inverseScale[j], m_exponent[j]);
    return energyOfExp(c, upper, rangeGPerCm2, std::exp(y));
}

namespace {

// Values per block of the array lookups: their rows and intermediate results stay in the
// first-level cache, and a block is long enough that the library calls of one pass overlap.
constexpr std::size_t kBlockValues = 256;

void requireSameLength(std::size_t values, std::size_t out)
{
    if (values != out) {
        throw std::invalid_argument("an array lookup's output must be as long as its values");
    }
}

}  // namespace

void PathLengthTable::rangesInSpan(RangeKind kind, std::span<const double> energiesMeV,
                                   std::span<double> out) const
{
    requireSameLength(energiesMeV.size(), out.size());
    if (m_flatInterval) [[unlikely]] {
        for (std::size_t i = 0; i < energiesMeV.size(); ++i) {
            out[i] = rangeWithFlatInterval(kind, energiesMeV[i]);
        }
        return;
    }
    const Column& c = column(kind);
    std::array<std::uint8_t, kBlockValues> upper;  // scratch, written before it is read
    std::array<double, kBlockValues> x;
    for (std::size_t first = 0; first < energiesMeV.size(); first += kBlockValues) {
        const std::size_t count = std::min(kBlockValues, energiesMeV.size() - first);
        const double* energy = energiesMeV.data() + first;
        double* range = out.data() + first;
        for (std::size_t k = 0; k < count; ++k) {
            upper[k] = static_cast<std::uint8_t>(
                pathlength::firstNotBelow(m_energyIndex, m_energy, energy[k]));
        }
        for (std::size_t k = 0; k < count; ++k) {
            x[k] = rangeArgument(upper[k], std::log(energy[k]));
        }
        for (std::size_t k = 0; k < count; ++k) {
            x[k] = std::expm1(x[k]);
        }
        for (std::size_t k = 0; k < count; ++k) {
            range[k] = rangeOfExpm1(c, upper[k], energy[k], x[k]);
        }
    }
}

void PathLengthTable::energiesInSpan(RangeKind kind, std::span<const double> rangesGPerCm2,
                                     std::span<double> out) const
{
    requireSameLength(rangesGPerCm2.size(), out.size());
    if (m_flatInterval) [[unlikely]] {
        for (std::size_t i = 0; i < rangesGPerCm2.size(); ++i) {
            out[i] = energyWithFlatInterval(kind, rangesGPerCm2[i]);
        }
        return;
    }
    const Column& c = column(kind);
    std::array<std::uint8_t, kBlockValues> upper;  // scratch, written before it is read
    std::array<double, kBlockValues> x;
    for (std::size_t first = 0; first < rangesGPerCm2.size(); first += kBlockValues) {
        const std::size_t count = std::min(kBlockValues, rangesGPerCm2.size() - first);
        const double* range = rangesGPerCm2.data() + first;
        double* energy = out.data() + first;
        for (std::size_t k = 0; k < count; ++k) {
            upper[k] = static_cast<std::uint8_t>(
                pathlength::firstNotBelow(c.rangeIndex, c.range, range[k]));
        }
        for (std::size_t k = 0; k < count; ++k) {
            x[k] = energyArgument(c, upper[k], range[k]);
        }
        for (std::size_t k = 0; k < count; ++k) {
            x[k] = std::log1p(x[k]);
        }
        for (std::size_t k = 0; k < count; ++k) {
            x[k] = std::exp(logOfLog1p(upper[k], x[k]));
        }
        for (std::size_t k = 0; k < count; ++k) {
            energy[k] = energyOfExp(c, upper[k], range[k], x[k]);
        }
    }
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
