// Shell corrections C of the Bethe formula for one atom: the ICRU 49 construction from K- and
// L-shell tables with scaled outer shells.
#pragma once

#include <vector>

#include "physics/physics_data.h"

namespace vorn::physics {

// K and L shells from Walske's and Khandelwal's tables, M, N and outer shells as L-shell
// corrections at a velocity scaled by Bichsel's factors.
class ShellCorrectionTables {
public:
    explicit ShellCorrectionTables(const PhysicsData& data);

    // The total shell correction C of one atom of atomic number z for a projectile with
    // u2 = beta^2 / alpha^2, its squared velocity in atomic units.
    double atomCorrection(int z, double u2) const;

    // Tabulated K- and L-shell functions, for tests: theta the reduced binding, eta the
    // reduced velocity.
    double kShell(double theta, double eta) const;
    // Reduced K-shell binding theta_K = I_K / (Z_K^2 Ry) of atomic number z.
    double kBinding(double z) const;
    double lShell(double theta, double eta) const;

private:
    std::vector<double> m_eta;
    std::vector<double> m_thetaK, m_thetaL;
    std::vector<std::vector<double>> m_ck, m_cl;  // [theta column][eta row]
    std::vector<double> m_uk, m_vk, m_zk, m_ul, m_vl;
    std::vector<double> m_zd, m_hm, m_hn;
    std::vector<double> m_xzk, m_yzk, m_xzl, m_yzl;
    std::vector<std::vector<double>> m_shellElectrons;  // [Z] electrons per shell
};

}  // namespace vorn::physics
