// Ranges between table rows and their exact inverse, with the logarithms taken once per table.
#include "calc/range_table.h"

#include "text/input_error.h"
#include "text/number_text.h"

#include <algorithm>
#include <cmath>

namespace vorn {

namespace {

// Row 1 of a material table file is on line 7.
constexpr int kFirstRowLine = 7;

// y at ln x = t on the line through rows j - 1 and j in (ln x, ln y), slope = d ln y / d ln x.
// Anchored at the upper row j, where t == ln x[j] gives exp(0) = 1 and so exactly y[j], and
// held between the two rows' values, which only rounding could leave (a range just beside
// the first row's would otherwise fall outside the table's ranges). At or below row 1 (j == 0)
// anchored at row 1 itself.
double alongLine(const std::array<double, kTableRows>& y,
                 const std::array<double, kTableRows>& logX,
                 const std::array<double, kTableRows>& slope, std::size_t j, double t)
{
    if (j == 0) {
        return y[0] * std::exp(slope[0] * (t - logX[0]));
    }
    j = std::min(j, std::size_t{kTableRows} - 1);
    return std::clamp(y[j] * std::exp(slope[j] * (t - logX[j])), y[j - 1], y[j]);
}

// value (in unit) is outside what of materialName, which spans low to high. Apart from the
// lookups, so that their common path keeps no frame for the message.
[[noreturn, gnu::cold, gnu::noinline]] void throwOutOfSpan(double value, std::string_view what,
                                                           const std::string& materialName,
                                                           double low, double high,
                                                           std::string_view unit);

}  // namespace

std::string outOfSpanMessage(std::string_view valueText, std::string_view what,
                             std::string_view materialName, double low, double high,
                             std::string_view unit)
{
    std::string message(valueText);
    message += " is outside ";
    message += what;
    message += " of ";
    message += materialName;
    message += ": ";
    message += plainNumberText(low);
    message += " to ";
    message += plainNumberText(high);
    message += ' ';
    message += unit;
    return message;
}

namespace {

void throwOutOfSpan(double value, std::string_view what, const std::string& materialName,
                    double low, double high, std::string_view unit)
{
    const std::string valueText = plainNumberText(value) + " " + std::string(unit);
    throw OutOfSpanError(outOfSpanMessage(valueText, what, materialName, low, high, unit));
}

}  // namespace

std::string_view rangeKindText(RangeKind kind)
{
    return kind == RangeKind::Csda ? "the CSDA ranges" : "the projected ranges";
}

void checkRangeColumn(const MaterialTable& table, RangeKind kind, std::string_view fileLabel)
{
    const std::string name = kind == RangeKind::Csda ? "CSDA range" : "projected range";
    for (int row = 1; row <= kTableRows; ++row) {
        const double range = table.ranges(kind, row);
        const int line = row + kFirstRowLine - 1;
        if (!(range > 0)) {
            throw InputError(
                std::string(fileLabel), line,
                "the " + name + " " + plainNumberText(range) + " g/cm2 is not above zero");
        }
        if (row > 1 && !(range > table.ranges(kind, row - 1))) {
            throw InputError(std::string(fileLabel), line,
                             "the " + name + " " + plainNumberText(range) +
                                 " g/cm2 is not above the one of the row before it (" +
                                 plainNumberText(table.ranges(kind, row - 1)) +
                                 " g/cm2); ranges must rise with the energy");
        }
    }
}

RangeTable::RangeTable(const MaterialTable& table) : m_materialName(table.materialName())
{
    for (int row = 1; row <= kTableRows; ++row) {
        const auto i = static_cast<std::size_t>(row - 1);
        m_energy[i] = table.energy(row);
        m_logEnergy[i] = table.logRows()[i].logEnergy;  // std::log(m_energy[i]), kept by the table
    }
    m_energyIndex = RowIndex(m_energy);
    for (const RangeKind kind : {RangeKind::Csda, RangeKind::Projected}) {
        Column& c = m_columns[kind == RangeKind::Csda ? 0 : 1];
        for (int row = 1; row <= kTableRows; ++row) {
            const auto i = static_cast<std::size_t>(row - 1);
            c.range[i] = table.ranges(kind, row);
            c.logRange[i] = std::log(c.range[i]);
        }
        for (std::size_t i = 1; i < kTableRows; ++i) {
            const double logRangeStep = c.logRange[i] - c.logRange[i - 1];
            const double logEnergyStep = m_logEnergy[i] - m_logEnergy[i - 1];
            c.slope[i] = logRangeStep / logEnergyStep;
            c.inverseSlope[i] = logEnergyStep / logRangeStep;
        }
        c.slope[0] = c.slope[1];
        c.inverseSlope[0] = c.inverseSlope[1];
        c.rangeIndex = RowIndex(c.range);
    }
}

// The row first, then the logarithm: so ordered, the search runs while the logarithm is
// computed instead of after it.
double RangeTable::rangeInSpan(RangeKind kind, double energyMeV) const
{
    const Column& c = column(kind);
    const std::size_t row = m_energyIndex.firstNotBelow(m_energy, energyMeV);
    const double logEnergy = std::log(energyMeV);
    return alongLine(c.range, m_logEnergy, c.slope, row, logEnergy);
}

double RangeTable::energyInSpan(RangeKind kind, double rangeGPerCm2) const
{
    const Column& c = column(kind);
    const std::size_t row = c.rangeIndex.firstNotBelow(c.range, rangeGPerCm2);
    const double logRange = std::log(rangeGPerCm2);
    return alongLine(m_energy, c.logRange, c.inverseSlope, row, logRange);
}

double RangeTable::rangeGPerCm2(RangeKind kind, double energyMeV) const
{
    if (!spansEnergy(energyMeV)) [[unlikely]] {
        throwOutOfSpan(energyMeV, "the table", m_materialName, firstEnergyMeV(), lastEnergyMeV(),
                       "MeV");
    }
    return rangeInSpan(kind, energyMeV);
}

double RangeTable::energyMeV(RangeKind kind, double rangeGPerCm2) const
{
    if (!spansRange(kind, rangeGPerCm2)) [[unlikely]] {
        throwOutOfSpan(rangeGPerCm2, rangeKindText(kind), m_materialName, firstRange(kind),
                       lastRange(kind), "g/cm2");
    }
    return energyInSpan(kind, rangeGPerCm2);
}

}  // namespace vorn
