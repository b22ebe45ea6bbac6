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
    // On the table's energy axis: MeV, for an ion's table MeV per nucleon (MeV/u).
    double energyMeV;
    std::array<double, 3> stoppingMeVCm2PerG;  // electronic, nuclear, total
};

// What the energy field's text asks for: an answer, an energy out of range, or a text that is
// no energy.
struct EnergyQueryResult {
    enum class Outcome { Answered, OutOfRange, NotAnEnergy };
    Outcome outcome;
    std::optional<EnergyAnswer> answer;  // when Answered
    // When NotAnEnergy: what was wrong, the forms that are read and the table's span.
    std::string message;
};

// Reads the energy field's text: a number as the field has always read it (spaces anywhere
// ignored, "&H64" hexadecimal, full stop as decimal point; empty text reads as 0), then
// optionally an energy unit: eV, keV, MeV or GeV (letter case aside), MeV where none is given.
// Anything else after the number (a decimal comma, "mm", "abc") makes it NotAnEnergy, and so
// does a text with no number at all. An energy outside kQueryEnergyMin to kQueryEnergyMax, one
// that overflows, or one beyond the table's own first or last row is OutOfRange: the table is
// never extrapolated.
// An ion's table (MaterialTable::projectile) lists energies per nucleon: a bare number is MeV/u,
// a unit followed by "/u" (MeV/u, keV/u, GeV/u, eV/u) an energy per nucleon, a unit alone the
// ion's whole kinetic energy, divided by the mass number A for the table. The answer's energy is
// per nucleon then, and the limits apply to it.
EnergyQueryResult readEnergyQuery(const MaterialTable& table, std::string_view text);

// readEnergyQuery's answer alone: empty for an energy out of range and for a text that is no
// energy.
std::optional<EnergyAnswer> answerEnergyQuery(const MaterialTable& table, std::string_view text);

// Both range columns of a loaded table, checked and prepared once for the energy field's
// lookups. Throws InputError naming fileLabel and the row where a range column cannot be
// looked up (a range not above zero, or not rising).
PathLengthTable checkedRanges(const MaterialTable& table, std::string_view fileLabel);

// The CSDA and projected range (g/cm2) at an answered energy, interpolated as the ranges of a
// table are (calc/path_length.h).
std::array<double, 2> rangesAtEnergy(const PathLengthTable& ranges, double energyMeV);

// An answer as tab-separated text to paste into a spreadsheet: a header line naming each
// column with its unit ("material", "energy [MeV]" or energyUnit's, three stopping powers in "[MeV
// cm2/g]", CSDA and projected range in "[g/cm2]"), then the material's name and the six numbers,
// each in 15 significant digits (what the double holds without the noise of its last bits:
// 0.0007725, not 0.0007725000000000001) and without a unit; a line end after each line.
std::string valuesText(std::string_view materialName, const EnergyAnswer& answer,
                       const std::array<double, 2>& rangesGPerCm2,
                       std::string_view energyUnit = "MeV");

}  // namespace vorn
