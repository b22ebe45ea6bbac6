// Test material tables: a valid 132-row table made with the writer, and helpers to break it.
#pragma once

#include "data/material_table.h"
#include "data/material_writer.h"

#include <cmath>
#include <string>

namespace vorn::test {

// A made-up but well-formed material: energies 0.001 to 10000 MeV on a geometric grid,
// smooth positive stopping powers, rising ranges. Values need not be physical, only valid.
inline MaterialFileContent validContent()
{
    MaterialFileContent content;
    content.description = "Test material for the reader";
    content.name = "TESTIUM";
    content.densityGPerCm3 = 2.699;
    content.headings = {"Kinetic   Electr.   Nuclear   Total     CSDA      Projected Detour",
                        "Energy    Stp. Pow. Stp. Pow. Stp. Pow. Range     Range     Factor",
                        "MeV       MeV cm2/g MeV cm2/g MeV cm2/g g/cm2     g/cm2"};
    double range = 1e-6;
    for (int row = 1; row <= kTableRows; ++row) {
        // 10^-3 * 10^(7 (row - 1) / 131): exactly 0.001 and 10000 at the ends.
        const double energy = row == 1 ? 0.001
                              : row == kTableRows
                                  ? 10000.0
                                  : 0.001 * std::pow(10.0, 7.0 * (row - 1) / (kTableRows - 1));
        const double electronic = 400.0 * std::sqrt(energy) / (1.0 + 3.0 * energy);
        const double nuclear = 2.0 / (1.0 + 1000.0 * energy);
        range += energy / (electronic + nuclear);
        content.rows.push_back(
            {energy, electronic, nuclear, electronic + nuclear, range, 0.98 * range, 0.98});
    }
    return content;
}

inline std::string validText()
{
    return materialFileText(validContent());
}

// The text of line (1-based, line ends CR LF) of a written file.
// validText() loaded: the table the reader makes of it, file label "Testium.ke".
inline MaterialTable validTable()
{
    MaterialTable table;
    loadTableValues(validText(), "Testium.ke", table);
    return table;
}

inline std::string lineOf(const std::string& text, int line)
{
    std::size_t start = 0;
    for (int i = 1; i < line; ++i) {
        start = text.find("\r\n", start) + 2;
    }
    return text.substr(start, text.find("\r\n", start) - start);
}

// text with its line (1-based) replaced by replacement.
inline std::string withLine(const std::string& text, int line, const std::string& replacement)
{
    std::size_t start = 0;
    for (int i = 1; i < line; ++i) {
        start = text.find("\r\n", start) + 2;
    }
    const std::size_t end = text.find("\r\n", start);
    return text.substr(0, start) + replacement + text.substr(end);
}

// text cut after its first lines lines (each with its CR LF).
inline std::string firstLines(const std::string& text, int lines)
{
    std::size_t end = 0;
    for (int i = 0; i < lines; ++i) {
        end = text.find("\r\n", end) + 2;
    }
    return text.substr(0, end);
}

}  // namespace vorn::test
