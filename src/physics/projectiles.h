// The ions a table can be made for (Z = 2..92 and the proton), found by name, symbol or isotope,
// with the nucleus's mass from the atom's published mass.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "physics/projectile.h"

namespace vorn::physics {

// One isotope of data/physics/projectiles.tsv: the neutral atom's mass as published.
struct IsotopeFacts {
    int chargeNumber = 0;
    std::string symbol;  // "He"
    std::string name;    // "Helium"
    int massNumber = 0;
    double atomicMassU = 0;
    bool isDefault = false;  // what the bare symbol or name means
};

// The isotopes of the data file, in its order. Throws PhysicsDataError if it is malformed.
const std::vector<IsotopeFacts>& knownIsotopes();

// The mass of the bare nucleus in u: the atom's mass minus its z electrons, plus their total
// binding energy (Lunney, Pearson and Thibault, Rev. Mod. Phys. 75 (2003) 1021, eq. A4:
// 14.4381 Z^2.39 + 1.55468e-6 Z^5.35 eV; 0.08 MeV for uranium, a 4e-7 part of its mass).
double nuclearMassU(int chargeNumber, double atomicMassU);

// The fully stripped ion of an isotope; its name is the isotope's ("4He", "12C").
Projectile ionProjectile(const IsotopeFacts& isotope);

// A projectile name that names none. what() says why and what is accepted.
class ProjectileNameError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// The projectile of a name as a user types it: "proton", "p" (lower case: "P" is phosphorus), "H",
// "1H", "hydrogen" (the proton, exactly proton()); "alpha"; a symbol or element name in any letter
// case for its default isotope ("He", "helium", "C"); an isotope as "12C", "C12", "C-12",
// "carbon-12", "O-16", "3He". Spaces around it are ignored. Throws ProjectileNameError for anything
// else, an isotope without a known mass included.
Projectile parseProjectile(std::string_view text);

// "12C (z 6, A 12, nucleus 11.996709 u)": what a table's notes say of it.
std::string projectileFactsText(const Projectile& projectile);

}  // namespace vorn::physics
