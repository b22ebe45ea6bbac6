// Units of energy, stopping power and range, and the one reader of a quantity with its unit.
#pragma once

#include "text/number_text.h"

#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vorn {

// What a value measures. Each has a base unit, the unit of the material tables: MeV for
// energies, MeV cm2/g for stopping powers, g/cm2 for ranges and thicknesses.
enum class Quantity { Energy, Stopping, Range };

// One unit: value in this unit = base value x scale, and for a linear unit also times the
// density (stopping power per length) or divided by it (a length of the material).
struct Unit {
    std::string_view symbol;  // as written in output, e.g. "keV/µm"
    Quantity quantity;
    double scale;
    bool linear;  // depends on the material's density (g/cm3)
    // An energy per nucleon of an ion (MeV/u: u one nucleon of the mass number A, so that the
    // ion's whole kinetic energy is A times it). A proton's A is 1: for it both are the same.
    bool perNucleon = false;
};

// The units of a quantity, the base unit first.
std::span<const Unit> unitsOf(Quantity quantity);
const Unit& baseUnit(Quantity quantity);
// "eV, keV, MeV, GeV": the symbols of a quantity's units, for messages.
std::string unitSymbolList(Quantity quantity);

// The unit named by text, in a quantity's units ("um" stands for "µm"; where a symbol has a
// space the text may leave it out: "MeVcm2/g" is "MeV cm2/g"; a space inside a word is no
// unit: "M eV", "m m"); nullptr when none. Letter case counts: "mev" is not "MeV".
const Unit* findUnit(Quantity quantity, std::string_view text);

// base value (MeV, MeV cm2/g or g/cm2) in unit, and back; density in g/cm3 (used by linear
// units only).
double fromBase(double base, const Unit& unit, double densityGPerCm3);
double toBase(double value, const Unit& unit, double densityGPerCm3);

// A number with its unit as read: "150" (base unit), "150 MeV", "150MeV", "2.5 mm", "300 µm".
struct QuantityText {
    double value;  // in unit
    const Unit* unit;
};

// The energies per nucleon: MeV/u first, then eV/u, keV/u, GeV/u. findUnit and parseQuantity
// know only the total energies; parseIonEnergy knows both.
std::span<const Unit> perNucleonEnergyUnits();

// A text that is not a quantity of the asked kind. what() names the text and the problem,
// for example "12 furlongs: unknown unit 'furlongs'; known: eV, keV, MeV, GeV".
class QuantityError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads text as one quantity: spaces around it and between number and unit are allowed, the
// number is a plain decimal (full stop, optional exponent; no "inf", "nan", hexadecimal or digit
// grouping), whatever the locale. Throws QuantityError.
QuantityText parseQuantity(std::string_view text, Quantity quantity);

// Reads text as an ion's energy: per nucleon (MeV/u, eV/u, keV/u, GeV/u) or total (MeV, eV,
// keV, GeV), and only with its unit: a bare number is refused, since "150" could mean either
// and the two differ by the factor A (12 for carbon). Throws QuantityError naming both.
QuantityText parseIonEnergy(std::string_view text);

// The shortest text that parseQuantity reads back as exactly value in unit, e.g. "2.5 mm".
std::string quantityText(double value, const Unit& unit);

}  // namespace vorn
