// The answer to an energy typed into the main window's energy field.
#pragma once

#include "calc/path_length.h"
#include "data/material_table.h"

#include <array>
#include <optional>
#include <string>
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

// Both range columns of a loaded table, checked and prepared once for the energy field's
// lookups. Throws InputError naming fileLabel and the row where a range column cannot be
// looked up (a range not above zero, or not rising).
PathLengthTable checkedRanges(const MaterialTable& table, std::string_view fileLabel);

// The CSDA and projected range (g/cm2) at an answered energy, interpolated as the ranges of a
// table are (calc/path_length.h).
std::array<double, 2> rangesAtEnergy(const PathLengthTable& ranges, double energyMeV);

// An answer as one tab-separated line, each value with every digit needed to read it back and
// its unit: "100 MeV", three stopping powers in "MeV cm2/g", CSDA and projected range in
// "g/cm2".
std::string valuesLine(const EnergyAnswer& answer, const std::array<double, 2>& rangesGPerCm2);

}  // namespace vorn
