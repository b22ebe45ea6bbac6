// The answer to an energy typed into the main window's energy field.
#pragma once

#include "data/material_table.h"

#include <array>
#include <optional>
#include <string_view>

namespace vorn {

struct EnergyAnswer {
    double energyMeV;
    std::array<double, 3> stoppingMeVCm2PerG;  // electronic, nuclear, total
};

// The energy the text begins with ("100 MeV" reads as 100) and the stopping powers there.
// Empty when the text gives no finite energy from kQueryEnergyMin to kQueryEnergyMax, or one
// beyond the table's own first or last row: the table is never extrapolated.
std::optional<EnergyAnswer> answerEnergyQuery(const MaterialTable& table, std::string_view text);

}  // namespace vorn
