// Reads the isotope list compiled in from data/physics/projectiles.tsv and the names users
// give projectiles.
#include "physics/projectiles.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "physics/constants.h"
#include "physics/embedded_data.h"
#include "physics/physics_data.h"
#include "text/decimal_text.h"
#include "text/number_text.h"
#include "text/utf8_text.h"

namespace vorn::physics {
namespace {

constexpr std::string_view kFileName = "projectiles.tsv";
// The electron's mass in u (CODATA 2018).
constexpr double kElectronMassU = 5.48579909065e-4;
constexpr int kMaxChargeNumber = 92;
// A name longer than any accepted form is refused before it is looked at.
constexpr std::size_t kMaxNameLength = 40;

std::vector<std::string_view> fieldsOf(std::string_view line)
{
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = line.find('\t', start);
        fields.push_back(line.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) {
            return fields;
        }
        start = end + 1;
    }
}

int wholeNumber(std::string_view text)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        return -1;
    }
    return value;
}

std::vector<IsotopeFacts> readIsotopes()
{
    const std::string_view text = embeddedPhysicsFile(kFileName);
    if (text.empty()) {
        throw PhysicsDataError(std::string(kFileName), 0, "not embedded");
    }
    std::vector<IsotopeFacts> isotopes;
    bool header = true;
    int lineNumber = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        end = end == std::string_view::npos ? text.size() : end;
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.empty() || line.front() == '#') {
            continue;
        }
        if (header) {
            header = false;  // Z symbol name A atomic_mass_u role
            continue;
        }
        const std::vector<std::string_view> f = fieldsOf(line);
        IsotopeFacts isotope;
        double mass = 0;
        if (f.size() != 6 || (isotope.chargeNumber = wholeNumber(f[0])) < 2 ||
            isotope.chargeNumber > kMaxChargeNumber ||
            (isotope.massNumber = wholeNumber(f[3])) < isotope.chargeNumber ||
            readDecimal(f[4], mass) != DecimalRead::Number || !(mass > 0) ||
            std::abs(mass - isotope.massNumber) > 0.5) {
            throw PhysicsDataError(std::string(kFileName), lineNumber,
                                   "expected Z, symbol, name, A, atomic mass (u) and role");
        }
        isotope.symbol = std::string(f[1]);
        isotope.name = std::string(f[2]);
        isotope.atomicMassU = mass;
        isotope.isDefault = f[5] == "default" || f[5] == "longest-lived";
        isotopes.push_back(std::move(isotope));
    }
    for (int z = 2; z <= kMaxChargeNumber; ++z) {
        const auto defaults = std::count_if(isotopes.begin(), isotopes.end(), [z](const auto& i) {
            return i.chargeNumber == z && i.isDefault;
        });
        if (defaults != 1) {
            throw PhysicsDataError(
                std::string(kFileName), 0,
                "Z = " + std::to_string(z) + " needs exactly one default isotope");
        }
    }
    return isotopes;
}

std::string lowered(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
bool isLetter(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

// The element of a symbol or name in any letter case (a few other spellings of names too), or 0.
int elementOf(std::string_view word)
{
    const std::string key = lowered(word);
    if (key == "h" || key == "hydrogen") {
        return 1;
    }
    if (key == "aluminum") {
        return 13;
    }
    if (key == "sulphur") {
        return 16;
    }
    if (key == "cesium") {
        return 55;
    }
    for (const IsotopeFacts& isotope : knownIsotopes()) {
        if (lowered(isotope.symbol) == key || lowered(isotope.name) == key) {
            return isotope.chargeNumber;
        }
    }
    return 0;
}

ProjectileNameError nameError(std::string_view text, const std::string& why)
{
    return ProjectileNameError(
        "'" + quotedInput(text) + "' is not a projectile: " + why +
        " (give the proton as p, proton or H, an ion by its symbol or name for its most abundant "
        "isotope, e.g. He, alpha, C, or by isotope, e.g. 3He, 12C, O-16)");
}

std::string knownMassNumbers(int z)
{
    std::string list;
    for (const IsotopeFacts& isotope : knownIsotopes()) {
        if (isotope.chargeNumber == z) {
            list +=
                (list.empty() ? "" : ", ") + std::to_string(isotope.massNumber) + isotope.symbol;
        }
    }
    return list;
}

Projectile isotopeProjectile(std::string_view text, int z, int massNumber)
{
    if (z == 1) {
        if (massNumber == 1 || massNumber == 0) {
            return proton();
        }
        throw nameError(text, "of the hydrogen isotopes only the proton (1H) is known");
    }
    for (const IsotopeFacts& isotope : knownIsotopes()) {
        if (isotope.chargeNumber == z &&
            (massNumber == 0 ? isotope.isDefault : isotope.massNumber == massNumber)) {
            return ionProjectile(isotope);
        }
    }
    throw nameError(text, "no mass is known for A = " + std::to_string(massNumber) +
                              " of this element; known: " + knownMassNumbers(z));
}

}  // namespace

const std::vector<IsotopeFacts>& knownIsotopes()
{
    static const std::vector<IsotopeFacts> isotopes = readIsotopes();
    return isotopes;
}

double nuclearMassU(int chargeNumber, double atomicMassU)
{
    const double z = chargeNumber;
    const double bindingEv = 14.4381 * std::pow(z, 2.39) + 1.55468e-6 * std::pow(z, 5.35);
    return atomicMassU - z * kElectronMassU + bindingEv / (kAtomicMassUnitMeV * kEvPerMeV);
}

Projectile ionProjectile(const IsotopeFacts& isotope)
{
    const double massU = nuclearMassU(isotope.chargeNumber, isotope.atomicMassU);
    return {std::to_string(isotope.massNumber) + isotope.symbol, isotope.chargeNumber,
            isotope.massNumber, massU, massU * kAtomicMassUnitMeV};
}

Projectile parseProjectile(std::string_view text)
{
    std::string_view name = text;
    while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) {
        name.remove_prefix(1);
    }
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) {
        name.remove_suffix(1);
    }
    if (name.empty()) {
        throw nameError(text, "it is empty");
    }
    if (name.size() > kMaxNameLength) {
        throw nameError(text, "it is too long");
    }
    const std::string key = lowered(name);
    // "p" only in lower case: "P" is phosphorus.
    if (name == "p" || key == "proton") {
        return proton();
    }
    // "n" in lower case is the neutron, as "p" is the proton: no charge, so no stopping power.
    // "N" is nitrogen.
    if (name == "n" || key == "neutron") {
        throw nameError(text,
                        "the neutron carries no charge and so has no stopping power (nitrogen "
                        "is N)");
    }
    if (key == "alpha") {
        return isotopeProjectile(name, 2, 4);
    }
    // Split into letters and a mass number: "12C", "C12", "C-12", "carbon-12", or letters only.
    std::size_t i = 0;
    while (i < name.size() && isDigit(name[i])) {
        ++i;
    }
    std::string_view leadingDigits = name.substr(0, i);
    std::string_view rest = name.substr(i);
    std::string_view letters;
    std::string_view digits;
    if (!leadingDigits.empty()) {
        letters = rest;
        digits = leadingDigits;
    } else {
        std::size_t j = 0;
        while (j < rest.size() && isLetter(rest[j])) {
            ++j;
        }
        letters = rest.substr(0, j);
        std::string_view tail = rest.substr(j);
        if (!tail.empty() && tail.front() == '-') {
            tail.remove_prefix(1);
            if (tail.empty()) {
                throw nameError(text, "a mass number is missing after '-'");
            }
        }
        digits = tail;
    }
    if (letters.empty() || !std::all_of(letters.begin(), letters.end(), isLetter) ||
        !std::all_of(digits.begin(), digits.end(), isDigit)) {
        throw nameError(text, "it is not a symbol, a name or an isotope");
    }
    const int z = elementOf(letters);
    if (z == 0) {
        throw nameError(text, "'" + quotedInput(letters) + "' is not an element");
    }
    int massNumber = 0;
    if (!digits.empty()) {
        massNumber = digits.size() > 3 ? -1 : wholeNumber(digits);
        if (massNumber < z) {
            throw nameError(text, "the mass number " + std::string(digits) +
                                      " is not that of an isotope of this element");
        }
    }
    return isotopeProjectile(name, z, massNumber);
}

std::string projectileFactsText(const Projectile& projectile)
{
    const std::string mass = decimalsText(projectile.massU, 6);
    return projectile.name + " (z " + std::to_string(projectile.chargeNumber) + ", A " +
           std::to_string(projectile.massNumber) + ", nucleus " + mass + " u)";
}

}  // namespace vorn::physics
