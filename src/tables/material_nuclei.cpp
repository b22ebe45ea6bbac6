// Z/A and mean A^(-1/3) from the compositions the physics knows or a computed table states.
#include "tables/material_nuclei.h"

#include "calc/depth_dose.h"
#include "physics/composition.h"
#include "physics/data_set.h"

#include <cmath>
#include <string>

namespace vorn {

namespace {

// The compositions and atomic weights are those of ICRU 49's facts, which every table so far is
// computed from; a data set with other compositions would be passed in here.
const physics::PhysicsData& nucleiFacts()
{
    return physics::icru49().facts();
}

MaterialNuclei nucleiWith(const std::vector<physics::ElementShare>& shares,
                          const physics::PhysicsData& data)
{
    MaterialNuclei nuclei;
    for (const physics::ElementShare& share : shares) {
        const double a = data.element(share.z).atomicWeightGPerMol;
        nuclei.zOverAMolPerG += share.massFraction * share.z / a;
        nuclei.meanInverseCubeRootA += share.massFraction / std::cbrt(a);
    }
    return nuclei;
}

// The composition in line 1 of a table Vorn computed, as vorn-tables writes it: a formula, an
// element or a list of mass fractions between "from " and " (Z/A".
std::optional<std::vector<physics::ElementShare>> statedComposition(
    std::string_view firstLine, const physics::PhysicsData& data)
{
    const std::optional<std::string_view> composition = statedCompositionText(firstLine);
    if (!composition) {
        return std::nullopt;
    }
    try {
        if (composition->find(':') != std::string_view::npos) {
            return physics::parseMassFractions(*composition, data).shares;
        }
        return physics::massFractionsOf(physics::parseFormula(*composition, data), data);
    } catch (const physics::CompositionError&) {
        return std::nullopt;
    }
}

}  // namespace

std::optional<std::string_view> statedCompositionText(std::string_view firstLine)
{
    constexpr std::string_view kStart = "Computed by Vorn ";
    constexpr std::string_view kFrom = " from ";
    constexpr std::string_view kEnd = " (Z/A ";
    if (firstLine.substr(0, kStart.size()) != kStart) {
        return std::nullopt;
    }
    const std::size_t from = firstLine.find(kFrom);
    const std::size_t end = firstLine.find(kEnd);
    if (from == std::string_view::npos || end == std::string_view::npos || end < from) {
        return std::nullopt;
    }
    return firstLine.substr(from + kFrom.size(), end - from - kFrom.size());
}

std::optional<MaterialNuclei> materialNuclei(std::string_view materialName,
                                             std::string_view firstLine)
{
    const physics::PhysicsData& data = nucleiFacts();
    for (const physics::MaterialFacts& facts : data.materials) {
        if (facts.nistName == materialName) {
            return nucleiWith(facts.massFractions, data);
        }
    }
    // The materials a later data set revises keep their ICRU 49 compositions.
    for (const physics::MaterialRevision& revision : data.revisions) {
        if (revision.facts.nistName == materialName) {
            return nucleiWith(revision.facts.massFractions, data);
        }
    }
    if (const auto shares = statedComposition(firstLine, data)) {
        return nucleiWith(*shares, data);
    }
    return std::nullopt;
}

MaterialNuclei nucleiOf(const std::vector<physics::ElementShare>& massFractions)
{
    return nucleiWith(massFractions, nucleiFacts());
}

MaterialNuclei waterNuclei()
{
    const physics::PhysicsData& data = nucleiFacts();
    for (const physics::MaterialFacts& facts : data.materials) {
        if (facts.slug == "water_liquid") {
            return nucleiWith(facts.massFractions, data);
        }
    }
    // Without the bundled facts: H2O, 2 x 1.008 and 15.999 g/mol.
    return {10 / 18.015, (2 * 1.008 / std::cbrt(1.008) + 15.999 / std::cbrt(15.999)) / 18.015};
}

double fluenceLossOf(const std::optional<MaterialNuclei>& nuclei)
{
    return nuclei
               ? scaledFluenceLoss(nuclei->meanInverseCubeRootA, waterNuclei().meanInverseCubeRootA)
               : kWaterFluenceLossCm2PerG;
}

FluenceLossSource fluenceLossSourceOf(const std::optional<MaterialNuclei>& nuclei)
{
    if (!nuclei) {
        return FluenceLossSource::UnknownComposition;
    }
    return nuclei->meanInverseCubeRootA == waterNuclei().meanInverseCubeRootA
               ? FluenceLossSource::Water
               : FluenceLossSource::ScaledEstimate;
}

}  // namespace vorn
