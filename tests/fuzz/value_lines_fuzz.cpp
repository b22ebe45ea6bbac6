// The reader of value batches (standard input) on arbitrary bytes: no crash; a refusal names a
// line that exists; an accepted batch, written again one value a line, reads back the same.
#include "calc/value_lines.h"
#include "text/input_error.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<vorn::QuantityLine> lines;
    try {
        lines = vorn::readQuantityLines(text, vorn::Quantity::Range, "standard input");
    } catch (const vorn::InputError& error) {
        // Lines end at LF, CR LF or CR: there are at most size + 1 of them.
        if (error.line() < 1 || static_cast<std::size_t>(error.line()) > size + 1) {
            std::abort();
        }
        return 0;
    }
    std::string written;
    int previous = 0;
    for (const vorn::QuantityLine& line : lines) {
        if (line.line <= previous) {
            std::abort();
        }
        previous = line.line;
        written += vorn::quantityText(line.quantity.value, *line.quantity.unit);
        written += '\n';
    }
    const std::vector<vorn::QuantityLine> again =
        vorn::readQuantityLines(written, vorn::Quantity::Range, "written");
    if (again.size() != lines.size()) {
        std::abort();
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const vorn::QuantityText& a = lines[i].quantity;
        const vorn::QuantityText& b = again[i].quantity;
        if (a.unit != b.unit || std::memcmp(&a.value, &b.value, sizeof a.value) != 0 ||
            again[i].line != static_cast<int>(i + 1)) {
            std::abort();
        }
    }
    return 0;
}
