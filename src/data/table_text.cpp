// A table's rows as tab-separated text.
#include "data/table_text.h"

#include "text/number_text.h"

namespace vorn {

std::array<double, 6> rowValues(const MaterialTable& table, int row)
{
    return {table.energy(row),
            table.stopping(StoppingKind::Electronic, row),
            table.stopping(StoppingKind::Nuclear, row),
            table.stopping(StoppingKind::Total, row),
            table.ranges(RangeKind::Csda, row),
            table.ranges(RangeKind::Projected, row)};
}

std::string tabSeparatedRows(const MaterialTable& table, const std::vector<int>& rows)
{
    std::string text;
    for (std::size_t i = 0; i < kTableColumnHeadings.size(); ++i) {
        text += i == 0 ? "" : "\t";
        text += kTableColumnHeadings[i];
    }
    text += '\n';
    for (const int row : rows) {
        const std::array<double, 6> values = rowValues(table, row);
        for (std::size_t i = 0; i < values.size(); ++i) {
            text += i == 0 ? "" : "\t";
            text += roundTripNumberText(values[i]);
        }
        text += '\n';
    }
    return text;
}

}  // namespace vorn
