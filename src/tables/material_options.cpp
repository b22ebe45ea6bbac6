// Composition options on the command line, and the material and table they make.
#include "tables/material_options.h"

#include <array>
#include <cmath>
#include <string_view>

#include "calc/range_table.h"
#include "physics/composition.h"
#include "tables/table_files.h"
#include "text/decimal_text.h"
#include "text/number_text.h"

namespace vorn {
namespace {

// Below this density (g/cm3) a material whose phase is not given is taken as a gas: gases at
// normal conditions lie below 0.006 g/cm3 (xenon), liquids and solids above 0.07 (liquid H2).
constexpr double kGasBelowGPerCm3 = 0.01;
// A density within this fraction of an element's own keeps Sternheimer's row for the element.
constexpr double kSameDensityTolerance = 1e-3;

constexpr std::string_view kCompositionOptions[] = {"--element", "--formula", "--mass-fractions"};
constexpr std::string_view kValueOptions[] = {"--density", "--phase", "--I", "--name"};

bool isOneOf(std::string_view option, const auto& options)
{
    for (std::string_view known : options) {
        if (option == known) {
            return true;
        }
    }
    return false;
}

double positiveNumber(const std::string& what, const std::string& text)
{
    double value = 0;
    if (readDecimal(text, value) != DecimalRead::Number) {
        throw MaterialOptionError(what + " " + text + ": not a number");
    }
    if (!(value > 0)) {
        throw MaterialOptionError(what + " " + text + ": must be above zero");
    }
    return value;
}

void refuseProblem(const std::optional<std::string>& problem)
{
    if (problem) {
        throw MaterialOptionError(*problem);
    }
}

std::string boundsProblem(const std::string& what, double value, const char* unit, double low,
                          double high, const char* why)
{
    const std::string side =
        value < low ? "below " + shortestNumberText(low) : "above " + shortestNumberText(high);
    return what + " " + shortestNumberText(value) + " " + unit + " is " + side + " " + unit +
           ": it must lie from " + shortestNumberText(low) + " to " + shortestNumberText(high) +
           " " + unit + ", " + why;
}

constexpr std::array<std::string_view, 7> kColumnNames{
    "energy",     "electronic stopping power", "nuclear stopping power", "total stopping power",
    "CSDA range", "projected range",           "detour factor"};

// The computed rows as the reader and the range queries take them: finite numbers, energies
// rising, stopping powers above zero, ranges above zero and rising. A refusal says at which
// energy and what, naming the material by its name: there is no file.
void checkComputedTable(const ComputedMaterial& computed)
{
    const MaterialFileContent& content = computed.content;
    const std::string material = "the table computed for " + content.name;
    for (const auto& row : content.rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (!std::isfinite(row[i])) {
                throw MaterialOptionError(
                    material + " cannot be used: at " +
                    (std::isfinite(row[0]) ? shortestNumberText(row[0]) + " MeV" : "a row") +
                    " the " + std::string(kColumnNames[i]) + " is not a finite number");
            }
        }
    }
    MaterialTable scratch;
    try {
        loadTableValues(materialFileText(content), material, scratch);
        // And as the range and energy queries take it: ranges above zero and rising.
        checkRangeColumn(scratch, RangeKind::Csda, material);
        checkRangeColumn(scratch, RangeKind::Projected, material);
    } catch (const InputError& error) {
        // Lines 7 to 138 hold the rows.
        const auto row = static_cast<std::size_t>(error.line() - 7);
        std::string where;
        if (error.line() >= 7 && row < content.rows.size()) {
            where = " at " + shortestNumberText(content.rows[row][0]) + " MeV";
        }
        throw MaterialOptionError(material + " cannot be used" + where + ": " + error.problem());
    }
}

// A compound has no density of its own to fall back on.
void requireDensity(const CompositionOptions& options)
{
    if (options.kind != CompositionOptions::Kind::Element && !options.densityGPerCm3) {
        throw MaterialOptionError("--density is needed for a compound");
    }
}

// Six significant digits: what --show gives of a density, I or Z/A.
std::string shortNumber(double value)
{
    return significantText(value, 6);
}

// The composition as line 1 and --show give it: a mass-fraction list in its normalised form.
std::string fractionsText(const std::vector<physics::ElementShare>& shares,
                          const physics::PhysicsData& data)
{
    std::string text;
    for (const physics::ElementShare& share : shares) {
        // Every digit: the list typed back must give the same fractions, and so the same I
        // and the same table.
        text += (text.empty() ? "" : ",") + data.element(share.z).symbol + ":" +
                shortestNumberText(share.massFraction);
    }
    return text;
}

physics::MaterialFacts elementFacts(const CompositionOptions& options,
                                    const physics::PhysicsData& data)
{
    int z = 0;
    try {
        z = physics::elementNumber(options.composition, data);
    } catch (const physics::CompositionError& error) {
        throw MaterialOptionError(error.what());
    }
    physics::MaterialFacts facts = physics::elementMaterialFacts(z, data);
    const physics::ElementFacts& element = data.element(z);
    facts.composition = element.symbol;
    const bool ownDensity =
        !options.densityGPerCm3 ||
        (facts.densityGPerCm3 > 0 &&
         std::abs(*options.densityGPerCm3 / facts.densityGPerCm3 - 1) <= kSameDensityTolerance);
    const bool ownPhase = !options.phase || *options.phase == facts.phase;
    if (options.meanExcitationEv) {
        facts.meanExcitationEv = *options.meanExcitationEv;
        facts.excitationSource = physics::ExcitationSource::Given;
    } else if (facts.meanExcitationEv <= 0) {
        throw MaterialOptionError(element.symbol +
                                  " has no known mean excitation energy: give --I");
    }
    if (options.densityGPerCm3) {
        facts.densityGPerCm3 = *options.densityGPerCm3;
    } else if (facts.densityGPerCm3 <= 0) {
        throw MaterialOptionError(element.symbol + " has no known density: give --density");
    }
    if (options.phase) {
        facts.phase = *options.phase;
    }
    // Sternheimer's row and the published table describe the element as it is; another density
    // or phase makes another material, which takes the general method.
    if (!ownDensity || !ownPhase) {
        facts.densityEffectKey.clear();
    }
    if (options.densityGPerCm3 || options.phase || options.meanExcitationEv || options.name) {
        facts.nistId = 0;
    }
    return facts;
}

physics::MaterialFacts compoundFacts(const CompositionOptions& options,
                                     const physics::PhysicsData& data,
                                     std::vector<std::string>& warnings)
{
    physics::MaterialFacts facts;
    std::vector<physics::ElementCount> counts;
    try {
        if (options.kind == CompositionOptions::Kind::Formula) {
            counts = physics::parseFormula(options.composition, data);
            facts.massFractions = physics::massFractionsOf(counts, data);
            facts.composition = options.composition;
        } else {
            physics::MassFractionList list = physics::parseMassFractions(options.composition, data);
            facts.massFractions = list.shares;
            warnings = list.warnings;
            facts.composition = fractionsText(facts.massFractions, data);
        }
    } catch (const physics::CompositionError& error) {
        throw MaterialOptionError(error.what());
    }
    requireDensity(options);
    facts.densityGPerCm3 = *options.densityGPerCm3;
    facts.phase = options.phase                             ? *options.phase
                  : facts.densityGPerCm3 < kGasBelowGPerCm3 ? physics::Phase::Gas
                                                            : physics::Phase::Condensed;
    facts.isElement = facts.massFractions.size() == 1;
    if (options.meanExcitationEv) {
        facts.meanExcitationEv = *options.meanExcitationEv;
        facts.excitationSource = physics::ExcitationSource::Given;
    } else {
        try {
            facts.meanExcitationEv =
                physics::constituentMeanExcitationEv(facts.massFractions, facts.phase, data);
        } catch (const std::invalid_argument& error) {
            throw MaterialOptionError(error.what());
        }
        facts.excitationSource = physics::ExcitationSource::Constituents;
    }
    facts.molecule = physics::moleculeWithFormula(counts, facts.phase, data);
    facts.nistName = options.composition;
    if (options.kind == CompositionOptions::Kind::MassFractions) {
        facts.nistName = "Mixture";
        for (const physics::ElementShare& share : facts.massFractions) {
            facts.nistName += " " + data.element(share.z).symbol;
        }
    }
    facts.slug = facts.nistName;
    return facts;
}

}  // namespace

std::optional<std::string> meanExcitationProblem(double meanExcitationEv)
{
    if (meanExcitationEv >= kMinMeanExcitationEv && meanExcitationEv <= kMaxMeanExcitationEv) {
        return std::nullopt;
    }
    return boundsProblem("I", meanExcitationEv, "eV", kMinMeanExcitationEv, kMaxMeanExcitationEv,
                         "as the stopping formula from 2.5 MeV up needs I well below 5.45 keV "
                         "and every known I lies from 19.2 eV (hydrogen) to 890 eV (uranium)");
}

std::optional<std::string> densityProblem(double densityGPerCm3)
{
    if (densityGPerCm3 >= kMinDensityGPerCm3 && densityGPerCm3 <= kMaxDensityGPerCm3) {
        return std::nullopt;
    }
    return boundsProblem("the density", densityGPerCm3, "g/cm3", kMinDensityGPerCm3,
                         kMaxDensityGPerCm3,
                         "as I and the density effect describe matter from a thin gas to the "
                         "densest solid (osmium, 22.59 g/cm3), not compressed matter, and below "
                         "1e-12 g/cm3 a 10 GeV proton's range exceeds 10^15 cm");
}

std::optional<CompositionOptions> takeCompositionOptions(std::vector<std::string>& arguments)
{
    CompositionOptions options;
    bool anyComposition = false;
    std::vector<std::string> seen;
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string option = arguments[i];
        std::string value;
        bool hasValue = false;
        const std::size_t equals = option.find('=');
        if (option.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = option.substr(equals + 1);
            option = option.substr(0, equals);
            hasValue = true;
        }
        const bool composition = isOneOf(option, kCompositionOptions);
        if (!composition && !isOneOf(option, kValueOptions)) {
            rest.push_back(arguments[i]);
            continue;
        }
        if (!hasValue) {
            if (i + 1 >= arguments.size()) {
                throw MaterialOptionError(option + " needs a value");
            }
            value = arguments[++i];
        }
        for (const std::string& earlier : seen) {
            if (earlier == option) {
                throw MaterialOptionError(option + " is given twice");
            }
        }
        seen.push_back(option);
        if (composition) {
            if (anyComposition) {
                throw MaterialOptionError(
                    "give one of --element, --formula and --mass-fractions, not two");
            }
            anyComposition = true;
            options.kind = option == "--element"   ? CompositionOptions::Kind::Element
                           : option == "--formula" ? CompositionOptions::Kind::Formula
                                                   : CompositionOptions::Kind::MassFractions;
            options.composition = value;
        } else if (option == "--density") {
            options.densityGPerCm3 = positiveNumber("density", value);
            refuseProblem(densityProblem(*options.densityGPerCm3));
        } else if (option == "--I") {
            options.meanExcitationEv = positiveNumber("I", value);
            refuseProblem(meanExcitationProblem(*options.meanExcitationEv));
        } else if (option == "--phase") {
            if (value != "gas" && value != "condensed") {
                throw MaterialOptionError("phase " + value + ": must be gas or condensed");
            }
            options.phase = value == "gas" ? physics::Phase::Gas : physics::Phase::Condensed;
        } else {
            if (value.empty() || value.find_first_of("\r\n") != std::string::npos) {
                throw MaterialOptionError("--name must be one line of text");
            }
            options.name = value;
        }
    }
    if (!anyComposition) {
        if (!seen.empty()) {
            throw MaterialOptionError(seen.front() +
                                      " needs --element, --formula or --mass-fractions");
        }
        return std::nullopt;
    }
    requireDensity(options);
    arguments = rest;
    return options;
}

physics::MaterialFacts materialFacts(const CompositionOptions& options,
                                     const physics::PhysicsData& data,
                                     std::vector<std::string>* warnings)
{
    std::vector<std::string> ignored;
    physics::MaterialFacts facts =
        options.kind == CompositionOptions::Kind::Element
            ? elementFacts(options, data)
            : compoundFacts(options, data, warnings != nullptr ? *warnings : ignored);
    if (options.name) {
        facts.nistName = *options.name;
        facts.slug = *options.name;
    }
    // The dialog's values come here without the option reader.
    refuseProblem(densityProblem(facts.densityGPerCm3));
    refuseProblem(meanExcitationProblem(facts.meanExcitationEv));
    return facts;
}

ComputedMaterial computeMaterial(const CompositionOptions& options,
                                 const physics::PhysicsModel& model, const std::string& version)
{
    const physics::PhysicsData& data = model.dataSet.facts();
    ComputedMaterial computed;
    const physics::MaterialFacts facts = materialFacts(options, data, &computed.warnings);
    computed.material = physics::makeMaterial(facts, data);
    computed.fileName = tableFileName(computed.material, model.projectile);
    computed.content = tableFileContent(computed.material, model, version);
    computed.zOverAMolPerG = computed.material.zOverAMolPerG;
    checkComputedTable(computed);
    return computed;
}

MaterialTable materialTable(const ComputedMaterial& computed)
{
    // There is no file: a refusal (computeMaterial has checked the rows) names the material.
    const std::string text = materialFileText(computed.content);
    const std::string label = "the table computed for " + computed.content.name;
    MaterialTable table;
    loadTableValues(text, label, table);
    loadRowTexts(text, label, table);
    return table;
}

std::string materialFactsText(const ComputedMaterial& computed, const physics::DataSet& dataSet)
{
    const physics::PhysicsData& data = dataSet.facts();
    const physics::Material& material = computed.material;
    const physics::MaterialFacts& facts = material.facts;
    std::string text;
    text += "name: " + facts.nistName + "\n";
    text += "file: " + computed.fileName + "\n";
    text +=
        "composition: " +
        (facts.composition.empty() ? fractionsText(facts.massFractions, data) : facts.composition) +
        "\n";
    text += "mass fractions: " + fractionsText(facts.massFractions, data) + "\n";
    text += "density: " + shortNumber(facts.densityGPerCm3) + " g/cm3\n";
    text +=
        std::string("phase: ") + (facts.phase == physics::Phase::Gas ? "gas" : "condensed") + "\n";
    text += "I: " + shortNumber(facts.meanExcitationEv) + " eV, " +
            excitationSourceText(facts.excitationSource) + "\n";
    text += "Z/A: " + shortNumber(material.zOverAMolPerG) + " mol/g\n";
    text += "density effect: " + material.densityEffectMethod + "\n";
    text += "low-energy stopping: " + material.lowEnergyRule + "\n";
    text += "line 1: " + computed.content.description + "\n";
    return text;
}

}  // namespace vorn
