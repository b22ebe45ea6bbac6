// A table's rows as tab-separated text with a header of column names and units, the form a
// spreadsheet takes from the clipboard.
#pragma once

#include "data/material_table.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

// The six quantities of a row, in the order of a table file's columns, each with its unit.
inline constexpr std::array<std::string_view, 6> kTableColumnHeadings{
    "Energy (MeV)",
    "Electronic stopping power (MeV cm2/g)",
    "Nuclear stopping power (MeV cm2/g)",
    "Total stopping power (MeV cm2/g)",
    "CSDA range (g/cm2)",
    "Projected range (g/cm2)"};

// The six numbers of row (1 to 132), in the order of kTableColumnHeadings.
std::array<double, 6> rowValues(const MaterialTable& table, int row);

// The heading line, then one line for each of rows (numbered 1 to 132, in the order given),
// fields separated by tabs, each line ending in "\n". Numbers are written in the shortest
// form that reads back as the same double, so nothing is lost on the way.
std::string tabSeparatedRows(const MaterialTable& table, const std::vector<int>& rows);

}  // namespace vorn
