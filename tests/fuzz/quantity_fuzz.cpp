// The quantity parser on arbitrary text: no crash, and every accepted text, written again as
// number and unit, reads back as exactly the same value in the same unit.
#include "calc/units.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    // The first byte chooses the quantity, the rest is the text.
    const auto quantity = static_cast<vorn::Quantity>(data[0] % 3);
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    vorn::QuantityText first{};
    try {
        first = vorn::parseQuantity(text, quantity);
    } catch (const vorn::QuantityError&) {
        return 0;
    }
    if (first.unit == nullptr || first.unit->quantity != quantity) {
        std::abort();
    }
    const vorn::QuantityText again =
        vorn::parseQuantity(vorn::quantityText(first.value, *first.unit), quantity);
    // Bit for bit: -0 stays -0.
    if (again.unit != first.unit ||
        std::memcmp(&again.value, &first.value, sizeof first.value) != 0) {
        std::abort();
    }
    return 0;
}
