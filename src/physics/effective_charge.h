// The effective charge of an ion slowing down: the charge that, squared, scales a proton's
// stopping at the same speed to the ion's, for an ion that carries some of its electrons.
#pragma once

namespace vorn::physics {

// Helium's squared effective charge (between 0 and about 4.1) at tKeVPerU (kinetic energy per
// atomic mass unit) in a target of (electron-weighted mean) atomic number targetZ: Ziegler's
// fit to measured helium-to-proton stopping ratios (Ziegler, Biersack and Littmark, The Stopping
// and Range of Ions in Solids, 1985).
double heliumEffectiveChargeSquared(double tKeVPerU, double targetZ);

// The fraction q = z_eff / z of a heavier ion's charge at speed beta: Pierce and Blann's
// equilibrium charge, q = 1 - exp(-0.95 v / (v0 z^(2/3))) with v0 the Bohr speed (Phys. Rev. 173
// (1968) 390); never below 1/z, a bare proton's charge, since at the lowest speeds the fit's
// charge falls to zero while the ion keeps stopping as at least one charge would.
double pierceBlannChargeFraction(double beta, int chargeNumber);

}  // namespace vorn::physics
