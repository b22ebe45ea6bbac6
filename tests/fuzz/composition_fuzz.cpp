// The composition readers on arbitrary text: no crash, and an accepted formula written back
// reads as the same element counts; accepted mass fractions are positive and add up to 1.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "physics/composition.h"
#include "physics/data_set.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    const vorn::physics::PhysicsData& data = vorn::physics::icru49().facts();
    // The first byte picks the reader; the rest is its text.
    const std::string_view text(reinterpret_cast<const char*>(bytes) + 1, size - 1);
    if (bytes[0] % 2 == 0) {
        std::vector<vorn::physics::ElementCount> counts;
        try {
            counts = vorn::physics::parseFormula(text, data);
        } catch (const vorn::physics::CompositionError&) {
            return 0;
        }
        const auto again =
            vorn::physics::parseFormula(vorn::physics::formulaText(counts, data), data);
        if (again.size() != counts.size()) {
            std::abort();
        }
        for (std::size_t i = 0; i < counts.size(); ++i) {
            if (again[i].z != counts[i].z || again[i].count != counts[i].count ||
                !(counts[i].count > 0)) {
                std::abort();
            }
        }
        return 0;
    }
    try {
        const vorn::physics::MassFractionList list = vorn::physics::parseMassFractions(text, data);
        double sum = 0;
        for (const vorn::physics::ElementShare& share : list.shares) {
            if (!(share.massFraction > 0) || share.z < 1 || share.z > 92) {
                std::abort();
            }
            sum += share.massFraction;
        }
        if (list.shares.empty() || std::abs(sum - 1) > 1e-9) {
            std::abort();
        }
    } catch (const vorn::physics::CompositionError&) {
    }
    return 0;
}
