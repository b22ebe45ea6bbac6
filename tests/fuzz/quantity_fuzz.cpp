// The quantity parsers on arbitrary text: no crash, and every accepted text, written again as
// number and unit, reads back as exactly the same value in the same unit. The ion's energy
// reader (a unit needed, per nucleon or total) is held to the same.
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
    // The first byte chooses the quantity, or the ion's energy, the rest is the text.
    const bool ionEnergy = data[0] % 4 == 3;
    const auto quantity =
        ionEnergy ? vorn::Quantity::Energy : static_cast<vorn::Quantity>(data[0] % 4);
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const auto parse = [&](std::string_view given) {
        return ionEnergy ? vorn::parseIonEnergy(given) : vorn::parseQuantity(given, quantity);
    };
    vorn::QuantityText first{};
    try {
        first = parse(text);
    } catch (const vorn::QuantityError&) {
        return 0;
    }
    if (first.unit == nullptr || first.unit->quantity != quantity) {
        std::abort();
    }
    const vorn::QuantityText again = parse(vorn::quantityText(first.value, *first.unit));
    // Bit for bit: -0 stays -0.
    if (again.unit != first.unit ||
        std::memcmp(&again.value, &first.value, sizeof first.value) != 0) {
        std::abort();
    }
    return 0;
}
