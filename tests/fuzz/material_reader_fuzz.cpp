// Arbitrary bytes as a material table file through the header read and both load passes.
// A MaterialFileError is the expected answer to a bad file; anything else escaping, a crash
// or a sanitizer report is a fault. A refused pass must leave the table as it was.
#include "data/material_table.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

bool sameTable(const vorn::MaterialTable& a, const vorn::MaterialTable& b)
{
    if (a.materialName() != b.materialName()) {
        return false;
    }
    for (int row = 1; row <= vorn::kTableRows; ++row) {
        if (a.energy(row) != b.energy(row) || a.rowText(row) != b.rowText(row) ||
            a.stopping(vorn::StoppingKind::Total, row) !=
                b.stopping(vorn::StoppingKind::Total, row)) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    try {
        (void)vorn::readMaterialHeader(content, "fuzz.ke");
    } catch (const vorn::MaterialFileError&) {
    }

    vorn::MaterialTable table;
    table.setMaterialName("before");
    const vorn::MaterialTable before = table;
    try {
        (void)vorn::loadTableValues(content, "fuzz.ke", table);
    } catch (const vorn::MaterialFileError&) {
        if (!sameTable(table, before)) {
            std::abort();  // a refused pass changed the table
        }
        return 0;
    }
    try {
        vorn::loadCheckedRowTexts(content, "fuzz.ke", table);
    } catch (const vorn::MaterialFileError&) {
        std::abort();  // the same bytes passed the first pass: the check must agree
    }
    try {
        vorn::loadRowTexts(content, "fuzz.ke", table);
    } catch (const vorn::MaterialFileError&) {
        std::abort();
    }
    for (int row = 1; row <= vorn::kTableRows; ++row) {
        if (table.rowText(row).size() > 4 * vorn::kRowTextLength) {
            std::abort();  // at most 59 characters of at most 4 UTF-8 bytes
        }
    }
    return 0;
}
