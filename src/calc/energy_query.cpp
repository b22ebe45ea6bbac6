// The energy field's decision: read the number, check the limits and the table's span.
#include "calc/energy_query.h"

#include "calc/interpolation.h"
#include "calc/path_length.h"
#include "calc/units.h"
#include "text/number_text.h"
#include "text/utf8_text.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace vorn {
namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isHexDigit(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The length of the number that text (spaces already removed) begins with, in the shape that
// parseLeadingNumber reads: "&H" or "&O" and their digits, or a sign, digits, a point and
// digits, and an exponent with at least one digit. 0 where it begins with no number.
std::size_t leadingNumberLength(std::string_view text)
{
    if (text.size() >= 2 && text[0] == '&' &&
        (text[1] == 'H' || text[1] == 'h' || text[1] == 'O' || text[1] == 'o')) {
        const bool hex = text[1] == 'H' || text[1] == 'h';
        std::size_t end = 2;
        while (end < text.size() &&
               (hex ? isHexDigit(text[end]) : (text[end] >= '0' && text[end] <= '7'))) {
            ++end;
        }
        return end;  // a prefix without digits reads as 0, and counts as a number
    }
    std::size_t end = 0;
    if (end < text.size() && (text[end] == '+' || text[end] == '-')) {
        ++end;
    }
    std::size_t digits = 0;
    while (end < text.size() && isDigit(text[end])) {
        ++end;
        ++digits;
    }
    if (end < text.size() && text[end] == '.') {
        ++end;
        while (end < text.size() && isDigit(text[end])) {
            ++end;
            ++digits;
        }
    }
    if (digits == 0) {
        return 0;
    }
    if (end < text.size() && (text[end] == 'E' || text[end] == 'e')) {
        std::size_t exponent = end + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) {
            ++exponent;
        }
        if (exponent < text.size() && isDigit(text[exponent])) {
            while (exponent < text.size() && isDigit(text[exponent])) {
                ++exponent;
            }
            end = exponent;
        }
    }
    return end;
}

// The energy unit named by text, letter case aside ("kev" is keV: no two energy units differ
// only in case); nullptr for anything else.
const Unit* energyUnitNamed(std::string_view text)
{
    for (const Unit& unit : unitsOf(Quantity::Energy)) {
        // Energies per nucleon are read by readEnergyQuery itself, for an ion's table only.
        if (unit.symbol.find('/') != std::string_view::npos) {
            continue;
        }
        if (std::equal(text.begin(), text.end(), unit.symbol.begin(), unit.symbol.end(),
                       [](char a, char b) {
                           const auto lower = [](char c) {
                               return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
                           };
                           return lower(a) == lower(b);
                       })) {
            return &unit;
        }
    }
    return nullptr;
}

// The energy per nucleon of an ion's table written "/u" after an energy unit ("MeV/u",
// "keV/u"): the unit before it, or nothing where rest ends otherwise. Letter case aside, as for
// the units themselves.
std::optional<std::string_view> perNucleonUnitText(std::string_view rest)
{
    if (rest.size() < 3 || rest[rest.size() - 2] != '/' ||
        (rest.back() != 'u' && rest.back() != 'U')) {
        return std::nullopt;
    }
    return rest.substr(0, rest.size() - 2);
}

// The message for a text that is no energy: what is wrong, the forms read, the table's span.
std::string notAnEnergyMessage(const MaterialTable& table, std::string_view typed,
                               std::string_view number, std::string_view rest)
{
    // Quoted by characters, not bytes: a cut inside a character would show as a broken one.
    constexpr std::size_t kShownLength = 40;
    std::string shown = repairedUtf8(typed, kShownLength);
    if (repairedUtf8(typed, kShownLength + 1).size() > shown.size()) {
        shown += "...";
    }
    std::string message;
    if (number.empty()) {
        message = "\"" + shown + "\" is not an energy: it does not begin with a number.";
    } else if (rest.size() >= 2 && rest.front() == ',' && isDigit(rest[1])) {
        message = "\"" + shown + "\" is not an energy: the decimal point is a full stop (" +
                  std::string(number) + "." + std::string(rest.substr(1)) + ", not " +
                  std::string(number) + std::string(rest) + ").";
    } else {
        message = "\"" + shown + "\" is not an energy: \"" + repairedUtf8(rest, kShownLength) +
                  "\" is not an energy unit.";
    }
    const double first = std::max(kQueryEnergyMin, table.energy(1));
    const double last = std::min(kQueryEnergyMax, table.energy(kTableRows));
    const TableProjectile& projectile = table.projectile();
    if (projectile.energyPerNucleon()) {
        const double nucleons = projectile.massNumber;
        message += "\nThis is a table for " + projectile.name +
                   ": its energies are per nucleon. Type a number with a full stop as decimal "
                   "point, optionally followed by MeV/u, keV/u, GeV/u or eV/u (MeV/u where none "
                   "is given), or by eV, keV, MeV or GeV for the ion's whole kinetic energy, "
                   "which is " +
                   shortestNumberText(nucleons) +
                   " times the energy per nucleon: 150, 150 MeV/u, " +
                   shortestNumberText(150 * nucleons) +
                   " MeV.\n"
                   "This table spans " +
                   shortestNumberText(first) + " to " + shortestNumberText(last) + " MeV/u (" +
                   shortestNumberText(first * nucleons) + " to " +
                   shortestNumberText(last * nucleons) + " MeV in all).";
        return message;
    }
    // Smallest unit first, as a reader looks for them.
    message +=
        "\nType a number with a full stop as decimal point, optionally followed by eV, "
        "keV, MeV or GeV (MeV where none is given): 150, 150 MeV, 1.5e5 keV.\n"
        "This table spans " +
        shortestNumberText(first) + " to " + shortestNumberText(last) + " MeV.";
    return message;
}

}  // namespace

EnergyQueryResult readEnergyQuery(const MaterialTable& table, std::string_view text)
{
    // Spaces, tabs and line feeds count nowhere, inside the number as around it.
    std::string compact;
    compact.reserve(text.size());
    for (const char c : text) {
        if (c != ' ' && c != '\t' && c != '\n') {
            compact += c;
        }
    }
    const std::size_t length = leadingNumberLength(compact);
    const std::string_view number = std::string_view(compact).substr(0, length);
    const std::string_view rest = std::string_view(compact).substr(length);
    // An ion's table lists energies per nucleon: a bare number or one in MeV/u is such an
    // energy, one in MeV (keV, GeV, eV) the ion's whole energy, A times it.
    const TableProjectile& projectile = table.projectile();
    const std::optional<std::string_view> perNucleon =
        projectile.energyPerNucleon() ? perNucleonUnitText(rest) : std::nullopt;
    const Unit* unit = rest.empty() ? &baseUnit(Quantity::Energy)
                       : perNucleon ? energyUnitNamed(*perNucleon)
                                    : energyUnitNamed(rest);
    // A whole energy is divided by the mass number A for the table's energy per nucleon.
    const double wholeEnergyDivisor =
        projectile.energyPerNucleon() && !rest.empty() && !perNucleon ? projectile.massNumber : 1;
    // The empty text reads as 0, out of range as it always was.
    if (!compact.empty() && (length == 0 || unit == nullptr)) {
        return {EnergyQueryResult::Outcome::NotAnEnergy, std::nullopt,
                notAnEnergyMessage(table, text, number, rest)};
    }
    const std::optional<double> value = parseLeadingNumber(number);
    const std::optional<double> energy =
        value ? std::optional<double>(toBase(*value, *unit, 0) / wholeEnergyDivisor) : std::nullopt;
    if (!energy || !std::isfinite(*energy) || *energy < kQueryEnergyMin ||
        *energy > kQueryEnergyMax || !tableSpans(table, *energy)) {
        return {EnergyQueryResult::Outcome::OutOfRange, std::nullopt, std::string()};
    }
    return {EnergyQueryResult::Outcome::Answered,
            EnergyAnswer{*energy, interpolateStopping(table, *energy)}, std::string()};
}

std::optional<EnergyAnswer> answerEnergyQuery(const MaterialTable& table, std::string_view text)
{
    return readEnergyQuery(table, text).answer;
}

PathLengthTable checkedRanges(const MaterialTable& table, std::string_view fileLabel)
{
    checkRangeColumn(table, RangeKind::Csda, fileLabel);
    checkRangeColumn(table, RangeKind::Projected, fileLabel);
    return PathLengthTable(table);
}

std::array<double, 2> rangesAtEnergy(const PathLengthTable& ranges, double energyMeV)
{
    return {ranges.rangeGPerCm2(RangeKind::Csda, energyMeV),
            ranges.rangeGPerCm2(RangeKind::Projected, energyMeV)};
}

std::string valuesText(std::string_view materialName, const EnergyAnswer& answer,
                       const std::array<double, 2>& rangesGPerCm2, std::string_view energyUnit)
{
    std::string text = "material\tenergy [";
    text += energyUnit;
    text +=
        "]\telectronic [MeV cm2/g]\tnuclear [MeV cm2/g]\ttotal [MeV "
        "cm2/g]\tcsda_range [g/cm2]\tprojected_range [g/cm2]\n";
    // A name is one cell: a tab or line end inside it would start another.
    for (const char c : materialName) {
        text += c == '\t' || c == '\n' || c == '\r' ? ' ' : c;
    }
    // Appended piece by piece: GCC 12 warns falsely about "\t" + a string here.
    const auto cell = [&text](double value) {
        text += '\t';
        text += plainNumberText(value);
    };
    cell(answer.energyMeV);
    for (const double stopping : answer.stoppingMeVCm2PerG) {
        cell(stopping);
    }
    for (const double range : rangesGPerCm2) {
        cell(range);
    }
    text += '\n';
    return text;
}

}  // namespace vorn
