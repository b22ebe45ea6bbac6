// The particle that slows down: its charge and mass, and its speed at a kinetic energy.
#pragma once

#include <string>

#include "physics/constants.h"

namespace vorn::physics {

struct Projectile {
    std::string name;      // "proton", for line 1 and listings
    int chargeNumber = 0;  // z, in elementary charges (the bare nucleus's)
    int massNumber = 0;    // A, nucleons: the "u" of an energy per nucleon
    // The nucleus's mass twice, as published: in u for the low-energy fits and the nuclear
    // collisions (energy per u, the masses of both partners), as a rest energy for its speed.
    double massU = 0;
    double restEnergyMeV = 0;
};

// The proton: z = 1, CODATA's mass.
Projectile proton();

// The projectile's speed at kinetic energy tMeV (its whole kinetic energy, not per nucleon).
struct Kinematics {
    double gamma = 1;
    double beta2 = 0;
    double betaGamma2 = 0;
};
inline Kinematics kinematics(const Projectile& projectile, double tMeV)
{
    Kinematics k;
    k.gamma = 1 + tMeV / projectile.restEnergyMeV;
    k.beta2 = 1 - 1 / (k.gamma * k.gamma);
    k.betaGamma2 = k.beta2 * k.gamma * k.gamma;
    return k;
}

// Kinetic energy per atomic mass unit in keV/u: the speed measure of the low-energy fits, at
// which projectiles of the same speed meet the same electrons.
inline double keVPerU(const Projectile& projectile, double tMeV)
{
    return tMeV * kKeVPerMeV / projectile.massU;
}

// The largest energy in MeV the projectile can give a free electron in one collision at
// kinetic energy tMeV: the kinematic limit, which its mass sets.
double maxEnergyTransferMeV(const Projectile& projectile, double tMeV);

}  // namespace vorn::physics
