// Units and the reading of a quantity: one table of units, one parser, shortest number texts.
#include "calc/units.h"

#include "text/decimal_text.h"
#include "text/utf8_text.h"

#include <array>
#include <cctype>

namespace vorn {

namespace {

// value in unit = base x scale (x density for stopping per length, / density for lengths).
// 1 MeV/cm is 0.1 MeV/mm and 0.1 keV/µm; 1 g/cm2 of a material of density 1 g/cm3 is 1 cm.
constexpr std::array<Unit, 4> kEnergyUnits{{
    {"MeV", Quantity::Energy, 1.0, false},
    {"eV", Quantity::Energy, 1e6, false},
    {"keV", Quantity::Energy, 1e3, false},
    {"GeV", Quantity::Energy, 1e-3, false},
}};
constexpr std::array<Unit, 4> kPerNucleonEnergyUnits{{
    {"MeV/u", Quantity::Energy, 1.0, false, true},
    {"eV/u", Quantity::Energy, 1e6, false, true},
    {"keV/u", Quantity::Energy, 1e3, false, true},
    {"GeV/u", Quantity::Energy, 1e-3, false, true},
}};
constexpr std::array<Unit, 4> kStoppingUnits{{
    {"MeV cm2/g", Quantity::Stopping, 1.0, false},
    {"MeV/cm", Quantity::Stopping, 1.0, true},
    {"MeV/mm", Quantity::Stopping, 0.1, true},
    {"keV/µm", Quantity::Stopping, 0.1, true},
}};
constexpr std::array<Unit, 7> kRangeUnits{{
    {"g/cm2", Quantity::Range, 1.0, false},
    {"mg/cm2", Quantity::Range, 1e3, false},
    {"cm", Quantity::Range, 1.0, true},
    {"mm", Quantity::Range, 10.0, true},
    {"µm", Quantity::Range, 1e4, true},
    {"nm", Quantity::Range, 1e7, true},
    {"m", Quantity::Range, 0.01, true},
}};

// Characters of a refused text quoted in a message; longer texts are cut.

constexpr std::string_view kMicroSign = "\xC2\xB5";  // U+00B5, as the symbols write it
constexpr std::string_view kGreekMu = "\xCE\xBC";    // U+03BC, looks the same

bool isSpace(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// The next character of a unit text at i, the Greek mu and "u" read as the micro sign; i
// moves past it.
std::string_view unitCharacter(std::string_view text, std::size_t& i)
{
    if (text.substr(i, 2) == kGreekMu || text.substr(i, 2) == kMicroSign) {
        i += 2;
        return kMicroSign;
    }
    if (text[i] == 'u') {
        ++i;
        return kMicroSign;
    }
    return text.substr(i++, 1);
}

// Whether text names the unit symbol. Where the symbol has a space ("MeV cm2/g") the text may
// have any number of them or none ("MeVcm2/g"); a space anywhere else splits a symbol into
// two words ("M eV", "m m"), which name no unit.
bool namesSymbol(std::string_view text, std::string_view symbol)
{
    std::size_t t = 0;
    std::size_t s = 0;
    while (s < symbol.size()) {
        if (symbol[s] == ' ') {
            while (t < text.size() && isSpace(text[t])) {
                ++t;
            }
            ++s;
            continue;
        }
        if (t == text.size() || unitCharacter(text, t) != unitCharacter(symbol, s)) {
            return false;
        }
    }
    return t == text.size();
}

std::string quotedText(std::string_view text)
{
    return quotedInput(text);
}

const char* quantityName(Quantity quantity)
{
    switch (quantity) {
        case Quantity::Energy:
            return "an energy";
        case Quantity::Stopping:
            return "a stopping power";
        case Quantity::Range:
            return "a range";
    }
    return "a value";
}

[[noreturn]] void refuse(std::string_view text, const std::string& problem)
{
    throw QuantityError(quotedText(text) + ": " + problem);
}

// "1,5": a comma after the number (a decimal comma, or two values in one), said as such
// rather than as a unit ",5" nobody meant.
void refuseDecimalComma(std::string_view body, std::string_view unitText)
{
    if (unitText.size() >= 2 && unitText[0] == ',' &&
        std::isdigit(static_cast<unsigned char>(unitText[1]))) {
        refuse(body,
               "a comma: the decimal point is a full stop (1.5, not 1,5), and each value stands "
               "alone");
    }
}

}  // namespace

std::span<const Unit> unitsOf(Quantity quantity)
{
    switch (quantity) {
        case Quantity::Energy:
            return kEnergyUnits;
        case Quantity::Stopping:
            return kStoppingUnits;
        case Quantity::Range:
            return kRangeUnits;
    }
    return {};
}

const Unit& baseUnit(Quantity quantity)
{
    return unitsOf(quantity).front();
}

std::string unitSymbolList(Quantity quantity)
{
    std::string list;
    for (const Unit& unit : unitsOf(quantity)) {
        if (!list.empty()) {
            list += ", ";
        }
        list += unit.symbol;
    }
    return list;
}

const Unit* findUnit(Quantity quantity, std::string_view text)
{
    for (const Unit& unit : unitsOf(quantity)) {
        if (namesSymbol(text, unit.symbol)) {
            return &unit;
        }
    }
    return nullptr;
}

double fromBase(double base, const Unit& unit, double densityGPerCm3)
{
    if (!unit.linear) {
        return base * unit.scale;
    }
    return unit.quantity == Quantity::Stopping ? base * densityGPerCm3 * unit.scale
                                               : base / densityGPerCm3 * unit.scale;
}

double toBase(double value, const Unit& unit, double densityGPerCm3)
{
    if (!unit.linear) {
        return value / unit.scale;
    }
    return unit.quantity == Quantity::Stopping ? value / unit.scale / densityGPerCm3
                                               : value / unit.scale * densityGPerCm3;
}

std::span<const Unit> perNucleonEnergyUnits()
{
    return kPerNucleonEnergyUnits;
}

QuantityText parseIonEnergy(std::string_view text)
{
    constexpr std::string_view kBoth =
        "MeV/u (per nucleon, u = one nucleon of the mass number A) or MeV (total, A times it)";
    const std::string_view body = trimmed(text);
    double value = 0;
    bool tooLarge = false;
    const std::size_t length = readLeadingDecimal(body, value, tooLarge);
    if (body.empty() || length == 0 || tooLarge) {
        // The number's faults are said as for any energy.
        parseQuantity(text, Quantity::Energy);
    }
    const std::string_view unitText = trimmed(body.substr(length));
    refuseDecimalComma(body, unitText);
    if (unitText.empty()) {
        refuse(body, "an ion's energy needs its unit: " + std::string(kBoth));
    }
    for (const Unit& unit : kPerNucleonEnergyUnits) {
        if (namesSymbol(unitText, unit.symbol)) {
            return {value, &unit};
        }
    }
    if (const Unit* unit = findUnit(Quantity::Energy, unitText)) {
        return {value, unit};
    }
    std::string known;
    for (const Unit& unit : kPerNucleonEnergyUnits) {
        known += std::string(unit.symbol) + ", ";
    }
    refuse(body, "unknown unit '" + quotedText(unitText) + "' for an ion's energy; known: " +
                     known + unitSymbolList(Quantity::Energy) + " (" + std::string(kBoth) + ")");
}

QuantityText parseQuantity(std::string_view text, Quantity quantity)
{
    const std::string_view body = trimmed(text);
    if (body.empty()) {
        throw QuantityError(std::string("an empty value where ") + quantityName(quantity) +
                            " is expected (a number and a unit: " + unitSymbolList(quantity) + ")");
    }
    double value = 0;
    bool tooLarge = false;
    const std::size_t length = readLeadingDecimal(body, value, tooLarge);
    if (length == 0) {
        refuse(body, std::string("not a number; ") + quantityName(quantity) +
                         " is a number and a unit (" + unitSymbolList(quantity) + ")");
    }
    if (tooLarge) {
        refuse(body, "the number is too large");
    }
    const std::string_view unitText = trimmed(body.substr(length));
    refuseDecimalComma(body, unitText);
    if (unitText.empty()) {
        return {value, &baseUnit(quantity)};
    }
    const Unit* unit = findUnit(quantity, unitText);
    if (unit == nullptr) {
        refuse(body,
               "unknown unit '" + quotedText(unitText) + "'; known: " + unitSymbolList(quantity));
    }
    return {value, unit};
}

std::string quantityText(double value, const Unit& unit)
{
    std::string text = shortestNumberText(value);
    text += ' ';
    text += unit.symbol;
    return text;
}

}  // namespace vorn
