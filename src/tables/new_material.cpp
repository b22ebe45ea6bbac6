// A material of the user's own from a form's fields.
#include "tables/new_material.h"

#include "tables/table_files.h"
#include "text/decimal_text.h"
#include "text/number_text.h"

namespace vorn {
namespace {

// A positive number typed into a field called what; the problem with it, or nothing.
std::optional<std::string> positiveNumberProblem(const std::string& what, const std::string& text,
                                                 double& value)
{
    // A field of nothing but spaces counts as empty, the same as one never filled in.
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return "the " + what + " is empty";
    }
    // A non-space character exists by now, so the last one is found too. For " 1.5 " first is 1
    // and the last is 3, giving a length of 3 + 1 - 1 = 3.
    const std::string trimmed = text.substr(first, text.find_last_not_of(' ') + 1 - first);
    if (readDecimal(trimmed, value) != DecimalRead::Number) {
        return "the " + what + " '" + trimmed + "' is not a number";
    }
    // The negated comparison also turns away a NaN, for which value > 0 is false.
    if (!(value > 0)) {
        return "the " + what + " " + trimmed + " is not above zero";
    }
    return std::nullopt;
}

// Six significant digits, as vorn-tables --show gives them, whatever the locale (the windows
// run with the user's).
std::string sixDigits(double value)
{
    return significantText(value, 6);
}

}  // namespace

// The first problem found ends the check: name, then density, then I. The composition comes last,
// as it is read inside computeMaterial.
NewMaterialCheck checkNewMaterial(const NewMaterialFields& fields,
                                  const physics::PhysicsModel& model, const std::string& version)
{
    CompositionOptions options;
    options.kind = fields.massFractions ? CompositionOptions::Kind::MassFractions
                                        : CompositionOptions::Kind::Formula;
    options.composition = fields.composition;
    options.phase = fields.phase;
    if (fields.name.find_first_not_of(' ') == std::string::npos) {
        return {std::nullopt, "the name is empty"};
    }
    if (fields.name.find_first_of("\r\n") != std::string::npos) {
        return {std::nullopt, "the name must be one line"};
    }
    options.name = fields.name;
    double density = 0;
    if (auto problem = positiveNumberProblem("density", fields.density, density)) {
        return {std::nullopt, *problem};
    }
    if (auto problem = densityProblem(density)) {
        return {std::nullopt, *problem};
    }
    options.densityGPerCm3 = density;
    if (fields.meanExcitation.find_first_not_of(' ') != std::string::npos) {
        double meanExcitation = 0;
        if (auto problem = positiveNumberProblem("I", fields.meanExcitation, meanExcitation)) {
            return {std::nullopt, *problem};
        }
        if (auto problem = meanExcitationProblem(meanExcitation)) {
            return {std::nullopt, *problem};
        }
        options.meanExcitationEv = meanExcitation;
    }
    // A composition that cannot be used, or a table the reader would refuse, arrives as an
    // exception, and its text becomes the problem shown.
    try {
        return {computeMaterial(options, model, version), std::string()};
    } catch (const std::exception& error) {
        return {std::nullopt, error.what()};
    }
}

std::string newMaterialSummary(const ComputedMaterial& computed)
{
    const physics::MaterialFacts& facts = computed.material.facts;
    std::string summary = "Z/A = " + sixDigits(computed.zOverAMolPerG) + " mol/g\n";
    summary += "I = " + sixDigits(facts.meanExcitationEv) + " eV, " +
               excitationSourceText(facts.excitationSource) + "\n";
    summary += std::string(facts.phase == physics::Phase::Gas ? "gas" : "condensed") +
               ", density effect: " + computed.material.densityEffectMethod + "\n";
    summary += "file: " + computed.fileName;
    return summary;
}

}  // namespace vorn
