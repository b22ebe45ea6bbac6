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

// The effective-charge fraction gamma = z_eff / z of a heavier ion (z >= 3) for stopping at
// tMeVPerU (kinetic energy per nucleon) in a target of (electron-weighted mean) atomic number
// targetZ: Hubert, Bimbot and Gauvin's fit to measured heavy-ion stopping relative to helium's,
//   gamma = 1 - x1 exp(-x2 E^x3 z^-x4), x1 = 1.164 + 0.2319 exp(-0.004302 Z2)
//   + 1.658 exp(-0.0517 z), x2,3,4 linear in ln Z2 (At. Data Nucl. Data Tables 46 (1990) 1).
// Fitted from 2.5 MeV/u up; their separate fits for beryllium and carbon targets are not used.
double hubertChargeFraction(double tMeVPerU, int chargeNumber, double targetZ);

// The fraction of ions of charge number z and mean charge fraction q that carry no electron:
// the Poisson probability of none when the electrons carried number z (1 - q) on average,
// exp(-z (1 - q)).
double bareIonFraction(double meanChargeFraction, int chargeNumber);

}  // namespace vorn::physics
