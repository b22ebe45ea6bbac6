// The energy field's decision: read the number, check the limits and the table's span.
#include "calc/energy_query.h"

#include "calc/interpolation.h"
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

}  // namespace vorn
