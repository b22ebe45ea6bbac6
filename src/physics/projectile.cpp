// The proton, and the kinematic limit of a collision with an electron.
#include "physics/projectile.h"

#include "physics/constants.h"

namespace vorn::physics {

Projectile proton()
{
    return {"proton", 1, 1, kProtonMassU, kProtonRestEnergyMeV};
}

double maxEnergyTransferMeV(const Projectile& projectile, double tMeV)
{
    // W_max = 2 m c^2 beta^2 gamma^2 / (1 + 2 gamma m/M + (m/M)^2), M the projectile's mass
    // (Particle Data Group, Review of Particle Physics, Passage of particles through matter).
    const Kinematics k = kinematics(projectile, tMeV);
    const double massRatio = kElectronRestEnergyMeV / projectile.restEnergyMeV;
    return 2 * kElectronRestEnergyMeV * k.betaGamma2 /
           (1 + 2 * k.gamma * massRatio + massRatio * massRatio);
}

}  // namespace vorn::physics
