// The composition readers on arbitrary text: no crash, and an accepted formula written back
// reads as the same element counts; accepted mass fractions are positive and add up to 1; and
// line 1 of the table an accepted composition makes, typed back, makes the same table.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "physics/composition.h"
#include "physics/data_set.h"
#include "physics/stopping_table.h"
#include "tables/material_options.h"
#include "tables/table_files.h"
#include "text/decimal_text.h"

namespace {

bool sameTable(const vorn::physics::Material& a, const vorn::physics::Material& b,
               const vorn::physics::PhysicsModel& model)
{
    const auto rowsA = vorn::physics::computeStoppingTable(a, model);
    const auto rowsB = vorn::physics::computeStoppingTable(b, model);
    if (rowsA.size() != rowsB.size()) {
        return false;
    }
    for (std::size_t i = 0; i < rowsA.size(); ++i) {
        const auto& x = rowsA[i];
        const auto& y = rowsB[i];
        // Exactly: the same facts make the same doubles.
        if (x.electronicMeVCm2PerG != y.electronicMeVCm2PerG ||
            x.nuclearMeVCm2PerG != y.nuclearMeVCm2PerG ||
            x.csdaRangeGPerCm2 != y.csdaRangeGPerCm2 ||
            x.projectedRangeGPerCm2 != y.projectedRangeGPerCm2) {
            return false;
        }
    }
    return true;
}

// Accepted composition -> material -> line 1 -> composition (and the I, where given) -> the
// same facts, the same line 1, and (for one input in 64, a table costs milliseconds) the same
// table. The first byte picks the reader and whether I is given.
void checkLineOneRoundTrip(std::uint8_t mode, std::string_view text)
{
    using vorn::CompositionOptions;
    CompositionOptions options;
    options.kind =
        mode % 2 == 0 ? CompositionOptions::Kind::Formula : CompositionOptions::Kind::MassFractions;
    options.composition = std::string(text);
    options.densityGPerCm3 = 1.0;
    if ((mode & 2) != 0) {
        // Not a round number, so that a written I that drops digits shows.
        options.meanExcitationEv = 10 + (mode >> 2) * 7.123456789;
    }
    static const vorn::physics::PhysicsModel model = vorn::physics::protonModel();
    const vorn::physics::PhysicsData& data = model.dataSet.facts();
    vorn::physics::MaterialFacts facts;
    try {
        facts = vorn::materialFacts(options, data);
    } catch (const vorn::MaterialOptionError&) {
        return;
    }
    const vorn::physics::Material material = vorn::physics::makeMaterial(facts, data);
    const std::string line1 = vorn::tableDescription(material, model, "fuzz");
    const std::size_t from = line1.find(" from ");
    const std::size_t open = line1.rfind(" (Z/A ");
    if (from == std::string::npos || open == std::string::npos || open < from + 6) {
        std::abort();
    }
    CompositionOptions again = options;
    again.composition = line1.substr(from + 6, open - from - 6);
    if (options.meanExcitationEv) {
        const std::size_t i = line1.find(", I ", open) + 4;
        const std::size_t end = line1.find(" eV given", i);
        double typed = 0;
        if (end == std::string::npos ||
            vorn::readDecimal(std::string_view(line1).substr(i, end - i), typed) !=
                vorn::DecimalRead::Number) {
            std::abort();
        }
        again.meanExcitationEv = typed;
    }
    vorn::physics::MaterialFacts back;
    try {
        back = vorn::materialFacts(again, data);
    } catch (const vorn::MaterialOptionError&) {
        std::abort();  // line 1 gives a composition Vorn itself refuses
    }
    if (back.massFractions.size() != facts.massFractions.size() ||
        back.meanExcitationEv != facts.meanExcitationEv || back.isElement != facts.isElement ||
        back.phase != facts.phase || back.molecule != facts.molecule) {
        std::abort();
    }
    for (std::size_t i = 0; i < facts.massFractions.size(); ++i) {
        if (back.massFractions[i].z != facts.massFractions[i].z ||
            back.massFractions[i].massFraction != facts.massFractions[i].massFraction ||
            !(facts.massFractions[i].massFraction > 0)) {
            std::abort();
        }
    }
    const vorn::physics::Material made = vorn::physics::makeMaterial(back, data);
    if (vorn::tableDescription(made, model, "fuzz") != line1) {
        std::abort();
    }
    std::uint32_t hash = 2166136261u;  // FNV-1a of the text picks the inputs
    for (const char c : text) {
        hash = (hash ^ static_cast<std::uint8_t>(c)) * 16777619u;
    }
    if (hash % 64 == 0 && !sameTable(material, made, model)) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    const vorn::physics::PhysicsData& data = vorn::physics::icru49().facts();
    // The first byte picks the reader; the rest is its text.
    const std::string_view text(reinterpret_cast<const char*>(bytes) + 1, size - 1);
    checkLineOneRoundTrip(bytes[0], text);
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
