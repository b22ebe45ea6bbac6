// Rows as tab-separated text: the header, the rows asked for, and numbers that read back exact.
#include "data/table_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace vorn {
namespace {

std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream stream(text);
    while (std::getline(stream, part, separator)) {
        parts.push_back(part);
    }
    return parts;
}

// Values whose short decimal forms are not the doubles themselves, and extremes.
MaterialTable awkwardTable()
{
    MaterialTable table;
    for (int row = 1; row <= kTableRows; ++row) {
        table.setEnergy(row, row / 3.0);
        table.setStopping(StoppingKind::Electronic, row, 0.1 + 0.2 * row);
        table.setStopping(StoppingKind::Nuclear, row, 1e-300 * row);
        table.setStopping(StoppingKind::Total, row, 1.7976931348623157e308 / row);
        table.setRanges(RangeKind::Csda, row, 123456789.123456789 * row);
        table.setRanges(RangeKind::Projected, row, 5e-324 * row);
    }
    return table;
}

TEST(TableText, HeaderThenTheRowsAskedForReadingBackExactly)
{
    const MaterialTable table = awkwardTable();
    const std::vector<int> rows{1, 7, 132, 2};
    const std::string text = tabSeparatedRows(table, rows);
    ASSERT_EQ(text.back(), '\n');
    const std::vector<std::string> lines = split(text, '\n');
    ASSERT_EQ(lines.size(), rows.size() + 1);
    EXPECT_EQ(lines[0],
              "Energy (MeV)\tElectronic stopping power (MeV cm2/g)\tNuclear stopping power "
              "(MeV cm2/g)\tTotal stopping power (MeV cm2/g)\tCSDA range (g/cm2)\tProjected "
              "range (g/cm2)");
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(rows[i]));
        const std::vector<std::string> fields = split(lines[i + 1], '\t');
        const std::array<double, 6> expected = rowValues(table, rows[i]);
        ASSERT_EQ(fields.size(), expected.size());
        for (std::size_t column = 0; column < fields.size(); ++column) {
            EXPECT_EQ(std::strtod(fields[column].c_str(), nullptr), expected[column])
                << fields[column];
        }
    }
}

TEST(TableText, NoRowsGiveTheHeaderAlone)
{
    EXPECT_EQ(split(tabSeparatedRows(awkwardTable(), {}), '\n').size(), 1U);
}

}  // namespace
}  // namespace vorn
