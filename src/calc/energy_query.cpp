// The energy field's decision: read the number, check the limits and the table's span.
#include "calc/energy_query.h"

#include "calc/interpolation.h"
#include "calc/path_length.h"
#include "calc/units.h"
#include "text/number_text.h"

#include <cmath>

namespace vorn {

std::optional<EnergyAnswer> answerEnergyQuery(const MaterialTable& table, std::string_view text)
{
    const std::optional<double> energy = parseLeadingNumber(text);
    if (!energy || !std::isfinite(*energy) || *energy < kQueryEnergyMin ||
        *energy > kQueryEnergyMax || !tableSpans(table, *energy)) {
        return std::nullopt;
    }
    return EnergyAnswer{*energy, interpolateStopping(table, *energy)};
}

PathLengthTable checkedRanges(const MaterialTable& table, std::string_view fileLabel)
{
    checkRangeColumn(table, RangeKind::Csda, fileLabel);
    checkRangeColumn(table, RangeKind::Projected, fileLabel);
    return PathLengthTable(table);
}

std::array<double, 2> rangesAtEnergy(const PathLengthTable& ranges, double energyMeV)
{
    return {ranges.rangeGPerCm2(RangeKind::Csda, energyMeV),
            ranges.rangeGPerCm2(RangeKind::Projected, energyMeV)};
}

std::string valuesLine(const EnergyAnswer& answer, const std::array<double, 2>& rangesGPerCm2)
{
    std::string line = shortestNumberText(answer.energyMeV) + " MeV";
    // Appended piece by piece: GCC 12 warns falsely about "\t" + a string here.
    for (const double stopping : answer.stoppingMeVCm2PerG) {
        line += '\t';
        line += shortestNumberText(stopping);
        line += " MeV cm2/g";
    }
    for (const double range : rangesGPerCm2) {
        line += '\t';
        line += shortestNumberText(range);
        line += " g/cm2";
    }
    return line;
}

}  // namespace vorn
